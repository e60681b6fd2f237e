// The lip components: the lip outline's regions, the fill of a lip mode and the lip texture.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/presets/PresetPixels.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
// A layer at its own origin blended into the photo at the rect.
BlendArea AtRect(const RECT& r) { return {.baseX = r.left, .baseY = r.top, .width = Width(r), .height = Height(r)}; }

// The photo under the ring's rect seen through the ring layer, tinted and blended back.
Gdiplus::Bitmap* RingTexturePiece(Gdiplus::Bitmap* photo, const MakeupLayer& ring, const LipColor& c) {
  const RECT& r = ring.rect;
  BitmapPtr crop(
      CopyBitmapBlock(photo, ring.image.get(), {.sourceX = r.left, .sourceY = r.top, .width = Width(r), .height = Height(r)},
                      BlockCopyMode::ColorWhereOpaque));
  if (!crop) return nullptr;
  if (c.red == c.green && c.green == c.blue) {
    BitmapPtr templ(CloneWholeBitmap(crop.get()));
    ShiftColorToTarget(crop.get(), templ.get(), c.red, c.green, c.blue);
    return crop.release();
  }
  BitmapPtr tinted(ColorizeBitmap(crop.get(), TintHueDegrees(c.red, c.green, c.blue), 0, 50));
  Gdiplus::Bitmap* blended =
      BlendLayer(tinted.get(), photo, AtRect(r), BlendMode::Normal, true, nullptr);
  if (blended) StretchLipLevels(blended, 50, 200);
  return blended;
}

}  // namespace

void RenderPresetLips(PresetRun& run, MakeupLayer& C, MakeupLayer& R, MakeupLayer& N, int mode, int texture) {
  const bool ringMode = run.in.settings.lipShapeMode == 1;
  if (C.points.size() != 8 || (ringMode && R.points.size() != 8)) return;
  Gdiplus::Bitmap* image = run.image;
  const double s = run.frame.s;

  BuildLipRegions(C, R, N, ringMode);
  const LipBox box = LipBoxOf(C.points);
  const int w = box.maxX - box.minX, h = box.maxY - box.minY;
  MakeupLayer& filled = ringMode ? R : C;

  if (mode == 0 || mode == 3) {
    const RECT block = LipColorBlock(box, run.imageWidth, run.imageHeight);
    if (Width(block) <= 0 || Height(block) <= 0) return;
    ReplaceBitmap(C.image, NewLayerBitmap(Width(block), Height(block)));
    ReplaceBitmap(R.image, NewLayerBitmap(Width(block), Height(block)));
    C.rect = R.rect = block;
    FillRegionAlpha(filled.image.get(), C.colors[0], filled.region.get(), -block.left, -block.top, 255);
  } else if (mode == 1 || mode == 2) {
    // Lips without width or height give no liner and no lipstick.
    if (w <= 0 || h <= 0) return;
    const RECT block = LipPaintBlock(box);
    if (mode == 1) {
      BitmapPtr flat(NewLayerBitmap(Width(block), Height(block)));
      FillRegionAlpha(flat.get(), C.colors[0], N.region.get(), -block.left, -block.top, 200);
      ReplaceBitmap(N.image, GaussianBlur(flat.get(), 1.5 * s));
      // As the lips panel's liner: along the lip's edge, not on the teeth or the skin.
      KeepTeethUncoloured(N.image.get(), image, block, C.region.get());
      KeepColourOnLipPixels(N.image.get(), image, block, C.region.get(), std::max(1, static_cast<int>(std::lround(s))));
      N.rect = block;
    } else {
      ReplaceBitmap(C.image, NewLayerBitmap(Width(block), Height(block)));
      ReplaceBitmap(R.image, NewLayerBitmap(Width(block), Height(block)));
      C.rect = R.rect = block;
      FillRegionAlpha(filled.image.get(), C.colors[0], filled.region.get(), -block.left, -block.top,
                      static_cast<BYTE>(filled.strength & 0xFF));
      ReplaceBitmap(filled.image, GaussianBlur(filled.image.get(), 3.0 * s));
      KeepTeethUncoloured(filled.image.get(), image, block, filled.region.get());
      // As the lips panel's lipstick: on the lips, not on a moustache or skin the outline takes in.
      KeepColourOnLipPixels(filled.image.get(), image, block, C.region.get(), 0);
    }
  }

  MakeupLayer* K = (mode == 0 || mode == 3) ? (ringMode ? (R.image ? &R : nullptr) : &C) : nullptr;
  if (K) {
    const LipColor color = LipColorFrom(K == &C ? C.colors[0] : R.colors[0]);
    const RECT& r = K->rect;
    BitmapPtr piece;
    auto softEdge = [&] {
      if (!piece) return;
      BitmapPtr mask(CloneWholeBitmap(piece.get()));
      std::unique_ptr<Gdiplus::Region> shape(K->region ? K->region->Clone() : nullptr);
      if (shape) shape->Translate(static_cast<INT>(-r.left), static_cast<INT>(-r.top));
      MaskFromRegion(mask.get(), shape.get());
      GaussianBlurBitmap(mask.get(), 5.0, 5.0);
      MultiplyAlphaByMask(mask.get(), piece.get());
    };
    if (texture == 1) {
      piece.reset(BlendLayer(K->image.get(), image, AtRect(r),
                             static_cast<BlendMode>(LipBlendModeForChoice(run.in.settings.lipTextureChoice)), true,
                             nullptr));
      softEdge();
    } else if (texture == 3 && K == &R) {
      piece.reset(RingTexturePiece(image, R, color));
      softEdge();
    } else {
      // Textures 0, 2 and 3 as the lip renderer makes them; others keep the photo as it is.
      piece.reset(SoftLipTexturePiece(image, r, nullptr, texture, color, K == &R, K->region.get(), 5.0));
    }
    if (piece) {
      KeepTeethUncoloured(piece.get(), image, r, K->region.get());
      // As the lips panel's colour: on the lips, not on a moustache or skin the outline takes in.
      KeepColourOnLipPixels(piece.get(), image, r, C.region.get(), 0);
      ReplaceBitmap(K->image, piece.release());
      ReplaceBitmap(K->sourceImage, CloneWholeBitmap(K->image));
    }
  }
  if (N.image) ReplaceBitmap(N.sourceImage, CloneWholeBitmap(N.image));
}
