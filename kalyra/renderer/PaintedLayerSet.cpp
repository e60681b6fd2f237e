/*
 * Keeps the bitmaps of a hand-painted feature and turns brush strokes into tinted layers. A stroke
 * is found by comparing the work photo with the canvas saved before it; the resulting mask is made
 * hard, joined to the painted mask, blurred around its box, used to cut a tinted photo copy and
 * composed over the layer. Redyeing runs the same blur and tint from the whole painted mask.
 * Results are gathered in StrokeLayers and reach the set only through Store, so a failed step
 * leaves the set as it was. Preparing a set commits its visible layer before all working bitmaps
 * are renewed.
 */
#include "kalyra/renderer/PaintedLayerSet.h"

#include <algorithm>
#include <memory>

#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Whether any pixel of the layer shows (alpha above 0).
bool ShowsAnything(Gdiplus::Bitmap* layer) {
  LockedPixels p(layer);
  if (!p.ok()) return false;
  const BYTE* bytes = p.Bytes();
  for (size_t i = 0; i < p.Count(); ++i)
    if (bytes[i * 4 + 3] != 0) return true;
  return false;
}

// A new ARGB bitmap starts with all bytes zero, which is what makes it transparent. The photo must
// not be null; the reset tests that before calling.
Gdiplus::Bitmap* TransparentLike(Gdiplus::Bitmap* photo) {
  return new Gdiplus::Bitmap(static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()),
                             PixelFormat32bppARGB);
}

}  // namespace

PaintedLayerSet::PaintedLayerSet() = default;
PaintedLayerSet::~PaintedLayerSet() = default;

void ReplaceBitmap(std::unique_ptr<Gdiplus::Bitmap>& slot, Gdiplus::Bitmap* bitmap) { ReplaceOwned(slot, bitmap); }

void ResetPaintedLayerSet(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto) {
  if (!workPhoto) return;
  ReplaceBitmap(set.blurredMask, TransparentLike(workPhoto));
  ReplaceBitmap(set.paintedMask, TransparentLike(workPhoto));
  ReplaceBitmap(set.layer, TransparentLike(workPhoto));
  ReplaceBitmap(set.layerCopy, TransparentLike(workPhoto));
  ReplaceBitmap(set.tintedLayer, CloneWholeBitmap(workPhoto));
  ReplaceBitmap(set.sourceImage, CloneWholeBitmap(workPhoto));
  ReplaceBitmap(set.basePhoto, CloneWholeBitmap(workPhoto));
  // The canvas starts equal to the work photo, so the next comparison finds only what is painted
  // after this point.
  ReplaceBitmap(set.strokeCanvas, CloneWholeBitmap(workPhoto));
}

void PreparePaintedLayerSet(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto) {
  if (!workPhoto) return;
  // A layer nothing was painted on since the last preparation would be drawn as nothing: kept,
  // every reopening of the brush tool would add a photo-sized bitmap and its copy.
  if (set.present && set.layer && ShowsAnything(set.layer.get())) {
    // Copied before the move below, which leaves set.layer null until the reset fills it again.
    // Both lists grow together, so the same index in each names a layer and its untouched copy.
    set.committedCopies.emplace_back(CloneWholeBitmap(set.layer));
    set.committedLayers.push_back(std::move(set.layer));
  }
  // The copy of the committed layer must not rescale the fresh one, so it starts transparent too.
  ResetPaintedLayerSet(set, workPhoto);
}

