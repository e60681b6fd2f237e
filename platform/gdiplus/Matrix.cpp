/*
 * Builds, combines, inverts and applies affine transforms held as six doubles. Each elementary
 * operation fills a small array and hands it to Combine, which picks the side to multiply on, so
 * calls made in sequence accumulate in m_. Values narrow to REAL or INT only when elements or
 * points are handed out. Operations that can fail check their input before touching the stored
 * elements.
 */
#include "platform/gdiplus/Matrix.h"

#include <cmath>

namespace Gdiplus {
namespace {
// r = a then b (row-vector convention: r = a * b).
void Mul(const double* a, const double* b, double* r) {
  // The product goes through a temporary because Combine passes m_ both as an operand and as r;
  // writing directly to r would overwrite elements still to be read.
  double t[6];
  t[0] = a[0] * b[0] + a[1] * b[2];
  t[1] = a[0] * b[1] + a[1] * b[3];
  t[2] = a[2] * b[0] + a[3] * b[2];
  t[3] = a[2] * b[1] + a[3] * b[3];
  t[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  t[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  for (int i = 0; i < 6; ++i) r[i] = t[i];
}
}  // namespace

Matrix::Matrix(const RectF& rect, const PointF* p) {
  // A null pointer or zero-sized rectangle leaves the identity from the member initialisers, with
  // no error reported. Negative sizes are accepted.
  if (p == nullptr || rect.Width == 0 || rect.Height == 0) return;
  const double sx = (static_cast<double>(p[1].X) - p[0].X) / rect.Width, sy = (static_cast<double>(p[1].Y) - p[0].Y) / rect.Width;
  const double tx = (static_cast<double>(p[2].X) - p[0].X) / rect.Height, ty = (static_cast<double>(p[2].Y) - p[0].Y) / rect.Height;
  m_[0] = sx;
  m_[1] = sy;
  m_[2] = tx;
  m_[3] = ty;
  // The offset makes the rectangle's corner land on p[0]. For rectangle (10, 20, 100, 50) and
  // points (0, 0), (200, 0), (0, 50), sx is 2, ty is 1 and both offsets are -20, so (10, 20) maps
  // to (0, 0).
  m_[4] = p[0].X - rect.X * sx - rect.Y * tx;
  m_[5] = p[0].Y - rect.X * sy - rect.Y * ty;
}

Matrix::Matrix(const Rect& rect, const Point* p) {
  if (p == nullptr) return;
  // Exactly three points are read, so the caller's array must hold at least that many.
  PointF f[3] = {PointF(p[0]), PointF(p[1]), PointF(p[2])};
  *this = Matrix(RectF(rect), f);
}

Matrix Matrix::FromDoubles(const double* m) {
  Matrix r;
  for (int i = 0; i < 6; ++i) r.m_[i] = m[i];
  return r;
}

Status Matrix::GetElements(REAL* m) const {
  if (m == nullptr) return InvalidParameter;
  for (int i = 0; i < 6; ++i) m[i] = static_cast<REAL>(m_[i]);
  return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  *this = Matrix(m11, m12, m21, m22, dx, dy);
  return Ok;
}

Status Matrix::Reset() {
  *this = Matrix();
  return Ok;
}

// With an existing translation of 10 in x, prepending a scale of 2 takes x = 1 to 2 and then 12;
// appending it takes 1 to 11 and then 22.
void Matrix::Combine(const double* other, MatrixOrder order) {
  if (order == MatrixOrderPrepend)
    Mul(other, m_, m_);
  else
    Mul(m_, other, m_);
}

Status Matrix::Multiply(const Matrix* matrix, MatrixOrder order) {
  if (matrix == nullptr) return InvalidParameter;
  Combine(matrix->m_, order);
  return Ok;
}

Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order) {
  const double t[6] = {1, 0, 0, 1, dx, dy};
  Combine(t, order);
  return Ok;
}

Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order) {
  const double t[6] = {sx, 0, 0, sy, 0, 0};
  Combine(t, order);
  return Ok;
}

Status Matrix::Rotate(REAL angle, MatrixOrder order) {
  const double a = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
  double c = std::cos(a), s = std::sin(a);
  // Whole quarter turns stay exact.
  if (std::fmod(static_cast<double>(angle), 90.0) == 0) {
    // Pi is inexact in a double, so the cosine of 90 degrees comes out as a tiny non-zero value;
    // rounding restores the exact 0, 1 or -1.
    c = std::round(c);
    s = std::round(s);
  }
  const double t[6] = {c, s, -s, c, 0, 0};
  Combine(t, order);
  return Ok;
}

Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order) {
  // The move to the origin, the turn and the move back are gathered in a separate matrix, so order
  // applies to the whole rotation and not to its single steps.
  Matrix r;
  r.Translate(-center.X, -center.Y, MatrixOrderAppend);
  r.Rotate(angle, MatrixOrderAppend);
  r.Translate(center.X, center.Y, MatrixOrderAppend);
  Combine(r.m_, order);
  return Ok;
}

