// A smooth polyline through a few clicked points: an interpolating cubic B-spline with chord-length
// parameters, solved with a small dense matrix.
#pragma once
#include "platform/gdiplus/GdiplusTypes.h"

class CMatrix {
 public:
  CMatrix() = default;
  CMatrix(int rows, int columns);
  CMatrix(const CMatrix& other);
  CMatrix& operator=(const CMatrix& other);
  virtual ~CMatrix();

  // 1 on success (zero-filled); 0 when rows x columns is negative or cannot be had.
  int Resize(int rows, int columns);
  double Get(int row, int column) const { return data_[row * cols_ + column]; }
  // 0, writing nothing, outside the matrix.
  int Set(int row, int column, double value);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  static CMatrix Multiply(const CMatrix& a, const CMatrix& b);
  // Gauss-Jordan with full pivoting; 0 on a zero pivot (the matrix is then partly transformed).
  int Invert();

 private:
  void SwapRows(int a, int b);
  void SwapCols(int a, int b);

  int cols_ = 0;
  int rows_ = 0;
  double* data_ = nullptr;
};

double PointDistance(const Gdiplus::PointF& a, const Gdiplus::PointF& b);
// Writes a new[]-allocated array of curve points to *out (the caller deletes it) and returns
// their number.
int BSplineInterpolate(const Gdiplus::PointF* points, int count, Gdiplus::PointF** out);
