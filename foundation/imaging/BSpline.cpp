/*
 * Turns a few points into a dense polyline along a cubic B-spline, using a small row-major matrix
 * class as its solver. BSplineInterpolate drops repeated neighbours, spaces the knots by chord
 * length, sets up one equation per remaining point and multiplies the inverted matrix by the
 * right-hand sides to get the control points. It then samples the curve span by span and hands the
 * points over through CopyOut in a new array. Inputs that leave fewer than three points skip the
 * solver and come back as points.
 */
#include "foundation/imaging/BSpline.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

CMatrix::CMatrix(int rows, int columns) { Resize(rows, columns); }

CMatrix::CMatrix(const CMatrix& other) { *this = other; }

CMatrix& CMatrix::operator=(const CMatrix& other) {
  // Resize frees the old array first, so a self-assignment would destroy the values it is about to
  // copy.
  if (this == &other) return *this;
  if (Resize(other.rows_, other.cols_) && data_) {
    for (int i = 0; i < rows_ * cols_; ++i) data_[i] = other.data_[i];
  }
  return *this;
}

CMatrix::~CMatrix() { delete[] data_; }

int CMatrix::Resize(int rows, int columns) {
  const long long n = static_cast<long long>(rows) * columns;
  // Negative sizes leave the matrix as it was, while a failed allocation further down leaves it
  // empty at 0 x 0. A size such as 0 x 5 succeeds with a null array.
  if (rows < 0 || columns < 0 || n < 0) return 0;
  delete[] data_;
  data_ = nullptr;
  rows_ = cols_ = 0;
  if (n > 0) {
    data_ = new (std::nothrow) double[static_cast<size_t>(n)]();
    if (!data_) return 0;
  }
  rows_ = rows;
  cols_ = columns;
  return 1;
}

int CMatrix::Set(int row, int column, double value) {
  if (!data_ || row < 0 || row >= rows_ || column < 0 || column >= cols_) return 0;
  data_[row * cols_ + column] = value;
  return 1;
}

CMatrix CMatrix::Multiply(const CMatrix& a, const CMatrix& b) {
  CMatrix m(a.rows_, b.cols_);
  for (int i = 0; i < a.rows_; ++i)
    for (int j = 0; j < b.cols_; ++j) {
      double sum = 0;
      for (int k = 0; k < a.cols_ && k < b.rows_; ++k) sum += a.Get(i, k) * b.Get(k, j);
      m.Set(i, j, sum);
    }
  return m;
}

void CMatrix::SwapRows(int a, int b) {
  for (int j = 0; j < cols_; ++j) std::swap(data_[a * cols_ + j], data_[b * cols_ + j]);
}

void CMatrix::SwapCols(int a, int b) {
  for (int i = 0; i < rows_; ++i) std::swap(data_[i * cols_ + a], data_[i * cols_ + b]);
}

int CMatrix::Invert() {
  const int n = cols_;
  if (n != rows_ || !data_) return n == 0 && rows_ == 0 ? 1 : 0;
  std::vector<int> rowOf(n), colOf(n);
  auto at = [this](int i, int j) -> double& { return data_[i * cols_ + j]; };
  for (int k = 0; k < n; ++k) {
    double best = 0;
    rowOf[k] = colOf[k] = k;
    // The largest remaining absolute value becomes the pivot. Its row and column are recorded
    // because the swaps have to be undone at the end.
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::fabs(at(i, j)) > best) {
          best = std::fabs(at(i, j));
          rowOf[k] = i;
          colOf[k] = j;
        }
    if (best == 0) return 0;
    if (rowOf[k] != k) SwapRows(k, rowOf[k]);
    if (colOf[k] != k) SwapCols(k, colOf[k]);
    // The inverse is built in place, so the order matters: the pivot row is scaled first because
    // the elimination reads it scaled, and column k is rewritten last because the elimination
    // still needs its old values.
    at(k, k) = 1.0 / at(k, k);
    for (int j = 0; j < n; ++j)
      if (j != k) at(k, j) *= at(k, k);
    for (int i = 0; i < n; ++i)
      if (i != k)
        for (int j = 0; j < n; ++j)
          if (j != k) at(i, j) -= at(i, k) * at(k, j);
    for (int i = 0; i < n; ++i)
      if (i != k) at(i, k) = -at(i, k) * at(k, k);
  }
  // Undoes the swaps newest first and with the roles exchanged, since a column swap in the matrix
  // is a row swap in its inverse.
  for (int k = n - 1; k >= 0; --k) {
    if (colOf[k] != k) SwapRows(k, colOf[k]);
    if (rowOf[k] != k) SwapCols(k, rowOf[k]);
  }
  return 1;
}