Status Matrix::Shear(REAL shx, REAL shy, MatrixOrder order) {
  const double t[6] = {1, shy, shx, 1, 0, 0};
  Combine(t, order);
  return Ok;
}

Status Matrix::Invert() {
  const double det = m_[0] * m_[3] - m_[1] * m_[2];
  if (det == 0 || !std::isfinite(det)) return InvalidParameter;
  // The inverse is built aside because later entries still read the old m_.
  double r[6];
  r[0] = m_[3] / det;
  r[1] = -m_[1] / det;
  r[2] = -m_[2] / det;
  r[3] = m_[0] / det;
  // The inverse offset is the old offset sent through the inverted linear part and negated. For
  // scale 2 and offset 10 it is -(10 * 0.5) = -5, so 3 goes to 16 and back to 3.
  r[4] = -(m_[4] * r[0] + m_[5] * r[2]);
  r[5] = -(m_[4] * r[1] + m_[5] * r[3]);
  for (int i = 0; i < 6; ++i) m_[i] = r[i];
  return Ok;
}

Status Matrix::TransformPoints(PointF* pts, INT count) const {
  if (pts == nullptr || count < 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    double x, y;
    Apply(pts[i].X, pts[i].Y, x, y);
    pts[i] = PointF(static_cast<REAL>(x), static_cast<REAL>(y));
  }
  return Ok;
}

Status Matrix::TransformPoints(Point* pts, INT count) const {
  if (pts == nullptr || count < 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    double x, y;
    Apply(pts[i].X, pts[i].Y, x, y);
    // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    pts[i] = Point(static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y)));
  }
  return Ok;
}

Status Matrix::TransformVectors(PointF* pts, INT count) const {
  if (pts == nullptr || count < 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    const double x = pts[i].X, y = pts[i].Y;
    // Vectors are directions, so the offset in m_[4] and m_[5] is left out.
    pts[i] = PointF(static_cast<REAL>(m_[0] * x + m_[2] * y), static_cast<REAL>(m_[1] * x + m_[3] * y));
  }
  return Ok;
}

BOOL Matrix::IsInvertible() const {
  // The same test as in Invert, so both agree on which matrices can be inverted.
  const double det = m_[0] * m_[3] - m_[1] * m_[2];
  return det != 0 && std::isfinite(det);
}

BOOL Matrix::IsIdentity() const {
  return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

BOOL Matrix::Equals(const Matrix* o) const {
  if (o == nullptr) return FALSE;
  // Elements are compared exactly, without tolerance; a matrix holding a NaN is not equal even to
  // itself.
  for (int i = 0; i < 6; ++i)
    if (m_[i] != o->m_[i]) return FALSE;
  return TRUE;
}

}  // namespace Gdiplus
