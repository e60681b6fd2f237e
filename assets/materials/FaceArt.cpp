/*
 * Draws small makeup pictures: a face sketch with optional makeup, and thumbnails of foundation,
 * powder, blush and lip products. Shapes are given on a 66 x 80 grid, and the scale u with the
 * offsets ox and oy takes them to pixels. The thumbnails are painted back to front at three times
 * the size and reduced at the end. Blush and powder hand FaceSketch a callback that paints into
 * its half-finished face, while the lip pictures share PaintLips and the lip outlines.
 * PearlHighlight differs: it works at final size and fills no backdrop.
 */
#include "assets/materials/FaceArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace assets::art {

namespace {

constexpr int kSuper = 3;  // drawn three times larger, then reduced: smooth edges on tiny pictures
const Rgb kSkin{240, 212, 194};
const Rgb kPaper{252, 248, 246};
const Rgb kHair{78, 54, 44};

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

std::vector<PointF> Mapped(const std::vector<PointF>& p, float u, float ox, float oy) {
  std::vector<PointF> out;
  for (const PointF& q : p) out.emplace_back(ox + q.X * u, oy + q.Y * u);
  return out;
}

// Reflects grid points about the face's middle at x 33, so x 14 becomes 52. This has to happen
// before Mapped, since 66 is in grid units. The order of the points is kept, so a stroke that
// tapers from the outer to the inner end does so on both sides.
std::vector<PointF> Mirrored(const std::vector<PointF>& p) {
  std::vector<PointF> out;
  for (const PointF& q : p) out.emplace_back(66.f - q.X, q.Y);
  return out;
}

// Lips on the 66 x 80 grid, centred at (33, 40): outer outline and the mouth line.
std::vector<PointF> UpperLip() {
  return {{8, 41}, {16, 35}, {25, 30.5f}, {30.5f, 31}, {33, 33}, {35.5f, 31}, {41, 30.5f}, {50, 35}, {58, 41},
          {45, 40.5f}, {33, 41.5f}, {21, 40.5f}};
}
std::vector<PointF> LowerLip() {
  return {{8, 41}, {21, 41.8f}, {33, 42.6f}, {45, 41.8f}, {58, 41}, {50, 48.5f}, {40, 52.5f}, {33, 53}, {26, 52.5f}, {16, 48.5f}};
}
std::vector<PointF> LipOutline() {
  // These are the first nine points of UpperLip and the last five of LowerLip. A change to an
  // outer edge there has to be repeated here, or the liner no longer follows the painted lips.
  return {{8, 41}, {16, 35}, {25, 30.5f}, {30.5f, 31}, {33, 33}, {35.5f, 31}, {41, 30.5f}, {50, 35}, {58, 41},
          {50, 48.5f}, {40, 52.5f}, {33, 53}, {26, 52.5f}, {16, 48.5f}};
}

// The two lips are separate shapes that leave a narrow gap at the middle, between y 41.5 and 42.6.
// PaintLips draws the mouth line along it.
Mask LipMask(int W, int H, float u, float ox, float oy) {
  Mask m = ClosedCurveMask(W, H, Mapped(UpperLip(), u, ox, oy), 0.3f);
  m.Add(ClosedCurveMask(W, H, Mapped(LowerLip(), u, ox, oy), 0.4f));
  return m;
}

// Paints one coat of lips over whatever the canvas holds, then the mouth line, then highlights if
// gloss is above 0. u, ox and oy place the lip grid and need not match the canvas, which lets
// FaceSketch draw the same lips at a smaller scale.
void PaintLips(Canvas& c, float u, float ox, float oy, Rgb colour, float opacity, float gloss) {
  const int W = c.Width(), H = c.Height();
  Mask lips = LipMask(W, H, u, ox, oy);
  c.Paint(lips, [&](int, int y) {
    const float t = (y - oy) / u;  // deeper at the mouth line, lighter at the lower lip's middle
    // t is the height on the lip grid: up to 36 the colour is fully darkened, at 41.5 it is
    // halfway, and from 47 down it is plain.
    return Mix(Darker(colour, 0.18f), colour, Smoothstep(36.f, 47.f, t));
  }, opacity);
  Gdiplus::GraphicsPath line;
  AddTaperedStroke(line, SampleCurve(Mapped({{10, 41}, {21, 41.1f}, {33, 42}, {45, 41.1f}, {56, 41}}, u, ox, oy), 8),
                   [u](float t) { return u * (0.2f + 0.5f * std::sin(t * 3.14159f)); });
  Mask lm = FillMask(W, H, line);
  lm.Blur(u * 0.4);
  // The constant part keeps the mouth line visible under a thin coat: opacity 0.7 still gives
  // 0.62.
  c.Paint(lm, Darker(colour, 0.6f), 0.6f * opacity + 0.2f);
  if (gloss > 0) {
    Mask shine = EllipseMask(W, H, ox + 31 * u, oy + 47.5f * u, 8.5f * u, 2.2f * u);
    shine.Add(EllipseMask(W, H, ox + 22 * u, oy + 34.5f * u, 3.5f * u, 1.2f * u));
    shine.Add(EllipseMask(W, H, ox + 44 * u, oy + 34.5f * u, 3.5f * u, 1.2f * u));
    shine.Blur(u * 0.8);
    c.Paint(shine, {255, 250, 250}, gloss);
  }
}

}  // namespace

