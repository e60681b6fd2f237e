// One of the six facial-point detectors: finds the points of its sections (eyes, nose sides,
// mouth corners) in a face box, the point on the image's right on a mirrored crop.
#pragma once
#include <array>
#include <cstdint>
#include "lankor/src/engine/GreyImage.h"
#include "lankor/src/engine/HaarScan.h"

namespace lankor {

constexpr int kSlotCount = 6;
// The sections a detector may hold, as the bits of its section flags.
constexpr int kEyeFlag = 1, kNoseFlag = 2, kMouthFlag = 4;
constexpr int kKeyPointCount = 5;

struct IntPoint {
  int x = 0;
  int y = 0;
  bool operator==(const IntPoint&) const = default;
};

class PointDetector {
 public:
  // Expected position and search-box size of each slot, as fractions of the face box.
  static constexpr float kXFractions[kSlotCount] = {0.30f, 0.66f, 0.44f, 0.54f, 0.30f, 0.70f};
  static constexpr float kYFractions[kSlotCount] = {0.39f, 0.38f, 0.57f, 0.57f, 0.84f, 0.84f};
  static constexpr float kWidthFractions[kSlotCount] = {0.20f, 0.20f, 0.18f, 0.18f, 0.30f, 0.30f};
  static constexpr float kHeightFractions[kSlotCount] = {0.20f, 0.20f, 0.30f, 0.30f, 0.25f, 0.25f};

  PointDetector() { ResetPoints(); }
  PointDetector(const PointDetector&) = default;
  PointDetector(PointDetector&&) = default;
  PointDetector& operator=(const PointDetector&) = default;
  PointDetector& operator=(PointDetector&&) = default;
  virtual ~PointDetector() = default;

  // Reads one detector block per set flag bit (1, 2, 4) at the running offset. The detector
  // changes only when every block was read.
  bool Load(int sectionFlags, ModelBytes bytes, std::int64_t& offset);
  // Installs a section directly (for callers that built one in memory).
  void SetSection(int section, SectionModel model);
  void Release();
  bool HasTables() const;

  void SetScanStepFactor(double factor) { stepFactor_ = factor; }
  double ScanStepFactor() const { return stepFactor_; }
  int SectionFlags() const { return flags_; }
  double ReferenceDistance() const { return referenceDistance_; }
  double Ratio() const { return ratio_; }
  const SectionModel& Section(int k) const { return sections_[k]; }

  // Found points back to (-1, -1), scores to -1.0.
  void ResetPoints();
  void DetectInFaceBox(const GreyImage& image, int left, int top, int right, int bottom);
  void GetPoints(IntPoint points[kKeyPointCount], double scores[kKeyPointCount]) const;
  // Scans a crop for slot p with section (by flag) over the scales smin..smax; writes the
  // slot's score. False when the point is not found (then `point` is (-1, -1), or untouched
  // when the scale range is empty).
  bool ScanRegion(const std::uint8_t* crop, int width, int height, int flag, int slot, int smin, int smax,
                  IntPoint& point);

  // Window scale 0.36 * boxW / d and the scale range smin..smax scanned around it.
  static double WindowScale(int boxWidth, double referenceDistance);
  static void ScaleRange(double windowScale, int& smin, int& smax);

  // Where each slot's search box lies in a face box, and the scales scanned.
  struct Boxes {
    std::array<IntPoint, kSlotCount> expected;  // offsets of the boxes' centres from the face box's corner
    std::array<IntPoint, kSlotCount> size;
    double scale = 0.0;  // the window scale the boxes were made for
    int smin = 0, smax = 0;
  };
  Boxes SearchBoxes(int boxW, int boxH) const;

  IntPoint Found(int slot) const { return found_[slot]; }
  double Score(int slot) const { return scores_[slot]; }

 private:
  // Scans slot i's box; false when the box cannot be cut.
  bool SearchSlot(const GreyImage& image, int left, int top, const Boxes& boxes, int i, bool& found);
  void FallBack(int left, int top, const std::array<IntPoint, kSlotCount>& expected);

  SectionModel sections_[3];
  int flags_ = 0;
  double referenceDistance_ = 0.0;
  double ratio_ = 0.0;
  double stepFactor_ = 0.0;
  std::array<double, kSlotCount> scores_{};
  std::array<IntPoint, kSlotCount> found_{};
};

}  // namespace lankor
