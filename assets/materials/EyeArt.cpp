/*
 * Paints shadow, eyeliner and lash layers in eye-box units, and composes them into a small picture
 * of an eye. The two lid curves are the shared geometry: shadow fades by height above the upper
 * lid, liner and lashes sit on the lids, and the preview's eyeball is cut out along them, so
 * moving a lid point affects them all. A layer gathers its shapes in a mask and paints that on a
 * fresh canvas. EyePreview then stacks skin, shadow, eyeball, lash line and liner or lashes at
 * four times the size, reusing parts kept in static storage.
 */
#include "assets/materials/EyeArt.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assets::art {

namespace {

constexpr int W = kEyeBoxWidth, H = kEyeBoxHeight;

// Lid lines from the outer corner to the inner corner.
const std::vector<PointF> kUpperLid = {{25, 28}, {31, 22.5f}, {38, 19.8f}, {45, 19}, {52, 20.2f}, {58, 23.2f}, {62, 27.5f}};
const std::vector<PointF> kLowerLid = {{25, 28}, {32, 32.6f}, {40, 35}, {48, 34.6f}, {56, 31.8f}, {62, 27.5f}};

// The curve is sampled on the first call and then shared by UpperLidY and LidPoint, which both
// rely on the samples running from the outer to the inner corner.
const std::vector<PointF>& UpperSamples() {
  static const std::vector<PointF> s = SampleCurve(kUpperLid, 16);
  return s;
}

// Eases from 0 at a to 1 at b with a flat start and end, and holds those values outside. With a =
// 4 and b = 14, x = 9 gives 0.5, while x = 6.5 gives t = 0.25 and only 0.156. The division needs a
// and b to differ.
float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

std::vector<PointF> Scaled(const std::vector<PointF>& p, float s, float dx = 0, float dy = 0) {
  std::vector<PointF> out;
  for (const PointF& q : p) out.emplace_back(q.X * s + dx, q.Y * s + dy);
  return out;
}

// A point on the upper lid at t = 0 (inner corner) .. 1 (outer corner) and the lid's upward normal.
void LidPoint(float t, PointF& at, PointF& up) {
  const auto& s = UpperSamples();
  const float f = (1.f - t) * static_cast<float>(s.size() - 1);
  // Capping i at the second to last sample keeps s[i + 1] valid at t = 0, where f is the last
  // index and u becomes 1.
  const size_t i = std::min(s.size() - 2, static_cast<size_t>(f));
  const float u = f - static_cast<float>(i);
  at = PointF(s[i].X + (s[i + 1].X - s[i].X) * u, s[i].Y + (s[i + 1].Y - s[i].Y) * u);
  float dx = s[i + 1].X - s[i].X, dy = s[i + 1].Y - s[i].Y;
  const float len = std::max(1e-4f, std::sqrt(dx * dx + dy * dy));
  dx /= len, dy /= len;
  // A quarter turn of the lid's direction gives a normal. y grows downwards, so a negative Y
  // points up, and a normal that points down is flipped.
  up = PointF(dy, -dx);
  if (up.Y > 0) up = PointF(-up.X, -up.Y);
}

}  // namespace

// Finds the segment that contains x and interpolates its height linearly. Shadow zones subtract a
// pixel's y from the result to get the height above the lid, and a liner's wing uses it to land on
// the lid.
float UpperLidY(float x) {
  const auto& s = UpperSamples();
  if (x <= s.front().X) return s.front().Y;
  if (x >= s.back().X) return s.back().Y;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (x >= s[i].X && x <= s[i + 1].X) {
      const float u = (x - s[i].X) / std::max(1e-4f, s[i + 1].X - s[i].X);
      return s[i].Y + (s[i + 1].Y - s[i].Y) * u;
    }
  }
  return s.back().Y;
}

