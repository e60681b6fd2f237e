/*
 * Finds the windows of a grey crop that a staged detector accepts, and votes for their common
 * centre. ReadDetectorBlock checks a model block and fills in its scaled features; RunCascade
 * builds the integral tables and runs the stages scale by scale, falling back to a dense search of
 * the deepest scales when nothing passes. CascadeScan picks between two evaluations of the same
 * features: reads that clamp at the border, or corner offsets compiled for a padded table. Both
 * must keep the same arithmetic, so a change to one belongs in the other too.
 */
#include "lankor/src/engine/HaarScan.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <new>
#include <utility>
#include "lankor/src/engine/Alerts.h"
#include "lankor/src/engine/Numeric.h"

namespace lankor {
namespace {

// NaN fails the comparison, so it is refused along with values that are too large.
bool Usable(double v) { return std::fabs(v) <= kMaxModelMagnitude; }

// Takes 64-bit values so that x + w cannot overflow for 32-bit numbers read from a file.
bool RectInside(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int windowWidth, int windowHeight) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= windowWidth && y + h <= windowHeight;
}

}  // namespace

// Checks a feature at its stored size. Kind 2 has a second rectangle, whose sides are swapped when
// transposed: a 4 by 2 first rectangle goes with a 2 by 4 second one. Kinds 3 and 4 divide a
// single rectangle, so checking the whole covers the parts.
bool FeatureFits(const FeatureRecord& f, int windowWidth, int windowHeight) {
  switch (f.kind & 0xFF) {
    case 2: {
      const std::int32_t w2 = f.transposed ? f.h : f.w, h2 = f.transposed ? f.w : f.h;
      return RectInside(f.x1, f.y1, f.w, f.h, windowWidth, windowHeight) &&
             RectInside(f.x2, f.y2, w2, h2, windowWidth, windowHeight);
    }
    case 3:
    case 4:
      return RectInside(f.x1, f.y1, f.w, f.h, windowWidth, windowHeight);
    default:
      return true;  // evaluates to a constant and reads no rectangle
  }
}

// Builds the section in a local and hands it over at the end, so `out` and `offset` are unchanged
// whenever the result is false.
bool ReadDetectorBlock(ModelBytes bytes, std::int64_t& offset, int expectedSection, SectionModel& out) {
  ByteCursor c(bytes, offset);
  std::int32_t next = 0, section = 0, ww = 0, wh = 0, stages = 0, features = 0;
  double d = 0.0;
  if (!c.Int32(next) || !c.Int32(section) || !c.Int32(ww) || !c.Int32(wh) || !c.Double(d) || !c.Int32(stages) ||
      !c.Int32(features))
    return false;
  if (section != expectedSection) return false;
  if (ww < 1 || ww > kMaxBaseWindow || wh < 1 || wh > kMaxBaseWindow) return false;
  if (!(d >= kMinReferenceDistance && d <= kMaxReferenceDistance)) return false;
  if (stages < 1 || stages > kMaxStages || features < 0 || features > kMaxFeatures) return false;
  // This one test covers the whole body of the block, which is why the reads in the loops below do
  // not check their results.
  if (!c.Has(std::int64_t(stages) * kStageBytes + std::int64_t(features) * kFeatureBytes)) return false;

  SectionModel s;
  s.windowWidth = ww;
  s.windowHeight = wh;
  s.referenceDistance = d;
  s.stageCount = stages;
  s.featureCount = features;
  int first = 0;
  for (int k = 0; k < stages; ++k) {
    std::int32_t count = 0;
    double threshold = 0.0;
    c.Int32(count);
    c.Double(threshold);
    // The stages take the features in file order and must not run past them.
    if (count < 0 || count > features - first || !Usable(threshold)) return false;
    s.stageFeatureCounts.push_back(count);
    // Running start of each stage in the feature list: counts of 3, 5 and 4 give starts 0, 3 and
    // 8.
    s.stageFirstFeature.push_back(first);
    s.stageThresholds.push_back(threshold);
    first += count;
  }
  // The table holds one block of `features` records per scale. The file fills block 0, and
  // PrescaleFeatures derives the rest from it. The weights are stored once and serve all scales.
  s.features.resize(static_cast<size_t>(features) * kScaleCount);
  s.weights.resize(static_cast<size_t>(features));
  for (int i = 0; i < features; ++i) {
    FeatureRecord& r = s.features[static_cast<size_t>(i)];
    std::int32_t fields[15];
    for (int k = 0; k < 15; ++k) c.Int32(fields[k]);
    // The words are copied bit for bit, so the record's layout must match the field order in the
    // file.
    std::memcpy(&r, fields, sizeof(r));
    r.kind &= 0xFF;
    c.Double(s.weights[static_cast<size_t>(i)]);
    if (!FeatureFits(r, ww, wh) || !Usable(r.threshold) || !Usable(s.weights[static_cast<size_t>(i)])) return false;
  }
  PrescaleFeatures(s);
  out = std::move(s);
  // Moves to the position the block itself names as next, not to where reading stopped.
  offset = next;
  return true;
}