double PointDistance(const Gdiplus::PointF& a, const Gdiplus::PointF& b) {
  const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

namespace {

struct P {
  double x, y;
};

int CopyOut(const std::vector<P>& pts, Gdiplus::PointF** out) {
  // One element is allocated even for no points, so the caller gets an array to delete in that
  // case too.
  auto* arr = new Gdiplus::PointF[pts.empty() ? 1 : pts.size()];
  for (size_t i = 0; i < pts.size(); ++i)
    arr[i] = Gdiplus::PointF(static_cast<Gdiplus::REAL>(pts[i].x), static_cast<Gdiplus::REAL>(pts[i].y));
  *out = arr;
  return static_cast<int>(pts.size());
}

}  // namespace

int BSplineInterpolate(const Gdiplus::PointF* points, int count, Gdiplus::PointF** out) {
  *out = nullptr;
  if (!points || count <= 0) return CopyOut({}, out);
  std::vector<P> in(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) in[i] = {points[i].X, points[i].Y};
  // Coinciding consecutive points give zero-length knot intervals and a singular system; they
  // add nothing to the curve, so they are dropped first.
  std::vector<P> pts;
  for (const P& p : in)
    if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
  const int n = static_cast<int>(pts.size());
  // One or two input points are returned unchanged, repeats included; three equal points come back
  // as one.
  if (n < 3) return CopyOut(count < 3 ? in : pts, out);

  std::vector<double> d(n, 0.0);
  double total = 0;
  for (int i = 1; i < n; ++i) {
    d[i] = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    total += d[i];
  }
  // Clamped knots: four zeros, the running chord length over the total, then four ones (the first
  // of them up to rounding). Three equally spaced points give 0, 0, 0, 0, 0.5, 1, 1, 1, 1.
  std::vector<double> u(n + 6, 0.0);
  for (int i = 1; i <= n - 1; ++i) u[i + 3] = u[i + 2] + d[i] / total;
  u[n + 3] = u[n + 4] = u[n + 5] = 1.0;
  std::vector<double> D(n + 5);
  for (int k = 0; k <= n + 4; ++k) D[k] = u[k + 1] - u[k];

  CMatrix A(n, n), R(n, 2);
  A.Set(0, 0, 1);
  R.Set(0, 0, pts[0].x + D[3] / 3 * (pts[1].x - pts[0].x));
  R.Set(0, 1, pts[0].y + D[3] / 3 * (pts[1].y - pts[0].y));
  A.Set(n - 1, n - 1, 1);
  R.Set(n - 1, 0, pts[n - 1].x - D[n - 1] / 3 * (pts[n - 1].x - pts[n - 2].x));
  R.Set(n - 1, 1, pts[n - 1].y - D[n - 1] / 3 * (pts[n - 1].y - pts[n - 2].y));
  // Row i says that the curve at knot u[i + 3] equals pts[i], multiplied through by D[i + 2] + D[i
  // + 3]. For three equally spaced points row 1 is 0.25, 0.5, 0.25 against 1 * pts[1].
  for (int i = 1; i <= n - 2; ++i) {
    const double s1 = D[i + 1] + D[i + 2] + D[i + 3];
    const double s2 = D[i + 2] + D[i + 3] + D[i + 4];
    A.Set(i, i - 1, D[i + 3] * D[i + 3] / s1);
    A.Set(i, i, (D[i + 1] + D[i + 2]) * D[i + 3] / s1 + D[i + 2] * (D[i + 3] + D[i + 4]) / s2);
    A.Set(i, i + 1, D[i + 2] * D[i + 2] / s2);
    R.Set(i, 0, (D[i + 2] + D[i + 3]) * pts[i].x);
    R.Set(i, 1, (D[i + 2] + D[i + 3]) * pts[i].y);
  }
  A.Invert();
  const CMatrix X = CMatrix::Multiply(A, R);

  // A cubic on n + 6 knots takes n + 2 control points, so the first and last solved rows are each
  // used twice.
  std::vector<P> C(n + 2);
  C[0] = {X.Get(0, 0), X.Get(0, 1)};
  for (int i = 1; i <= n; ++i) C[i] = {X.Get(i - 1, 0), X.Get(i - 1, 1)};
  C[n + 1] = {X.Get(n - 1, 0), X.Get(n - 1, 1)};

  std::vector<P> result;
  result.push_back(pts[0]);
  auto append = [&](const P& p) {
    const P& l = result.back();
    if (std::hypot(p.x - l.x, p.y - l.y) > 0.00001) result.push_back(p);
  };
  for (int s = 3; s <= n + 1; ++s) {
    const double step = (u[s + 1] - u[s]) / 20;
    if (step <= 0) continue;
    for (int k = 0;; ++k) {
      const double t = u[s] + k * step;
      if (!(t < u[s + 1])) break;
      P level[4] = {C[s - 3], C[s - 2], C[s - 1], C[s]};
      for (int r = 1; r <= 3; ++r) {
        // De Boor's scheme runs from the high slot down, so level[slot - 1] still holds the
        // previous round's value. After three rounds level[3] is the curve point.
        for (int j = s; j >= s - 3 + r; --j) {
          const int slot = j - (s - 3);
          const double num = t - u[j], den = u[j + 4 - r] - u[j];
          double alpha = 0;
          if (!(std::fabs(num) < 1e-13 && std::fabs(den) < 1e-13)) alpha = num / den;
          level[slot] = {(1 - alpha) * level[slot - 1].x + alpha * level[slot].x,
                         (1 - alpha) * level[slot - 1].y + alpha * level[slot].y};
        }
      }
      append(level[3]);
    }
  }
  append(pts[n - 1]);
  return CopyOut(result, out);
}
