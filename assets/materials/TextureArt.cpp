/*
 * Computes pictures from code alone: light and texture recipes on a black ground, a grey crease
 * ramp and the frames of a ring of dots. EffectTexture picks a recipe by TextureKind; the soft
 * lights go through Glow and Blob on a small canvas, the others fill masks from paths, noise or
 * single pixels and paint them in layers. Randomness comes from generators built from the caller's
 * seed, so the order of draws is part of the picture: adding, dropping or moving one draw changes
 * what follows it. CreaseTemplate and WaitingFrames take no seed.
 */
#include "assets/materials/TextureArt.h"

#include <algorithm>
#include <cmath>

namespace assets::art {

namespace {

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

// A mask of full weight, for Paint calls whose colour function decides every pixel itself.
Mask Full(int w, int h) {
  Mask m(w, h);
  m.Apply([](int, int, float) { return 1.f; });
  return m;
}

// Soft light blobs are drawn on a quarter-size canvas and enlarged: blurs stay cheap.
Canvas Glow(int w, int h, const std::function<void(Canvas&, float)>& draw) {
  // Integer division drops the remainder: a width of 602 gives 150 small pixels, stretched back to
  // 602. The callback gets 0.25 as its scale and must multiply full-size coordinates by it.
  const int q = 4;
  Canvas small(w / q, h / q);
  draw(small, 1.f / q);
  Canvas out(w, h);
  out.Fill({0, 0, 0});
  out.Draw(small, 0, 0, static_cast<float>(w), static_cast<float>(h));
  return out;
}

// Has a generator of its own, so grain takes no draws from the caller's sequence. It paints white
// and therefore only lightens.
void Grain(Canvas& c, std::uint64_t seed, float amount) {
  Rng rng(seed);
  Mask m(c.Width(), c.Height());
  m.Apply([&](int, int, float) { return rng.Uniform() * amount; });
  c.Paint(m, {255, 255, 255});
}

// Position, radius and blur are given in full-size pixels and scaled by s here. A centre may lie
// outside the canvas; then only the near side of the light shows.
void Blob(Canvas& c, float s, float x, float y, float r, Rgb colour, float opacity, double blur) {
  Mask m = EllipseMask(c.Width(), c.Height(), x * s, y * s, r * s, r * s);
  if (blur > 0) m.Blur(blur * s);
  c.Paint(m, colour, opacity);
}

}  // namespace

// LeakOrange and LeakMagenta use no random draws, so the seed leaves them unchanged.
Canvas EffectTexture(TextureKind kind, int w, int h, std::uint64_t seed) {
  Rng rng(seed);
  Canvas c(w, h);
  c.Fill({0, 0, 0});
  switch (kind) {
    case TextureKind::WarmLeak:
      c = Glow(w, h, [&](Canvas& g, float s) {
        g.Fill({0, 0, 0});
        Blob(g, s, -20, -30, 260, {150, 70, 20}, 0.8f, 60);
        Blob(g, s, 10, 20, 120, {230, 150, 60}, 0.6f, 40);
        Blob(g, s, w + 40.f, h + 20.f, 180, {80, 30, 60}, 0.5f, 60);
      });
      // Grain goes on after the enlargement; drawn inside Glow, each speck would be stretched over
      // about four pixels.
      Grain(c, seed, 0.06f);
      break;
    case TextureKind::RainDrops: {
      // Light comes from the top left: a crescent of light on each drop's lower right (outer
      // ellipse minus an offset one, alternate fill), a glint at its top left.
      Gdiplus::GraphicsPath body, rim, glint, streaks;
      // All drops share one path, so where crescents of neighbouring drops overlap they cancel out
      // as well.
      rim.SetFillMode(Gdiplus::FillModeAlternate);
      for (int i = 0; i < 140; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y = rng.Uniform(0, static_cast<float>(h));
        const float r = rng.Uniform(2.f, 9.f) * (rng.Uniform() < 0.1f ? 1.8f : 1.f);
        body.AddEllipse(x - r, y - r * 1.15f, 2 * r, 2.3f * r);
        rim.AddEllipse(x + r * 0.25f - r * 0.8f, y + r * 0.3f - r * 0.85f, 1.6f * r, 1.7f * r);
        rim.AddEllipse(x + r * 0.1f - r * 0.8f, y + r * 0.1f - r * 0.9f, 1.6f * r, 1.8f * r);
        glint.AddEllipse(x - r * 0.57f, y - r * 0.62f, r * 0.44f, r * 0.44f);
        // The second draw is made only for drops above 6 pixels, so changing this limit shifts the
        // random sequence for all later drops.
        if (r > 6 && rng.Uniform() < 0.5f) {
          // The streak starts at the top of the drop and climbs 45 pixels while its width shrinks
          // from 0.22 r to nothing.
          AddTaperedStroke(streaks, SampleCurve({{x, y - r}, {x + rng.Uniform(-3, 3), y - r - 20}, {x + rng.Uniform(-4, 4), y - r - 45}}, 8),
                           [r](float t) { return r * 0.22f * (1.f - t); });
        }
      }
      Mask b = FillMask(w, h, body), m = FillMask(w, h, rim), g = FillMask(w, h, glint);
      b.Blur(1.5);
      m.Blur(0.8);
      // Painted from back to front: faint body, streaks, bright rim, then the unblurred glint over
      // them.
      c.Paint(b, {120, 130, 140}, 0.25f);
      c.Paint(FillMask(w, h, streaks), {150, 160, 170}, 0.3f);
      c.Paint(m, {235, 240, 245}, 0.8f);
      c.Paint(g, {255, 255, 255});
      break;
    }
    case TextureKind::LeakOrange:
      c = Glow(w, h, [&](Canvas& g, float s) {
        g.Fill({0, 0, 0});
        Blob(g, s, -60, h * 0.45f, 190, {240, 110, 30}, 0.85f, 70);
        Blob(g, s, -10, h * 0.35f, 80, {255, 200, 120}, 0.5f, 30);
      });
      break;
    case TextureKind::LeakMagenta:
      c = Glow(w, h, [&](Canvas& g, float s) {
        g.Fill({0, 0, 0});
        Blob(g, s, w + 30.f, -40, 230, {200, 40, 120}, 0.75f, 70);
        Blob(g, s, w * 0.75f, 40, 70, {255, 140, 180}, 0.4f, 25);
      });
      break;
    case TextureKind::Bokeh:
    case TextureKind::BokehWarm: {
      const bool warm = kind == TextureKind::BokehWarm;
      c = Glow(w, h, [&](Canvas& g, float s) {
        g.Fill({0, 0, 0});
        // The callback draws from the function's own rng by reference, so the discs depend on the
        // seed.
        for (int i = 0; i < (warm ? 30 : 55); ++i) {
          const float x = rng.Uniform(0, static_cast<float>(w)), y = rng.Uniform(0, static_cast<float>(h));
          const float r = warm ? rng.Uniform(18, 46) : rng.Uniform(6, 22);
          const Rgb col = warm ? Mix(Rgb{255, 170, 80}, Rgb{255, 220, 150}, rng.Uniform())
                               : Mix(Rgb{120, 180, 255}, Rgb{255, 140, 200}, rng.Uniform());
          // Out-of-focus discs: flat light with a slightly brighter rim.
          Mask disc = EllipseMask(g.Width(), g.Height(), x * s, y * s, r * s, r * s);
          Mask inner = EllipseMask(g.Width(), g.Height(), x * s, y * s, r * s * 0.8f, r * s * 0.8f);
          Mask rim = disc;
          // Taking away the inner ellipse leaves the outer fifth as a ring: r 40 at scale 0.25
          // gives radii 10 and 8, a ring two small pixels wide.
          rim.Add(inner, -1.f);
          g.Paint(disc, col, rng.Uniform(0.12f, 0.35f));
          g.Paint(rim, Lighter(col, 0.3f), 0.25f);
        }
      });
      break;
    }
    case TextureKind::Sparkle: {
      Gdiplus::GraphicsPath rays;
      // The four rays of a star cross at its centre; winding fill keeps the crossing solid where
      // alternate fill could punch holes.
      rays.SetFillMode(Gdiplus::FillModeWinding);
      Gdiplus::GraphicsPath corePath;
      for (int i = 0; i < 70; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y = rng.Uniform(0, static_cast<float>(h));
        const float r = rng.Uniform(3, 14);
        for (int k = 0; k < 4; ++k) {
          // Steps of 45 degrees. Each stroke runs through the centre, so four strokes give eight
          // points, the diagonal ones half as long.
          const float a = k * 0.7854f;
          const float len = (k % 2 ? 0.5f : 1.f) * r;
          AddTaperedStroke(rays, {{x - std::cos(a) * len, y - std::sin(a) * len}, {x, y}, {x + std::cos(a) * len, y + std::sin(a) * len}},
                           [r](float t) { return std::max(0.05f, r * 0.08f * (1.f - std::fabs(2 * t - 1))); });
        }
        corePath.AddEllipse(x - r * 0.2f, y - r * 0.2f, r * 0.4f, r * 0.4f);
      }
      const Mask cores = FillMask(w, h, corePath);
      Mask glow = cores;
      glow.Blur(4);
      c.Paint(glow, {255, 230, 200}, 0.8f);
      c.Paint(FillMask(w, h, rays), {255, 250, 240});
      c.Paint(cores, {255, 255, 255});
      break;
    }
    case TextureKind::Dust: {
      Mask dust(w, h), hair(w, h);
      for (int i = 0; i < 500; ++i) {
        const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
        dust.at(x, y) = rng.Uniform(0.3f, 1.f);
      }
      Gdiplus::GraphicsPath flecks;
      for (int i = 0; i < 25; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y = rng.Uniform(0, static_cast<float>(h));
        flecks.AddEllipse(x, y, rng.Uniform(2, 5), rng.Uniform(2, 5));
      }
      dust.Add(FillMask(w, h, flecks), 0.7f);
      Gdiplus::GraphicsPath scratches;
      scratches.SetFillMode(Gdiplus::FillModeWinding);
      for (int i = 0; i < 7; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y0 = rng.Uniform(-50, h * 0.5f);
        const float len = rng.Uniform(h * 0.2f, h * 0.9f);
        AddTaperedStroke(scratches, SampleCurve({{x, y0}, {x + rng.Uniform(-4, 4), y0 + len / 2}, {x + rng.Uniform(-6, 6), y0 + len}}, 16),
                         [](float t) { return 0.35f + 0.25f * std::sin(t * 3.14159f); });
      }
      for (int i = 0; i < 8; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y = rng.Uniform(0, static_cast<float>(h));
        AddTaperedStroke(scratches, SampleCurve({{x, y}, {x + rng.Uniform(-8, 8), y + rng.Uniform(-8, 8)}, {x + rng.Uniform(-14, 14), y + rng.Uniform(-14, 14)}}, 8),
                         [](float) { return 0.3f; });
      }
      hair = FillMask(w, h, scratches);
      // The blur spreads single-pixel specks and so dims them; doubling afterwards brings them
      // back up. The scratches sit in their own mask and stay sharp.
      dust.Blur(0.5);
      dust.Scale(2.f);
      c.Paint(dust, {235, 230, 220});
      c.Paint(hair, {220, 215, 205}, 0.7f);
      break;
    }
    case TextureKind::FadedSepia: {
      const Noise haze(seed, 90.f, 3);
      c.Paint(Full(w, h), [&](int x, int y) {
        const float n = haze.At(static_cast<float>(x), static_cast<float>(y));
        // Distance from the centre in shares of the picture size: 0 at the centre, 0.5 at the
        // middle of a side (edge 0.32), 0.71 in a corner (edge 0.97).
        const float edge = Smoothstep(0.35f, 0.75f, std::hypot(x / float(w) - 0.5f, y / float(h) - 0.5f));
        return Mix(Rgb{52, 38, 22}, Rgb{96, 70, 40}, n * 0.7f + edge * 0.5f);
      });
      Grain(c, seed + 1, 0.08f);
      break;
    }
    case TextureKind::Paper: {
      const Noise tooth(seed, 6.f, 3), cloud(seed + 5, 80.f, 3);
      c.Paint(Full(w, h), [&](int x, int y) {
        // With both noises at 0.5 this gives 34 + 13 + 7 = 54, and a colour of 54, 51.8, 48.6:
        // dark, with a slight warm tint.
        const float v = 34.f + 26.f * tooth.At(static_cast<float>(x), static_cast<float>(y)) +
                        14.f * cloud.At(static_cast<float>(x), static_cast<float>(y));
        return Rgb{v, v * 0.96f, v * 0.9f};
      });
      Gdiplus::GraphicsPath fibres;
      fibres.SetFillMode(Gdiplus::FillModeWinding);
      for (int i = 0; i < 260; ++i) {
        const float x = rng.Uniform(0, static_cast<float>(w)), y = rng.Uniform(0, static_cast<float>(h));
        const float a = rng.Uniform(0, 6.2832f), len = rng.Uniform(6, 22);
        AddTaperedStroke(fibres, SampleCurve({{x, y}, {x + std::cos(a) * len / 2 + rng.Uniform(-2, 2), y + std::sin(a) * len / 2 + rng.Uniform(-2, 2)},
                                              {x + std::cos(a) * len, y + std::sin(a) * len}}, 6),
                         [](float t) { return 0.3f * (1.f - 0.6f * t); });
      }
      c.Paint(FillMask(w, h, fibres), {110, 104, 96}, 0.5f);
      break;
    }
    case TextureKind::Canvas: {
      const Noise slub(seed, 3.f, 2), cloud(seed + 9, 70.f, 2);
      c.Paint(Full(w, h), [&](int x, int y) {
        // Over-and-under weave: warp and weft threads alternate every 4 pixels.
        const float wx = 0.5f + 0.5f * std::sin((x + 0.5f) * 3.14159f / 2.f);
        // Each wave repeats every four pixels, one thread: the weights run 0.85, 0.85, 0.15, 0.15.
        const float wy = 0.5f + 0.5f * std::sin((y + 0.5f) * 3.14159f / 2.f);
        const bool warpOnTop = ((x / 4) + (y / 4)) % 2 == 0;
        // The upper thread gives the shape and the lower one only dims it to between 0.6 and 1. At
        // pixel 0,0 that is 0.85 * 0.94, about 0.80.
        const float thread = warpOnTop ? wx * (0.6f + 0.4f * wy) : wy * (0.6f + 0.4f * wx);
        const float v = 26.f + 40.f * thread + 14.f * slub.At(static_cast<float>(x), static_cast<float>(y)) +
                        10.f * cloud.At(static_cast<float>(x), static_cast<float>(y));
        return Rgb{v, v * 0.97f, v * 0.9f};
      });
      break;
    }
  }
  return c;
}

Canvas CreaseTemplate() {
  constexpr int W = kCreaseWidth, H = kCreaseHeight;
  // Grey levels are set exactly: the renderer maps grey 48 to full crease and 150 to none, and
  // wraps round outside that range, so nothing may leave it.
  Mask depth(W, H);
  depth.Apply([](int x, int y, float) {
    // The crease fades out over the outer third at each end instead of running on to the corners.
    const float ends = W * 0.32f;
    // At x 16 the left factor is 0.34 and the right one 1, so the top row there has grey 115; the
    // first and last columns get exactly 0.
    const float along = Smoothstep(0.f, ends, static_cast<float>(x)) * Smoothstep(0.f, ends, static_cast<float>(W - 1 - x));
    // A soft shadow under the fold rather than a pen line: the fold itself is a hairline (its
    // two top rows make well under a photo pixel), the shade under it two thirds as deep, fading
    // over the whole band.
    const float t = static_cast<float>(y) / (H - 1);
    // Row 2 drops to about 0.60 and the last row reaches 0, so the band ends in plain grey 150
    // without a step.
    const float down = y < 2 ? 1.f : 0.65f * std::pow(1.f - t, 1.6f);
    return along * down;
  });
  Canvas c(W, H);
  c.Paint(Full(W, H), [&](int x, int y) {
    // Depth stays within 0 to 1, which keeps the grey within 150 - 102 = 48 and 150.
    const float g = std::round(150.f - 102.f * depth.at(x, y));
    return Rgb{g, g, g};
  });
  return c;
}

std::vector<skins::GifFrame> WaitingFrames(int size, int count) {
  // Frames are drawn three times too large and scaled down, which smooths the small dots.
  constexpr int S = 3;
  std::vector<skins::GifFrame> frames;
  const int dots = 8;
  for (int f = 0; f < count; ++f) {
    Canvas c(size * S, size * S);
    c.Fill({95, 95, 95});
    const float cx = size * S / 2.f, r = size * S * 0.32f, dotR = size * S * 0.075f;
    for (int d = 0; d < dots; ++d) {
      const float a = 6.2832f * d / dots - 1.5708f;
      // The head dot is brightest; the tail fades behind it as it turns clockwise.
      const int behind = ((f * dots / count - d) % dots + dots) % dots;
      // The index is wrapped twice because % keeps a negative sign. With count 12, frame 3 has its
      // head at dot 2: dot 1 is one behind (light 0.875), dot 3 gives -1, wrapped to 7 (light
      // 0.125).
      const float light = 1.f - static_cast<float>(behind) / dots;
      Mask m = EllipseMask(c.Width(), c.Height(), cx + r * std::cos(a), cx + r * std::sin(a),
                           dotR * (0.7f + 0.3f * light), dotR * (0.7f + 0.3f * light));
      c.Paint(m, Mix(Rgb{150, 150, 150}, Rgb{255, 255, 255}, light), 0.35f + 0.65f * light);
    }
    frames.push_back({c.Downscaled(S).ToBgra(), 8});
  }
  return frames;
}

}  // namespace assets::art
