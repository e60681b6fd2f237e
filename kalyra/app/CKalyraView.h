// The view that holds the photo, its face model and the makeup layer slots (its MakeupSlots). Its
// operations gather that state and the bars' settings and call the renderer.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MakeupSlots.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include <vector>
#include "platform/mfc/Frame.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

class CKalyraView : public CView, public MakeupSlots {
  DECLARE_DYNCREATE(CKalyraView)

 public:
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  double eyeAngle[2] = {0.0, 0.0};  // left eye, right eye, radians
  int browShape = 0;

  // The view owns its photos, the face region and the layer slots; copies would double-free.
  CKalyraView() = default;
  ~CKalyraView() override;
  CKalyraView(const CKalyraView&) = delete;
  CKalyraView& operator=(const CKalyraView&) = delete;

  Gdiplus::Bitmap* workPhoto = nullptr;      // the photo being made up
  Gdiplus::Bitmap* workPhotoCopy = nullptr;  // the working photo before lenses, or null
  Gdiplus::Bitmap* originalPhoto = nullptr;  // the photo as loaded
  Gdiplus::Bitmap* makeupOverlay = nullptr;  // every visible layer composed (work photo size), or null
  Gdiplus::Bitmap* loadedPhoto = nullptr;    // the photo as its loader left it
  Gdiplus::Bitmap* basePhoto = nullptr;      // the unmade-up photo of the current work
  Gdiplus::Bitmap* beforePhoto = nullptr;    // shown beside the split when comparing
  Gdiplus::Bitmap* presetPhoto = nullptr;    // clean photo the preset renders draw on
  int faceRect[4] = {0, 0, 0, 0};            // face box in photo pixels: x, y, width, height
  std::vector<POINT> contourPoints;          // face contour, photo pixels
  Gdiplus::Region* contourBand = nullptr;    // the contour curve widened by an 8-pixel pen
  int editMode = 0;
  int editHandlesShown = 0;

  // Makes a copy of photo (kept by the caller) the working photo and drops the per-photo state.
  void SetPhoto(Gdiplus::Bitmap* photo);
  void OnDraw(CDC* dc) override;

  // The stroke operations keep the work photo equal to a painted set's basePhoto.
  int brushState = 0;    // 1 after a panel prepared a set, 0 once a stroke was committed
  int paintMargin = 20;  // blur radius of the painted masks and the margin around a stroke, pixels

  Gdiplus::Region* faceRegion = nullptr;  // the face area in photo coordinates

  // Hair dye: the stroke just painted onto the work photo is added to (1 when it added hair
  // outside the face) or erased from (1 when the photo changed) the hair mask.
  int AddHairStroke();
  int EraseHairStroke();
  // Re-dyes the whole hair mask in the current colour and smoothing.
  void RecolorHair();
  // The same for the set of the current FeatureKind (4, 8, 9). The arguments are copies of the
  // set's bitmaps (null for missing ones) that the operations keep or free.
  int AddPaintedStroke(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas, Gdiplus::Bitmap* basePhoto,
                       Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage,
                       Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy);
  int ErasePaintedStroke(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas, Gdiplus::Bitmap* basePhoto,
                         Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy,
                         Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage);
  void RetintPaintedLayer(Gdiplus::Bitmap* strokeMask, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* basePhoto,
                          Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy, Gdiplus::Bitmap* tintedLayer,
                          Gdiplus::Bitmap* sourceImage, Gdiplus::Bitmap* strokeCanvas);
  // The painted set of a FeatureKind (1 hair, 4 eye shadow, 8 lips, 9 blush), else null.
  PaintedLayerSet* PaintedSetOf(int featureKind);
  // A copy of b whose alpha marks (polarity 1: 255) where its block differs from a's block in
  // blue, green or red; *changed is set to 1 when any pixel differs. Null without b.
  static Gdiplus::Bitmap* BuildDiffAlphaMask(Gdiplus::Bitmap* a, int ax, int ay, Gdiplus::Bitmap* b, int bx, int by,
                                             int width, int height, int* changed, int polarity);
  // Rebuilds the creases chosen by the double-eyelid panel's selector.
  void RenderDoubleEyelid();
  // Rebuilds makeupOverlay from the layer slots.
  void ComposeMakeupLayers();

  // The colorize of every pixel with that hue (degrees), lightness and saturation (percent),
  // alpha copied: a new bitmap owned by the caller.
  static Gdiplus::Bitmap* ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation);
  // The whole image tinted towards (red, green, blue); the region neither cuts nor fades it.
  Gdiplus::Bitmap* TintImageInRegion(Gdiplus::Bitmap* image, int red, int green, int blue, Gdiplus::Region* region);
};