namespace painting {

Gdiplus::Bitmap* StrokeMask(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* strokeCanvas, int& changed) {
  // Cleared here because BuildDiffAlphaMask only ever sets the flag to 1; without this an earlier
  // stroke's 1 would survive.
  changed = 0;
  if (!strokeCanvas) return nullptr;
  const BlockPlacement whole{.width = static_cast<int>(strokeCanvas->GetWidth()),
                             .height = static_cast<int>(strokeCanvas->GetHeight())};
  return BuildDiffAlphaMask(workPhoto, strokeCanvas, whole, &changed, 1);
}

bool BinariseAndBound(Gdiplus::Bitmap* mask, MaskBox& box) {
  LockedPixels p(mask);
  if (!p.ok()) return false;
  // The larger side lies beyond every coordinate, so the first painted pixel replaces both
  // minimums. In a 300 x 200 mask they start at 300, and a single pixel at (40, 50) gives the box
  // 40, 50, 40, 50. With nothing painted the maximums stay 0.
  const int start = std::max(p.width, p.height);
  box = {start, start, 0, 0};
  for (int y = 0; y < p.height; ++y) {
    BYTE* row = p.At(0, y);
    for (int x = 0; x < p.width; ++x) {
      BYTE& a = row[x * 4 + 3];
      if (a == 0) continue;
      // Faint alpha becomes full, so the soft edge comes from the later blur alone and not from
      // how the mask was made.
      a = 255;
      box.minX = std::min(box.minX, x);
      box.minY = std::min(box.minY, y);
      box.maxX = std::max(box.maxX, x);
      box.maxY = std::max(box.maxY, y);
    }
  }
  return true;
}

Gdiplus::Bitmap* BlurredBlock(Gdiplus::Bitmap* mask, const MaskBox& box, int radius) {
  if (!mask) return nullptr;
  const int w = static_cast<int>(mask->GetWidth()), h = static_cast<int>(mask->GetHeight());
  // The margin gives the blur room to spread past the painted pixels, and blurring a block spares
  // the rest of the photo. With a mask 100 wide, a box from 40 to 60 and radius 10, left is 30 and
  // blockW is min(70, 40) = 40, so columns 30 to 69 are blurred.
  const int left = std::max(0, box.minX - radius), top = std::max(0, box.minY - radius);
  const int blockW = std::min(w - left, box.maxX + radius - left);
  const int blockH = std::min(h - top, box.maxY + radius - top);
  // The box of an empty mask ends up here: its minimums are the larger side and its maximums 0, so
  // at 300 wide with radius 10 left is 290 and the width 10 - 290 is negative. The answer is then
  // a plain copy of the mask.
  if (blockW <= 0 || blockH <= 0) return CloneWholeBitmap(mask);
  const std::unique_ptr<Gdiplus::Bitmap> block(mask->Clone(left, top, blockW, blockH, PixelFormat32bppARGB));
  if (!block) return CloneWholeBitmap(mask);
  GaussianBlurBitmap(block.get(), radius, radius);
  const BlockPlacement at{.targetX = left, .targetY = top, .width = blockW, .height = blockH};
  Gdiplus::Bitmap* result = CopyBitmapBlock(block.get(), mask, at, BlockCopyMode::ColorAlpha);
  return result ? result : CloneWholeBitmap(mask);
}

Gdiplus::Bitmap* Dye(Gdiplus::Bitmap* source, Gdiplus::Bitmap* blurredMask, const int rgb[3]) {
  if (!source || !blurredMask) return nullptr;
  const std::unique_ptr<Gdiplus::Bitmap> tinted(TintBitmapToColor(source, rgb[0], rgb[1], rgb[2]));
  if (!tinted) return nullptr;
  const BlockPlacement whole{.width = static_cast<int>(blurredMask->GetWidth()),
                             .height = static_cast<int>(blurredMask->GetHeight())};
  // The mask is the target and only colour is copied, so the result keeps the mask's soft alpha
  // under the tinted colours. A source smaller than the mask gives null, since the block must fit
  // both.
  return CopyBitmapBlock(tinted.get(), blurredMask, whole, BlockCopyMode::Color);
}

}  // namespace painting

Gdiplus::Bitmap* BuildDiffAlphaMask(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b, const BlockPlacement& block, int* changed,
                                    int polarity) {
  // a's block at the source place, b's at the target place.
  const int ax = block.sourceX, ay = block.sourceY, bx = block.targetX, by = block.targetY;
  const int width = block.width, height = block.height;
  // The mask is a copy of b, made before anything is locked, with a read in place.
  std::unique_ptr<Gdiplus::Bitmap> out(CloneWholeBitmap(b));
  if (!out) return nullptr;
  LockedPixels pb(out.get());
  if (!pb.ok()) return nullptr;
  LockedPixels pa(a);
  // If a cannot be locked or a place is negative, nothing is compared: the copy of b keeps its own
  // alpha and *changed is not touched.
  if (pa.ok() && ax >= 0 && ay >= 0 && bx >= 0 && by >= 0) {
    // Only the part of the block that lies inside both bitmaps is compared.
    const int w = std::min({width, pa.width - ax, pb.width - bx});
    // A place beyond a bitmap's edge makes the extent zero or negative, and the loops do not run.
    // Pixels outside the compared part keep b's alpha.
    const int h = std::min({height, pa.height - ay, pb.height - by});
    const BYTE differs = polarity ? 255 : 0, same = polarity ? 0 : 255;
    bool any = false;
    for (int y = 0; y < h; ++y) {
      const BYTE* p = pa.At(ax, ay + y);
      BYTE* q = pb.At(bx, by + y);
      for (int x = 0; x < w; ++x, p += 4, q += 4) {
        // The comparison is exact, so a difference of 1 in one channel marks the pixel. Alpha is
        // left out, which means a change of alpha alone goes unnoticed.
        const bool d = p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        q[3] = d ? differs : same;
        any = any || d;
      }
    }
    if (any && changed) *changed = 1;
  }
  return out.release();
}

