/*
 * Computes eye-shadow outlines from control points and turns them into a soft, tinted layer image.
 * The outline functions stack up to three areas from the lid towards the brow, all sized by the
 * lid-to-brow distance; ShadowLayerWindow then finds the photo rectangle around them, and
 * BuildShadowLayerImage fills that rectangle. The window must be computed from the same outlines
 * the image is built with, since the masks are shifted by its corner. EyePaintRegion stands apart
 * and gives the region a brush may paint in.
 */
#include "kalyra/renderer/CustomEyeShadow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// Cuts towards zero, so a negative coordinate moves right or down rather than left or up.
int Trunc(double v) { return static_cast<int>(v); }

// An offset of k eye units in pixels. A lid at or above the brow gives no unit: offsets are 0.
struct EyeUnit {
  int d = 0;
  double u = 0;
  double Of(double k) const { return d > 0 ? k / u : 0.0; }
};

// Offsets scale with the lid-to-brow distance. With the lid at y 200, the brow at 160 and 20
// units, d is 40 and u is 0.5, so Of(6) gives 12 pixels. The zero test keeps the division from
// failing.
EyeUnit UnitFor(int lidY, int browY, double unitsPerDistance) {
  EyeUnit e;
  e.d = std::max(lidY - browY, 0);
  if (e.d > 0) e.u = unitsPerDistance / e.d;
  return e;
}

}  // namespace

// Styles 2 and 3 both use three areas; they differ only in area 1's lower edge.
int ShadowAreasInUse(int style) { return style <= 0 ? 1 : style == 1 ? 2 : 3; }

bool ComputeLeftShadowOutlines(const ControlPointSet& p, int style, ShadowOutlines& out) {
  const POINT p9 = p[9], p13 = p[13], p15 = p[15];
  const EyeUnit e = UnitFor(p15.y, p[31].y, 20.0);
  const int d = e.d;
  // Points 0 to 3 run along the lid from p9 to p13, points 4 to 7 return above them, so the closed
  // curve does not cross itself by its order. With d = 40, a[7] lies 16 pixels left of p9 and 13
  // above it.
  POINT* a = out.area1;
  a[0] = p9;
  a[1] = {(p9.x + p15.x) / 2, Trunc((p9.y + p15.y) / 2 - e.Of(6))};
  a[2] = {(p15.x + p13.x) / 2, Trunc((p15.y + p13.y) / 2 - e.Of(6))};
  a[3] = p13;
  a[4] = {Trunc(a[2].x + e.Of(4)), a[2].y - d / 3};
  a[5] = {p15.x, p15.y - d / 2};
  a[6] = {Trunc(a[1].x - e.Of(4)), a[1].y - d / 3 - 1};
  a[7] = {Trunc(a[0].x - e.Of(8)), a[0].y - d / 3};
  // Must follow the points above: a[4] and a[6] are derived from the raised a[2] and a[1] and
  // would sink with them. With d = 40 the two points end up 32 pixels below the midpoints.
  if (style == 3) {
    // The lower edge drops below the lid; the upper points keep their raised origin.
    a[1].y = Trunc((p9.y + p15.y) / 2 + e.Of(16));
    a[2].y = Trunc((p15.y + p13.y) / 2 + e.Of(16));
  }
  // The first four points are area 1's upper edge walked backwards, so the two areas meet without
  // a gap between their control points.
  POINT* b = out.area2;
  b[0] = a[7];
  b[1] = a[6];
  b[2] = a[5];
  b[3] = a[4];
  b[4] = {p13.x, p13.y - d / 2};
  b[5] = {(b[3].x + b[2].x) / 2, (b[3].y + b[2].y) / 2 - d / 4};
  b[6] = {b[1].x, b[1].y - d / 4};
  b[7] = {Trunc(b[0].x - e.Of(4)), b[0].y - d / 4};
  // Area 3 starts from area 2's upper edge in the same way and closes with only two points of its
  // own.
  POINT* c = out.area3;
  c[0] = b[7];
  c[1] = b[6];
  c[2] = b[5];
  c[3] = {c[1].x, c[1].y - d / 4};
  c[4] = {Trunc(c[0].x - e.Of(6)), c[0].y - d / 4};
  return d > 0;
}

