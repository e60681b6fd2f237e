/*
 * Fills a disc flat or with a gradient, depending on the mode, then strokes the ring over the edge
 * of the fill.
 */
#include "kalyra/panels/BlushDial.h"

#include "platform/gdiplus/Gdiplus.h"

namespace {
Gdiplus::Color Opaque(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

Gdiplus::Bitmap* DrawBlushDial(int mode, COLORREF first, COLORREF second, int angle) {
  auto* dial = new Gdiplus::Bitmap(kBlushDialSize, kBlushDialSize, PixelFormat32bppARGB);
  Gdiplus::Graphics g(dial);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // The 2-pixel ring is centred on this outline, so it spans 0 to 49 and fits the 50-pixel bitmap.
  const Gdiplus::Rect disc(1, 1, 47, 47);
  if (mode == 1) {
    Gdiplus::LinearGradientBrush brush(disc, Opaque(first), Opaque(second), static_cast<Gdiplus::REAL>(angle), FALSE);
    g.FillEllipse(&brush, disc);
  } else {
    Gdiplus::SolidBrush brush(Opaque(first));
    g.FillEllipse(&brush, disc);
  }
  Gdiplus::Pen ring(Gdiplus::Color(255, 255, 102, 0), 2);
  g.DrawEllipse(&ring, disc);
  return dial;
}
