// Blush layers: a cheek outlined by the layer's points, filled in one colour (the photo's skin
// tinted) or a two-colour gradient, cut to the face.
#pragma once
#include "kalyra/renderer/MakeupVocabulary.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus
struct MakeupLayer;

inline constexpr int kBlushPointCount = 5;  // each cheek's outline as a template places it

// The blush image, region and rectangle of the layer from its points: a single colour (the
// photo's skin under it tinted) or a gradient from colors[0] to colors[1] at the angle (the
// right cheek mirrored), cut to faceRegion (null cuts nothing). Fewer than three points or a box
// without width or height leave the layer as it is (false).
bool BuildBlushLayer(MakeupLayer& layer, bool rightCheek, BlushFill fill, int angle, Gdiplus::Bitmap* photo,
                     const Gdiplus::Region* faceRegion);
