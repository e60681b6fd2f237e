/*
 * Recolours photos pixel by pixel, with no pixel depending on its neighbours. Each bitmap-level
 * effect hands its destination and source to WithPixelPair, whose callback gets raw B, G, R, A
 * bytes and runs either a shared buffer routine or a small per-pixel lambda. The curve effects
 * first fill 256-entry tables and then look each channel up. Sepia, invert and scan lines write
 * alpha; the others leave the destination's alpha as it was, so the destination must already hold
 * the alpha wanted.
 */
#include "kalyra/effects/PhotoEffectFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/ToneFilters.h"
#include "foundation/util/Clock.h"
#include "foundation/util/GaussianRandom.h"
#include "platform/core/Rand.h"

namespace photofx {
namespace {

// Single-precision constants: the results depend on them (255 x 0.9f rounds to 229).
constexpr float kScanDark = 0.4f;
constexpr float kVignetteHsvFall = 0.8f;
constexpr float kVignetteHsvGain = 0.9f;
// The distance ratio reaches about 0.5 in the corners, so this fall leaves a factor of 1 - 1.4 *
// 0.5 = 0.3 there. The HSV variant's 0.8 leaves 0.6, before its gain.
constexpr float kVignetteFall = 1.4f;

// One row for each curve set, holding the red, green and blue curves in that order. Only the green
// curve of the fifth row gives six numbers, which adds a third control point.
const Curve kCurveSets[8][3] = {
    {{25, 22, 200, 250}, {50, 4, 190, 210}, {20, 0, 160, 200}},
    {{100, 130, 205, 220}, {40, 5, 170, 190}, {30, 82, 150, 230}},
    {{60, 3, 190, 200}, {20, 0, 190, 220}, {50, 90, 150, 210}},
    {{40, 25, 180, 215}, {20, 10, 170, 210}, {50, 10, 200, 230}},
    {{40, 10, 195, 220}, {40, 20, 190, 204, 255, 250}, {0, 58, 255, 193}},
    {{60, 5, 180, 210}, {40, 72, 150, 210}, {50, 10, 210, 230}},
    {{146, 180, 255, 255}, {146, 180, 255, 255}, {146, 180, 255, 255}},
    {{75, 160, 175, 240}, {40, 90, 150, 215}, {50, 110, 140, 230}},
};

// max(R, G, B) the way the effect reaches it: to HSV, saturation 0, and back.
int GreyOfBrightest(const BYTE* p) {
  // The HSV value is the largest channel, and without saturation all three channels come back
  // equal to it, so reading red is enough. B 10, G 200, R 90 gives 200.
  float h, s, v, r, g, b;
  RgbToHsv(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, h, s, v);
  HsvToRgb(h, 0.0f, v, r, g, b);
  return Rounded(static_cast<double>(r) * 255);
}

// Row by row: the pixels to HSV, the value changed by `scale` (value, distance ratio), back to
// RGB and stored by `store` (pixel, red, green, blue, ratio). The distance ratio is each pixel's
// distance from (width div 2, height div 2) over the picture's diagonal. The row conversions give
// the pixel formulas' numbers.
template <class Scale, class Store>
void VignetteRows(BYTE* destination, const BYTE* source, int width, int height, Scale&& scale, Store&& store) {
  // The row buffers are made once and overwritten for each row, so scale and store must not keep
  // anything from them.
  std::vector<float> h(width), s(width), v(width), r(width), g(width), b(width);
  std::vector<double> ratio(width);
  // Squares are taken in double, as a large width squared could overflow an int. A 400 x 300
  // picture has diagonal 500, and its pixel (0, 0) lies 250 from the centre, a ratio of 0.5.
  const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * width * 4;
    RgbToHsvRow(source + row, width, h.data(), s.data(), v.data());
    const double dy = y - height / 2;
    for (int x = 0; x < width; ++x) {
      const double dx = x - width / 2;
      ratio[x] = std::sqrt(dx * dx + dy * dy) / diagonal;
    }
    // Changing only the value darkens the pixel while its hue and saturation stay.
    for (int x = 0; x < width; ++x) v[x] = scale(v[x], ratio[x]);
    HsvToRgbRow(h.data(), s.data(), v.data(), width, r.data(), g.data(), b.data());
    BYTE* d = destination + row;
    for (int x = 0; x < width; ++x, d += 4) store(d, r[x], g[x], b[x], ratio[x]);
  }
}

// Hands op the matching destination and source pixels; whether alpha is written is up to op.
template <class Op>
void EachPixel(BYTE* destination, const BYTE* source, int pixelCount, Op&& op) {
  for (int i = 0; i < pixelCount; ++i) op(destination + i * 4, source + i * 4);
}

}  // namespace

