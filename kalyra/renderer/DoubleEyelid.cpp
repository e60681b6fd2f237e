/*
 * Turns a few clicked points and a grey template into a soft, dark crease layer placed on the
 * photo. RenderEyelidCrease drives the steps: it takes the valid points, derives the rectangle,
 * makes an alpha mask from the template, bends that mask along a curve and clears the result over
 * the eyes. Points stay in photo pixels until RenderCrease shifts them by the rectangle's corner,
 * so that rectangle must also be the one used for clearing and stored with the layer. The stored
 * layer is replaced only once every step has succeeded.
 */
#include "kalyra/renderer/DoubleEyelid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/BSpline.h"
#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace eyelid {

namespace {

// The enlarged canvas is refused beyond this many pixels (a huge template on a tiny crease).
constexpr double kMaxCanvasPixels = 64.0 * 1024 * 1024;

std::unique_ptr<Gdiplus::Bitmap> Transparent(int w, int h) {
  return std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
}

}  // namespace

// Grey 88 gives v = 40 * 200 / 80 = 100, so alpha is 155 at s = 1 and 77 at s = 0.5. Grey 48 gives
// 255 and grey 150 gives 0.
BYTE CreaseAlpha(int grey, double s) {
  // Greys beyond the ramp are held at its ends: letting the byte wrap turned the darkest and the
  // palest template greys into stray mid-strength alpha, a hard-edged band around the crease.
  const int v = std::clamp((grey - 48) * 200 / 80, 0, 255);
  return static_cast<BYTE>(std::clamp(static_cast<int>((255 - v) * std::clamp(s, 0.0, 1.0)), 0, 255));
}

// Null when the template cannot be read; RenderCrease accepts that and returns a transparent
// layer.
std::unique_ptr<Gdiplus::Bitmap> CreaseMask(Gdiplus::Bitmap* templ, double s) {
  PackedPixels p;
  if (!ReadPixels(templ, p)) return nullptr;
  for (size_t i = 0; i < p.Count(); ++i) {
    BYTE* q = &p.bytes[i * 4];
    const int grey = static_cast<BYTE>((q[0] + q[1] + q[2]) / 3.0);
    q[3] = CreaseAlpha(grey, s);
    // The colour is black everywhere, so the alpha alone carries the crease's shape.
    q[0] = q[1] = q[2] = 0;
  }
  return std::unique_ptr<Gdiplus::Bitmap>(NewBitmapFromPixels(p));
}

// Valid entries after a gap are ignored, and out is left untouched from the returned count on.
int TakePoints(const POINT list[5], POINT out[5]) {
  int n = 0;
  while (n < 5 && list[n].x != -1) {
    out[n] = list[n];
    ++n;
  }
  return n;
}

RECT HitBox(const POINT* points, int count) {
  RECT box{};
  PointBox(points, count, box);
  box.top -= 10;
  return box;
}

// There is more room to the right and below because the band hangs down from the curve. Points
// from x 100 to 160 with thickness 15 give left 85 and right 190, before the cut to the photo.
bool LayerRect(const POINT* points, int count, double thickness, int photoW, int photoH, RECT& rect) {
  RECT box;
  if (!PointBox(points, count, box)) return false;
  const double t = thickness;
  // Near the photo's edge the rectangle would leave the photo; it is cut to it.
  rect.left = std::max(0, static_cast<int>(box.left - t));
  rect.top = std::max(0, static_cast<int>(box.top - t));
  rect.right = std::min(photoW, static_cast<int>(box.right + 2 * t));
  rect.bottom = std::min(photoH, static_cast<int>(box.bottom + 2 * t));
  return rect.right > rect.left && rect.bottom > rect.top;
}