// Copies a cached bare face, runs the makeup callback, and then adds fringe, blush, eyes, nose and
// lips, so whatever the callback paints ends up beneath those. An empty callback is skipped, and
// unset lips and liner fall back to fixed colours.
Canvas FaceSketch(int w, int h, const FaceLook& look, const std::function<void(Canvas&, float)>& makeup) {
  const int W = w * kSuper, H = h * kSuper;
  // The smaller ratio fits the whole grid into the picture, and the offsets centre it. A 66 x 100
  // picture has W = 198 and H = 300, so u = min(3, 3.75) = 3, ox = 0 and oy = 30.
  const float u = std::min(W / 66.f, H / 80.f), ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2;
  auto P = [&](std::vector<PointF> p) { return Mapped(p, u, ox, oy); };
  // Backdrop, hair, neck and face are the same for every sketch of a size: drawn once.
  static std::map<std::pair<int, int>, Canvas> bases;
  // The key is the size alone, so nothing that depends on look may be painted into a base; it
  // would show up in later sketches of that size.
  auto base = bases.find({W, H});
  if (base == bases.end()) {
    Canvas b(W, H);
    Mask all(W, H);
    all.Apply([](int, int, float) { return 1.f; });
    b.Paint(all, [&](int, int y) { return Mix(Rgb{255, 244, 246}, Rgb{246, 228, 236}, static_cast<float>(y) / H); });
    b.Paint(ClosedCurveMask(W, H, P({{8, 46}, {7, 24}, {18, 8}, {33, 4}, {48, 8}, {59, 24}, {58, 46}, {62, 78}, {46, 80}, {20, 80}, {4, 78}})), kHair);
    b.Paint(ClosedCurveMask(W, H, P({{24, 62}, {42, 62}, {43, 80}, {23, 80}})), Darker(kSkin, 0.08f));
    const std::vector<PointF> face = {{12, 40}, {13, 26}, {20, 15}, {33, 11}, {46, 15}, {53, 26}, {54, 40}, {50, 55}, {42, 66}, {33, 70}, {24, 66}, {16, 55}};
    // Shades from the middle outwards. The full tint would be reached 24 units out, but the face's
    // edge is 21 units out, where it is at 0.875.
    b.Paint(ClosedCurveMask(W, H, P(face)), [&](int x, int) { return Mix(kSkin, Darker(kSkin, 0.06f), std::fabs(x - W / 2.f) / (24.f * u)); });
    base = bases.emplace(std::make_pair(W, H), std::move(b)).first;
  }
  // Painting goes on in a copy, so that the cached base stays bare.
  Canvas c = base->second;
  if (makeup) makeup(c, u);  // under the fringe, as on a real face
  c.Paint(ClosedCurveMask(W, H, P({{12, 30}, {16, 14}, {33, 8}, {50, 14}, {54, 30}, {46, 19}, {34, 17}, {22, 21}})), kHair);
  if (look.blush) {
    for (bool right : {false, true}) {
      std::vector<PointF> cheek = {{14, 48}, {20, 44}, {27, 47}, {25, 54}, {17, 54}};
      Mask m = ClosedCurveMask(W, H, P(right ? Mirrored(cheek) : cheek));
      m.Blur(2.5 * u);
      c.Paint(m, *look.blush, 0.55f);
    }
  }
  // Brows, eyes, nose, lips.
  for (bool right : {false, true}) {
    auto side = [&](std::vector<PointF> p) { return P(right ? Mirrored(p) : p); };
    if (look.eyeShadow) {
      Mask m = ClosedCurveMask(W, H, side({{16, 37}, {19, 32.5f}, {25, 31}, {30, 33}, {29, 36}, {23, 35}}));
      m.Blur(1.0 * u);
      c.Paint(m, *look.eyeShadow, 0.75f);
    }
    Gdiplus::GraphicsPath brow;
    AddTaperedStroke(brow, SampleCurve(side({{15.5f, 30}, {20, 26.5f}, {26, 26}, {30, 27.5f}}), 10),
                     [u](float t) { return u * (0.4f + 0.7f * t); });
    c.Paint(FillMask(W, H, brow), look.brows, 0.85f);
    Mask eye = ClosedCurveMask(W, H, side({{18, 37.5f}, {23, 34.5f}, {28.5f, 36.5f}, {23, 39}}));
    c.Paint(eye, {250, 246, 244});
    c.Paint(EllipseMask(W, H, (right ? 66 - 23.2f : 23.2f) * u + ox, 36.6f * u + oy, 1.9f * u, 1.9f * u), {70, 48, 38});
    Gdiplus::GraphicsPath lash;
    AddTaperedStroke(lash, SampleCurve(side({{17.5f, 37.6f}, {21, 35}, {25, 34.6f}, {28.8f, 36.4f}}), 10),
                     [u](float t) { return u * (0.55f - 0.35f * t); });
    c.Paint(FillMask(W, H, lash), look.liner ? *look.liner : Rgb{60, 40, 36}, 0.95f);
  }
  Gdiplus::GraphicsPath nose;
  AddTaperedStroke(nose, SampleCurve(P({{30, 51}, {33, 52.5f}, {36, 51}}), 8), [u](float t) { return u * 0.45f * std::sin(t * 3.14159f); });
  c.Paint(FillMask(W, H, nose), Darker(kSkin, 0.3f), 0.8f);
  // Lips at a third of the lips grid's size, centred at (33, 59).
  const float lu = u * 0.36f;
  // The offsets put the lip grid's point (33, 41.5) on the face's (33, 59). The lips, 50 units
  // wide on their own grid, become 18 face units wide.
  PaintLips(c, lu, ox + 33 * u - 33 * lu, oy + 59 * u - 41.5f * lu, look.lips ? *look.lips : Rgb{214, 132, 136}, 0.9f, 0.35f);
  return c.Downscaled(kSuper);
}