Canvas EyeShadowPart(ShadowZone zone, Rgb colour, bool pearl, std::uint64_t seed) {
  Mask m(W, H);
  switch (zone) {
    case ShadowZone::LidWash:
      m = ClosedCurveMask(W, H, {{19, 28}, {20, 20}, {26, 12}, {35, 7.5f}, {46, 6}, {56, 8}, {63, 13}, {67, 21},
                                 {65, 27}, {61, 25}, {55, 21.5f}, {45, 19.5f}, {36, 20.5f}, {29, 24}, {24, 29}});
      m.Blur(2.2);
      // Deepest on the lid, fading towards the brow bone.
      m.Apply([](int x, int y, float v) {
        // Height above the lid line, negative below it. Up to 4 units the strength is 0.85, at 9
        // units 0.85 * 0.75 = 0.64, and from 14 units up 0.425.
        const float d = UpperLidY(static_cast<float>(x)) - static_cast<float>(y);
        return v * (1.f - 0.5f * Smoothstep(4.f, 14.f, d)) * 0.85f;
      });
      break;
    case ShadowZone::Lid:
      m = ClosedCurveMask(W, H, {{22, 28}, {24, 21}, {31, 15}, {41, 12.5f}, {51, 13}, {58, 16.5f}, {63, 23},
                                 {61, 26.5f}, {55, 21.8f}, {45, 19.6f}, {37, 20.2f}, {30, 23.5f}, {25, 28.5f}});
      m.Blur(1.8);
      m.Apply([](int x, int y, float v) {
        const float d = UpperLidY(static_cast<float>(x)) - static_cast<float>(y);
        return v * (1.f - 0.35f * Smoothstep(2.f, 9.f, d)) * 0.9f;
      });
      break;
    case ShadowZone::OuterV:
      m = ClosedCurveMask(W, H, {{17, 27}, {18, 19.5f}, {23, 13.5f}, {30, 10.5f}, {37, 12}, {39, 16.5f}, {36, 20},
                                 {31, 22.5f}, {26, 27}, {21, 30}});
      m.Blur(2.2);
      m.Apply([](int x, int, float v) { return v * (0.95f - 0.4f * Smoothstep(24.f, 40.f, static_cast<float>(x))); });
      break;
    case ShadowZone::Shimmer:
      m = EllipseMask(W, H, 45, 15.5f, 8.5f, 4.8f);
      m.Blur(1.6);
      m.Scale(0.8f);
      break;
  }
  Canvas c(W, H);
  c.Paint(m, colour);
  if (pearl) {
    // Fine shimmer: bright specks where the colour lies, so that they survive a recolour as alpha.
    Rng rng(seed);
    Mask specks(W, H);
    for (int i = 0; i < 70; ++i) {
      // The one-pixel margin keeps the four neighbours written below inside the mask.
      const int x = rng.Int(1, W - 2), y = rng.Int(1, H - 2);
      // Draws that miss the colour are dropped, not repeated, so 70 is an upper limit and a small
      // zone gets fewer specks.
      if (m.at(x, y) < 0.25f) continue;
      const float s = rng.Uniform(0.4f, 1.f);
      specks.at(x, y) = std::max(specks.at(x, y), s);
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        specks.at(x + dx, y + dy) = std::max(specks.at(x + dx, y + dy), s * 0.35f);
    }
    c.Paint(specks, Lighter(colour, 0.7f), 0.9f);
  }
  return c;
}

