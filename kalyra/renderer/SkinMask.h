// A soft skin mask from the face's own skin: colours sampled on the cheeks and the nose, and the
// alpha of a layer faded where the photo under it is not of that skin (hair, a cap, glasses, the
// wall), so foundation, powder and blush stay on the skin.
#pragma once
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"

namespace Gdiplus {
class Bitmap;
}  // namespace Gdiplus
struct MakeupLayer;

// How far (in pixels) the edge of the skin mask is softened for foundation, powder and blush.
constexpr double kSkinEdgeSoftening = 10.0;

struct SkinModel {
  bool valid = false;
  double mean[3] = {};     // log red/green, log blue/green, log brightness
  double inverse[3][3] = {};  // inverse covariance of the same
};

// The skin colours of the face: discs on both cheeks below the eyes and on the nose, with the
// pixels far from their median left out. Not valid without a photo or with too few skin pixels.
SkinModel SampleSkinModel(Gdiplus::Bitmap* photo, const ControlPointSet& controlPoints);
// A colour model of the given pixels (B, G, R) fitted the same robust way, brightness not widened:
// the colours of hair under a brush stroke. Not valid for fewer than 20 pixels.
SkinModel SampleColourModel(const std::vector<const unsigned char*>& pixels);
// The pixel's distance from the model in its standard distances (0 for a model that is not valid).
double ColourDistance(const SkinModel& model, const unsigned char* bgr);
// How much a pixel (B, G, R) looks like the model's skin: 1 within 3 standard distances, 0 beyond
// 7, in between linearly. Any pixel counts as skin for a model that is not valid.
double SkinLikeness(const SkinModel& model, const unsigned char* bgr);
// Multiplies the alpha of a layer placed at (left, top) on the photo by the skin likeness of the
// photo under it, softened over `soften` pixels; off the photo the layer is cleared. Nothing
// changes for a model that is not valid.
void ConfineToSkin(Gdiplus::Bitmap* layer, int left, int top, Gdiplus::Bitmap* photo, const SkinModel& model,
                   double soften);
// A layer's alpha bytes alone: width x height bytes, their first at (left, top) of the photo.
struct AlphaPlane {
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  int left = 0, top = 0;
};
// The same for an alpha plane.
void ConfineAlphaPlaneToSkin(const AlphaPlane& plane, Gdiplus::Bitmap* photo, const SkinModel& model, double soften);
// The same for a layer's image and its source image (the strength slider's reference).
void ConfineLayerToSkin(MakeupLayer& layer, int left, int top, Gdiplus::Bitmap* photo, const SkinModel& model,
                        double soften);
