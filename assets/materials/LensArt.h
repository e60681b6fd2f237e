// Coloured lenses: a square picture holding the iris disc (fibres from the pupil to a darker
// limbal ring, an optional pattern), a transparent pupil, and alpha 0 outside the disc.
#pragma once
#include "assets/materials/Canvas.h"

namespace assets::art {

enum class LensPattern { Natural, Ring, Blended, Starry, Tint };

inline constexpr int kLensSize = 64;

Canvas LensPicture(LensPattern pattern, Rgb colour, std::uint64_t seed);

}  // namespace assets::art