// Leaves look.blush unset and paints the blush in the callback instead, which allows a shape per
// template and puts it under the fringe. The polygon is given for the left cheek and mirrored for
// the right.
Canvas BlushThumbnail(int w, int h, int shape, Rgb colour) {
  FaceLook look;
  look.lips = Rgb{218, 128, 134};
  return FaceSketch(w, h, look, [&](Canvas& c, float u) {
    const int W = c.Width(), H = c.Height();
    // Repeats FaceSketch's fitting from the canvas size, because the callback receives only u. If
    // the two formulas drift apart, the makeup slides off the face.
    const float ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2;
    std::vector<PointF> left;
    float blur = 2.4f, opacity = 0.7f;
    bool across = false;
    switch (shape) {
      case 0: left = {{13, 48}, {19, 44.5f}, {27, 47}, {25, 53}, {17, 53}}; break;                      // free ovals
      case 1: left = {{17, 47}, {21.5f, 45}, {26, 48}, {24, 53}, {18.5f, 52.5f}}; break;                 // apple cheeks
      case 2: left = {{12, 44}, {16, 41.5f}, {27, 50.5f}, {24, 53}}; blur = 2.f; break;                  // swept
      case 3: left = {{15, 45.5f}, {26, 45}, {33, 46.5f}, {26, 48.5f}, {15, 48.5f}}; across = true; opacity = 0.6f; break;  // sun-kissed
      case 4: left = {{13, 43}, {19, 41}, {27, 43.5f}, {25, 47.5f}, {16, 47}}; break;                   // high
      case 5: left = {{12, 48.5f}, {20, 46.5f}, {29, 48.5f}, {20, 51.5f}}; break;                        // horizontal
      case 6: left = {{21, 53}, {16, 48}, {17, 45}, {21, 46.5f}, {25, 45}, {26, 48}}; blur = 1.4f; break;  // heart
      case 7: left = {{11, 46}, {14, 45}, {25, 55.5f}, {23, 57.5f}}; blur = 1.8f; opacity = 0.6f; break;  // contour
      case 8: left = {{15, 42.5f}, {23, 41.5f}, {32, 44}, {24, 48.5f}, {16, 47}}; across = true; break;  // tipsy
      case 9: left = {{17.5f, 47.5f}, {21.5f, 45.5f}, {26, 48}, {24.5f, 52.5f}, {19, 52.5f}}; opacity = 0.75f; break;  // girlish
      default: left = {{13, 47}, {20, 44}, {28, 47}, {26, 53}, {16, 53}}; break;                        // fresh orange
    }
    for (bool right : {false, true}) {
      std::vector<PointF> p = right ? Mirrored(left) : left;
      Mask m = ClosedCurveMask(W, H, Mapped(p, u, ox, oy), 0.5f);
      // Scaling the blur by u keeps the softness in proportion to the face at any thumbnail size.
      m.Blur(blur * u);
      c.Paint(m, colour, opacity);
    }
    if (across) {
      Mask bridge = EllipseMask(W, H, ox + 33 * u, oy + (shape == 8 ? 45 : 46.5f) * u, 5 * u, 1.8f * u);
      bridge.Blur(1.5 * u);
      c.Paint(bridge, colour, 0.5f);
    }
  });
}