std::unique_ptr<Gdiplus::Bitmap> RenderCrease(const POINT* points, int count, const RECT& rect, double thickness,
                                              Gdiplus::Bitmap* mask) {
  double span = 0;
  for (int i = 1; i < count; ++i)
    span += std::hypot(static_cast<double>(points[i].x - points[i - 1].x), static_cast<double>(points[i].y - points[i - 1].y));
  // Coinciding points give no curve to lay the template along.
  if (count < 2 || span < 1.0) return nullptr;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return nullptr;
  const int maskW = mask ? static_cast<int>(mask->GetWidth()) : 0;
  const int maskH = mask ? static_cast<int>(mask->GetHeight()) : 0;
  // The canvas is enlarged by a whole factor until it is at least as wide as the template: a
  // 300-pixel template on a 105-pixel layer gives k = 3 and a canvas 315 wide.
  const double k = std::ceil(static_cast<double>(maskW) / w);
  // Computed in double, so a huge product cannot overflow before it is compared, and tested before
  // the canvas is allocated.
  if (maskW <= 0 || maskH <= 0 || static_cast<double>(w) * k * h * k > kMaxCanvasPixels) return Transparent(w, h);

  Gdiplus::Bitmap canvas(static_cast<int>(w * k), static_cast<int>(h * k), PixelFormat32bppARGB);
  std::vector<Gdiplus::PointF> moved(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    moved[i] = Gdiplus::PointF(static_cast<Gdiplus::REAL>((points[i].x - rect.left) * k),
                               static_cast<Gdiplus::REAL>((points[i].y - rect.top) * k));
  Gdiplus::PointF* interpolated = nullptr;
  const int m = BSplineInterpolate(moved.data(), count, &interpolated);
  // Takes ownership of the array the interpolation handed back, which is freed with delete[] on
  // each way out.
  const std::unique_ptr<Gdiplus::PointF[]> curve(interpolated);
  std::vector<double> d(m > 1 ? m - 1 : 0);
  double total = 0;
  for (int i = 0; i + 1 < m; ++i) total += d[i] = PointDistance(curve[i], curve[i + 1]);
  if (total > 0) {
    Gdiplus::Graphics g(&canvas);
    double along = 0;
    for (int i = 0; i + 1 < m; ++i) {
      // Each curve segment gets the template columns matching its share of the length. With a
      // 300-pixel template and a 600-pixel curve, a segment of 10 starting at 100 takes 5 columns
      // from column 50.
      const int srcX = static_cast<int>(maskW * along / total);
      const int srcW = static_cast<int>(maskW * d[i] / total);
      // Advanced before the skip below, so that a dropped slice does not shift the ones after it
      // along the template.
      along += d[i];
      if (srcW <= 0) continue;  // a slice too short for a template column
      // GDI+ takes the upper left, upper right and lower left corners and derives the fourth, so a
      // slice is slanted along the curve while its sides stay vertical.
      const Gdiplus::Point corners[3] = {
          {static_cast<INT>(curve[i].X), static_cast<INT>(curve[i].Y)},
          {static_cast<INT>(curve[i + 1].X), static_cast<INT>(curve[i + 1].Y)},
          {static_cast<INT>(curve[i].X), static_cast<INT>(curve[i].Y + thickness)}};
      g.DrawImage(mask, corners, 3, srcX, 0, srcW, maskH, Gdiplus::UnitPixel);
    }
  }
  std::unique_ptr<Gdiplus::Bitmap> layer(ResampleBitmap(w, h, &canvas));
  if (!layer) return Transparent(w, h);
  // The slices' whole-pixel corners leave a stepped, hard rim; a crease is a shadow whose edges
  // fade, so the alpha is softened in proportion to the band.
  if (Gdiplus::Bitmap* soft = GaussianBlurAlpha(layer.get(), std::max(0.8, thickness / 10.0))) layer.reset(soft);
  return layer;
}

void KeepOffEyes(Gdiplus::Bitmap* layer, const RECT& rect, const ControlPointSet& controls, const Gdiplus::Bitmap* photo) {
  if (photo && layer &&
      HiddenEyes(photo, &controls[control::kLeftEye], &controls[control::kRightEye]) == EyesHidden::DarkGlasses) {
    // Clears colour and alpha alike, relying on four bytes per pixel with no padding between rows.
    std::memset(layer->PixelBytes(), 0, static_cast<size_t>(layer->GetWidth()) * layer->GetHeight() * 4);
    return;
  }
  // Both openings are cleared for either crease, as a layer's rectangle may reach over the other
  // eye.
  for (int first : {control::kLeftEye, control::kRightEye})
    ClearOpeningCover(layer, rect, &controls[first], control::kGroupPointCount);
}

}  // namespace eyelid

void RenderEyelidCrease(const EyelidSettings& settings, int which, Gdiplus::Bitmap* photo,
                        const std::wstring& programFolder, const ControlPointSet& controls, EyelidCrease crease) {
  if (!photo) return;
  POINT points[kEyelidPointCount];
  const int n = eyelid::TakePoints(which == 0 ? settings.firstEyelidPoints : settings.secondEyelidPoints, points);
  if (n < 2) return;
  // Set before the checks that may still give up, so the hit box and the margin follow the points
  // even when the old layer stays.
  crease.hitBox = eyelid::HitBox(points, n);
  crease.paintMargin = settings.eyelidSize;
  RECT rect;
  if (!eyelid::LayerRect(points, n, settings.eyelidThickness, static_cast<int>(photo->GetWidth()),
                         static_cast<int>(photo->GetHeight()), rect))
    return;
  // The template is read at every render so that a changed skin shows at once.
  Gdiplus::Bitmap templ((programFolder + L"SkinBag\\Default\\x.bmp").c_str());
  // The default strength of 115 gives an opacity of 0.575.
  const std::unique_ptr<Gdiplus::Bitmap> mask = eyelid::CreaseMask(&templ, settings.eyelidStrength / 200.0);
  std::unique_ptr<Gdiplus::Bitmap> layer = eyelid::RenderCrease(points, n, rect, settings.eyelidThickness, mask.get());
  if (!layer) return;
  eyelid::KeepOffEyes(layer.get(), rect, controls, photo);
  // The copy is taken after the eyes are cleared, so both bitmaps match, and before the move below
  // empties the local pointer.
  ReplaceBitmap(crease.source, CloneWholeBitmap(layer.get()));
  crease.layer = std::move(layer);
  crease.layerRect = rect;
}