// Gives 1.25 to the power of `scale`: 1 for scale 0 and 1.5625 for scale 2.
double ScaleFactor(int scale) {
  double f = 1.0;
  for (int i = 0; i < scale; ++i) f *= 1.25;
  return f;
}

WindowSizes ComputeWindowSizes(int baseWidth, int baseHeight) {
  WindowSizes w;
  for (int s = 0; s < kScaleCount; ++s) {
    double f = ScaleFactor(s);
    // Adding 0.9 rounds up unless the fraction is under 0.1. A base of 20 gives 25 at scale 1, and
    // 31.25 becomes 32 at scale 2.
    w.width[s] = Trunc(baseWidth * f + 0.9);
    w.height[s] = Trunc(baseHeight * f + 0.9);
  }
  return w;
}

// Fills the blocks of scales 1 and up from block 0, which must be complete. Scaling from the
// stored sizes, not from the previous scale, keeps rounding errors from adding up. Nothing checks
// the results against the scaled window; rectangles may stick out of it, which FeatureReach
// measures later.
void PrescaleFeatures(SectionModel& section) {
  const int count = section.featureCount;
  for (int s = 1; s < kScaleCount; ++s) {
    const double f = ScaleFactor(s);
    auto sc = [f](int v) { return Trunc(f * v + 0.5); };
    auto even = [](int n) { return 2 * (n / 2); };
    for (int i = 0; i < count; ++i) {
      const FeatureRecord& a = section.features[static_cast<size_t>(i)];
      FeatureRecord b;
      b.x1 = sc(a.x1);
      b.y1 = sc(a.y1);
      b.x2 = sc(a.x2);
      b.y2 = sc(a.y2);
      switch (a.kind & 0xFF) {
        case 2:
          if (a.transposed) {
            b.w = sc(a.w);
            b.h = even(sc(a.h));
          } else {
            b.w = even(sc(a.w));
            b.h = sc(a.h);
          }
          break;
        case 3:
          // Makes the three parts equally wide: a width of 10 at scale 1 rounds to 13 and is cut
          // to 12. The stored width in block 0 is not adjusted, so there the last part takes any
          // remainder.
          b.w = 3 * (sc(a.w) / 3);
          b.h = sc(a.h);
          break;
        case 4:
          b.w = even(sc(a.w));
          b.h = even(sc(a.h));
          break;
        default:
          b.w = 0;
          b.h = 0;
          break;
      }
      b.transposed = a.transposed;
      b.kind = a.kind;
      b.polarity = a.polarity;
      b.kept1 = a.kept1;
      b.kept2 = a.kept2;
      // The value is a difference of pixel sums and grows with the area, so the threshold is
      // scaled by the ratio of areas: 8 by 8 becoming 10 by 10 turns a threshold of 32 into 50.
      const std::int64_t area = std::int64_t(a.w) * a.h;
      // A zero-sized stored feature keeps its threshold rather than dividing by zero.
      b.threshold = area != 0 ? a.threshold * static_cast<float>(std::int64_t(b.w) * b.h) / static_cast<float>(area)
                              : a.threshold;
      if ((a.kind & 0xFF) == 2) {
        if (!a.transposed) {
          // Places the second rectangle again, because rounding position and size separately can
          // leave a gap or an overlap. With x1 = 2, w = 4 and x2 = 6 at scale 1, rounding gives x1
          // = 3, w = 4 and x2 = 8; setting x2 to 7 makes the two touch again. Equal x means one
          // above the other, equal y side by side, and otherwise they meet at a corner.
          if (b.x1 == b.x2) {
            b.y2 = b.y1 + b.h;
          } else if (b.y2 == b.y1) {
            b.x2 = b.x1 + b.w;
          } else {
            b.x2 = b.x1 + b.w;
            b.y2 = b.y1 + b.h;
          }
        } else {
          // The two rectangles form a cross around a shared centre. With w = 10 and h = 4, half is
          // 3, so the 4 by 10 second rectangle starts 3 columns further right and 3 rows higher.
          const int half = std::abs(b.w - b.h) / 2;
          if (b.w >= b.h) {
            b.x2 = b.x1 + half;
            b.y2 = b.y1 - half;
          } else {
            b.x2 = b.x1 - half;
            b.y2 = b.y1 + half;
          }
        }
      }
      section.features[static_cast<size_t>(s) * count + i] = b;
    }
  }
}