bool ComputeRightShadowOutlines(const ControlPointSet& p, int style, ShadowOutlines& out) {
  const POINT p17 = p[17], p21 = p[21], p23 = p[23];
  // The right eye's unit is 22 / d, so a symmetric face gets slightly different shapes.
  const EyeUnit e = UnitFor(p23.y, p[39].y, 22.0);
  const int d = e.d;
  // Mirrors the left eye with the outer side now at larger x: r[4], s[5] and t[3] are the points
  // pushed outwards, to the right. With d = 44 the unit is 0.5 and Of(6) is 12 pixels.
  POINT* r = out.area1;
  r[0] = p17;
  r[1] = {(p17.x + p23.x) / 2, Trunc((p17.y + p23.y) / 2 - e.Of(6))};
  r[2] = {(p23.x + p21.x) / 2, Trunc((p23.y + p21.y) / 2 - e.Of(6))};
  r[3] = p21;
  r[4] = {Trunc(r[3].x + e.Of(8)), r[3].y - d / 3};
  r[5] = {Trunc(r[2].x + e.Of(4)), r[2].y - d / 3 - 1};
  r[6] = {p23.x, p23.y - d / 2};
  r[7] = {Trunc(r[1].x - e.Of(4)), r[1].y - d / 3};
  // As for the left eye, r[5] and r[7] have already been taken from the raised points, so only the
  // lower edge moves.
  if (style == 3) {
    r[1].y = Trunc((p17.y + p23.y) / 2 + e.Of(16));
    r[2].y = Trunc((p23.y + p21.y) / 2 + e.Of(16));
  }
  POINT* s = out.area2;
  s[0] = {p17.x, p17.y - d / 2};
  s[1] = r[7];
  s[2] = r[6];
  s[3] = r[5];
  s[4] = r[4];
  s[5] = {Trunc(s[4].x + e.Of(4)), s[4].y - d / 4};
  s[6] = {s[3].x, s[3].y - d / 4};
  s[7] = {(s[1].x + s[2].x) / 2, (s[1].y + s[2].y) / 2 - d / 4};
  POINT* t = out.area3;
  t[0] = s[7];
  t[1] = s[6];
  t[2] = s[5];
  t[3] = {Trunc(t[2].x + e.Of(6)), t[2].y - d / 4};
  t[4] = {t[1].x, t[1].y - d / 4};
  return d > 0;
}

bool ShadowLayerWindow(const ShadowOutlines& o, int photoWidth, int photoHeight, RECT& window) {
  window = RECT{0, 0, 0, 0};
  int minX = o.area1[0].x, maxX = minX, minY = o.area1[0].y, maxY = minY;
  // Takes in all three outlines whatever the style, so the window does not change size when an
  // area is switched on.
  auto take = [&](const POINT* points, int n) {
    for (int i = 0; i < n; ++i) {
      minX = std::min<int>(minX, points[i].x);
      maxX = std::max<int>(maxX, points[i].x);
      minY = std::min<int>(minY, points[i].y);
      maxY = std::max<int>(maxY, points[i].y);
    }
  };
  take(o.area1, kShadowArea1Points);
  take(o.area2, kShadowArea2Points);
  take(o.area3, kShadowArea3Points);
  // The window is four boxes wide and high. An outline from x 100 to 140 gives w4 = 160 and left =
  // 100 - 60 = 40, so the window ends at 200, 60 pixels beyond the box on either side.
  const int w4 = 4 * (maxX - minX), h4 = 4 * (maxY - minY);
  const int left = std::max(minX - ((w4 / 4) * 3) / 2, 0);
  const int top = std::max(minY - ((h4 / 4) * 3) / 2, 0);
  const int width = left + w4 > photoWidth ? photoWidth - left : w4;
  const int height = top + h4 > photoHeight ? photoHeight - top : h4;
  if (width <= 0 || height <= 0) return false;
  window = RECT{left, top, left + width, top + height};
  return true;
}