void BuildTable(int* table, const Curve& c) {
  // A negative x3 marks a curve with two control points.
  if (c.x3 < 0)
    BuildCurveTable(table, c.x1, c.y1, c.x2, c.y2);
  else
    BuildCurveTable3(table, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
  // Every curve used here stays within a byte; the clamp guards the table lookups' results.
  for (int v = 0; v < 256; ++v) table[v] = Clamped(table[v]);
}

// The tables are named by colour but the bytes lie B, G, R, so byte 0 goes through blue. Each
// table needs 256 entries within 0..255, because the cast would wrap anything larger.
void ChannelCurves(BYTE* destination, const BYTE* source, int pixelCount, const int* red,
                   const int* green, const int* blue) {
  EachPixel(destination, source, pixelCount, [&](BYTE* d, const BYTE* s) {
    d[0] = static_cast<BYTE>(blue[s[0]]);
    d[1] = static_cast<BYTE>(green[s[1]]);
    d[2] = static_cast<BYTE>(red[s[2]]);
  });
}

void Vignette(BYTE* destination, const BYTE* source, int width, int height) {
  VignetteRows(
      destination, source, width, height,
      [](float v, double ratio) {
        // Full value at ratio 0.25 becomes 1 - 1.4 * 0.25 = 0.65, which is stored as 166.
        v = static_cast<float>(v * (1 - kVignetteFall * ratio));
        return v < 0 ? 0.0f : v;
      },
      [](BYTE* d, float r, float g, float b, double) {
        d[0] = static_cast<BYTE>(Clamped(Rounded(255.0 * b)));
        d[1] = static_cast<BYTE>(Clamped(Rounded(255.0 * g)));
        d[2] = static_cast<BYTE>(Clamped(Rounded(255.0 * r)));
      });
}

// Differs from Vignette by a gentler fall, an overall gain and a yellow tint that fades with the
// same fall. White at the centre becomes B 229 and G and R 253.
void VignetteHsv(BYTE* destination, const BYTE* source, int width, int height) {
  auto fall = [](double ratio) { return 1 - kVignetteHsvFall * ratio; };
  VignetteRows(
      destination, source, width, height,
      [&](float v, double ratio) {
        // The cast makes the whole product run in double and round to float once; two floats
        // multiplied first would round earlier and could change a byte.
        v = static_cast<float>(static_cast<double>(kVignetteHsvGain) * v * fall(ratio));
        return v < 0 ? 0.0f : v;
      },
      [&](BYTE* d, float r, float g, float b, double ratio) {
        // The tint is 24 at the centre and about 14 in the corners, added after the conversion
        // back to RGB, so the clamp below is what keeps bright pixels from wrapping.
        const double k = fall(ratio);
        d[0] = static_cast<BYTE>(Clamped(Rounded(255.0 * b)));
        d[1] = static_cast<BYTE>(Clamped(Rounded(255.0 * g + 24 * k)));
        d[2] = static_cast<BYTE>(Clamped(Rounded(255.0 * r + 24 * k)));
      });
}

void Noise(BYTE* destination, const BYTE* source, int pixelCount) {
  // Reseeds the shared CRT generator, which changes what later users of it draw. Calls made at
  // different times give different grain.
  platform::CrtSrand(static_cast<unsigned int>(CurrentTime()));
  // The values a pixel at a time would draw, taken a block of pixels at a time.
  constexpr int kBlock = 4096;
  std::vector<int> noise(3 * kBlock);
  for (int start = 0; start < pixelCount; start += kBlock) {
    // The last block is cut short so that no more values are drawn than the picture needs: 10000
    // pixels make blocks of 4096, 4096 and 1808.
    const int n = std::min(kBlock, pixelCount - start);
    GaussianRandoms(noise.data(), 3 * static_cast<size_t>(n));
    const BYTE* s = source + 4 * static_cast<size_t>(start);
    BYTE* d = destination + 4 * static_cast<size_t>(start);
    // Each channel gets its own value, so the grain is coloured. The noise can push the sum past
    // either end, hence the clamp.
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) d[4 * i + c] = static_cast<BYTE>(Clamped(s[4 * i + c] + noise[3 * i + c]));
  }
}

void ScanLines(BYTE* destination, const BYTE* source, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  // The copy must come first, because the loop darkens the destination's own bytes. It also
  // supplies the even rows and all alpha.
  std::memcpy(destination, source, row * height);
  for (int y = 1; y < height; y += 2) {
    BYTE* d = destination + row * y;
    // The product is cut, not rounded. 0.4f lies slightly above 0.4, so 255 gives 102 and not 101.
    for (int x = 0; x < width; ++x, d += 4)
      for (int c = 0; c < 3; ++c) d[c] = static_cast<BYTE>(d[c] * static_cast<double>(kScanDark));
  }
}

// The gradient runs from B 180 at the top edge to R and G 180 at the bottom edge, sampled at the
// centre of each row.
void GradientScreen(BYTE* destination, const BYTE* source, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const double t = (y + 0.5) / height;
    // Listed in byte order B, G, R. With 100 rows, the top row has t = 0.005 and shades 179, 1, 1,
    // and the bottom row 1, 179, 179.
    const int shade[3] = {Rounded(180 * (1 - t)), Rounded(180 * t), Rounded(180 * t)};
    const size_t row = static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      BYTE* d = destination + row + x * 4;
      const BYTE* s = source + row + x * 4;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<BYTE>(Screen(s[c], shade[c]));
    }
  }
}

}  // namespace photofx

