// Every photo effect by a short name, for the demo and the benchmark.
#pragma once
#include <iterator>

#include "kalyra/effects/NeighbourhoodFilters.h"
#include "kalyra/effects/PhotoEffectFilters.h"
#include "kalyra/effects/TextureFilters.h"

namespace photofx {

// Pairs a lookup name with a plain function pointer, so a caller can loop over the effects without
// telling them apart. A function fits only if it takes exactly (destination, source) and returns
// void.
struct NamedEffect {
  const char* name;
  void (*run)(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
};

// Moves the curve set into a template argument, because a plain function pointer has no room for
// the third argument of ApplyChannelCurves. CurveSet<3> is a function of its own that passes 3.
// Any int compiles here, so only the table keeps the sets within 1..8.
template <int Set>
void CurveSet(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  ApplyChannelCurves(destination, source, Set);
}

// The length comes from the initialiser, so one new line adds an effect to every range loop over
// the array.
inline constexpr NamedEffect kAllEffects[] = {
    {"curves1", CurveSet<1>},
    {"curves2", CurveSet<2>},
    {"curves3", CurveSet<3>},
    {"curves4", CurveSet<4>},
    {"curves5", CurveSet<5>},
    {"curves6", CurveSet<6>},
    {"curves7", CurveSet<7>},
    {"curves8", CurveSet<8>},
    {"lift", EffectLiftCurve},
    {"gamma", EffectGammaLift},
    {"warm", EffectWarmCurves},
    {"sepia", EffectSepia},
    {"desaturate", EffectDesaturate},
    {"invert", EffectInvert},
    {"threshold", EffectThreshold},
    {"vignette", EffectVignette},
    {"vignette-hsv", EffectVignetteHsv},
    {"noise", EffectNoise},
    {"scan-lines", EffectScanLines},
    {"gradient", EffectGradientScreen},
    {"brighten", BrightenBitmapInPlace},
    {"unsharp", EffectUnsharpMask},
    {"sharpen", EffectSharpen},
    {"smooth", EffectSmooth3x3},
    {"pencil", EffectPencilSketch},
    {"emboss", EffectEmboss},
    {"diffuse", EffectDiffuse},
    {"mirror", EffectMirror},
    {"texture-curves", EffectTextureCurvesScreen},
    {"rain-drops", EffectRainDrops},
    {"texture-cl", EffectTextureBlendCl},
    {"texture-bl", EffectTextureBlendBl},
    {"texture-lzp", EffectTextureBlendLzp},
    {"texture-a", EffectTextureScreenA},
    {"texture-b", EffectTextureScreenB},
};

}  // namespace photofx
