/*
 * Flips 32-bit images left to right, turns points about a centre and draws a crosshair.
 * MirrorHorizontal hands the pixels of two bitmaps to MirrorPixels, and the device-context form of
 * DrawCrosshairMarker wraps the context and calls the other form.
 */
#include "foundation/imaging/MirrorMarker.h"

#include <cmath>
#include <cstring>

#include "foundation/imaging/BitmapLock.h"
#include "platform/gdiplus/Gdiplus.h"

// Source rows have to be packed without padding. The buffers must not overlap, since a pixel could
// be overwritten before it is read.
void MirrorPixels(BYTE* destination, int destinationStride, const BYTE* source, int width,
                  int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const BYTE* s = source + y * stride;
    BYTE* d = destination + static_cast<size_t>(y) * destinationStride;
    for (int x = 0; x < width; ++x) std::memcpy(d + (width - 1 - x) * 4, s + x * 4, 4);
  }
}

// The angle is in radians. With y pointing down a positive one turns anticlockwise, so a quarter
// turn takes (10, 0) about the origin to (0, -10). Fractions are cut towards zero.
void RotatePoint(POINT& point, POINT centre, double angle) {
  const double dx = static_cast<double>(point.x) - centre.x;
  const double dy = static_cast<double>(point.y) - centre.y;
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = c * dx + s * dy + centre.x;
  const double y = -s * dx + c * dy + centre.y;
  // Saturate rather than overflow when a huge point is turned.
  auto trunc = [](double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return static_cast<int>(-2147483647 - 1);
    return static_cast<int>(v);
  };
  point.x = trunc(x);
  point.y = trunc(y);
}

void MirrorHorizontal(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    MirrorPixels(d, w * 4, s, w, h);
  });
}

// The arms stop 2 pixels short of the centre, leaving the marked point uncovered. The caller's
// smoothing mode is put back at the end.
void DrawCrosshairMarker(Gdiplus::Graphics& graphics, int x, int y, const Gdiplus::Pen* pen) {
  if (!pen) return;
  const Gdiplus::SmoothingMode before = graphics.GetSmoothingMode();
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  graphics.DrawEllipse(pen, x - 9, y - 9, 18, 18);
  graphics.DrawLine(pen, x - 12, y, x - 2, y);
  graphics.DrawLine(pen, x + 12, y, x + 2, y);
  graphics.DrawLine(pen, x, y - 12, x, y - 2);
  graphics.DrawLine(pen, x, y + 12, x, y + 2);
  graphics.SetSmoothingMode(before);
}

void DrawCrosshairMarker(HDC hdc, int x, int y, const Gdiplus::Pen* pen) {
  if (!hdc || !pen) return;
  Gdiplus::Graphics graphics(hdc);
  DrawCrosshairMarker(graphics, x, y, pen);
}
