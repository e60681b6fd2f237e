// The boosted window scan of one facial-point detector: integral images, window statistics,
// the three feature kinds with their prescaled tables, the cascade over a few window scales
// with its fall-back, and the centre votes that fuse the accepted windows into one point.
#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "lankor/modelio/ModelFormat.h"
#include "lankor/src/engine/ModelFile.h"

namespace lankor {

// Limits a detector block must keep to be loaded.
constexpr int kMaxBaseWindow = 512;
constexpr double kMinReferenceDistance = 1.0;
constexpr double kMaxReferenceDistance = 1000.0;
// Largest crop a scan accepts: its integral images then cannot overflow.
constexpr std::int64_t kMaxCropPixels = std::int64_t(1) << 22;
constexpr int kMaxListRecords = 524288;
constexpr int kMaxHandedOut = 1000;
constexpr double kVarianceFloor = 5.0;

// One section of a detector's model (eye, nose or mouth), as read from one detector block.
struct SectionModel {
  int windowWidth = 0;
  int windowHeight = 0;
  double referenceDistance = 0.0;
  int stageCount = 0;
  std::vector<int> stageFeatureCounts;
  std::vector<int> stageFirstFeature;
  std::vector<double> stageThresholds;
  int featureCount = 0;
  std::vector<double> weights;
  // kScaleCount blocks of featureCount records: block 0 as read, blocks 1..11 prescaled.
  std::vector<FeatureRecord> features;

  const FeatureRecord* Block(int scale) const { return features.data() + static_cast<size_t>(scale) * featureCount; }
};

// True when every rectangle a feature reads lies inside the base window (kinds 2, 3, 4; other
// kinds read none), so that no prescaled coordinate can overflow in the scan.
bool FeatureFits(const FeatureRecord& f, int windowWidth, int windowHeight);

// Reads the detector block at `offset` into `out` when it is whole and sane (counts, sizes,
// finite thresholds and weights, features inside the window) and its section index is
// `expectedSection`; the offset then names the next block. Nothing changes on failure.
bool ReadDetectorBlock(ModelBytes bytes, std::int64_t& offset, int expectedSection, SectionModel& out);

struct WindowSizes {
  std::array<int, kScaleCount> width{};
  std::array<int, kScaleCount> height{};
};
WindowSizes ComputeWindowSizes(int baseWidth, int baseHeight);

// 1.25^scale, exact in double for the twelve scales.
double ScaleFactor(int scale);

// Fills blocks 1..11 of the section's feature table from block 0.
void PrescaleFeatures(SectionModel& section);

// Integral images of one crop. Sums of squares are kept in 64 bits so that large windows
// keep a true variance.
class IntegralImages {
 public:
  // False when the memory cannot be had.
  bool Compute(const std::uint8_t* crop, int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Element (x, y) of the sum table; anything left of or above the crop is 0 and anything
  // right of or below it reads the last column or row, so a rectangle counts only crop pixels.
  std::int64_t At(int x, int y) const {
    if (x < 0 || y < 0) return 0;
    if (x >= width_) x = width_ - 1;
    if (y >= height_) y = height_ - 1;
    return sum_[static_cast<size_t>(y) * width_ + x];
  }
  std::int64_t RectSum(int x, int y, int w, int h) const {
    return At(x + w - 1, y + h - 1) - At(x - 1, y + h - 1) - At(x + w - 1, y - 1) + At(x - 1, y - 1);
  }
  // Mean and variance of a window that lies inside the crop.
  void WindowStatistics(int x, int y, int w, int h, float& mean, double& variance) const;
  std::uint64_t SquareAt(int x, int y) const {
    if (x < 0 || y < 0) return 0;
    if (x >= width_) x = width_ - 1;
    if (y >= height_) y = height_ - 1;
    return squares_[static_cast<size_t>(y) * width_ + x];
  }
  const std::vector<std::int32_t>& Sums() const { return sum_; }
  const std::vector<std::uint64_t>& Squares() const { return squares_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::int32_t> sum_;
  std::vector<std::uint64_t> squares_;
};

// Running sums row by row; stops with the overflow alert at the first element that does not
// fit an int32, leaving the rest 0. Returns false then.
bool ComputeIntegralImage(const std::uint8_t* crop, int width, int height, std::int32_t* out);

double EvaluateHaarFeature(const IntegralImages& ii, const FeatureRecord& f, int x, int y);
// v > t*sigma (polarity set) or v < t*sigma, decided on squares.
bool FeatureVotes(double value, float threshold, int polarity, double variance);
double StageSum(const IntegralImages& ii, const SectionModel& section, int scale, int stage, int x, int y,
                double variance);

// The scan's fast form of the tables: a border of `margin` cells all round holds what At and
// SquareAt read there, so that a rectangle's four corners are plain reads at fixed offsets.
class PaddedSums {
 public:
  // False when the memory cannot be had.
  bool Compute(const IntegralImages& ii, int margin);
  int Stride() const { return stride_; }
  size_t Origin(int x, int y) const {
    return static_cast<size_t>(y + margin_) * static_cast<size_t>(stride_) + static_cast<size_t>(x + margin_);
  }
  const std::int32_t* Sums() const { return sum_.data(); }
  const std::uint64_t* Squares() const { return squares_.data(); }

 private:
  int margin_ = 0, stride_ = 0;
  std::vector<std::int32_t> sum_;
  std::vector<std::uint64_t> squares_;
};

// A feature of one scale with the corners of its rectangles as offsets from a window's origin
// in a padded table, and its threshold squared with its sign.
struct CompiledFeature {
  int kind = 0;
  int polarity = 0;
  double signedSquare = 0.0;
  double weight = 0.0;
  std::array<int, 16> corner{};
  double sign = 1.0;                // +1 where the feature votes above its threshold, else -1
  double signedSquareSigned = 0.0;  // signedSquare times sign
};
std::vector<CompiledFeature> CompileFeatures(const SectionModel& section, int scale, int stride);

// The border a padded table needs so that every feature of the scale, on any window of size
// w x h, reads inside it (at least 1, for the corner left of and above the window).
int FeatureReach(const SectionModel& section, int scale, int w, int h);

// StageSum on a padded table, for the window whose origin is `origin`: the same value.
double CompiledStageSum(const PaddedSums& t, const CompiledFeature* first, const CompiledFeature* end, size_t origin,
                        double variance);

struct Window {
  int x0, y0, x1, y1;
};

// The score of a scan whose whole cascade accepted windows; a fall-back pass scores below it, the
// deeper its windows got.
constexpr double kNormalPassScore = 10.0;
inline bool FoundInNormalPass(double score) { return score >= kNormalPassScore; }

struct CascadeResult {
  std::vector<Window> windows;  // at most 1000, in the order they were accepted
  double score = 0.0;
  bool scored = false;          // false when the scan could not run at all
};

// The cascade scan of a crop over the scales [scaleFrom, scaleTo).
CascadeResult RunCascade(const std::uint8_t* crop, int width, int height, const SectionModel& section,
                         int scaleFrom, int scaleTo, double stepFactor);

// Grid step of a scale: trunc(1.25^s * factor * 3); a factor that would stop the grid is held at 0.
int GridStep(int scale, double stepFactor);

// Fuses windows into one point by centre votes over a neighbourhood of radius
// max(2, trunc(0.5 * sqrt(d))). False when there is no window.
bool VoteCentres(const std::vector<Window>& windows, int width, int height, double referenceDistance, int& x,
                 int& y);

}  // namespace lankor