// Each output cell is the sum of the pixels above and to the left, itself included: rows 1 2 and 3
// 4 give 1 3 and 4 10. The sum is formed in 64 bits to catch overflow, which needs more than
// 8421504 pixels even if all are white. On overflow the cells from there on are left unwritten.
bool ComputeIntegralImage(const std::uint8_t* crop, int width, int height, std::int32_t* out) {
  for (int y = 0; y < height; ++y) {
    std::int64_t row = 0;
    const std::uint8_t* src = crop + static_cast<size_t>(y) * width;
    std::int32_t* dst = out + static_cast<size_t>(y) * width;
    const std::int32_t* above = y > 0 ? dst - width : nullptr;
    for (int x = 0; x < width; ++x) {
      row += src[x];
      const std::int64_t v = row + (above ? above[x] : 0);
      if (v > INT32_MAX) {
        RaiseAlert(kIntegralOverflowAlert);
        return false;
      }
      dst[x] = static_cast<std::int32_t>(v);
    }
  }
  return true;
}

bool IntegralImages::Compute(const std::uint8_t* crop, int width, int height) {
  width_ = width;
  height_ = height;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    sum_.assign(n, 0);
    squares_.assign(n, 0);
  } catch (const std::bad_alloc&) {
    sum_.clear();
    squares_.clear();
    return false;
  }
  ComputeIntegralImage(crop, width, height, sum_.data());
  for (int y = 0; y < height; ++y) {
    // Squares need 64 bits: a white crop of 300 by 300 already sums to 5852250000.
    std::uint64_t row = 0;
    for (int x = 0; x < width; ++x) {
      const std::uint64_t v = crop[static_cast<size_t>(y) * width + x];
      row += v * v;
      squares_[static_cast<size_t>(y) * width + x] = row + (y > 0 ? squares_[static_cast<size_t>(y - 1) * width + x] : 0);
    }
  }
  return true;
}

// The variance is the mean of the squares less the square of the mean: pixels 1 and 3 have mean 2
// and variance 5 - 4 = 1. The window's bottom right corner must lie inside the crop, since `sq`
// guards just the left and top edges, where the row or column before the first counts as 0.
void IntegralImages::WindowStatistics(int x, int y, int w, int h, float& mean, double& variance) const {
  auto sq = [this](int xx, int yy) -> std::uint64_t {
    if (xx < 0 || yy < 0) return 0;
    return squares_[static_cast<size_t>(yy) * width_ + xx];
  };
  const std::int64_t p = RectSum(x, y, w, h);
  // The unsigned steps may wrap on the way, but the end result is right because the true sum is
  // not negative.
  const std::uint64_t q = sq(x + w - 1, y + h - 1) - sq(x - 1, y + h - 1) - sq(x + w - 1, y - 1) + sq(x - 1, y - 1);
  const int area = w * h;
  mean = static_cast<float>(p) / static_cast<float>(area);
  variance = static_cast<double>(q) / area - static_cast<double>(mean) * static_cast<double>(mean);
}

// Kind 2 is the second rectangle less the first, kind 3 the average of the outer parts less the
// middle one, and kind 4 one diagonal pair less the other. The average is an integer division:
// outer sums 5 and 8 give 6, and CompiledStageSum has to truncate in the same way.
double EvaluateHaarFeature(const IntegralImages& ii, const FeatureRecord& f, int x, int y) {
  switch (f.kind & 0xFF) {
    case 2: {
      const int w2 = f.transposed ? f.h : f.w;
      const int h2 = f.transposed ? f.w : f.h;
      return static_cast<double>(ii.RectSum(x + f.x2, y + f.y2, w2, h2) - ii.RectSum(x + f.x1, y + f.y1, f.w, f.h));
    }
    case 3: {
      const int l = f.w / 3;
      const int left = x + f.x1, top = y + f.y1;
      const std::int64_t a = ii.RectSum(left, top, l, f.h);
      const std::int64_t m = ii.RectSum(left + l, top, l, f.h);
      const std::int64_t n = ii.RectSum(left + 2 * l, top, f.w - 2 * l, f.h);
      return static_cast<double>((a + n) / 2 - m);
    }
    case 4: {
      const int hw = f.w / 2, hh = f.h / 2;
      const int left = x + f.x1, top = y + f.y1;
      const std::int64_t tl = ii.RectSum(left, top, hw, hh);
      const std::int64_t tr = ii.RectSum(left + hw, top, f.w - hw, hh);
      const std::int64_t bl = ii.RectSum(left, top + hh, hw, f.h - hh);
      const std::int64_t br = ii.RectSum(left + hw, top + hh, f.w - hw, f.h - hh);
      return static_cast<double>((tl + br) - (tr + bl));
    }
    default:
      return 4026531840.0;
  }
}