Canvas FoundationThumbnail(int w, int h, Rgb colour, float cover, bool dewy) {
  const int W = w * kSuper, H = h * kSuper;
  const float u = std::min(W / 66.f, H / 80.f), ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2;
  auto P = [&](std::vector<PointF> p) { return Mapped(p, u, ox, oy); };
  Canvas c(W, H);
  c.Fill(kPaper);
  // Swatch first, on a strip of bare skin, so its cover reads against the skin.
  Mask strip(W, H);
  {
    Gdiplus::GraphicsPath p;
    p.AddRectangle(Gdiplus::RectF(0, oy + 60 * u, static_cast<float>(W), 20 * u));
    strip = FillMask(W, H, p);
  }
  c.Paint(strip, Rgb{196, 142, 116});
  Gdiplus::GraphicsPath smear;
  // The smear swells from 1.2 to 5.4 units at about t = 0.43 and is back at 1.2 from t = 0.87 on,
  // which leaves a thin tail.
  AddTaperedStroke(smear, SampleCurve(P({{7, 71}, {24, 68.5f}, {42, 70.5f}, {59, 68}}), 12),
                   [u](float t) { return u * (1.2f + 4.2f * std::sin(std::min(1.f, t * 1.15f) * 3.14159f)); });
  Mask sm = FillMask(W, H, smear);
  sm.Blur(0.7 * u);
  // Even a cover of 0 paints at 0.45, so the swatch stays visible; 0.5 gives 0.725 and 1 hides the
  // skin strip fully where the smear is solid.
  c.Paint(sm, colour, 0.45f + 0.55f * cover);
  if (dewy) {
    Mask shine = EllipseMask(W, H, ox + 30 * u, oy + 68.5f * u, 12 * u, 1.1f * u);
    shine.Blur(0.8 * u);
    c.Paint(shine, {255, 255, 255}, 0.6f);
  }
  // The bottle: a rounded glass body filled with the colour, a dark pump.
  std::vector<PointF> body = {{20, 26}, {46, 26}, {48, 30}, {48, 54}, {45, 57}, {21, 57}, {18, 54}, {18, 30}};
  Mask bottle = ClosedCurveMask(W, H, P(body), 0.15f);
  c.Paint(bottle, {236, 236, 236});
  Mask fill = ClosedCurveMask(W, H, P({{20.5f, 33}, {45.5f, 33}, {45.5f, 54}, {43.5f, 55.5f}, {22.5f, 55.5f}, {20.5f, 54}}), 0.15f);
  c.Paint(fill, [&](int x, int) { return Mix(Lighter(colour, 0.15f), Darker(colour, 0.12f), (x - ox) / (66 * u)); });
  Mask glass = ClosedCurveMask(W, H, P({{22, 29}, {25, 29}, {25, 53}, {22, 53}}), 0.2f);
  glass.Blur(0.6 * u);
  c.Paint(glass, {255, 255, 255}, 0.55f);
  c.Paint(ClosedCurveMask(W, H, P({{27, 17}, {39, 17}, {39, 26}, {27, 26}}), 0.1f), {58, 52, 56});
  c.Paint(ClosedCurveMask(W, H, P({{30, 11}, {36, 11}, {36, 17}, {30, 17}}), 0.1f), {40, 36, 40});
  c.Paint(ClosedCurveMask(W, H, P({{24, 11.5f}, {36, 11}, {36, 13.5f}, {24, 13.5f}}), 0.1f), {40, 36, 40});
  Mask capShine = ClosedCurveMask(W, H, P({{28.5f, 18}, {30, 18}, {30, 25}, {28.5f, 25}}), 0.1f);
  c.Paint(capShine, {255, 255, 255}, 0.3f);
  return c.Downscaled(kSuper);
}

