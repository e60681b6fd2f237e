// The shape-drawn components: brows reshaped from the landmarks over a skin-coloured cover of the
// natural brow, and blush patches on both cheeks.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/PixelOps.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/presets/PresetPixels.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/renderer/BlushLayers.h"
#include "kalyra/renderer/BrowLayers.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/SkinDepth.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// A COLORREF keeps red in its low byte, while Gdiplus::Color takes alpha, red, green, blue.
// 0x00336699 therefore gives red 0x99, green 0x66 and blue 0x33.
Gdiplus::Color Opaque(COLORREF c) {
  return Gdiplus::Color(255, static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
                        static_cast<BYTE>((c >> 16) & 0xFF));
}

// Builds one brow from two outlines: Q, the landmarks moved to the chosen shape, and U, the
// natural brow. Skin colour fills what U has outside Q, and the new brow is then drawn over it.
// E's colour and strength must be set before the call, since the mask is filled with them.
void BuildBrow(PresetRun& run, MakeupLayer& E, int first, bool right, int shape) {
  const PresetFrame& f = run.frame;
  const double s = f.s;
  POINT Q[kBrowPointCount], U[kBrowPointCount];
  for (int i = 0; i < kBrowPointCount; ++i) Q[i] = run.in.face.lm[first + i];
  // The shape is applied to the landmarks as found; only afterwards are both outlines mapped into
  // the frame of run.image.
  MoveBrowPoints(Q, Q, shape, right);
  for (int i = 0; i < kBrowPointCount; ++i) {
    Q[i] = f.Map(Q[i]);
    U[i] = f.Map(run.in.face.lm[first + i]);
  }
  ReplaceRegion(E.region, ClosedCurveRegion(Q, kBrowPointCount));
  RECT box;
  PointBox(Q, kBrowPointCount, box);
  // Leaves 8 * s around the outline for the blur, cut at the image's edges. With s = 1 and a box
  // from x 100 to 180, left is 92 and width 180 - 92 + 8 = 96, so the layer ends at 188.
  const int left = Trunc(std::max(0.0, box.left - 8 * s)), top = Trunc(std::max(0.0, box.top - 8 * s));
  const int width = Trunc(std::min<double>(run.imageWidth - left, box.right - left + 8 * s));
  const int height = Trunc(std::min<double>(run.imageHeight - top, box.bottom - top + 8 * s));
  // A brow that lies outside the image gets no layer.
  if (width <= 0 || height <= 0) {
    ReplaceBitmap(E.image, nullptr);
    return;
  }
  E.rect = RECT{left, top, left + width, top + height};

  const POINT sample = right ? POINT{Q[0].x + 6, Q[0].y + 6} : POINT{Trunc(Q[4].x + 4 * s), Trunc(Q[4].y + 4 * s)};
  // This single pixel beside the new outline colours the whole cover.
  const COLORREF skin = GetPixelColor(run.image, sample.x, sample.y);
  BitmapPtr mask(NewLayerBitmap(width, height));
  // The regions are in image coordinates; the shift by -left and -top moves them into the layer's
  // own bitmap.
  FillRegionAlpha(mask.get(), E.colors[0], E.region.get(), -left, -top, static_cast<BYTE>(E.strength & 0xFF));
  // The cover hides the part of the natural brow that the new brow leaves uncovered.
  std::unique_ptr<Gdiplus::Region> cover(ClosedCurveRegion(U, kBrowPointCount));
  cover->Exclude(E.region.get());
  BitmapPtr image(NewLayerBitmap(width, height));
  FillRegionAlpha(image.get(), skin, cover.get(), -left, -top, 255);

  // The cover is softened by s and the brow by twice that, then the brow is drawn onto the cover.
  // If a blur yields no bitmap, the drawing is skipped.
  ReplaceBitmap(E.image, GaussianBlur(image.get(), s));
  BitmapPtr softMask(GaussianBlur(mask.get(), 2 * s));
  if (E.image && softMask) DrawBrowMask(E.image.get(), softMask.get(), left, top, run.image);
}