// Gathers the line, the wing and the lower line in one path, fills it once and blurs the result. k
// scales thickness through kWidth and wing length through kReach; values outside 1..4 are clamped
// to the nearest picture.
Canvas EyelinerStack(LinerStyle style, int k, Rgb colour) {
  static const float kWidth[] = {0.55f, 0.75f, 0.9f, 1.f};
  static const float kReach[] = {0.45f, 0.7f, 0.88f, 1.f};
  const float ws = kWidth[std::clamp(k, 1, 4) - 1], reach = kReach[std::clamp(k, 1, 4) - 1];
  // A negative wingX points outwards and a negative wingY upwards, so Puppy's positive wingY makes
  // its wing droop. A wingX of 0 means no wing.
  float maxHalf = 0.8f, wingX = 0, wingY = 0, blur = 0.35f;
  bool lower = false, lowerSmudge = false;
  switch (style) {
    case LinerStyle::Natural: maxHalf = 0.75f; break;
    case LinerStyle::Slim: maxHalf = 0.55f, wingX = -3.f, wingY = -1.f; break;
    case LinerStyle::CatEye: maxHalf = 1.2f, wingX = -9.f, wingY = -5.5f; break;
    case LinerStyle::Puppy: maxHalf = 1.f, wingX = -6.f, wingY = 3.f; break;
    case LinerStyle::Bold: maxHalf = 1.8f, wingX = -3.f, wingY = -1.5f; break;
    case LinerStyle::Soft: maxHalf = 0.9f, blur = 0.8f; break;
    case LinerStyle::FullFrame: maxHalf = 1.f, lower = true; break;
    case LinerStyle::Flick: maxHalf = 0.9f, wingX = -5.f, wingY = -3.5f; break;
    case LinerStyle::Smudged: maxHalf = 1.4f, blur = 1.4f, lowerSmudge = true; break;
    case LinerStyle::Retro: maxHalf = 1.5f, wingX = -11.f, wingY = -7.5f; break;
  }
  // The line sits on the lash line, from the inner corner to the outer corner.
  std::vector<PointF> centre;
  for (auto it = kUpperLid.rbegin(); it != kUpperLid.rend(); ++it) centre.emplace_back(it->X, it->Y - 0.4f);
  centre.front().X -= 1.5f;
  const std::vector<PointF> line = SampleCurve(centre, 14);
  Gdiplus::GraphicsPath path;
  // Line, wing and lower stroke can overlap in this path, and GDI+'s default alternate mode would
  // leave holes where they do.
  path.SetFillMode(Gdiplus::FillModeWinding);
  AddTaperedStroke(path, line, [&](float t) {
    const float rise = 0.22f + 0.78f * Smoothstep(0.f, 0.8f, t);
    // Without a wing the line thins to 0.3 of its width over the last 15 percent. With one it
    // keeps full width, so that it runs into the wing.
    const float end = wingX != 0 ? 1.f : 1.f - 0.7f * Smoothstep(0.85f, 1.f, t);
    return maxHalf * ws * rise * end + 0.12f;
  });
  if (wingX != 0) {
    // The wing: a tapering triangle whose lower edge carries on from the lower lash line and
    // whose upper edge runs back onto the upper lid.
    const PointF corner(25.2f, 27.9f), tip(corner.X + wingX * reach, corner.Y + wingY * reach);
    // CatEye at k = 2 has ws 0.75 and reach 0.7: the tip lies at (18.9, 24.05), base is 1.48 and
    // the wing meets the lid at x 29.66. A thicker line thus gets a longer root on the lid.
    const float base = 1.2f * maxHalf * ws + 0.4f;
    const float lidX = corner.X + 1.8f + 1.8f * base;
    const PointF onLid(lidX, UpperLidY(lidX) - 0.5f);
    const PointF inner = wingY < 0 ? PointF(corner.X + 0.8f, corner.Y) : PointF(corner.X + 2.5f, corner.Y + 1.6f);
    const PointF wing[] = {inner, tip, onLid};
    path.StartFigure();
    path.AddPolygon(wing, 3);
  }
  if (lower) {
    std::vector<PointF> low;
    for (auto it = kLowerLid.rbegin(); it != kLowerLid.rend(); ++it) low.emplace_back(it->X, it->Y + 0.3f);
    AddTaperedStroke(path, SampleCurve(low, 12), [&](float t) {
      return (0.15f + 0.5f * std::sin(t * 3.14159f)) * ws * maxHalf + 0.1f;
    });
  }
  Mask m = FillMask(W, H, path);
  if (lowerSmudge) {
    std::vector<PointF> low = {{24, 29}, {30, 32.8f}, {37, 35}};
    Gdiplus::GraphicsPath smudge;
    AddTaperedStroke(smudge, SampleCurve(low, 10), [&](float t) { return (1.6f - t) * ws; });
    Mask s = FillMask(W, H, smudge);
    s.Scale(0.6f);
    // Added before the blur, so that the smudge is softened together with the line.
    m.Add(s);
  }
  if (blur > 0) m.Blur(blur);
  Canvas c(W, H);
  c.Paint(m, colour, 0.92f);
  return c;
}

