// Brushes: a solid colour and a two-colour linear gradient that repeats beyond its ends.
#pragma once
#include <memory>
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Matrix.h"

namespace Gdiplus {

class Brush {
 public:
  virtual ~Brush() = default;
  virtual Brush* Clone() const = 0;
  BrushType GetType() const { return type_; }
  Status GetLastStatus() const { return Ok; }

 protected:
  explicit Brush(BrushType type) : type_(type) {}
  BrushType type_;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), color_(color) {}
  Brush* Clone() const override { return new SolidBrush(*this); }
  Status GetColor(Color* color) const {
    if (color == nullptr) return InvalidParameter;
    *color = color_;
    return Ok;
  }
  Status SetColor(const Color& color) {
    color_ = color;
    return Ok;
  }

 private:
  Color color_;
};

class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  // Angle in degrees, clockwise from the x axis; the gradient spans the rectangle in that direction.
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL isAngleScalable = FALSE);
  LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, REAL angle, BOOL isAngleScalable = FALSE);

  Brush* Clone() const override { return new LinearGradientBrush(*this); }
  Status SetLinearColors(const Color& c1, const Color& c2);
  Status GetLinearColors(Color* colors) const;
  Status GetRectangle(RectF* rect) const;
  Status GetRectangle(Rect* rect) const;
  Status SetWrapMode(WrapMode mode);
  WrapMode GetWrapMode() const { return wrap_; }
  // Blend factors (0..1 of the second colour) at positions 0..1 along the gradient.
  Status SetBlend(const REAL* factors, const REAL* positions, INT count);
  Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
  Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
  Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count);
  Status SetGammaCorrection(BOOL) { return Ok; }
  Status SetTransform(const Matrix* m);
  Status GetTransform(Matrix* m) const;
  Status ResetTransform();
  Status MultiplyTransform(const Matrix* m, MatrixOrder order = MatrixOrderPrepend);
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

  // For our fill code: the colour at a point in world coordinates (before the Graphics transform).
  ARGB ColorAt(double x, double y) const;
  // The gradient parameter as an affine function of (x, y): t = ax * x + ay * y + a0 (0 at start, 1 at end).
  void Parameter(double& ax, double& ay, double& a0) const;
  ARGB ColorAtParameter(double t) const;

 private:
  void InitFromLine(double x1, double y1, double x2, double y2, const Color& c1, const Color& c2);
  void InitFromAngle(const RectF& rect, const Color& c1, const Color& c2, double angle, bool scalable);
  void BuildTable();

  Color colors_[2];
  RectF rect_;
  // Start point and the vector to the end point of the gradient (in brush space).
  double ox_ = 0, oy_ = 0, vx_ = 1, vy_ = 0;
  WrapMode wrap_ = WrapModeTile;
  Matrix transform_;
  std::vector<REAL> blendFactors_, blendPositions_;
  std::vector<Color> presetColors_;
  std::vector<REAL> presetPositions_;
  std::shared_ptr<std::vector<ARGB>> table_;  // 1024 colours from start to end
};

}  // namespace Gdiplus
