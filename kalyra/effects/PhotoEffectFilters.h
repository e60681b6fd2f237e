// Photo effects that work on each pixel by itself: tone curves, colour changes, vignettes,
// noise, scan lines and a gradient overlay. Every filter takes (destination, source), two 32-bit
// ARGB bitmaps of the source's size, and writes B, G and R of every pixel; the destination's
// alpha byte is kept unless a line below says otherwise. Whatever a filter does not write keeps
// the destination's content, so an earlier effect on the preview survives there.
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// Red, green and blue each through its own tone curve of the curve set 1..8; any other set
// leaves the destination as it was.
void ApplyChannelCurves(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, int curveSet);
void EffectLiftCurve(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectGammaLift(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectWarmCurves(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// Grey from the brightest channel, warmed; the alpha byte is the source's.
void EffectSepia(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectDesaturate(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// The negative; the alpha byte is the source's.
void EffectInvert(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectThreshold(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectVignette(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectVignetteHsv(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// Reseeds the shared generator with the time, then adds GaussianRandom() to every channel.
void EffectNoise(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// The whole source (alpha too), with every odd row darkened to 40 %.
void EffectScanLines(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectGradientScreen(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// Brightens the destination's own colours by 5 %; the source only gives the size.
void BrightenBitmapInPlace(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);

namespace photofx {

// The number words shared by every effect: rounded = +0.5 then cut toward zero.
inline int Rounded(double v) { return static_cast<int>(v + 0.5); }
inline int Clamped(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline double Screen(double a, double b) { return a + b - a * b / 255.0; }

// A two-point (x3 < 0) or three-point tone curve.
struct Curve {
  float x1, y1, x2, y2, x3 = -1, y3 = -1;
};
void BuildTable(int* table, const Curve& curve);

// Pixel-buffer forms: packed rows (stride width * 4), bytes B, G, R, A.
void ChannelCurves(BYTE* destination, const BYTE* source, int pixelCount, const int* red,
                   const int* green, const int* blue);
void Vignette(BYTE* destination, const BYTE* source, int width, int height);
void VignetteHsv(BYTE* destination, const BYTE* source, int width, int height);
void Noise(BYTE* destination, const BYTE* source, int pixelCount);
void ScanLines(BYTE* destination, const BYTE* source, int width, int height);
void GradientScreen(BYTE* destination, const BYTE* source, int width, int height);

}  // namespace photofx