using namespace photofx;

namespace {

// One table for all three colour channels.
template <class MakeTable>
void SameCurveOnAll(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, MakeTable&& make) {
  // The table starts uninitialised, so make has to fill all 256 entries.
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    int table[256];
    make(table);
    ChannelCurves(d, s, w * h, table, table, table);
  });
}

}  // namespace

void ApplyChannelCurves(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, int curveSet) {
  // Sets count from 1; any other number leaves the destination untouched.
  if (curveSet < 1 || curveSet > 8) return;
  const Curve* set = kCurveSets[curveSet - 1];
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    int red[256], green[256], blue[256];
    BuildTable(red, set[0]);
    BuildTable(green, set[1]);
    BuildTable(blue, set[2]);
    ChannelCurves(d, s, w * h, red, green, blue);
  });
}

void EffectLiftCurve(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  SameCurveOnAll(destination, source, [](int* t) { BuildTable(t, {160, 190, 255, 255}); });
}

void EffectGammaLift(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  SameCurveOnAll(destination, source, [](int* t) {
    // The exponent comes to 0.5 and the gain to 1, so this is a square-root curve: 64 becomes 128,
    // while 0 and 255 stay.
    const double exponent = 50 * 0.01, gain = 10 * 0.1;
    for (int v = 0; v < 256; ++v) t[v] = std::min(255, Rounded(255 * std::pow(v / 255.0, exponent) * gain));
  });
}

void EffectWarmCurves(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    int red[256], green[256], blue[256];
    // Red and green rise while blue stays, which warms the picture: an input of 50 gives red 90
    // and green 75, and 200 gives 235 and 218. The cap is needed near the top, where red 255 would
    // reach 265.
    for (int v = 0; v < 256; ++v) {
      red[v] = std::min(255, Rounded(v <= 100 ? 1.6 * v + 10 : 0.55 * v + 125));
      green[v] = std::min(255, Rounded(v <= 100 ? 1.5 * v : 0.68 * v + 82));
      blue[v] = v;
    }
    ChannelCurves(d, s, w * h, red, green, blue);
  });
}

void EffectSepia(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    EachPixel(d, s, w * h, [](BYTE* dp, const BYTE* sp) {
      // The fixed offsets tint a grey towards red: 100 becomes B 100, G 144, R 167. Only green and
      // red can pass 255, so only they are capped.
      const int m = GreyOfBrightest(sp);
      dp[0] = static_cast<BYTE>(m);
      dp[1] = static_cast<BYTE>(std::min(255, m + 44));
      dp[2] = static_cast<BYTE>(std::min(255, m + 67));
      dp[3] = sp[3];
    });
  });
}

void EffectDesaturate(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    EachPixel(d, s, w * h, [](BYTE* dp, const BYTE* sp) {
      // Grey here is the brightest channel, not a weighted brightness, so pure blue turns white.
      dp[0] = dp[1] = dp[2] = static_cast<BYTE>(GreyOfBrightest(sp));
    });
  });
}

void EffectInvert(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    EachPixel(d, s, w * h, [](BYTE* dp, const BYTE* sp) {
      for (int c = 0; c < 3; ++c) dp[c] = static_cast<BYTE>(255 - sp[c]);
      // Alpha is copied, not inverted; otherwise opaque pixels would become transparent.
      dp[3] = sp[3];
    });
  });
}

void EffectThreshold(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    EachPixel(d, s, w * h, [](BYTE* dp, const BYTE* sp) {
      // Green alone decides: 127 gives black and 128 white, whatever red and blue hold.
      dp[0] = dp[1] = dp[2] = sp[1] >= 128 ? 255 : 0;
    });
  });
}

void EffectVignette(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { Vignette(d, s, w, h); });
}

void EffectVignetteHsv(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { VignetteHsv(d, s, w, h); });
}

void EffectNoise(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  // Noise takes only a pixel count, since its result does not depend on where a pixel lies in a
  // row.
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { Noise(d, s, w * h); });
}

void EffectScanLines(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { ScanLines(d, s, w, h); });
}

void EffectGradientScreen(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source,
                         [](BYTE* d, const BYTE* s, int w, int h) { GradientScreen(d, s, w, h); });
}

// Works on the destination's own pixels, so every further call brightens again. The source's bytes
// are ignored, but it is still passed to WithPixelPair.
void BrightenBitmapInPlace(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE*, int w, int h) {
    // The product is cut to a whole number, so values below 20 do not change, 20 becomes 21 and
    // 100 becomes 105. From 243 up the result is 255.
    for (int i = 0; i < w * h; ++i)
      for (int c = 0; c < 3; ++c) d[i * 4 + c] = static_cast<BYTE>(std::min(255, static_cast<int>(d[i * 4 + c] * 1.05)));
  });
}
