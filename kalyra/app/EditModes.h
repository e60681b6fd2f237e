// The edit modes themselves are typed low, with the other words of the program.
#pragma once
#include "kalyra/renderer/MakeupVocabulary.h"

// Hit radii of handles, in view pixels.
inline constexpr int kHandleRadius = 5;
inline constexpr int kAddPointRadius = 8;
inline constexpr int kDeletePointRadius = 10;
inline constexpr int kEyelidPointRadius = 10;

// The cursor resource shown while an eyelid point is placed.
inline constexpr unsigned kPlacePointCursor = 177;
