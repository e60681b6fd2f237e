#include "assets/materials/BrowArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assets::art {

namespace {

struct BrowShape {
  float tailY, archX, archY, headY;  // archX as a fraction of the width, from the tail
  float headHalf, archHalf;           // half thickness at the head and over the arch
  float brushUp;                      // how much the hairs near the head stand up
  float messy;                        // spread of hair directions
};

BrowShape ShapeOf(BrowStyle s) {
  switch (s) {
    case BrowStyle::Straight: return {31, 0.36f, 24, 31, 7.5f, 5.f, 0.8f, 0.12f};
    case BrowStyle::Classic: return {33, 0.33f, 20, 31, 7.5f, 4.8f, 0.8f, 0.12f};
    case BrowStyle::Willow: return {35, 0.42f, 22, 31, 5.5f, 3.6f, 0.6f, 0.08f};
    case BrowStyle::Arched: return {35, 0.3f, 16, 31, 7.f, 4.5f, 0.9f, 0.1f};
    case BrowStyle::FlatLine: return {28, 0.4f, 26, 28, 7.f, 6.5f, 0.7f, 0.1f};
    case BrowStyle::Crescent: return {35, 0.5f, 20, 33, 6.5f, 4.8f, 0.7f, 0.1f};
    case BrowStyle::Wild: return {31, 0.36f, 23, 31, 8.5f, 6.f, 1.3f, 0.3f};
    case BrowStyle::HighArch: return {36, 0.28f, 14, 31, 7.f, 4.6f, 0.9f, 0.1f};
    case BrowStyle::BoldStraight: return {30, 0.38f, 24, 30, 9.5f, 7.5f, 0.9f, 0.14f};
    case BrowStyle::Thin: return {33, 0.35f, 21, 31, 4.f, 2.8f, 0.5f, 0.06f};
  }
  return {31, 0.36f, 24, 31, 7.5f, 5.f, 0.8f, 0.12f};
}

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

}  // namespace

Canvas BrowPicture(BrowStyle style, Rgb colour, std::uint64_t seed) {
  constexpr int W = kBrowWidth, H = kBrowHeight;
  // The picture is stretched into the brow's box grown by a margin, so the brow fills most of its
  // height: shapes are designed around y 28 and drawn taller.
  BrowShape s = ShapeOf(style);
  auto lift = [](float y) { return 28.f + (y - 28.f) * 1.45f; };
  s.tailY = lift(s.tailY), s.archY = lift(s.archY), s.headY = lift(s.headY);
  s.headHalf *= 1.45f, s.archHalf *= 1.45f;
  const float tailX = 12, headX = 149, archX = tailX + (headX - tailX) * s.archX;
  // Centre line from the tail (t = 0) to the head (t = 1).
  const std::vector<PointF> centre =
      SampleCurve({{tailX, s.tailY}, {archX, s.archY}, {(archX + headX) / 2, (s.archY + s.headY) / 2 + 1.5f}, {headX, s.headY}}, 24);
  // The head rounds off over its last tenth instead of ending in a square cut.
  auto half = [&](float t) {
    const float body = s.archHalf + (s.headHalf - s.archHalf) * Smoothstep(0.35f, 0.85f, t);
    return body * (0.22f + 0.78f * Smoothstep(0.f, 0.45f, t)) * (1.f - 0.6f * Smoothstep(0.86f, 1.f, t));
  };
  Gdiplus::GraphicsPath outline;
  AddTaperedStroke(outline, centre, half);
  Mask shape = FillMask(W, H, outline);
  Mask soft = shape;
  soft.Blur(1.4);
  // The head is lighter and softer than the body: brows are drawn densest under the arch.
  soft.Apply([&](int x, int, float v) {
    return v * (1.f - 0.7f * Smoothstep(headX - 24.f, headX + 1.f, static_cast<float>(x)));
  });

  Canvas c(W, H);
  c.Paint(soft, Lighter(colour, 0.12f), 0.45f);

  // Hairs: short tapered strokes rooted inside the brow, rising near the head and lying along the
  // brow towards the tail, the upper ones pointing slightly down and the lower ones slightly up.
  Rng rng(seed);
  Gdiplus::GraphicsPath dark, light;
  dark.SetFillMode(Gdiplus::FillModeWinding);
  light.SetFillMode(Gdiplus::FillModeWinding);
  const int hairs = static_cast<int>(110 + 40 * s.headHalf);
  for (int i = 0; i < hairs; ++i) {
    const float t = std::pow(rng.Uniform(), 0.8f);
    const size_t idx = std::min(centre.size() - 2, static_cast<size_t>(t * static_cast<float>(centre.size() - 1)));
    const PointF a = centre[idx], b = centre[idx + 1];
    float tx = a.X - b.X, ty = a.Y - b.Y;  // towards the tail
    const float len = std::max(1e-4f, std::sqrt(tx * tx + ty * ty));
    tx /= len, ty /= len;
    const float across = rng.Uniform(-1.f, 1.f);
    const float hw = half(t);
    const PointF root(a.X + ty * across * hw * 0.9f, a.Y - tx * across * hw * 0.9f);
    // Angle from the tail direction: hairs near the head stand up, the rest converge on the middle.
    const float up = s.brushUp * Smoothstep(0.7f, 1.f, t) * 1.2f;
    float angle = std::atan2(ty, tx) + (across > 0 ? -0.22f : 0.3f) * std::fabs(across) + rng.Normal() * s.messy;
    angle += (tx < 0 ? -1.f : 1.f) * up;
    const float hairLen = (6.f + 6.f * rng.Uniform()) * (0.6f + 0.4f * Smoothstep(0.f, 0.4f, t));
    const PointF dir(std::cos(angle), std::sin(angle));
    const PointF mid(root.X + dir.X * hairLen * 0.5f, root.Y + dir.Y * hairLen * 0.5f - 0.3f);
    const PointF tip(root.X + dir.X * hairLen, root.Y + dir.Y * hairLen);
    const float width = rng.Uniform(0.35f, 0.55f);
    AddTaperedStroke(rng.Uniform() < 0.7f ? dark : light, SampleCurve({root, mid, tip}, 5),
                     [width](float u) { return width * (1.f - 0.85f * u); });
  }
  Mask keep = shape;
  keep.Blur(2.2);
  keep.Scale(1.8f);
  Mask hairDark = FillMask(W, H, dark), hairLight = FillMask(W, H, light);
  // Hairs under a pixel wide alias into stripes when the picture is shrunk onto a small face.
  hairDark.Blur(0.6);
  hairLight.Blur(0.6);
  // The head ends in a few loose hairs rather than a cut edge.
  auto headFade = [&](int x) { return 1.f - 0.8f * Smoothstep(headX - 20.f, headX + 2.f, static_cast<float>(x)); };
  hairDark.Apply([&](int x, int y, float v) { return v * keep.at(x, y) * headFade(x); });
  hairLight.Apply([&](int x, int y, float v) { return v * keep.at(x, y) * headFade(x); });
  c.Paint(hairLight, Lighter(colour, 0.15f), 0.6f);
  c.Paint(hairDark, colour, 0.9f);
  return c;
}

}  // namespace assets::art