// Fills a rectangle with the blush colour, cuts it to the outline through alpha, blurs it, tints
// it and confines it to skin. The cut has to come before the blur, which turns its hard edge into
// a soft one.
void BuildBlush(PresetRun& run, MakeupLayer& F, const POINT points[5], bool second) {
  RECT box;
  PointBox(points, 5, box);
  // A flat outline encloses nothing.
  if (box.right == box.left || box.bottom == box.top) return;
  ReplaceRegion(F.region, ClosedCurveRegion(points, 5));
  ReplaceRegion(F.region2, ClosedCurveBandRegion(points, 5, 8.0f));
  // Twenty pixels are added on each side and clipped to the photo. A box from x 10 to 110 starts
  // at 0, not -10, and is 130 wide when the photo reaches that far.
  const int left = std::max<int>(0, box.left - 20), top = std::max<int>(0, box.top - 20);
  const int width = std::min<int>(run.photoWidth - left, box.right + 20 - left);
  const int height = std::min<int>(run.photoHeight - top, box.bottom + 20 - top);
  Gdiplus::Bitmap* image = NewLayerBitmap(width, height);
  // Tested before the swap, so a failed allocation leaves the earlier image and rectangle in
  // place.
  if (!image) return;
  ReplaceBitmap(F.image, image);
  F.rect = RECT{left, top, left + width, top + height};

  const BlushFill mode = run.in.settings.blushFillMode;
  if (mode == BlushFill::Single || mode == BlushFill::Gradient) {
    Gdiplus::Graphics g(F.image.get());
    if (mode == BlushFill::Single) {
      Gdiplus::SolidBrush brush(Opaque(F.colors[0]));
      g.FillRectangle(&brush, 0, 0, width, height);
    } else {
      // The second cheek mirrors the angle: 30 degrees on the first becomes 150 on the second.
      const int p = run.in.settings.gradientAngle;
      Gdiplus::LinearGradientBrush brush(Gdiplus::Rect(0, 0, width, height), Opaque(F.colors[0]), Opaque(F.colors[1]),
                                         static_cast<float>(second ? 180 - p : p), FALSE);
      g.FillRectangle(&brush, 0, 0, width, height);
    }
  }
  {
    const std::vector<uint8_t> inside = RegionInsideMask(F.region.get(), -left, -top, width, height);
    PackedPixels px;
    if (ReadPixels(F.image.get(), px)) {
      // Alpha is overwritten, not multiplied. Pixels outside the outline keep their fill colour at
      // alpha 0.
      for (size_t i = 0; i < px.Count(); ++i) px.bytes[i * 4 + 3] = inside[i] ? 255 : 0;
      WritePixels(F.image.get(), px);
    }
  }
  GaussianBlurBitmap(F.image.get(), 30 * run.frame.s, 30 * run.frame.s);

  // A grey has no hue to tint towards, so its patch keeps the plain fill.
  if (!IsGrey(F.colors[0])) {
    // Clone fails for a rectangle reaching outside the bitmap, hence the clipping to the image and
    // the test for an empty remainder.
    const int x0 = std::max<int>(0, F.rect.left), y0 = std::max<int>(0, F.rect.top);
    const int x1 = std::min<int>(F.rect.right, run.imageWidth), y1 = std::min<int>(F.rect.bottom, run.imageHeight);
    if (x1 > x0 && y1 > y0) {
      BitmapPtr crop(run.image->Clone(x0, y0, x1 - x0, y1 - y0, PixelFormat32bppARGB));
      const COLORREF c = F.colors[0];
      BitmapPtr tinted(
          ColorizeBitmap(crop.get(), TintHueDegrees(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), -30, 100));
      if (Gdiplus::Bitmap* colored =
              CopyBitmapBlock(tinted.get(), F.image.get(), {.width = x1 - x0, .height = y1 - y0}, BlockCopyMode::Color))
        ReplaceBitmap(F.image, colored);
    }
  }
  // As the panels' blush: kept off hair and what is not skin; a colour much lighter than dark skin
  // keeps its depth.
  ConfineToSkin(F.image.get(), F.rect.left, F.rect.top, run.image, RunSkinModel(run), kSkinEdgeSoftening * run.frame.s);
  KeepSkinDepth(F.image.get(), F.rect.left, F.rect.top, run.image, kSkinEdgeSoftening * run.frame.s, DepthHue::Own);
  // Taken after the skin steps, so the source holds the finished patch before RenderPresetBlush
  // scales its alpha.
  ReplaceBitmap(F.sourceImage, CloneWholeBitmap(F.image));
}

}  // namespace

// Colour and strength are stored before the landmark test, so a face whose brow points leave the
// photo still gets them, but no new image. BuildBrow also reads both values from the records.
void RenderPresetBrows(PresetRun& run, const PresetComponent& c) {
  MakeupLayer& left = run.records[PresetSlot::EyebrowLeft];
  MakeupLayer& right = run.records[PresetSlot::EyebrowRight];
  left.colors[0] = right.colors[0] = c.colors[0];
  left.strength = right.strength = c.strength;
  const LandmarkSet& lm = run.in.face.lm;
  if (lm[40].x < 0 || lm[38].y < 0 || lm[28].x > run.photoWidth) return;
  BuildBrow(run, left, 36, false, c.number);
  BuildBrow(run, right, 28, true, c.number);
  for (MakeupLayer* E : {&left, &right}) {
    if (!E->image) continue;
    // The source keeps the alpha as built; the image's alpha is then computed from it with the
    // strength, which leaves the source fit for another strength later.
    ReplaceBitmap(E->sourceImage, CloneWholeBitmap(E->image));
    CopyAlphaScaled(E->image.get(), E->sourceImage.get(), E->strength);
  }
}

// A shape number that BlushShapePoints does not accept leaves both records untouched. Otherwise
// the two outlines are kept in the records and each cheek is built from its own.
void RenderPresetBlush(PresetRun& run, const PresetComponent& c) {
  MakeupLayer& first = run.records[PresetSlot::BlushLeft];
  MakeupLayer& second = run.records[PresetSlot::BlushRight];
  POINT A[5], B[5];
  if (!BlushShapePoints(c.number, run.sp, A, B)) return;
  first.points.assign(A, A + 5);
  second.points.assign(B, B + 5);
  // One colour leaves colors[1] as it was; any other count leaves both.
  if (c.colorCount == 1 || c.colorCount == 2) {
    first.colors[0] = second.colors[0] = c.colors[0];
    if (c.colorCount == 2) first.colors[1] = second.colors[1] = c.colors[1];
  }
  first.strength = c.strength;
  second.strength = 255;
  BuildBlush(run, first, A, false);
  BuildBlush(run, second, B, true);
  for (MakeupLayer* F : {&first, &second}) {
    // At strength 60 the image's alpha is multiplied by 60 * 0.5 / 100 = 0.3 and the source's by
    // 0.5, so the image equals the source at 60 percent. The second cheek is scaled by c.strength
    // as well, not by its stored 255.
    ScaleAlpha(F->image.get(), c.strength * 0.5 / 100);
    ScaleAlpha(F->sourceImage.get(), 0.5);
  }
}