// Compares the value with threshold times the standard deviation, but squares both sides with
// their signs kept, which saves a square root. With value -6, threshold -2 and variance 4 it
// compares -36 with -16, the same order as -6 and -4. The variance must not be negative.
bool FeatureVotes(double value, float threshold, int polarity, double variance) {
  const double lhs = value * std::fabs(value);
  const double rhs = static_cast<double>(threshold) * std::fabs(static_cast<double>(threshold)) * variance;
  return polarity ? lhs > rhs : lhs < rhs;
}

double StageSum(const IntegralImages& ii, const SectionModel& section, int scale, int stage, int x, int y,
                double variance) {
  const FeatureRecord* block = section.Block(scale);
  const int first = section.stageFirstFeature[static_cast<size_t>(stage)];
  const int end = first + section.stageFeatureCounts[static_cast<size_t>(stage)];
  double sum = 0.0;
  for (int i = first; i < end; ++i) {
    const FeatureRecord& f = block[i];
    if (FeatureVotes(EvaluateHaarFeature(ii, f, x, y), f.threshold, f.polarity, variance))
      sum += section.weights[static_cast<size_t>(i)];
  }
  return sum;
}

// Copies both integral tables into larger ones with a border, so that corner reads need no bounds
// tests. A 10 by 8 crop with margin 2 gets a stride of 14 and 12 rows. False means no memory, and
// CascadeScan then stays with the clamping reads.
bool PaddedSums::Compute(const IntegralImages& ii, int margin) {
  margin_ = margin;
  stride_ = ii.Width() + 2 * margin;
  const int rows = ii.Height() + 2 * margin;
  const size_t n = static_cast<size_t>(stride_) * static_cast<size_t>(rows);
  try {
    sum_.assign(n, 0);
    squares_.assign(n, 0);
  } catch (const std::bad_alloc&) {
    sum_.clear();
    squares_.clear();
    return false;
  }
  // Row by row as At and SquareAt read: 0 left of and above the crop (the vectors start at 0),
  // the last column and row repeated right of and below it.
  const int W = ii.Width(), H = ii.Height();
  if (W < 1 || H < 1) return true;
  const std::int32_t* sums = ii.Sums().data();
  const std::uint64_t* squares = ii.Squares().data();
  for (int y = 0; y < H + margin; ++y) {
    const size_t from = static_cast<size_t>(std::min(y, H - 1)) * static_cast<size_t>(W);
    const size_t at = static_cast<size_t>(y + margin) * static_cast<size_t>(stride_) + static_cast<size_t>(margin);
    std::copy_n(sums + from, W, sum_.data() + at);
    std::fill_n(sum_.data() + at + W, margin, sums[from + static_cast<size_t>(W) - 1]);
    std::copy_n(squares + from, W, squares_.data() + at);
    std::fill_n(squares_.data() + at + W, margin, squares[from + static_cast<size_t>(W) - 1]);
  }
  return true;
}

namespace {

struct Rect {
  int x, y, w, h;
};

// The rectangles a feature's value is made of, in the order EvaluateHaarFeature reads them.
int FeatureRects(const FeatureRecord& f, Rect (&r)[4]) {
  switch (f.kind & 0xFF) {
    case 2:
      r[0] = {f.x2, f.y2, f.transposed ? f.h : f.w, f.transposed ? f.w : f.h};
      r[1] = {f.x1, f.y1, f.w, f.h};
      return 2;
    case 3: {
      const int l = f.w / 3;
      r[0] = {f.x1, f.y1, l, f.h};
      r[1] = {f.x1 + l, f.y1, l, f.h};
      r[2] = {f.x1 + 2 * l, f.y1, f.w - 2 * l, f.h};
      return 3;
    }
    case 4: {
      const int hw = f.w / 2, hh = f.h / 2;
      r[0] = {f.x1, f.y1, hw, hh};
      r[1] = {f.x1 + hw, f.y1, f.w - hw, hh};
      r[2] = {f.x1, f.y1 + hh, hw, f.h - hh};
      r[3] = {f.x1 + hw, f.y1 + hh, f.w - hw, f.h - hh};
      return 4;
    }
    default:
      return 0;
  }
}

// Expects the corners as CompileFeatures writes them: bottom right, bottom left, top right, top
// left. The first term is widened so that the whole sum runs in 64 bits.
inline std::int64_t CornerSum(const std::int32_t* t, const int* c) {
  return static_cast<std::int64_t>(t[c[0]]) - t[c[1]] - t[c[2]] + t[c[3]];
}

}  // namespace