// Joins the chosen area's shapes into one mask, then paints a rose rim, the powder and a sprinkle
// of white from it. Shapes added with both set to true are given for the left side and mirrored.
Canvas PowderThumbnail(int w, int h, int area, Rgb colour) {
  FaceLook look;
  return FaceSketch(w, h, look, [&](Canvas& c, float u) {
    const int W = c.Width(), H = c.Height();
    const float ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2;
    Mask m(W, H);
    auto add = [&](std::vector<PointF> p, bool both) {
      m.Add(ClosedCurveMask(W, H, Mapped(p, u, ox, oy)));
      if (both) m.Add(ClosedCurveMask(W, H, Mapped(Mirrored(p), u, ox, oy)));
    };
    const std::vector<PointF> nose = {{31.5f, 33}, {34.5f, 33}, {35, 50}, {31, 50}};
    const std::vector<PointF> cheek = {{14, 46}, {21, 43}, {28, 46.5f}, {25, 53}, {17, 53}};
    const std::vector<PointF> under = {{18, 40.5f}, {23.5f, 42}, {29, 40.5f}, {24, 44.5f}};
    const std::vector<PointF> outer = {{13.5f, 35.5f}, {17, 34}, {17.5f, 39}, {14, 40}};
    const std::vector<PointF> inner = {{28.5f, 35}, {31, 36}, {31, 40}, {28.5f, 39.5f}};
    const std::vector<PointF> forehead = {{21, 25}, {33, 19.5f}, {45, 25}, {40, 26.5f}, {33, 25.5f}, {26, 26.5f}};
    switch (area) {
      case 0: add(nose, false), add(cheek, true), add(under, true), add(forehead, false); break;
      case 1: add(nose, false); break;
      case 2: add(cheek, true); break;
      case 3: add(under, true); break;
      case 4: add(outer, true); break;
      case 5: add(inner, true); break;
      case 6: add(forehead, false); break;
      default: add({{13, 32}, {20, 16}, {33, 12}, {46, 16}, {53, 32}, {51, 52}, {42, 64}, {33, 68}, {24, 64}, {15, 52}}, false); break;
    }
    m.Blur(1.1 * u);
    // Powdered skin: lighter and matte, with a faint rose edge that outlines the area.
    Mask edge = m;
    edge.Blur(1.2 * u);
    // The edge is a wider blur of m, weighted by what m leaves uncovered. Where m is 1 it
    // vanishes, and far outside v is 0, so only a rim remains: v = 0.4 and m = 0.5 give 0.6.
    edge.Apply([&](int x, int y, float v) { return v * (1.f - m.at(x, y)) * 3.f; });
    c.Paint(edge, {236, 150, 170}, 0.5f);
    c.Paint(m, Lighter(colour, 0.7f), area == 7 ? 0.45f : 0.9f);
    // A faint sheen of finely milled powder.
    Rng rng(static_cast<std::uint64_t>(area) + 77);
    Mask sparkle(W, H);
    for (int i = 0; i < 500; ++i) {
      const int x = rng.Int(0, W - 1), y = rng.Int(0, H - 1);
      if (m.at(x, y) > 0.4f) sparkle.at(x, y) = rng.Uniform(0.3f, 1.f);
    }
    sparkle.Blur(0.6);
    // The blur spreads each one-pixel speck thin, so the strength is raised again afterwards.
    sparkle.Scale(2.f);
    c.Paint(sparkle, {255, 255, 255}, 0.6f);
  });
}

