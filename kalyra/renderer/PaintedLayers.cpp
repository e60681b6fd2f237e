// Hand-painted eye shadow, blush and lip paint: the hair-dye scheme without a face area, working
// on copies of the current feature's set that end up stored back into it.
#include <memory>
#include <utility>

#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/gdiplus/Gdiplus.h"

namespace painting {

// Defined here, where Gdiplus.h is included, because the unique_ptr members need the whole Bitmap
// type to destroy one. Declaring the moves takes copying away, so a record passed by value must be
// moved in or freshly made.
StrokeBuffers::StrokeBuffers() = default;
StrokeBuffers::StrokeBuffers(StrokeBuffers&&) noexcept = default;
StrokeBuffers& StrokeBuffers::operator=(StrokeBuffers&&) noexcept = default;
StrokeBuffers::~StrokeBuffers() = default;

// Each slot gets its own clone, so a caller may change or drop the record without touching the
// set. strokeMask is not filled here; ErasePaintedStroke sets it.
StrokeBuffers CopyStrokeBuffers(const PaintedLayerSet& set) {
  auto copy = [](const std::unique_ptr<Gdiplus::Bitmap>& b) {
    return std::unique_ptr<Gdiplus::Bitmap>(CloneWholeBitmap(b.get()));
  };
  StrokeBuffers out;
  out.blurredMask = copy(set.blurredMask);
  out.strokeCanvas = copy(set.strokeCanvas);
  out.basePhoto = copy(set.basePhoto);
  out.paintedMask = copy(set.paintedMask);
  out.tintedLayer = copy(set.tintedLayer);
  out.sourceImage = copy(set.sourceImage);
  out.layer = copy(set.layer);
  out.layerCopy = copy(set.layerCopy);
  return out;
}

// Works on the record until Store, so an early return leaves the set as it was. The work photo
// goes back to a copy of the base photo as soon as a stroke mask exists, even when changed is 0.
int AddPaintedStroke(PaintedLayerSet* set, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int radius, const int rgb[3],
                     StrokeBuffers b) {
  b.blurredMask.reset();
  int changed = 0;
  std::unique_ptr<Gdiplus::Bitmap> stroke;
  // If this test fails, changed stays 0 and AddStroke is skipped.
  if (set && workPhoto &&
      AllOfSize(workPhoto.get(),
                {b.strokeCanvas.get(), b.basePhoto.get(), b.paintedMask.get(), b.sourceImage.get(), b.layer.get()}))
    stroke.reset(StrokeMask(workPhoto.get(), b.strokeCanvas.get(), changed));
  if (stroke) ReplaceBitmap(workPhoto, CloneWholeBitmap(b.basePhoto.get()));

  StrokeLayers made;
  if (changed) made = AddStroke(stroke.get(), b.paintedMask.get(), b.sourceImage.get(), b.layer.get(), radius, rgb);
  stroke.reset();
  // Nothing painted: the set keeps its own bitmaps and the copies go with the record.
  if (!made.Complete()) return 0;
  Store(*set, std::move(made), b);
  return 1;
}

// Takes the stroke out of the painted mask and leaves the colouring to RetintPaintedLayer. The
// layer is not among the sizes tested, because it is dyed anew rather than added to.
int ErasePaintedStroke(PaintedLayerSet* set, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int radius, const int rgb[3],
                       StrokeBuffers b) {
  b.blurredMask.reset();
  int changed = 0;
  std::unique_ptr<Gdiplus::Bitmap> stroke;
  if (set && workPhoto &&
      AllOfSize(workPhoto.get(), {b.strokeCanvas.get(), b.basePhoto.get(), b.paintedMask.get(), b.sourceImage.get()}))
    stroke.reset(StrokeMask(workPhoto.get(), b.strokeCanvas.get(), changed));
  std::unique_ptr<Gdiplus::Bitmap> remaining(changed ? SubtractMask(stroke.get(), b.paintedMask.get()) : nullptr);
  // The photo is unchanged (or the set unusable): the set keeps its own bitmaps.
  if (!remaining) return 0;
  ReplaceBitmap(workPhoto, CloneWholeBitmap(b.basePhoto.get()));
  b.strokeMask = std::move(stroke);
  b.paintedMask = std::move(remaining);
  RetintPaintedLayer(set, workPhoto, radius, rgb, std::move(b));
  set->present = 1;
  return 1;
}

// Dyes the whole layer again from the mask and the source image. A failure resets the set instead
// of keeping the old layer.
bool RetintPaintedLayer(PaintedLayerSet* set, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int radius, const int rgb[3],
                        StrokeBuffers b) {
  b.strokeMask.reset();
  if (workPhoto && b.basePhoto) ReplaceBitmap(workPhoto, CloneWholeBitmap(b.basePhoto.get()));
  StrokeLayers made;
  if (!set || !workPhoto || !Redye(b.paintedMask.get(), b.sourceImage.get(), radius, rgb, made)) {
    if (set) ResetPaintedLayerSet(*set, workPhoto.get());
    return false;
  }
  // Moved only now, because Redye reads the mask from the record.
  made.paintedMask = std::move(b.paintedMask);
  Store(*set, std::move(made), b);
  return true;
}

}  // namespace painting