// Turns a scale's features into offsets from a window's place in the padded table. The offsets
// contain the stride, so they are valid just for a table with that same stride.
std::vector<CompiledFeature> CompileFeatures(const SectionModel& section, int scale, int stride) {
  std::vector<CompiledFeature> out(static_cast<size_t>(section.featureCount));
  const FeatureRecord* block = section.Block(scale);
  for (int i = 0; i < section.featureCount; ++i) {
    const FeatureRecord& f = block[i];
    CompiledFeature& c = out[static_cast<size_t>(i)];
    c.kind = f.kind & 0xFF;
    c.polarity = f.polarity;
    const double t = f.threshold;
    c.signedSquare = t * std::fabs(t);
    // Multiplying by -1 turns "less than" into "greater than": 9 < 16 becomes -9 > -16.
    c.sign = f.polarity ? 1.0 : -1.0;
    c.signedSquareSigned = c.sign * c.signedSquare;
    c.weight = section.weights[static_cast<size_t>(i)];
    Rect r[4];
    const int n = FeatureRects(f, r);
    for (int k = 0; k < n; ++k) {
      // For x = 3, y = 2, w = 4, h = 5 and stride 100 the offsets are 606, 602, 106 and 102. The
      // last three lie one column or row before the rectangle, so they can fall outside the
      // window.
      const int right = r[k].x + r[k].w - 1, bottom = r[k].y + r[k].h - 1;
      c.corner[4 * k + 0] = bottom * stride + right;
      c.corner[4 * k + 1] = bottom * stride + r[k].x - 1;
      c.corner[4 * k + 2] = (r[k].y - 1) * stride + right;
      c.corner[4 * k + 3] = (r[k].y - 1) * stride + r[k].x - 1;
    }
  }
  return out;
}

// Returns the border width needed by a window at the crop's edge. A rectangle starting at x = -3
// reads column -4 and needs 4. The minimum is 1, because one at x = 0 still reads column -1. A
// huge reach is capped at INT_MAX, which exceeds kMaxPadding and so selects the clamping reads.
int FeatureReach(const SectionModel& section, int scale, int w, int h) {
  std::int64_t reach = 1;
  const FeatureRecord* block = section.Block(scale);
  for (int i = 0; i < section.featureCount; ++i) {
    Rect r[4];
    const int n = FeatureRects(block[i], r);
    for (int k = 0; k < n; ++k) {
      reach = std::max({reach, 1 - std::int64_t(r[k].x), 1 - std::int64_t(r[k].y),
                        std::int64_t(r[k].x) + r[k].w - w, std::int64_t(r[k].y) + r[k].h - h});
    }
  }
  return static_cast<int>(std::min<std::int64_t>(reach, INT_MAX));
}

double CompiledStageSum(const PaddedSums& t, const CompiledFeature* first, const CompiledFeature* end, size_t origin,
                        double variance) {
  const std::int32_t* s = t.Sums() + origin;
  double sum = 0.0;
  for (const CompiledFeature* f = first; f != end; ++f) {
    const int* c = f->corner.data();
    double value;
    switch (f->kind) {
      case 2:
        value = static_cast<double>(CornerSum(s, c) - CornerSum(s, c + 4));
        break;
      case 3:
        value = static_cast<double>((CornerSum(s, c) + CornerSum(s, c + 8)) / 2 - CornerSum(s, c + 4));
        break;
      case 4:
        value = static_cast<double>((CornerSum(s, c) + CornerSum(s, c + 12)) - (CornerSum(s, c + 4) + CornerSum(s, c + 8)));
        break;
      default:
        value = 4026531840.0;
        break;
    }
    // Both sides times the sign (exact: only signs change), so that one comparison serves both
    // polarities; the vote adds the weight or +0.0 (which leaves the sum as it is: it never is
    // -0.0) without a branch on the window's pixels, whose outcome would be a coin toss.
    const bool votes = value * (std::fabs(value) * f->sign) > f->signedSquareSigned * variance;
    // Subtracting from 0 turns a vote into a mask of all ones, which keeps the weight's bits, and
    // no vote into 0.
    sum += std::bit_cast<double>(std::bit_cast<std::uint64_t>(f->weight) & (0 - static_cast<std::uint64_t>(votes)));
  }
  return sum;
}

