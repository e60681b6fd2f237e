/*
 * Finds eye, nose-side and mouth-corner points by running a cascade over a crop around each slot's
 * expected place in the face box. The box width and reference distance set the window scales and
 * crop sizes; hits are voted into one centre and mapped back to image coordinates. Results stay in
 * the object until GetPoints reduces six slots to five key points. Load or SetSection must come
 * first, and detection itself does not call ResetPoints.
 */
#include "lankor/src/engine/PointDetector.h"

#include <cmath>
#include <utility>
#include <vector>
#include "lankor/src/engine/Numeric.h"

namespace lankor {
namespace {
constexpr int kFlagOfSection[3] = {kEyeFlag, kNoseFlag, kMouthFlag};
// 0.36 as the single-precision value the ratio is formed with.
constexpr double kEyeSpan = static_cast<double>(0.36f);
}  // namespace

// Blocks go into temporaries first, so a failed read also leaves the caller's offset unmoved.
// Flags 5 read an eye block, then a mouth block.
bool PointDetector::Load(int sectionFlags, ModelBytes bytes, std::int64_t& offset) {
  SectionModel read[3];
  std::int64_t at = offset;
  double d = referenceDistance_;
  for (int k = 0; k < 3; ++k) {
    if (!(sectionFlags & kFlagOfSection[k])) continue;
    if (!ReadDetectorBlock(bytes, at, k, read[k])) return false;
    // With several blocks, the last one read sets the distance for the whole detector.
    d = read[k].referenceDistance;
  }
  for (int k = 0; k < 3; ++k)
    if (sectionFlags & kFlagOfSection[k]) sections_[k] = std::move(read[k]);
  offset = at;
  referenceDistance_ = d;
  ratio_ = kEyeSpan / d;
  stepFactor_ = 0.0;
  flags_ = sectionFlags;
  return true;
}

// Adds its flag bit to those already set, whereas Load replaces them.
void PointDetector::SetSection(int section, SectionModel model) {
  referenceDistance_ = model.referenceDistance;
  ratio_ = kEyeSpan / referenceDistance_;
  sections_[section] = std::move(model);
  flags_ |= kFlagOfSection[section];
}

void PointDetector::Release() {
  for (SectionModel& s : sections_) s = SectionModel();
  flags_ = 0;
}

// Only sections named in the flags count, so tables left from an earlier Load do not.
bool PointDetector::HasTables() const {
  if (flags_ == 0) return false;
  for (int k = 0; k < 3; ++k)
    if ((flags_ & kFlagOfSection[k]) && sections_[k].stageCount < 1) return false;
  return true;
}

void PointDetector::ResetPoints() {
  scores_.fill(-1.0);
  found_.fill({-1, -1});
}

bool PointDetector::ScanRegion(const std::uint8_t* crop, int width, int height, int flag, int slot, int smin,
                               int smax, IntPoint& point) {
  if (smax < smin) return false;
  const int section = flag == kEyeFlag ? 0 : flag == kNoseFlag ? 1 : 2;
  const SectionModel& model = sections_[section];
  const int sFrom = std::max(smin, 0), sTo = std::min(smax, kScaleCount);
  CascadeResult r = RunCascade(crop, width, height, model, sFrom, sTo, stepFactor_);
  // Stored before the vote, so a point that is not found can still carry a score; without one the
  // slot keeps its former score.
  if (r.scored) scores_[slot] = r.score;
  point = {-1, -1};
  int x = 0, y = 0;
  if (!VoteCentres(r.windows, width, height, referenceDistance_, x, y)) return false;
  point = {x, y};
  return true;
}

void PointDetector::FallBack(int left, int top, const std::array<IntPoint, kSlotCount>& expected) {
  for (int i = 0; i < kSlotCount; ++i) {
    scores_[i] = 1.0;
    found_[i] = {left + expected[i].x, top + expected[i].y};
  }
}

double PointDetector::WindowScale(int boxWidth, double referenceDistance) {
  return static_cast<double>(kXFractions[1] - kXFractions[0]) * boxWidth / referenceDistance;
}

void PointDetector::ScaleRange(double windowScale, int& smin, int& smax) {
  // A box 201 wide with distance 36 has window scale 2.01, about 3.13 as a logarithm to base 1.25;
  // adding 0.5 gives 3.63 and the range 2 to 5.
  const double L = std::log(windowScale) / std::log(1.25) + 0.5;
  smin = Trunc(L - 1);
  smax = Trunc(L + 2);
}

PointDetector::Boxes PointDetector::SearchBoxes(int boxW, int boxH) const {
  Boxes b;
  b.scale = WindowScale(boxW, referenceDistance_);
  ScaleRange(b.scale, b.smin, b.smax);
  for (int i = 0; i < kSlotCount; ++i) {
    const SectionModel& m = sections_[i / 2];
    b.expected[i] = {Trunc(static_cast<double>(kXFractions[i]) * boxW), Trunc(static_cast<double>(kYFractions[i]) * boxH)};
    // Adding the scaled window leaves room for one centred at the edge of the span: 201 pixels and
    // a 20-pixel window at scale 2.01 give 40.2 + 40.2, cut to 80.
    b.size[i] = {Trunc(static_cast<double>(kWidthFractions[i]) * boxW + m.windowWidth * b.scale),
                 Trunc(static_cast<double>(kHeightFractions[i]) * boxH + m.windowHeight * b.scale)};
  }
  return b;
}

bool PointDetector::SearchSlot(const GreyImage& image, int left, int top, const Boxes& boxes, int i, bool& found) {
  const int sw = boxes.size[i].x, sh = boxes.size[i].y;
  const int x0 = left + boxes.expected[i].x - sw / 2, y0 = top + boxes.expected[i].y - sh / 2;
  std::vector<std::uint8_t> crop;
  if (!image.Crop(x0, y0, x0 + sw - 1, y0 + sh - 1, crop)) return false;
  const bool mirrored = (i % 2) == 1;
  if (mirrored) FlipRowsHorizontally(crop.data(), sw, sh);
  IntPoint p;
  found = ScanRegion(crop.data(), sw, sh, kFlagOfSection[i / 2], i, boxes.smin, boxes.smax, p);
  // A mirrored x counts from the crop's right edge: x0 = 100, sw = 80 and p.x = 10 give 169.
  if (found) found_[i] = {mirrored ? x0 + sw - 1 - p.x : x0 + p.x, y0 + p.y};
  return true;
}

void PointDetector::DetectInFaceBox(const GreyImage& image, int left, int top, int right, int bottom) {
  const int boxW = right - left + 1, boxH = bottom - top + 1;
  const Boxes boxes = SearchBoxes(boxW, boxH);
  const auto& expected = boxes.expected;
  if (boxW < 64 || boxH < 64) return FallBack(left, top, expected);

  // Searches slot i; false when its box cannot be cut (the detector then falls back).
  auto search = [&](int i, bool& found) { return SearchSlot(image, left, top, boxes, i, found); };
  auto atExpected = [&](int i) { found_[i] = {left + expected[i].x, top + expected[i].y}; };

  bool found = false;
  if (flags_ & kEyeFlag) {
    for (int i : {0, 1}) {
      if (!search(i, found)) return FallBack(left, top, expected);
      // A missed eye takes its expected place without ending the search, and its score is not set
      // to the fall-back's 1.0.
      if (!found) atExpected(i);
    }
  }
  if (flags_ & kNoseFlag) {
    // Slot 2 is required, while slot 3 may be missing.
    if (!search(2, found) || !found) return FallBack(left, top, expected);
    if (!search(3, found)) return FallBack(left, top, expected);
    if (!found) atExpected(3);
  }
  // Both corners are required; losing one replaces all six slots, eyes already found included.
  if (flags_ & kMouthFlag) {
    if (!search(4, found) || !found) return FallBack(left, top, expected);
    if (!search(5, found) || !found) return FallBack(left, top, expected);
  }
}

void PointDetector::GetPoints(IntPoint points[kKeyPointCount], double scores[kKeyPointCount]) const {
  // The nose is the side that scored better; the side on the image's right on a tie.
  const int nose = scores_[3] >= scores_[2] ? 3 : 2;
  const int slots[kKeyPointCount] = {0, 1, nose, 4, 5};
  for (int k = 0; k < kKeyPointCount; ++k) {
    points[k] = found_[slots[k]];
    scores[k] = scores_[slots[k]];
  }
}

}  // namespace lankor