Canvas LipThumbnail(int w, int h, Rgb colour, LipFinish finish) {
  const int W = w * kSuper, H = h * kSuper;
  const float u = std::min(W / 66.f, H / 80.f), ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2 + 2 * u;
  Canvas c(W, H);
  c.Fill(kSkin);
  PaintLips(c, u, ox, oy, {206, 128, 128}, 1.f, 0.f);  // the bare lips
  switch (finish) {
    // The finish is a second coat over the bare lips. At opacity 0.7 about a third of the lip
    // colour shows through, while at 1 it is covered.
    case LipFinish::Moist: PaintLips(c, u, ox, oy, colour, 0.7f, 0.75f); break;
    case LipFinish::Matte: PaintLips(c, u, ox, oy, colour, 0.95f, 0.f); break;
    case LipFinish::Vivid: PaintLips(c, u, ox, oy, colour, 1.f, 0.3f); break;
    case LipFinish::Intense: PaintLips(c, u, ox, oy, Darker(colour, 0.1f), 1.f, 0.18f); break;
  }
  return c.Downscaled(kSuper);
}

Canvas LipLinerThumbnail(int w, int h, Rgb colour, float width, bool blurred) {
  const int W = w * kSuper, H = h * kSuper;
  const float u = std::min(W / 66.f, H / 80.f), ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2 + 2 * u;
  Canvas c(W, H);
  c.Fill(kSkin);
  PaintLips(c, u, ox, oy, Lighter(colour, 0.45f), 0.85f, 0.25f);
  Gdiplus::GraphicsPath ring;
  std::vector<PointF> outline = LipOutline();
  // SampleCurve gets an open list of points, so the first one is repeated to close the ring.
  outline.push_back(outline.front());
  AddTaperedStroke(ring, SampleCurve(Mapped(outline, u, ox, oy), 8), [&](float t) {
    // The factor swings between 1 and 0.55, twice round the ring: 1 at t = 0, 0.5 and 1, and 0.55
    // at 0.25 and 0.75. Whole periods are needed so that the width matches where the ring closes,
    // at the left corner of the mouth.
    return u * width * (0.55f + 0.45f * std::sin(t * 6.2832f * 2.f + 1.57f) * 0.5f + 0.225f);
  });
  Mask m = FillMask(W, H, ring);
  m.Blur((blurred ? 1.0 : 0.25) * u);
  c.Paint(m, colour, blurred ? 0.8f : 0.95f);
  return c.Downscaled(kSuper);
}

