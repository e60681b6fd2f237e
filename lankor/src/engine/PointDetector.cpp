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
// Other answers kept per slot, and how far apart (in eye distances) they must lie to count as
// separate clusters of windows.
constexpr int kOtherAnswers = 2;
constexpr double kAnswerSeparation = 0.2;
// The far eye of a head turned well aside is about two thirds of its frontal width, too narrow for
// the eye windows: its box is looked at again widened by this much when the first scan finds no eye
// in the normal pass.
constexpr double kEyeWidening = 1.5;
// The far mouth corner of a head turned aside, looked at again: held out by source 1.2 to 1.4 placed
// turned faces alike, 1.3 the photos and the faces whose own head is turned best.
constexpr double kMouthCornerWidening = 1.3;
}  // namespace

bool PointDetector::Load(int sectionFlags, ModelBytes bytes, std::int64_t& offset) {
  SectionModel read[3];
  std::int64_t at = offset;
  double d = referenceDistance_;
  for (int k = 0; k < 3; ++k) {
    if (!(sectionFlags & kFlagOfSection[k])) continue;
    if (!ReadDetectorBlock(bytes, at, k, read[k])) return false;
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

bool PointDetector::HasTables() const {
  if (flags_ == 0) return false;
  for (int k = 0; k < 3; ++k)
    if ((flags_ & kFlagOfSection[k]) && sections_[k].stageCount < 1) return false;
  return true;
}

void PointDetector::ResetPoints() {
  scores_.fill(-1.0);
  votes_.fill(0.0f);
  noseReach_ = -1;
  found_.fill({-1, -1});
  for (std::vector<IntPoint>& o : others_) o.clear();
}

bool PointDetector::ScanRegion(const std::uint8_t* crop, int width, int height, int flag, int slot, int smin,
                               int smax, IntPoint& point) {
  if (smax < smin) return false;
  const int section = flag == kEyeFlag ? 0 : flag == kNoseFlag ? 1 : 2;
  const SectionModel& model = sections_[section];
  others_[slot].clear();
  const int sFrom = std::max(smin, 0), sTo = std::min(smax, kScaleCount);
  CascadeResult r = RunCascade(crop, width, height, model, sFrom, sTo, stepFactor_);
  if (r.scored) scores_[slot] = r.score;
  point = {-1, -1};
  if (!keepOthers_) {
    int x = 0, y = 0;
    if (!VoteCentres(r.windows, width, height, referenceDistance_, x, y)) return false;
    point = {x, y};
    return true;
  }
  // The first separate answer is VoteCentres' own.
  const auto answers =
      SeparateAnswers(CentreVotes(r.windows, width, height, referenceDistance_), kOtherAnswers + 1, separation_);
  if (answers.empty()) return false;
  point = {answers[0].x, answers[0].y};
  votes_[slot] = answers[0].votes;
  for (size_t k = 1; k < answers.size(); ++k) others_[slot].push_back({answers[k].x, answers[k].y});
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
    b.size[i] = {Trunc(static_cast<double>(kWidthFractions[i]) * boxW + m.windowWidth * b.scale),
                 Trunc(static_cast<double>(kHeightFractions[i]) * boxH + m.windowHeight * b.scale)};
  }
  return b;
}

bool PointDetector::SearchSlot(const GreyImage& image, int left, int top, const Boxes& boxes, int i, double widening,
                               bool& found) {
  const int sw = boxes.size[i].x, sh = boxes.size[i].y;
  const int x0 = left + boxes.expected[i].x - sw / 2, y0 = top + boxes.expected[i].y - sh / 2;
  std::vector<std::uint8_t> crop;
  if (!image.Crop(x0, y0, x0 + sw - 1, y0 + sh - 1, crop)) return false;
  const int cw = widening == 1.0 ? sw : Trunc(sw * widening);
  if (cw != sw) {
    std::vector<std::uint8_t> wide(static_cast<size_t>(cw) * sh);
    if (!ResizeBilinear(crop.data(), wide.data(), sw, sh, cw, sh)) return false;
    crop = std::move(wide);
  }
  const bool mirrored = (i % 2) == 1;
  if (mirrored) FlipRowsHorizontally(crop.data(), cw, sh);
  IntPoint p;
  found = ScanRegion(crop.data(), cw, sh, kFlagOfSection[i / 2], i, boxes.smin, boxes.smax, p);
  auto place = [&](IntPoint q) {
    const int x = mirrored ? cw - 1 - q.x : q.x;
    return IntPoint{x0 + (cw == sw ? x : Trunc((x + 0.5) * sw / cw)), y0 + q.y};
  };
  if (found) found_[i] = place(p);
  for (IntPoint& o : others_[i]) o = place(o);
  return true;
}

bool PointDetector::LookAgainWidened(const GreyImage& image, int left, int top, const Boxes& boxes, int slot,
                                     double widening, bool noHigher) {
  const IntPoint first = found_[slot];
  const double firstScore = scores_[slot];
  const float firstVotes = votes_[slot];
  std::vector<IntPoint> firstOthers = others_[slot];
  bool found = false;
  if (SearchSlot(image, left, top, boxes, slot, widening, found) && found && FoundInNormalPass(scores_[slot]) &&
      !(noHigher && found_[slot].y < first.y))
    return true;
  found_[slot] = first;
  scores_[slot] = firstScore;
  votes_[slot] = firstVotes;
  others_[slot] = std::move(firstOthers);
  return false;
}

bool PointDetector::LookAgainAtFarSide(const GreyImage& image, int left, int top, int right, int bottom, int slot) {
  const int boxW = right - left + 1, boxH = bottom - top + 1;
  const bool eye = slot == 0 || slot == 1, mouth = slot == 4 || slot == 5;
  if (!(eye && (flags_ & kEyeFlag)) && !(mouth && (flags_ & kMouthFlag))) return false;
  if (!FoundInNormalPass(scores_[slot]) || boxW < 64 || boxH < 64) return false;
  separation_ = kAnswerSeparation * kEyeSpan * boxW;
  return LookAgainWidened(image, left, top, SearchBoxes(boxW, boxH), slot, eye ? kEyeWidening : kMouthCornerWidening,
                          eye);
}

void PointDetector::DetectInFaceBox(const GreyImage& image, int left, int top, int right, int bottom) {
  const int boxW = right - left + 1, boxH = bottom - top + 1;
  const Boxes boxes = SearchBoxes(boxW, boxH);
  const auto& expected = boxes.expected;
  if (boxW < 64 || boxH < 64) return FallBack(left, top, expected);
  separation_ = kAnswerSeparation * kEyeSpan * boxW;

  // Searches slot i; false when its box cannot be cut (the detector then falls back).
  auto search = [&](int i, bool& found) { return SearchSlot(image, left, top, boxes, i, 1.0, found); };
  auto atExpected = [&](int i) { found_[i] = {left + expected[i].x, top + expected[i].y}; };

  bool found = false;
  if (flags_ & kEyeFlag) {
    for (int i : {0, 1}) {
      if (!search(i, found)) return FallBack(left, top, expected);
      if (!FoundInNormalPass(scores_[i]) && LookAgainWidened(image, left, top, boxes, i, kEyeWidening)) found = true;
      if (!found) atExpected(i);
    }
  }
  if (flags_ & kNoseFlag) {
    if (!search(2, found) || !found) return FallBack(left, top, expected);
    if (!search(3, found)) return FallBack(left, top, expected);
    // The leftmost centre a window of slot 3's box can have at the middle scale.
    noseReach_ = left + expected[3].x - boxes.size[3].x / 2 +
                 Trunc(sections_[1].windowWidth * boxes.scale / 2);
    if (!found) atExpected(3);
  }
  if (flags_ & kMouthFlag) {
    if (!search(4, found) || !found) return FallBack(left, top, expected);
    if (!search(5, found) || !found) return FallBack(left, top, expected);
  }
}

std::array<int, kKeyPointCount> PointDetector::KeyPointSlots() const {
  // The nose takes the better-scoring of its two slots, slot 3 on a tie. Both search for one point
  // with one model, slot 2's box reaching further left: a nose beyond slot 3's reach (a head
  // turned to the image's left) is seen by slot 2 alone, and slot 3 answers on something else
  // there. Its answer then gives way to slot 2's when that one has more votes.
  int nose = scores_[3] >= scores_[2] ? 3 : 2;
  if (nose == 3 && FoundInNormalPass(scores_[2]) && found_[2].x < noseReach_ && votes_[2] > votes_[3]) nose = 2;
  return {0, 1, nose, 4, 5};
}

void PointDetector::GetPoints(IntPoint points[kKeyPointCount], double scores[kKeyPointCount]) const {
  const auto slots = KeyPointSlots();
  for (int k = 0; k < kKeyPointCount; ++k) {
    points[k] = found_[slots[k]];
    scores[k] = scores_[slots[k]];
  }
}

void PointDetector::GetOtherAnswers(std::array<std::vector<IntPoint>, kKeyPointCount>& others) const {
  const auto slots = KeyPointSlots();
  const int nose = slots[2];
  for (int k = 0; k < kKeyPointCount; ++k) {
    others[k].clear();
    // Only windows the whole cascade accepted are answers.
    if (!FoundInNormalPass(scores_[slots[k]])) continue;
    others[k] = others_[slots[k]];
    if (k != 2) continue;
    const int other = 5 - nose;
    if (!FoundInNormalPass(scores_[other])) continue;
    others[k].push_back(found_[other]);
    others[k].insert(others[k].end(), others_[other].begin(), others_[other].end());
  }
}

}  // namespace lankor
