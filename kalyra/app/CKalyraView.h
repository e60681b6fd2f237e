// The view that holds the photo, its face model and the makeup layer slots.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupLayer.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

class CKalyraView {
 public:
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  double eyeAngle[2] = {0.0, 0.0};  // left eye, right eye, radians
  int browShape = 0;

  // The view owns its photos, the face region and the layer slots; copies would double-free.
  CKalyraView() = default;
  ~CKalyraView();
  CKalyraView(const CKalyraView&) = delete;
  CKalyraView& operator=(const CKalyraView&) = delete;

  Gdiplus::Bitmap* workPhoto = nullptr;      // the photo being made up
  Gdiplus::Bitmap* originalPhoto = nullptr;  // the photo as loaded
  Gdiplus::Bitmap* lensBasePhoto = nullptr;  // the working photo before lenses, or null
  Gdiplus::Region* faceRegion = nullptr;     // the face area in photo coordinates
  int foundationOrigin[2] = {0, 0};          // photo position of the liquid foundation image

  // Layer slots; left and right are sides of the image.
  MakeupLayer leftLensLayer, rightLensLayer;
  MakeupLayer leftCheekBlushLayer, rightCheekBlushLayer;
  MakeupLayer liquidFoundationLayer;
  MakeupLayer powderLayers[7][2];  // [area - 1][first, second]
  MakeupLayer leftBrowLayer, rightBrowLayer;
  MakeupLayer lipColorLayer, openMouthLipLayer;
  Gdiplus::Bitmap* pearlLayer = nullptr;      // lip highlights stacked over the lip colour
  Gdiplus::Bitmap* pearlLayerCopy = nullptr;  // the stack before the pearl transparency
  MakeupLayer lipLinerLayer;

  // The colorize of every pixel with that hue (degrees), lightness and saturation (percent),
  // alpha copied: a new bitmap owned by the caller.
  static Gdiplus::Bitmap* ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation);
  // The whole image tinted towards (red, green, blue); the region neither cuts nor fades it.
  Gdiplus::Bitmap* TintImageInRegion(Gdiplus::Bitmap* image, int red, int green, int blue, Gdiplus::Region* region);
};

// The colour tint rule shared by the tinting layers: a new bitmap of the source's size, alpha kept.
Gdiplus::Bitmap* TintBitmapToColor(Gdiplus::Bitmap* source, int red, int green, int blue);
