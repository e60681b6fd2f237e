#pragma once
// One window size of the scan, eight windows at a time, for cascades of single-node classifiers
// without tilted features (the built-in ones). It finds exactly the windows the window-by-window
// scan finds, in the same order: every value is computed with the same operations in the same
// precision, only several windows at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "visorel/src/HidCascade.h"

namespace visorel {

struct ScaleGrid {
  double ystep;      // pixels between rows and between column indices
  int stopRows;      // row indices 0 .. stopRows - 1
  int stopColumns;   // column indices 0 .. stopColumns - 1
  bool everyColumn;  // the first pass takes every column, not every other one after a stage-0 rejection
  // When not 0, the sum image is split (see ColumnSplit) with its odd columns from here on; for
  // windows two pixels apart only.
  std::ptrdiff_t oddColumns = 0;
};

// Rearranges each row of a sum image as its even columns, then its odd ones, and back. Split,
// eight windows two pixels apart have their corners in eight neighbouring integers.
class ColumnSplit {
 public:
  ColumnSplit(int* sum, int cols, int rows, std::ptrdiff_t step) : sum_(sum), cols_(cols), rows_(rows), step_(step) {}
  void Apply(bool split);
  std::ptrdiff_t oddColumns() const { return (cols_ + 1) / 2; }

 private:
  int* sum_;
  int cols_, rows_;
  std::ptrdiff_t step_;
  bool split_ = false;
};

// A classifier as read from the cascade, before scaling: its rectangles in whole numbers of the
// unscaled window (those after the first of width 0 all zero), their weights, threshold and alphas.
struct StumpSource {
  std::int32_t x[3], y[3], w[3], h[3];
  float weight[3];
  float threshold;
  bool third;
  double alpha[2];
  double delta;
};

// What stays the same from one window size to the next of one detection, kept by the eight-wide
// scan as it goes: per stage, whether its alphas add up exactly in any order (-1 not yet known:
// then its sources are not read yet either), and the sum of its alphas below threshold; per
// classifier, its source.
struct ScanMemo {
  std::vector<signed char> exact;
  std::vector<double> base;
  std::vector<StumpSource> sources;
};

// For a cascade with images attached at this window size: appends the top-left corners of the
// windows that pass every stage, row by row and left to right, and returns true; returns false
// with nothing appended when the cascade, the grid or the processor does not suit it (the
// caller then scans window by window). A memo, when given, must serve one cascade only.
bool ScanScaleEightWide(const CvHidHaarClassifierCascade* cascade, const ScaleGrid& grid, int knob,
                        std::vector<CvPoint>& hits, ScanMemo* memo = nullptr);

// Whether the eight-wide scan may be used (on by default); tests turn it off to compare.
void SetEightWideScan(bool on);
bool EightWideScanAvailable();

}  // namespace visorel