namespace painting {

StrokeLayers::StrokeLayers() = default;
StrokeLayers::StrokeLayers(StrokeLayers&&) noexcept = default;
StrokeLayers& StrokeLayers::operator=(StrokeLayers&&) noexcept = default;
StrokeLayers::~StrokeLayers() = default;

StrokeLayers AddStroke(Gdiplus::Bitmap* strokeMask, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* source,
                       Gdiplus::Bitmap* layer, int radius, const int rgb[3]) {
  StrokeLayers out;
  MaskBox box;
  // This has to come first, as it both hardens the mask in place for the union and finds the box
  // for the blur.
  if (!BinariseAndBound(strokeMask, box)) return out;
  out.paintedMask.reset(UnionMask(strokeMask, paintedMask));
  // Only this stroke is blurred and dyed, not the joined mask, so earlier strokes in the layer
  // keep the colours they were painted in.
  out.blurredMask.reset(BlurredBlock(strokeMask, box, radius));
  out.tintedLayer.reset(Dye(source, out.blurredMask.get(), rgb));
  out.layer.reset(AlphaOverComposite(out.tintedLayer.get(), layer));
  // A step that fails yields null, and the steps that depend on it then yield null too, so one
  // test at the end is enough to drop a partial result.
  if (!out.Complete()) out = {};
  return out;
}

bool Redye(Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* source, int radius, const int rgb[3], StrokeLayers& out) {
  out = {};
  // The hardening writes into its argument, so it works on a copy and the caller's painted mask
  // stays as it is.
  const std::unique_ptr<Gdiplus::Bitmap> working(CloneWholeBitmap(paintedMask));
  MaskBox box;
  if (!BinariseAndBound(working.get(), box) || box.Empty()) return false;
  out.blurredMask.reset(BlurredBlock(working.get(), box, radius));
  out.tintedLayer.reset(Dye(source, out.blurredMask.get(), rgb));
  // Nothing is composed over the old layer, so the new colour replaces all earlier ones. The layer
  // is a separate copy because each member owns its bitmap.
  out.layer.reset(CloneWholeBitmap(out.tintedLayer.get()));
  // Complete() would not do here, since the result's painted mask is null by design.
  if (out.blurredMask && out.tintedLayer && out.layer) return true;
  out = {};
  return false;
}

// The result of a stroke stored into the feature's set, with the photo copies handed over.
void Store(PaintedLayerSet& set, StrokeLayers made, StrokeBuffers& copies) {
  // A null value leaves the slot alone; otherwise the slot frees its old bitmap and the record it
  // came from is left with null.
  auto take = [](std::unique_ptr<Gdiplus::Bitmap>& slot, std::unique_ptr<Gdiplus::Bitmap>& value) {
    if (value) slot = std::move(value);
  };
  // Must come before made.layer is moved away below. The blurred mask, tinted layer and layer are
  // stored without a null test, so a result with nulls there would empty the set's slots.
  set.layerCopy.reset(CloneWholeBitmap(made.layer.get()));
  set.blurredMask = std::move(made.blurredMask);
  take(set.strokeCanvas, copies.strokeCanvas);
  take(set.paintedMask, made.paintedMask);
  set.tintedLayer = std::move(made.tintedLayer);
  take(set.sourceImage, copies.sourceImage);
  set.layer = std::move(made.layer);
  take(set.basePhoto, copies.basePhoto);
  set.present = 1;
}

// A null photo or a null entry fails through SameSize; an empty list gives true.
bool AllOfSize(Gdiplus::Bitmap* photo, std::initializer_list<Gdiplus::Bitmap*> bitmaps) {
  for (Gdiplus::Bitmap* b : bitmaps)
    if (!SameSize(photo, b)) return false;
  return true;
}

}  // namespace painting
