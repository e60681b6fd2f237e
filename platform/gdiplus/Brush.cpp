/*
 * Implements the linear gradient brush. The constructors reduce their geometry to an origin and a
 * vector, and the colours are sampled into a table of 1024 entries. To colour a point, Parameter
 * supplies a linear function giving its position t along the vector, then ColorAtParameter folds t
 * into one period by the wrap mode and picks a table entry. Whatever changes colours or blends
 * must call BuildTable, while the transform and wrap mode act at lookup and need no rebuild.
 */
#include "platform/gdiplus/Brush.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {
namespace {
constexpr int kTableSize = 1024;
constexpr double kPi = 3.14159265358979323846;

// Blends each 8-bit channel on its own, alpha included; f = 0 gives a and f = 1 gives b. Blend
// factors are not limited to 0..1, hence the clamp: from 100 to 200 with f = 2 gives 300, held at
// 255.
ARGB Mix(const Color& a, const Color& b, double f) {
  auto ch = [&](int shift) {
    const double x = ((a.GetValue() >> shift) & 0xFF) * (1 - f) + ((b.GetValue() >> shift) & 0xFF) * f;
    return static_cast<ARGB>(std::clamp(static_cast<int>(x + 0.5), 0, 255)) << shift;
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}
}  // namespace

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : Brush(BrushTypeLinearGradient) {
  InitFromLine(p1.X, p1.Y, p2.X, p2.Y, c1, c2);
}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(p1), PointF(p2), c1, c2) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : Brush(BrushTypeLinearGradient) {
  // Indexed by the mode's value: horizontal, vertical, forward diagonal, backward diagonal.
  static const double kAngles[] = {0, 90, 45, 135};
  InitFromAngle(rect, c1, c2, kAngles[std::clamp(static_cast<int>(mode), 0, 3)], true);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(rect), c1, c2, mode) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle,
                                         BOOL isAngleScalable)
    : Brush(BrushTypeLinearGradient) {
  InitFromAngle(rect, c1, c2, angle, isAngleScalable != FALSE);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, REAL angle,
                                         BOOL isAngleScalable)
    : LinearGradientBrush(RectF(rect), c1, c2, angle, isAngleScalable) {}

void LinearGradientBrush::InitFromLine(double x1, double y1, double x2, double y2, const Color& c1, const Color& c2) {
  colors_[0] = c1;
  colors_[1] = c2;
  ox_ = x1;
  oy_ = y1;
  vx_ = x2 - x1;
  vy_ = y2 - y1;
  rect_ = RectF(static_cast<REAL>(std::min(x1, x2)), static_cast<REAL>(std::min(y1, y2)),
                static_cast<REAL>(std::fabs(vx_)), static_cast<REAL>(std::fabs(vy_)));
  BuildTable();
}

// The gradient runs along the angle; the start and end colour lines pass through the rectangle's
// corners that come first and last in that direction, so the whole rectangle spans one period.
void LinearGradientBrush::InitFromAngle(const RectF& rect, const Color& c1, const Color& c2, double angle,
                                        bool scalable) {
  colors_[0] = c1;
  colors_[1] = c2;
  rect_ = rect;
  const double a = angle * kPi / 180.0;
  double dx = std::cos(a), dy = std::sin(a);
  // In floating point cos(90°) is tiny but not zero; rounding keeps axis-aligned gradients exact.
  if (std::fmod(angle, 90.0) == 0) {
    dx = std::round(dx);
    dy = std::round(dy);
  }
  // For a 200 by 100 rectangle at 45 degrees the direction becomes about (0.0035, 0.0071), and the
  // top right and bottom left corners both project to 0.707, so they share a colour. An empty
  // rectangle keeps the plain angle, which avoids dividing by zero.
  if (scalable && rect.Width > 0 && rect.Height > 0) {
    // The angle holds in the unit square stretched over the rectangle: colour lines keep their
    // place relative to the corners; the direction is the normal of those lines in real space.
    const double nx = dx / rect.Width, ny = dy / rect.Height;
    dx = nx;
    dy = ny;
  }
  const double cx[4] = {rect.X, rect.X + rect.Width, rect.X, rect.X + rect.Width};
  const double cy[4] = {rect.Y, rect.Y, rect.Y + rect.Height, rect.Y + rect.Height};
  double lo = 0, hi = 0;
  int ilo = 0;
  for (int i = 0; i < 4; ++i) {
    const double p = cx[i] * dx + cy[i] * dy;
    if (i == 0 || p < lo) {
      lo = p;
      ilo = i;
    }
    if (i == 0 || p > hi) hi = p;
  }
  // The direction need not have unit length, so the span is divided by its squared length. For a
  // scaled 200 by 100 rectangle at angle 0, dx is 0.005 and hi - lo is 1, so span is 40000 and vx_
  // comes to 200, the full width.
  const double len2 = dx * dx + dy * dy;
  const double span = (hi - lo) / len2;
  ox_ = cx[ilo];
  oy_ = cy[ilo];
  vx_ = dx * span;
  vy_ = dy * span;
  BuildTable();
}