// Places lashes along the upper lid, and for some styles a shorter row on the lower lid, then
// fills them all as one path. The random draws come from one stream, so adding, removing or
// reordering a draw changes the lashes after it.
Canvas LashStack(LashStyle style, int k, Rgb colour, std::uint64_t seed) {
  k = std::clamp(k, 1, 4);
  // Mixing k into the seed gives each stack picture its own scatter, while the same seed and k
  // repeat the same picture.
  Rng rng(seed * 7919 + static_cast<std::uint64_t>(k));
  static const float kLength[] = {0.72f, 0.88f, 1.f, 1.15f};
  static const int kCount[] = {20, 20, 24, 28};
  float length = 7.f, curl = 0.35f, sweep = 0.55f, outerBoost = 0.35f, jitter = 0.08f, thick = 0.42f;
  int clumps = 0;
  bool lowerLashes = false;
  switch (style) {
    case LashStyle::Natural: break;
    case LashStyle::Curl: curl = 0.6f, length = 7.5f; break;
    case LashStyle::Defined: clumps = 9, thick = 0.55f; break;
    case LashStyle::Doll: length = 8.5f, outerBoost = 0.1f, lowerLashes = true; break;
    case LashStyle::Winged: outerBoost = 0.9f, sweep = 0.8f; break;
    case LashStyle::Cross: jitter = 0.35f, length = 7.5f; break;
    case LashStyle::Sunflower: sweep = 0.9f, outerBoost = 0.2f, length = 8.f; break;
    case LashStyle::Fairy: clumps = 7, length = 8.5f; break;
    case LashStyle::Devil: outerBoost = 1.2f, clumps = 5; break;
    case LashStyle::Lower: length = 6.5f, lowerLashes = true; break;
    case LashStyle::Stage: length = 9.5f, thick = 0.5f, outerBoost = 0.6f; break;
  }
  const int count = kCount[k - 1] + (style == LashStyle::Stage ? 10 : 0);
  const float lengthScale = kLength[k - 1];
  Gdiplus::GraphicsPath path;
  path.SetFillMode(Gdiplus::FillModeWinding);
  auto strand = [&](PointF root, PointF dir, float len, float bend, float half) {
    // Lashes curl up and away from the eye, seen from the front as an arc towards the outer corner.
    const PointF side(dir.Y, -dir.X);
    // For a lash pointing straight up, side points left, to the outer corner, so a positive bend
    // curves outwards. The middle shifts by less than half of the tip's shift (0.12 against 0.4),
    // which makes an arc instead of a slanted line.
    const PointF mid(root.X + dir.X * len * 0.5f + side.X * bend * len * 0.12f,
                     root.Y + dir.Y * len * 0.5f + side.Y * bend * len * 0.12f);
    const PointF tip(root.X + dir.X * len + side.X * bend * len * 0.4f,
                     root.Y + dir.Y * len + side.Y * bend * len * 0.4f);
    AddTaperedStroke(path, SampleCurve({root, mid, tip}, 6), [half](float t) { return half * (1.f - 0.92f * t); });
  };
  for (int i = 0; i < count; ++i) {
    float t = (static_cast<float>(i) + rng.Uniform(0.2f, 0.8f)) / static_cast<float>(count);
    if (clumps > 0) {
      const float c = std::round(t * clumps) / clumps;
      // Pulls a lash 40 percent of the way to the nearest clump centre. With 5 clumps, t = 0.27
      // has its centre at 0.2 and moves to 0.242.
      t = c + (t - c) * 0.6f;
    }
    t = 0.04f + 0.93f * t;
    PointF root, up;
    LidPoint(t, root, up);
    root.Y -= 0.2f;
    // Inner lashes lean a little towards the nose, outer ones fan out towards the temple.
    const float lean = -0.25f + sweep * 1.6f * std::pow(t, 1.4f) + rng.Uniform(-jitter, jitter);
    // Turns the lid's normal by lean radians; positive values tip it left, towards the outer
    // corner.
    const PointF dir(up.X * std::cos(lean) + up.Y * std::sin(lean), -up.X * std::sin(lean) + up.Y * std::cos(lean));
    const float profile = 0.55f + 0.45f * std::sin(std::min(1.f, t * 1.1f) * 3.14159f * 0.62f) + outerBoost * Smoothstep(0.55f, 1.f, t);
    const float len = length * lengthScale * profile * rng.Uniform(0.85f, 1.1f);
    strand(root, dir, len, curl, thick * 0.75f * rng.Uniform(0.85f, 1.15f));
  }
  if (lowerLashes && k >= 2) {
    const auto samples = SampleCurve(kLowerLid, 12);
    for (int i = 0; i < count / 2; ++i) {
      const float t = 0.12f + 0.8f * (static_cast<float>(i) + rng.Uniform(0.2f, 0.8f)) / static_cast<float>(count / 2);
      const size_t idx = std::min(samples.size() - 1, static_cast<size_t>((1.f - t) * static_cast<float>(samples.size() - 1)));
      const PointF root(samples[idx].X, samples[idx].Y + 0.1f);
      const float lean = 0.15f + 0.6f * t;  // down, and outwards towards the outer corner
      // The side vector of a downward lash points right, so here it takes a negative bend to curve
      // outwards.
      strand(root, PointF(-std::sin(lean), std::cos(lean)), (2.2f + 2.4f * t) * lengthScale, -0.3f, 0.22f);
    }
  }
  Mask m = FillMask(W, H, path);
  Canvas c(W, H);
  c.Paint(m, colour, 0.95f);
  return c;
}

