// The active shape model that places the 103 landmark points: seeded on the two eyes, it moves
// every point along its normal to the best-matching grey profile and pulls the points back into a
// plausible shape by a weighted similarity fit and clamped shape modes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "lankor/modelio/ModelFormat.h"
#include "lankor/src/engine/ModelFile.h"

namespace lankor {

struct FloatPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// The trained data of the shape-model block.
struct ShapeModelData {
  std::array<std::array<std::int32_t, 2>, kPointCount> mean{};
  std::int32_t keptValue = 0;
  std::vector<float> meanProfiles, eigenvalues, unused, modes, modesTransposed, weights, inverseCovariances;
};

// Mean-shape coordinates beyond this are damage, and their differences would overflow an int.
constexpr int kMaxMeanCoordinate = 65535;

// Reads the shape-model block at `offset`; false (and `out` untouched) when the block is short,
// its marker is not -1, or a value the model reads is not finite or out of range.
bool ReadShapeBlock(ModelBytes bytes, std::int64_t& offset, ShapeModelData& out);

class ActiveShapeModel {
 public:
  static constexpr int kMaxWidth = 570;
  static constexpr int kMaxHeight = 752;

  ActiveShapeModel();

  bool Load(ModelBytes bytes, std::int64_t& offset);
  void SetData(ShapeModelData data);
  bool HasData() const { return hasData_; }
  const ShapeModelData& Data() const { return data_; }

  // The image must be within kMaxWidth x kMaxHeight.
  void SetImage(const std::uint8_t* gray, int width, int height);
  void InitShape(int ax, int ay, int bx, int by);
  void SearchProfiles(int iteration);
  // 1 once the fit has converged, else 0.
  int FitShape();

  FloatPoint& Point(int i) { return x_[static_cast<size_t>(i)]; }
  const FloatPoint& Point(int i) const { return x_[static_cast<size_t>(i)]; }
  const FloatPoint& Estimate(int i) const { return s_[static_cast<size_t>(i)]; }
  float Scale() const { return scale_; }
  float Angle() const { return angle_; }
  float ShiftX() const { return shiftX_; }
  float ShiftY() const { return shiftY_; }
  const std::array<int, 4>& Seeds() const { return seeds_; }
  float ModeParameter(int j) const { return b_[static_cast<size_t>(j)]; }
  std::array<FloatPoint, kPointCount>& PreviousShape() { return previous_; }
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }
  // Smoothed pixel at image column x, row y (stored bottom-up).
  std::uint8_t Pixel(int x, int y) const { return image_[static_cast<size_t>(height_ - 1 - y) * kMaxWidth + x]; }

  // Index of the position on the search line that a point moves to, or -1 when its normal is
  // undefined and it keeps its place; exposed for tests together with the line itself.
  struct SearchLine {
    bool defined = false;
    double slope = 0.0;
    double nx = 0.0, ny = 0.0;
    std::array<std::array<int, 2>, kSearchLength + 1> positions{};
  };
  SearchLine ComputeSearchLine(int point) const;
  // The 12 grey differences centred on line position j, divided by the sum of their absolute
  // values; false for a flat profile. The model's trainer samples with this too.
  bool SampleProfile(const SearchLine& line, int j, double profile[kProfileLength]) const;
  // Mahalanobis distance of the profile centred on line position j; +inf for a flat profile.
  double ProfileDistance(int point, const SearchLine& line, int j) const;
  // ProfileDistance of positions first .. first + count - 1 (count at most kDistanceBatch) into
  // out: the same values, several distances' sums advancing side by side.
  static constexpr int kDistanceBatch = 8;
  void ProfileDistances(int point, const SearchLine& line, int first, int count, double* out) const;

  static void GetPointNeighbours(int point, int& prev, int& next);
  static double PolarAngle(double dx, double dy);
  static int SearchHalfRange(int point, int iteration);
  static void SmoothImage(std::uint8_t* buffer, int stride, int width, int height, int passes);
  static void TransformShape(const FloatPoint* in, FloatPoint* out, double scale, double angle, double shiftX,
                             double shiftY);
  static void TransformShape(const std::array<std::array<std::int32_t, 2>, kPointCount>& in, FloatPoint* out,
                             double scale, double angle, int shiftX, int shiftY);
  // Float matrices with rows of 280 values.
  static void TransposeMatrix(const float* a, int rows, int cols, float* out);
  static void MultiplyMatrices(const float* a, int rows, int inner, const float* b, int cols, float* out);
  // MultiplyMatrices' result, bit for bit, reading only the nonzero entries of b.
  static void MultiplyBySparse(const float* a, int rows, int inner, const float* b, int cols, float* out);
  // Where the nonzero entries of a rows x cols matrix lie: the columns of row k are
  // columns[rowStart[k] .. rowStart[k + 1]), in order.
  struct Sparsity {
    std::vector<int> columns, rowStart;
  };
  static Sparsity FindNonzero(const float* b, int rows, int cols);
  // MultiplyBySparse with b's nonzero entries found beforehand.
  static void MultiplyBySparse(const float* a, int rows, int inner, const float* b, int cols, const Sparsity& nz,
                               float* out);
  // MultiplyMatrices' result for a sparse a, reading only its nonzero entries (found beforehand).
  static void MultiplySparseBy(const float* a, int rows, const Sparsity& nz, const float* b, int cols, float* out);
  static bool SolveLinearSystem(int n, const float* a, const float* b, float* x);
  static bool InvertMatrix(int n, const float* a, float* out);

 private:
  ShapeModelData data_;
  bool hasData_ = false;
  // The fit's weight matrix is the same at every fit: its nonzero entries are found once.
  Sparsity weightsNonzero_;

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> image_;  // kMaxHeight rows of kMaxWidth bytes, bottom-up
  std::array<FloatPoint, kPointCount> x_{};
  std::array<int, 4> seeds_{};
  float scale_ = 0, scaleStep_ = 0, angle_ = 0, angleStep_ = 0, shiftX_ = 0, shiftY_ = 0, shiftStepX_ = 0,
        shiftStepY_ = 0;
  std::array<FloatPoint, kPointCount> s_{};
  std::array<float, kShapeLength> f_{};
  std::array<float, kShapeLength> l_{};
  std::array<float, kModeCount> b_{};
  std::array<FloatPoint, kPointCount> previous_{};
  std::array<FloatPoint, kPointCount> g_{};
  // Work matrices of the fit, rows of 280 values.
  std::vector<float> a_, at_, p1_, p2_, y_;
};

}  // namespace lankor