void LinearGradientBrush::Parameter(double& ax, double& ay, double& a0) const {
  // t(P) = ((P' - O) . V) / |V|^2 with P' = P under the inverse brush transform.
  const double len2 = vx_ * vx_ + vy_ * vy_;
  // Coinciding end points leave no direction; t is then 0 everywhere.
  if (len2 == 0) {
    ax = ay = a0 = 0;
    return;
  }
  double bx = vx_ / len2, by = vy_ / len2, b0 = -(ox_ * bx + oy_ * by);
  Matrix inv = transform_;
  // A transform that cannot be inverted is ignored, and the plain coefficients below are used.
  if (!transform_.IsIdentity() && inv.Invert() == Ok) {
    const double* m = inv.Elements();
    // Substitutes the inverse-mapped point into t, so that a caller needs just ax * x + ay * y +
    // a0 for a point in outer coordinates.
    ax = bx * m[0] + by * m[1];
    ay = bx * m[2] + by * m[3];
    a0 = bx * m[4] + by * m[5] + b0;
    return;
  }
  ax = bx;
  ay = by;
  a0 = b0;
}

ARGB LinearGradientBrush::ColorAtParameter(double t) const {
  // Infinity or NaN would survive the folding below and make the cast to int undefined.
  if (!std::isfinite(t)) t = 0;
  switch (wrap_) {
    case WrapModeTileFlipX:
    case WrapModeTileFlipY:
    case WrapModeTileFlipXY: {
      // Every second period runs backwards: 1.25 becomes 0.75, and -0.25 becomes 1.75 and then
      // 0.25.
      double p = std::fmod(t, 2.0);
      if (p < 0) p += 2;
      t = p > 1 ? 2 - p : p;
      break;
    }
    default:
      // Plain repetition: 1.25 becomes 0.25 and -0.25 becomes 0.75, while exactly 1 is back at the
      // start.
      t -= std::floor(t);
  }
  // A mirrored t can be exactly 1, which would index one past the end.
  const int i = std::min(kTableSize - 1, static_cast<int>(t * kTableSize));
  return (*table_)[static_cast<size_t>(i)];
}

ARGB LinearGradientBrush::ColorAt(double x, double y) const {
  double ax, ay, a0;
  Parameter(ax, ay, a0);
  return ColorAtParameter(ax * x + ay * y + a0);
}

// Preset colours win over blend factors, which win over the plain two-colour ramp. A new table
// replaces the old one instead of being edited in place, so another holder of the shared pointer
// keeps its colours.
void LinearGradientBrush::BuildTable() {
  auto table = std::make_shared<std::vector<ARGB>>(kTableSize);
  for (int i = 0; i < kTableSize; ++i) {
    const double t = (i + 0.5) / kTableSize;
    if (presetColors_.size() >= 2) {
      // Finds the segment whose upper end is k: with positions 0, 0.25 and 1, t = 0.5 gives k = 2
      // and f = 0.33. Past the last position k stays on the last segment and the clamp holds its
      // end colour.
      size_t k = 1;
      while (k + 1 < presetPositions_.size() && presetPositions_[k] < t) ++k;
      const double p0 = presetPositions_[k - 1], p1 = presetPositions_[k];
      const double f = p1 > p0 ? std::clamp((t - p0) / (p1 - p0), 0.0, 1.0) : 0.0;
      (*table)[i] = Mix(presetColors_[k - 1], presetColors_[k], f);
      continue;
    }
    double f = t;
    if (blendFactors_.size() >= 2) {
      size_t k = 1;
      while (k + 1 < blendPositions_.size() && blendPositions_[k] < t) ++k;
      const double p0 = blendPositions_[k - 1], p1 = blendPositions_[k];
      const double g = p1 > p0 ? std::clamp((t - p0) / (p1 - p0), 0.0, 1.0) : 0.0;
      // The factor is the share of the second colour: factors 0, 1, 0 at 0, 0.5, 1 give 0.5 for t
      // = 0.25.
      f = blendFactors_[k - 1] * (1 - g) + blendFactors_[k] * g;
    }
    (*table)[i] = Mix(colors_[0], colors_[1], f);
  }
  table_ = std::move(table);
}