// The grid step grows with the window: with stepFactor 1 it is 3 at scale 0 and 4 at scale 2. A
// factor that is zero, negative or NaN gives 0, so callers add 1 to keep their loops moving. The
// cap keeps the conversion to int in range.
int GridStep(int scale, double stepFactor) {
  const double v = ScaleFactor(scale) * stepFactor * 3.0;
  if (!(v > 0.0)) return 0;
  return Trunc(std::min(v, 1048576.0));
}

namespace {

// A window with x1 and y1 one past its last column and row. Setting x1 to -1 marks it as dropped;
// a real window cannot have that value, as it starts at 0 or later and is at least one pixel wide.
struct Candidate {
  int x0, y0, x1, y1;
  float mean;
  // Stage 0 is judged with the variance as a double, the later stages with this float, on both
  // evaluation paths.
  float variance;
};

// Largest border the fast tables take; a model whose features reach further is scanned with
// the clamping reads.
constexpr int kMaxPadding = 64;

class CascadeScan {
 public:
  // The border must be known before compiling, since it sets the stride inside the offsets. Scales
  // whose window is larger than the crop are left uncompiled, and ScanStageZero returns before
  // touching them. Both arguments are held by reference and must outlive the scan, and the scale
  // range must already lie within 0 to kScaleCount.
  CascadeScan(const IntegralImages& ii, const SectionModel& section, int scaleFrom, int scaleTo)
      : ii_(ii), section_(section), sizes_(ComputeWindowSizes(section.windowWidth, section.windowHeight)) {
    int reach = 1;
    for (int s = scaleFrom; s < scaleTo; ++s)
      if (HasWindows(s)) reach = std::max(reach, FeatureReach(section, s, sizes_.width[s], sizes_.height[s]));
    if (reach > kMaxPadding || !padded_.Compute(ii, reach)) return;
    for (int s = scaleFrom; s < scaleTo; ++s)
      if (HasWindows(s)) compiled_[static_cast<size_t>(s)] = CompileFeatures(section, s, padded_.Stride());
    fast_ = true;
  }

  // Windows of one scale that pass stage 0, on the sparse grid or densely.
  void ScanStageZero(int s, int stride, bool dense, std::vector<Candidate>& list) const {
    list.clear();
    const int ws = sizes_.width[s], hs = sizes_.height[s];
    const int W = ii_.Width(), H = ii_.Height();
    // The dense scan runs to the last position that fits, while the grid stops two short: a crop
    // of 100 and a window of 20 give positions up to 80 and 78.
    const int yEnd = dense ? H - hs + 1 : H - hs - 1;
    const int xEnd = dense ? W - ws + 1 : W - ws - 1;
    if (yEnd <= 0 || xEnd <= 0) return;
    if (!fast_) {
      for (int y = 0; y < yEnd; y += stride) {
        for (int x = 0; x < xEnd; x += stride) {
          float mean;
          double variance;
          ii_.WindowStatistics(x, y, ws, hs, mean, variance);
          if (variance <= kVarianceFloor) continue;
          if (StageSum(ii_, section_, s, 0, x, y, variance) < section_.stageThresholds[0]) continue;
          // A full list ends the scan of this scale, so the windows nearest the top are the ones
          // kept.
          if (list.size() >= static_cast<size_t>(kMaxListRecords)) return;
          list.push_back({x, y, x + ws, y + hs, mean, static_cast<float>(variance)});
        }
      }
      return;
    }
    const std::int32_t* sums = padded_.Sums();
    const std::uint64_t* squares = padded_.Squares();
    const std::ptrdiff_t st = padded_.Stride();
    // Offsets of the whole window's corners, signed because the upper two lie before the origin: a
    // 20 by 20 window and stride 100 give 1919, 1899, -81 and -101.
    const std::ptrdiff_t br = (hs - 1) * st + ws - 1, bl = (hs - 1) * st - 1, tr = -st + ws - 1, tl = -st - 1;
    const int area = ws * hs;
    const CompiledFeature* first = StageBegin(s, 0);
    const CompiledFeature* end = StageEnd(s, 0);
    const double threshold = section_.stageThresholds[0];
    for (int y = 0; y < yEnd; y += stride) {
      for (int x = 0; x < xEnd; x += stride) {
        const size_t o = padded_.Origin(x, y);
        const std::int32_t* p = sums + o;
        const std::uint64_t* q = squares + o;
        const std::int64_t sum = static_cast<std::int64_t>(p[br]) - p[bl] - p[tr] + p[tl];
        const std::uint64_t square = q[br] - q[bl] - q[tr] + q[tl];
        // Follows WindowStatistics step by step, including the float mean that is squared as a
        // double, so both paths accept the same windows.
        const float mean = static_cast<float>(sum) / static_cast<float>(area);
        const double variance = static_cast<double>(square) / area - static_cast<double>(mean) * static_cast<double>(mean);
        if (variance <= kVarianceFloor) continue;
        if (CompiledStageSum(padded_, first, end, o, variance) < threshold) continue;
        if (list.size() >= static_cast<size_t>(kMaxListRecords)) return;
        list.push_back({x, y, x + ws, y + hs, mean, static_cast<float>(variance)});
      }
    }
  }