constexpr int S = 4;  // previews are drawn four times larger, then reduced

namespace {

const Rgb kPreviewSkin{238, 208, 190};

// The parts of a painted eye that do not depend on the makeup, drawn once.
struct EyeParts {
  Canvas skin{W * S, H * S};     // skin with the socket's shadow
  Mask crease{W * S, H * S};
  Mask upperLash{W * S, H * S}, lowerLash{W * S, H * S};
  // Eyeball returns references into this map, which std::map keeps valid while further colours are
  // added.
  std::map<std::uint32_t, Canvas> balls;  // eyeball and iris by iris colour
};

EyeParts& Parts() {
  static EyeParts parts = [] {
    EyeParts p;
    p.skin.Fill(kPreviewSkin);
    // A soft socket shadow above the lid and the crease line give the lid its shape.
    Mask socket = ClosedCurveMask(W * S, H * S, Scaled({{20, 26}, {28, 13}, {44, 9}, {60, 13}, {66, 24}, {44, 16}}, S));
    socket.Blur(5.0 * S / 2);
    p.skin.Paint(socket, Darker(kPreviewSkin, 0.12f), 0.6f);
    Gdiplus::GraphicsPath crease;
    AddTaperedStroke(crease, SampleCurve(Scaled({{27, 22}, {35, 14.5f}, {45, 12.8f}, {55, 15}, {61, 21}}, S), 10),
                     [](float t) { return 0.9f * S * std::sin(t * 3.14159f) + 0.2f; });
    p.crease = FillMask(W * S, H * S, crease);
    p.crease.Blur(1.0 * S);
    Gdiplus::GraphicsPath lash;
    std::vector<PointF> line(kUpperLid.rbegin(), kUpperLid.rend());
    AddTaperedStroke(lash, SampleCurve(Scaled(line, S), 10), [](float t) { return (0.25f + 0.35f * t) * S; });
    p.upperLash = FillMask(W * S, H * S, lash);
    Gdiplus::GraphicsPath low;
    AddTaperedStroke(low, SampleCurve(Scaled(kLowerLid, S), 10), [](float t) { return 0.22f * S * std::sin(t * 3.14159f); });
    p.lowerLash = FillMask(W * S, H * S, low);
    return p;
  }();
  return parts;
}

const Canvas& Eyeball(Rgb iris) {
  EyeParts& parts = Parts();
  const std::uint32_t key = (static_cast<std::uint32_t>(iris.r) << 16) | (static_cast<std::uint32_t>(iris.g) << 8) |
                            static_cast<std::uint32_t>(iris.b);
  auto it = parts.balls.find(key);
  if (it != parts.balls.end()) return it->second;
  std::vector<PointF> almond = kUpperLid;
  // Runs back along the lower lid without its first and last points. Those are the corners the
  // upper lid already supplied, and repeating them would double points in the closed outline.
  for (auto p = kLowerLid.rbegin() + 1; p + 1 != kLowerLid.rend(); ++p) almond.push_back(*p);
  const Mask eye = ClosedCurveMask(W * S, H * S, Scaled(almond, S));
  Canvas ball(W * S, H * S);
  ball.Fill({246, 242, 238});
  Mask irisMask = EllipseMask(W * S, H * S, 44.f * S, 27.f * S, 7.3f * S, 7.3f * S);
  ball.Paint(irisMask, [&](int x, int y) {
    const float dx = x / float(S) - 44.f, dy = y / float(S) - 27.f;
    const float r = std::sqrt(dx * dx + dy * dy) / 7.3f;
    return Mix(Lighter(iris, 0.25f), Darker(iris, 0.55f), Smoothstep(0.45f, 1.f, r));
  });
  ball.Paint(EllipseMask(W * S, H * S, 44.f * S, 27.f * S, 3.f * S, 3.f * S), {18, 14, 14});
  ball.Paint(EllipseMask(W * S, H * S, 46.f * S, 24.6f * S, 1.3f * S, 1.1f * S), {255, 255, 255}, 0.9f);
  // The upper lid shades the top of the eyeball.
  Gdiplus::GraphicsPath shade;
  AddTaperedStroke(shade, SampleCurve(Scaled(kUpperLid, S), 10), [](float) { return 2.2f * S; });
  Mask lidShade = FillMask(W * S, H * S, shade);
  lidShade.Blur(1.5 * S);
  ball.Paint(lidShade, {90, 60, 55}, 0.45f);
  // Cutting the almond last trims iris and lid shade together, so that the skin shows around the
  // eye once the ball is drawn over it.
  ball.MultiplyAlpha(eye);
  return parts.balls.emplace(key, std::move(ball)).first->second;
}

}  // namespace