Status LinearGradientBrush::SetLinearColors(const Color& c1, const Color& c2) {
  colors_[0] = c1;
  colors_[1] = c2;
  BuildTable();
  return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const {
  if (colors == nullptr) return InvalidParameter;
  colors[0] = colors_[0];
  colors[1] = colors_[1];
  return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const {
  if (rect == nullptr) return InvalidParameter;
  *rect = rect_;
  return Ok;
}

Status LinearGradientBrush::GetRectangle(Rect* rect) const {
  if (rect == nullptr) return InvalidParameter;
  *rect = Rect(static_cast<INT>(rect_.X), static_cast<INT>(rect_.Y), static_cast<INT>(rect_.Width),
               static_cast<INT>(rect_.Height));
  return Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode mode) {
  if (mode == WrapModeClamp) return InvalidParameter;
  wrap_ = mode;
  return Ok;
}

Status LinearGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
  if (factors == nullptr || positions == nullptr || count < 2) return InvalidParameter;
  blendFactors_.assign(factors, factors + count);
  blendPositions_.assign(positions, positions + count);
  // Presets would take precedence in BuildTable and hide the new blend.
  presetColors_.clear();
  BuildTable();
  return Ok;
}

Status LinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale) {
  focus = std::clamp(focus, 0.0f, 1.0f);
  const REAL f[3] = {0, scale, 0}, p[3] = {0, focus, 1};
  // With the focus at either end, two of the three points would fall on one position, so a single
  // slope is passed instead.
  if (focus == 0) {
    const REAL f2[2] = {scale, 0}, p2[2] = {0, 1};
    return SetBlend(f2, p2, 2);
  }
  if (focus == 1) {
    const REAL f2[2] = {0, scale}, p2[2] = {0, 1};
    return SetBlend(f2, p2, 2);
  }
  return SetBlend(f, p, 3);
}

Status LinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale) {
  focus = std::clamp(focus, 0.0f, 1.0f);
  // A smooth rise to the focus and fall after it, sampled finely.
  constexpr int kSteps = 33;
  REAL f[kSteps], p[kSteps];
  for (int i = 0; i < kSteps; ++i) {
    const double t = static_cast<double>(i) / (kSteps - 1);
    double g;
    if (t <= focus)
      g = focus > 0 ? t / focus : 1;
    else
      g = focus < 1 ? (1 - t) / (1 - focus) : 1;
    p[i] = static_cast<REAL>(t);
    // Half a cosine wave turns the straight rise g into a smooth one: 0 stays 0, 0.5 gives half of
    // scale and 1 gives all of it. The samples are 1/32 apart, so the peak is met exactly only
    // when the focus is a multiple of that.
    f[i] = static_cast<REAL>(scale * (0.5 - 0.5 * std::cos(g * kPi)));
  }
  return SetBlend(f, p, kSteps);
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
  if (colors == nullptr || positions == nullptr || count < 2) return InvalidParameter;
  presetColors_.assign(colors, colors + count);
  presetPositions_.assign(positions, positions + count);
  BuildTable();
  return Ok;
}

Status LinearGradientBrush::SetTransform(const Matrix* m) {
  if (m == nullptr) return InvalidParameter;
  transform_ = *m;
  return Ok;
}

Status LinearGradientBrush::GetTransform(Matrix* m) const {
  if (m == nullptr) return InvalidParameter;
  *m = transform_;
  return Ok;
}

Status LinearGradientBrush::ResetTransform() {
  transform_.Reset();
  return Ok;
}

Status LinearGradientBrush::MultiplyTransform(const Matrix* m, MatrixOrder order) {
  if (m == nullptr) return InvalidParameter;
  return transform_.Multiply(m, order);
}

Status LinearGradientBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  return transform_.Translate(dx, dy, order);
}

Status LinearGradientBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  return transform_.Scale(sx, sy, order);
}

Status LinearGradientBrush::RotateTransform(REAL angle, MatrixOrder order) { return transform_.Rotate(angle, order); }

}  // namespace Gdiplus