  double Sum(int s, int k, const Candidate& c) const {
    if (!fast_) return StageSum(ii_, section_, s, k, c.x0, c.y0, c.variance);
    return CompiledStageSum(padded_, StageBegin(s, k), StageEnd(s, k), padded_.Origin(c.x0, c.y0), c.variance);
  }
  bool Passes(int s, int k, const Candidate& c) const { return Sum(s, k, c) >= section_.stageThresholds[static_cast<size_t>(k)]; }

  static void Append(std::vector<Candidate>& to, const Candidate& c) {
    if (to.size() < static_cast<size_t>(kMaxListRecords)) to.push_back(c);
  }

 private:
  bool HasWindows(int s) const { return sizes_.width[s] <= ii_.Width() && sizes_.height[s] <= ii_.Height(); }
  const CompiledFeature* StageBegin(int s, int k) const {
    return compiled_[static_cast<size_t>(s)].data() + section_.stageFirstFeature[static_cast<size_t>(k)];
  }
  const CompiledFeature* StageEnd(int s, int k) const {
    return StageBegin(s, k) + section_.stageFeatureCounts[static_cast<size_t>(k)];
  }

  const IntegralImages& ii_;
  const SectionModel& section_;
  WindowSizes sizes_;
  bool fast_ = false;
  PaddedSums padded_;
  std::array<std::vector<CompiledFeature>, kScaleCount> compiled_;
};

}  // namespace

