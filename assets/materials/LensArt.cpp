#include "assets/materials/LensArt.h"

#include <algorithm>
#include <cmath>

namespace assets::art {

namespace {

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

}  // namespace

Canvas LensPicture(LensPattern pattern, Rgb colour, std::uint64_t seed) {
  constexpr int S = kLensSize;
  constexpr float c = S / 2.f, R = S / 2.f - 1.f, pupil = S * 0.16f;
  Mask disc = EllipseMask(S, S, c, c, R, R);
  const Noise fibres(seed, 3.f, 3), blotches(seed ^ 0x5bd1e995u, 10.f, 2);
  Rng rng(seed);
  const float twist = rng.Uniform(-0.3f, 0.3f);
  const Rgb dark = Darker(colour, 0.55f), light = Lighter(colour, 0.35f);
  const Rgb inner = pattern == LensPattern::Blended ? Mix(Lighter(colour, 0.5f), Rgb{214, 170, 90}, 0.45f)
                                                     : Lighter(colour, 0.2f);
  Canvas out(S, S);
  out.Paint(disc, [&](int x, int y) {
    const float dx = x + 0.5f - c, dy = y + 0.5f - c;
    const float r = std::sqrt(dx * dx + dy * dy) / R, a = std::atan2(dy, dx);
    // Radial fibres: noise along the angle, stretched along the radius.
    const float f = fibres.At((a + twist * r) * 38.f, r * 4.f);
    Rgb col = Mix(dark, light, std::clamp(0.15f + 1.1f * f, 0.f, 1.f));
    col = Mix(col, colour, 0.35f + 0.2f * blotches.At(dx + 40, dy + 40));
    col = Mix(col, inner, (1.f - Smoothstep(0.3f, 0.55f, r)) * (pattern == LensPattern::Tint ? 0.2f : 0.6f));
    if (pattern == LensPattern::Ring || pattern == LensPattern::Starry)
      col = Mix(col, Darker(colour, 0.75f), Smoothstep(0.78f, 0.9f, r) * 0.9f);
    else
      col = Mix(col, Darker(colour, 0.6f), Smoothstep(0.82f, 1.f, r) * 0.75f);
    return col;
  });
  if (pattern == LensPattern::Starry) {
    Mask dots(S, S);
    for (int i = 0; i < 40; ++i) {
      const float a = rng.Uniform(0.f, 6.2832f), r = rng.Uniform(0.45f, 0.78f) * R;
      const int x = static_cast<int>(c + r * std::cos(a)), y = static_cast<int>(c + r * std::sin(a));
      dots.at(x, y) = rng.Uniform(0.5f, 1.f);
    }
    dots.Blur(0.5);
    dots.Scale(2.5f);
    out.Paint(dots, {250, 246, 230});
  }
  // Alpha: a tint lens is sheerer; the pupil is a hole with a soft rim so the wearer's pupil shows.
  // Sheer enough that the eye's own iris shading shows through in the normal blend mode.
  const float body = pattern == LensPattern::Tint ? 0.62f : 0.74f;
  Mask alpha(S, S);
  alpha.Apply([&](int x, int y, float) {
    const float dx = x + 0.5f - c, dy = y + 0.5f - c, r = std::sqrt(dx * dx + dy * dy);
    return body * Smoothstep(pupil - 1.5f, pupil + 2.5f, r) * (1.f - 0.25f * Smoothstep(R - 2.5f, R, r));
  });
  // The rim is anti-aliased inside the disc only: no pixel whose centre lies outside it keeps alpha.
  alpha.Apply([&](int x, int y, float v) {
    const float r = std::hypot(x + 0.5f - c, y + 0.5f - c);
    return v * std::clamp(R + 0.5f - r, 0.f, 1.f);
  });
  out.MultiplyAlpha(alpha);
  return out;
}

}  // namespace assets::art