Canvas EyePreview(int w, int h, const Canvas* under, const Canvas* over, float zoom, Rgb iris) {
  const EyeParts& parts = Parts();
  Canvas box = parts.skin;
  if (under) box.Draw(*under, 0, 0, W * S, H * S);
  box.Paint(parts.crease, Darker(kPreviewSkin, 0.35f), 0.45f);
  // Drawn after the under layer, the eyeball covers whatever shadow reaches into the eye opening.
  box.Draw(Eyeball(iris), 0, 0, W * S, H * S);
  box.Paint(parts.upperLash, {70, 45, 40}, 0.9f);
  box.Paint(parts.lowerLash, {150, 105, 95}, 0.6f);
  if (over) box.Draw(*over, 0, 0, W * S, H * S);

  Canvas big(w * S, h * S);
  big.Fill(kPreviewSkin);
  // Enlarged pixels per eye unit. At zoom 1 the box is as wide as the picture, but the point (42,
  // 23) is put in the centre, so a strip 6.5 units wide stays free on the right and shows the skin
  // colour filled in above.
  const float s = zoom * static_cast<float>(w * S) / W;
  big.Draw(box, w * S / 2.f - 42.f * s, h * S * 0.5f - 23.f * s, W * s, H * s);
  return big.Downscaled(S);
}

}  // namespace assets::art