// Returns the accepted windows, or an unscored result when the input is refused. If memory runs
// out, the windows are cleared, but a score already set remains.
CascadeResult RunCascade(const std::uint8_t* crop, int width, int height, const SectionModel& section,
                         int scaleFrom, int scaleTo, double stepFactor) {
  CascadeResult result;
  if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxCropPixels || section.stageCount < 1)
    return result;
  scaleFrom = std::max(scaleFrom, 0);
  scaleTo = std::min(scaleTo, kScaleCount);
  const int S = section.stageCount;
  try {
    IntegralImages ii;
    if (!ii.Compute(crop, width, height)) return result;
    CascadeScan scan(ii, section, scaleFrom, scaleTo);
    std::vector<Candidate> listA, listB;

    // Normal pass: stage 0 on the grid, the later stages on the survivors of the scale.
    for (int s = scaleFrom; s < scaleTo; ++s) {
      scan.ScanStageZero(s, GridStep(s, stepFactor) + 1, false, listA);
      for (int k = 1; k < S; ++k)
        for (Candidate& c : listA)
          if (c.x1 != -1 && !scan.Passes(s, k, c)) c.x1 = -1;
      for (const Candidate& c : listA)
        if (c.x1 != -1) CascadeScan::Append(listB, c);
    }
    result.score = kNormalPassScore;
    result.scored = true;

    if (listB.empty()) {
      // Fall-back: how deep each scale gets, then a dense pass over the deepest scales.
      std::array<int, kScaleCount> depth{};
      int deepest = 0;
      for (int s = scaleFrom; s < scaleTo; ++s) {
        // Depth is the first stage that no window passes. A scale with nothing left after stage 0
        // keeps 1.
        depth[s] = 1;
        scan.ScanStageZero(s, GridStep(s, stepFactor) + 1, false, listA);
        if (!listA.empty()) {
          for (int k = 1; k < S; ++k) {
            double best = -99999999.0;
            size_t bi = 0;
            int bx = -1;
            bool anyLeft = false;
            for (size_t i = 0; i < listA.size(); ++i) {
              Candidate& c = listA[i];
              if (c.x1 == -1) continue;
              const double sum = scan.Sum(s, k, c);
              if (sum >= section.stageThresholds[static_cast<size_t>(k)]) {
                anyLeft = true;
                continue;
              }
              if (sum > best) {
                best = sum;
                bi = i;
                bx = c.x1;
              }
              c.x1 = -1;
            }
            if (!anyLeft) {
              // The stage dropped its last windows, so the one with the highest sum is brought
              // back by restoring its x1. Each scale with survivors of stage 0 thus adds its best
              // near miss.
              depth[s] = k;
              listA[bi].x1 = bx;
              break;
            }
          }
          for (const Candidate& c : listA)
            if (c.x1 != -1) CascadeScan::Append(listB, c);
        }
        deepest = std::max(deepest, depth[s]);
      }
      for (int s = scaleFrom; s < scaleTo; ++s) {
        if (depth[s] < deepest) continue;
        // Tries every position, and just for the deepest scales, because doing so for all of them
        // would cost far more.
        scan.ScanStageZero(s, 1, true, listA);
        std::vector<size_t> alive(listA.size());
        for (size_t i = 0; i < alive.size(); ++i) alive[i] = i;
        std::vector<size_t> kept = alive;
        for (int k = 1; k < S; ++k) {
          std::vector<size_t> passed;
          for (size_t i : alive)
            if (scan.Passes(s, k, listA[i])) passed.push_back(i);
          // Keep those evaluated at the last stage run, passed or not.
          if (passed.empty() || k == S - 1) {
            // If 40 windows reach a stage and 7 pass, and none of the 7 passes the next, the 7 are
            // kept.
            kept = alive;
            break;
          }
          alive = std::move(passed);
          kept = alive;
        }
        for (size_t i : kept) CascadeScan::Append(listB, listA[i]);
      }
      // Lowers the score by one for each stage not reached, but not below 1: depth 15 of 20 stages
      // scores 5 less than a normal pass.
      result.score = std::max(1.0, static_cast<double>(deepest - S) + kNormalPassScore);
    }
    // The list keeps the order of discovery, so when it is too long the near misses of the
    // fall-back, added first, survive the cut.
    const size_t n = std::min(listB.size(), static_cast<size_t>(kMaxHandedOut));
    result.windows.reserve(n);
    for (size_t i = 0; i < n; ++i) result.windows.push_back({listB[i].x0, listB[i].y0, listB[i].x1, listB[i].y1});
  } catch (const std::bad_alloc&) {
    RaiseAlert(kAllocMemoryAlert);
    result.windows.clear();
  }
  return result;
}

// Counts window centres per cell and picks the centre with the most votes in a square around it.
// When no centre lies inside the crop it returns false and leaves x and y as they were.
bool VoteCentres(const std::vector<Window>& windows, int width, int height, double referenceDistance, int& x,
                 int& y) {
  if (windows.empty() || width <= 0 || height <= 0) return false;
  // The square reaches half the root of the distance to each side, at least 2: a distance of 100
  // gives 5.
  const int r = std::max(2, Trunc(0.5 * std::sqrt(std::max(referenceDistance, 0.0))));
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<float> votes(cells, 0.0f);
  std::vector<std::uint8_t> unvisited(cells, 1);
  auto inside = [&](int cx, int cy) { return cx >= 0 && cy >= 0 && cx < width && cy < height; };
  for (const Window& w : windows) {
    const int cx = (w.x0 + w.x1) / 2, cy = (w.y0 + w.y1) / 2;
    if (inside(cx, cy)) votes[static_cast<size_t>(cx) * height + cy] += 1.0f;
  }
  float best = 0.0f;
  bool found = false;
  for (const Window& w : windows) {
    const int cx = (w.x0 + w.x1) / 2, cy = (w.y0 + w.y1) / 2;
    // Windows often share a centre; the square around it is summed once.
    if (!inside(cx, cy) || !unvisited[static_cast<size_t>(cx) * height + cy]) continue;
    unvisited[static_cast<size_t>(cx) * height + cy] = 0;
    // Only cells inside the crop take part in a neighbourhood at the border.
    float sum = 0.0f;
    for (int xx = std::max(cx - r, 0); xx <= std::min(cx + r, width - 1); ++xx)
      for (int yy = std::max(cy - r, 0); yy <= std::min(cy + r, height - 1); ++yy)
        sum += votes[static_cast<size_t>(xx) * height + yy];
    // The strict comparison lets the earliest centre in the list win a tie.
    if (sum > best) {
      best = sum;
      x = cx;
      y = cy;
      found = true;
    }
  }
  return found;
}

}  // namespace lankor