Gdiplus::Bitmap* BuildShadowLayerImage(Gdiplus::Bitmap* photo, const RECT& window, const ShadowOutlines& o,
                                       const POINT eye[8], int style, const ShadowColor colors[3]) {
  if (!photo) return nullptr;
  const int w = window.right - window.left, h = window.bottom - window.top;
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  // The clone and the pixel loops below count on a window lying wholly inside the photo.
  if (w <= 0 || h <= 0 || window.left < 0 || window.top < 0 || window.right > pw || window.bottom > ph)
    return nullptr;

  // Each area and the eye rasterised once, in window coordinates.
  const int dx = -window.left, dy = -window.top;
  auto mask = [&](const POINT* points, int n) {
    std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(points, n));
    return RegionInsideMask(region.get(), dx, dy, w, h);
  };
  const int areas = ShadowAreasInUse(style);
  // The mask holds one entry per window pixel, row by row, and is indexed as y * w + x below.
  const std::vector<uint8_t> inEye = mask(eye, 8);
  std::vector<uint8_t> inArea[3];
  inArea[0] = mask(o.area1, kShadowArea1Points);
  if (areas > 1) inArea[1] = mask(o.area2, kShadowArea2Points);
  if (areas > 2) inArea[2] = mask(o.area3, kShadowArea3Points);

  // Tinted copies of the photo under the window; unused areas need none, their pixels never show.
  std::unique_ptr<Gdiplus::Bitmap> piece(photo->Clone(window.left, window.top, w, h, PixelFormat32bppARGB));
  if (!piece) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> tinted[3];
  for (int i = 0; i < areas; ++i) {
    tinted[i].reset(TintBitmapToColor(piece.get(), colors[i].red, colors[i].green, colors[i].blue));
    if (!tinted[i]) return nullptr;
  }

  auto composed = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  {
    // The locks live only in this block, so they are released before the blur reads the composed
    // bitmap.
    imaging::BitmapLock out(composed.get(), w, h);
    imaging::BitmapLock t0(tinted[0].get(), w, h);
    std::unique_ptr<imaging::BitmapLock> tl[3];
    for (int i = 1; i < areas; ++i) tl[i] = std::make_unique<imaging::BitmapLock>(tinted[i].get(), w, h);
    if (!out.ok() || !t0.ok()) return nullptr;
    for (int i = 1; i < areas; ++i)
      if (!tl[i]->ok()) return nullptr;
    // Entries of unused areas stay null; the loop below reads a row only for an area below the
    // count in use.
    const BYTE* rows[3] = {t0.bits(), areas > 1 ? tl[1]->bits() : nullptr, areas > 2 ? tl[2]->bits() : nullptr};
    const int strides[3] = {t0.stride(), areas > 1 ? tl[1]->stride() : 0, areas > 2 ? tl[2]->stride() : 0};
    for (int y = 0; y < h; ++y) {
      BYTE* dst = out.bits() + static_cast<ptrdiff_t>(y) * out.stride();
      const size_t m = static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        const BYTE* base = rows[0] + static_cast<ptrdiff_t>(y) * strides[0] + 4 * x;
        BYTE* px = dst + 4 * x;
        // Pixels outside the areas get area 1's tinted colour at alpha 0, so the blur finds that
        // colour beside an edge instead of black.
        px[0] = base[0];
        px[1] = base[1];
        px[2] = base[2];
        px[3] = 0;
        // The eye is tested first, so it stays transparent even where an area overlaps it.
        if (inEye[m + x]) continue;
        int from = -1;
        for (int i = 0; i < areas; ++i)
          if (inArea[i][m + x]) from = i;  // a later area wins
        if (from < 0) continue;
        const BYTE* s = rows[from] + static_cast<ptrdiff_t>(y) * strides[from] + 4 * x;
        std::copy(s, s + 4, px);
      }
    }
  }
  return GaussianBlur(composed.get(), 3.0);
}

// The factor is the centre-to-brow distance over the centre-to-lid distance. With the lid point 10
// pixels from the centre and the brow point 40, f is 4, and an outline point 30 pixels out moves
// to 120.
Gdiplus::Region* EyePaintRegion(const POINT eye[8], POINT brow, POINT lid) {
  long sx = 0, sy = 0;
  for (int i = 0; i < 8; ++i) {
    sx += eye[i].x;
    sy += eye[i].y;
  }
  // The integer division gives a whole-pixel centre, which makes the exact comparison of toLid
  // with zero reliable.
  const double cx = static_cast<double>(sx / 8), cy = static_cast<double>(sy / 8);
  const double toLid = std::hypot(cx - lid.x, cy - lid.y);
  if (toLid == 0.0) return nullptr;
  const double f = std::hypot(cx - brow.x, cy - brow.y) / toLid;
  POINT wide[8];
  for (int i = 0; i < 8; ++i)
    wide[i] = {static_cast<LONG>(Trunc((eye[i].x - cx) * f + cx)), static_cast<LONG>(Trunc((eye[i].y - cy) * f + cy))};
  Gdiplus::Region* band = ClosedCurveRegion(wide, 8);
  std::unique_ptr<Gdiplus::Region> inner(ClosedCurveRegion(eye, 8));
  // Cutting the eye out alters only the band; the inner region is still freed here, while the band
  // goes to the caller.
  band->Exclude(inner.get());
  return band;
}
