// A 3 x 2 affine matrix: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy (row vectors, as on the
// platform). Prepend applies the new operation before the existing transform, Append after it.
#pragma once
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Matrix {
 public:
  Matrix() = default;
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_{m11, m12, m21, m22, dx, dy} {}
  // Maps the rectangle's corners to the three points (top-left, top-right, bottom-left).
  Matrix(const RectF& rect, const PointF* dstplg);
  Matrix(const Rect& rect, const Point* dstplg);

  Matrix* Clone() const { return new Matrix(*this); }
  Status GetElements(REAL* m) const;
  Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  REAL OffsetX() const { return static_cast<REAL>(m_[4]); }
  REAL OffsetY() const { return static_cast<REAL>(m_[5]); }
  Status Reset();
  Status Multiply(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  // Degrees, clockwise on the screen (y points down).
  Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
  Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
  Status Shear(REAL shx, REAL shy, MatrixOrder order = MatrixOrderPrepend);
  Status Invert();
  Status TransformPoints(PointF* pts, INT count = 1) const;
  Status TransformPoints(Point* pts, INT count = 1) const;
  Status TransformVectors(PointF* pts, INT count = 1) const;
  BOOL IsInvertible() const;
  BOOL IsIdentity() const;
  BOOL Equals(const Matrix* matrix) const;
  Status GetLastStatus() const { return Ok; }

  // Double-precision access for our own code.
  const double* Elements() const { return m_; }
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = m_[0] * x + m_[2] * y + m_[4];
    oy = m_[1] * x + m_[3] * y + m_[5];
  }
  static Matrix FromDoubles(const double* m);

 private:
  void Combine(const double* other, MatrixOrder order);
  double m_[6] = {1, 0, 0, 1, 0, 0};
};

}  // namespace Gdiplus