Canvas LipstickThumbnail(int w, int h, Rgb colour) {
  const int W = w * kSuper, H = h * kSuper;
  const float u = std::min(W / 66.f, H / 80.f), ox = (W - 66.f * u) / 2, oy = (H - 80.f * u) / 2;
  auto P = [&](std::vector<PointF> p) { return Mapped(p, u, ox, oy); };
  Canvas c(W, H);
  c.Fill(kPaper);
  // Case, gold collar, the slanted bullet.
  c.Paint(ClosedCurveMask(W, H, P({{22, 44}, {44, 44}, {44, 76}, {22, 76}}), 0.05f), [&](int x, int) {
    return Mix(Rgb{40, 36, 42}, Rgb{96, 90, 100}, std::fabs((x - ox) / u - 30.f) < 3 ? 1.f : 0.f);
  });
  c.Paint(ClosedCurveMask(W, H, P({{24, 34}, {42, 34}, {42, 44}, {24, 44}}), 0.05f), [&](int x, int) {
    const float t = (x - ox) / u;
    // A soft reflection centred on x 29 that fades out over 8 units; at x 33 it is half as strong.
    return Mix(Rgb{196, 160, 96}, Rgb{250, 226, 160}, std::clamp(1.f - std::fabs(t - 29.f) / 8.f, 0.f, 1.f));
  });
  c.Paint(ClosedCurveMask(W, H, P({{26, 34}, {26, 18}, {29, 12}, {40, 7}, {40, 34}}), 0.2f), [&](int x, int) {
    const float t = (x - ox) / u;
    return Mix(Darker(colour, 0.15f), Lighter(colour, 0.15f), std::clamp(1.f - std::fabs(t - 31.f) / 9.f, 0.f, 1.f));
  });
  Mask shine = ClosedCurveMask(W, H, P({{29, 30}, {29, 17}, {30.5f, 14}, {31, 30}}), 0.2f);
  shine.Blur(0.5 * u);
  c.Paint(shine, {255, 255, 255}, 0.45f);
  return c.Downscaled(kSuper);
}

// Lays a soft sheen and then random specks on the lip area. The lip mask is never painted itself
// and only decides where specks may fall. A higher n, clamped to 1..4, gives a stronger sheen and
// more specks.
Canvas PearlHighlight(int n, int size) {
  n = std::clamp(n, 1, 4);
  const float u = size * 0.5f / 50.f;  // the lips (grid x 8..58) across the middle half
  // For size 200, u is 2, ox 34 and oy 17, so the lips run from x 50 to 150 and their middle lies
  // at y 100.
  const float ox = size * 0.25f - 8.f * u, oy = size * 0.5f - 41.5f * u;
  Canvas c(size, size);
  Mask lips = LipMask(size, size, u, ox, oy);
  Mask sheen = EllipseMask(size, size, ox + 32 * u, oy + 47.5f * u, 11 * u, 2.6f * u);
  sheen.Add(EllipseMask(size, size, ox + 22 * u, oy + 35 * u, 4.5f * u, 1.4f * u));
  sheen.Add(EllipseMask(size, size, ox + 44 * u, oy + 35 * u, 4.5f * u, 1.4f * u));
  sheen.Blur(size / 60.0);
  c.Paint(sheen, {255, 246, 248}, 0.5f + 0.1f * n);
  Rng rng(0x9e11 + static_cast<std::uint64_t>(n));
  static const int kSpecks[] = {70, 150, 260, 420};
  Mask specks(size, size), glints(size, size);
  // Only hits on the lips count towards the target, so the density does not depend on how much of
  // the picture they fill. The limit of 20000 tries ends the loop when too few pixels qualify.
  for (int i = 0, placed = 0; placed < kSpecks[n - 1] && i < 20000; ++i) {
    const int x = rng.Int(0, size - 1), y = rng.Int(0, size - 1);
    if (lips.at(x, y) < 0.5f) continue;
    ++placed;
    const float s = rng.Uniform(0.35f, 1.f);
    if (rng.Uniform() < 0.15f) {
      glints.Add(EllipseMask(size, size, x + 0.5f, y + 0.5f, 1.4f, 1.4f), s);
    } else {
      specks.at(x, y) = std::max(specks.at(x, y), s);
    }
  }
  Mask halo = glints;
  halo.Blur(1.5);
  // The blurred copy goes down first, so that each glint keeps a sharp core on top of its glow.
  c.Paint(halo, {255, 236, 242}, 0.6f);
  c.Paint(specks, {255, 250, 250});
  c.Paint(glints, {255, 255, 255});
  return c;
}

}  // namespace assets::art
