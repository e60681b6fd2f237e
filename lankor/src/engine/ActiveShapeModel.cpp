/*
 * Fits a deformable outline of face points to a gray image. A shape block is read and checked, the
 * image is flipped and smoothed, and two seed points place the mean shape. A round is then
 * SearchProfiles, which moves each point along its normal to the best matching gray profile,
 * followed by FitShape, which pulls the moved points back to a pose plus limited mode weights and
 * returns 1 once the shape has settled. The rounds share the current points x_, the last fitted
 * shape s_, the pose and the mode weights, so data, image and InitShape must come before them.
 */
#include "lankor/src/engine/ActiveShapeModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include "lankor/src/engine/Numeric.h"

namespace lankor {
namespace {

constexpr int D = kMatrixDim;
constexpr double kPi = std::numbers::pi;

// Every matrix here keeps a row stride of D, even one with four columns, so At(1, 0) is 280 in all
// of them. Buffers must be sized by that stride and not by the columns in use.
size_t At(int row, int col) { return static_cast<size_t>(row) * D + static_cast<size_t>(col); }

// The diagonal of the fit's weight matrix, replaced whatever the file stores there: the imposed key
// points weigh more than the searched points.
void SetFitWeights(float* w) {
  // The general value goes in first because the lines below overwrite single entries. Coordinates
  // 2p and 2p + 1 belong to point p, so 148 and 149 are point 74, and 192 to 195 are points 96 and
  // 97. FitShape applies the matrix twice, so a diagonal entry counts by its square: 4.0 against
  // 0.2 is 16 against 0.04, or 400 times the pull.
  for (int i = 0; i < kShapeLength; ++i) w[At(i, i)] = 0.2f;
  for (int i : {148, 149, 160, 161}) w[At(i, i)] = 2.0f;
  for (int i : {192, 193, 194, 195}) w[At(i, i)] = 4.0f;
  for (int i : {204, 205}) w[At(i, i)] = 1.0f;
}

// The vector gets its full size before the cursor writes through its data pointer.
bool ReadFloats(ByteCursor& c, std::vector<float>& out, size_t count) {
  out.assign(count, 0.0f);
  return c.Floats(out.data(), count);
}

// Finite and within kMaxModelMagnitude: damaged values beyond it would carry the fit's float
// matrices out of range and move every point.
bool Usable(float v) { return std::fabs(v) <= kMaxModelMagnitude; }

// Checks the parts of the block the model reads: the first 103 point slots, the first 25 modes,
// the top-left 206 x 206 of the weights (its diagonal is replaced at every fit). The rest of
// the block is never read and may hold anything.
bool UsableShapeData(const ShapeModelData& d) {
  for (const auto& p : d.mean)
    for (std::int32_t v : p)
      if (v < -kMaxMeanCoordinate || v > kMaxMeanCoordinate) return false;
  // A NaN fails the comparison inside Usable, so it is rejected here along with oversized values.
  for (int i = 0; i < kPointCount * kProfileLength; ++i)
    if (!Usable(d.meanProfiles[static_cast<size_t>(i)])) return false;
  for (int i = 0; i < kPointCount * kProfileLength * kProfileLength; ++i)
    if (!Usable(d.inverseCovariances[static_cast<size_t>(i)])) return false;
  for (int j = 0; j < kModeCount; ++j) {
    // Only the diagonal of the eigenvalue matrix is used, so its other entries are not checked.
    if (!Usable(d.eigenvalues[At(j, j)])) return false;
    for (int i = 0; i < kShapeLength; ++i)
      if (!Usable(d.modes[At(i, j)]) || !Usable(d.modesTransposed[At(j, i)])) return false;
  }
  for (int r = 0; r < kShapeLength; ++r)
    for (int c = 0; c < kShapeLength; ++c)
      if (r != c && !Usable(d.weights[At(r, c)])) return false;
  return true;
}

}  // namespace

// Reads one block at offset. On failure neither offset nor out has changed, so the caller still
// holds its earlier state; on success offset takes the next-offset stored in the block, which
// steps over any padding.
bool ReadShapeBlock(ModelBytes bytes, std::int64_t& offset, ShapeModelData& out) {
  ByteCursor c(bytes, offset);
  // The size of the whole block is checked once, ahead of all the field reads.
  if (!c.Has(kShapeBlockBytes)) return false;
  std::int32_t next = 0, marker = 0;
  c.Int32(next);
  c.Int32(marker);
  if (marker != kShapeMarker) return false;
  c.Skip(16);
  ShapeModelData d;
  c.Int32(d.keptValue);
  for (auto& p : d.mean) {
    c.Int32(p[0]);
    c.Int32(p[1]);
  }
  bool ok = ReadFloats(c, d.meanProfiles, kProfileFloats) && ReadFloats(c, d.eigenvalues, kMatrixFloats) &&
            ReadFloats(c, d.unused, kUnusedFloats) && ReadFloats(c, d.modes, kMatrixFloats) &&
            ReadFloats(c, d.modesTransposed, kMatrixFloats) && ReadFloats(c, d.weights, kMatrixFloats) &&
            ReadFloats(c, d.inverseCovariances, kCovarianceFloats);
  // The values were parsed into a local, so a block refused here leaves nothing half filled in
  // out.
  if (!ok || !UsableShapeData(d)) return false;
  out = std::move(d);
  offset = next;
  return true;
}

// All buffers get their largest size once. Image rows are kMaxWidth bytes apart whatever the
// picture's width, and the work matrices are full D x D because At uses that stride.
ActiveShapeModel::ActiveShapeModel()
    : image_(static_cast<size_t>(kMaxWidth) * kMaxHeight, 0),
      a_(static_cast<size_t>(D) * D, 0.0f),
      at_(static_cast<size_t>(D) * D, 0.0f),
      p1_(static_cast<size_t>(D) * D, 0.0f),
      p2_(static_cast<size_t>(D) * D, 0.0f),
      y_(static_cast<size_t>(D) * D, 0.0f) {}

// SetData runs only after the block has passed its checks, so a failed load keeps the model that
// was there before.
bool ActiveShapeModel::Load(ModelBytes bytes, std::int64_t& offset) {
  ShapeModelData d;
  if (!ReadShapeBlock(bytes, offset, d)) return false;
  SetData(std::move(d));
  return true;
}

// Takes over the data and prepares the weight matrix. The order matters: the matrix must have its
// full size before its diagonal is written, and the nonzero list must be built after that, or the
// fit would leave the new diagonal out.
void ActiveShapeModel::SetData(ShapeModelData data) {
  data_ = std::move(data);
  hasData_ = true;
  if (data_.weights.size() < kMatrixFloats) data_.weights.resize(kMatrixFloats, 0.0f);
  SetFitWeights(data_.weights.data());
  weightsNonzero_ = FindNonzero(data_.weights.data(), kShapeLength, kShapeLength);
}

// Gives the two points whose directions define the normal at point i. Consecutive numbers are the
// default, and the cases close loops such as 25 to 32 or tie a lone point to others. They also
// keep the ends in range, since 0 would give -1 and 102 would give 103. The relation need not be
// mutual: 0 takes 37 as previous, while 37 goes on to 38.
void ActiveShapeModel::GetPointNeighbours(int i, int& prev, int& next) {
  prev = i - 1;
  next = i + 1;
  switch (i) {
    case 0: prev = 37; break;
    case 25: prev = 32; break;
    case 32: next = 25; break;
    case 33: prev = 40; break;
    case 40: next = 33; break;
    case 41: prev = 48; break;
    case 48: next = 41; break;
    case 49: prev = 56; break;
    case 56: next = 49; break;
    case 57: prev = 47; next = 43; break;
    case 58: prev = 43; next = 47; break;
    case 59: prev = 55; next = 51; break;
    case 60: prev = 51; next = 55; break;
    case 61: prev = 45; break;
    case 73: next = 49; break;
    case 74: prev = 85; break;
    case 85: next = 74; break;
    case 86: prev = 74; break;
    case 90: next = 80; break;
    case 91: prev = 80; break;
    case 95: next = 74; break;
    case 96: prev = 58; next = 57; break;
    case 97: prev = 60; next = 59; break;
    case 98: case 99: case 102: prev = 69; next = 65; break;
    case 100: prev = 33; next = 37; break;
    case 101: prev = 29; next = 25; break;
    default: break;
  }
}

// Angle of a vector in radians, counted from 0 up to a full turn, with 0 for the zero vector. atan
// covers only the right half plane, so (-1, -1) gives pi/4 and needs pi added to become 5 pi/4,
// while (1, -1) gives -pi/4 and needs 2 pi to become 7 pi/4.
double ActiveShapeModel::PolarAngle(double dx, double dy) {
  if (dx == 0.0) {
    if (dy > 0.0) return kPi / 2;
    if (dy < 0.0) return 3 * kPi / 2;
    return 0.0;
  }
  double a = std::atan(dy / dx);
  if (dx < 0.0) a += kPi;
  else if (dy < 0.0) a += 2 * kPi;
  return a;
}

// How many positions a point may move to either side in one round; from iteration 6 on the search
// only refines. The widest range, 9, plus the 6 samples a profile takes on each side needs 15
// positions on both sides of the centre, so kSearchLength must not fall below 30.
int ActiveShapeModel::SearchHalfRange(int point, int iteration) {
  if (iteration >= 6) return 2;
  if (point <= 24) return 9;
  if (point == 74 || point == 80) return 5;
  return 4;
}

namespace {

// One pass of the 1-2-1 smoothing over the inner pixels, reading `prev` and writing `out`.
__attribute__((always_inline)) inline void SmoothPass(const std::uint8_t* prev, std::uint8_t* buffer, int stride,
                                                      int width, int height) {
  // The outermost rows and columns lack a full set of neighbours and keep their values.
  for (int r = 1; r < height - 1; ++r) {
    const std::uint8_t* up = prev + static_cast<size_t>(r - 1) * stride;
    const std::uint8_t* mid = up + stride;
    const std::uint8_t* down = mid + stride;
    std::uint8_t* out = buffer + static_cast<size_t>(r) * stride;
    for (int c = 1; c < width - 1; ++c) {
      const int corners = up[c - 1] + up[c + 1] + down[c - 1] + down[c + 1];
      const int edges = up[c] + down[c] + mid[c - 1] + mid[c + 1];
      // The weights add up to 4 + 8 + 4 = 16, so the result stays within a byte. A lone pixel of
      // 160 on black becomes 40, its side neighbours 20 and its corner neighbours 10.
      out[c] = static_cast<std::uint8_t>((corners + 2 * edges + 4 * mid[c]) / 16);
    }
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The shared body is forced inline so that it is compiled for AVX2 within this function. The
// arithmetic is on integers, so both variants give the same pixels.
__attribute__((target("avx2"))) void SmoothPassAvx2(const std::uint8_t* prev, std::uint8_t* buffer, int stride,
                                                    int width, int height) {
  SmoothPass(prev, buffer, stride, width, height);
}
#endif

}  // namespace

// Smooths the buffer in place. It must hold stride * height bytes, because whole rows are copied,
// including what lies beyond width.
void ActiveShapeModel::SmoothImage(std::uint8_t* buffer, int stride, int width, int height, int passes) {
  // Below three pixels either way there is no inner pixel to smooth.
  if (width < 3 || height < 3) return;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The processor is asked once and the answer kept for later calls.
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  constexpr bool avx2 = false;
#endif
  std::vector<std::uint8_t> prev(static_cast<size_t>(stride) * height);
  for (int pass = 0; pass < passes; ++pass) {
    // Each pass needs the untouched result of the one before: a pixel written in place would
    // otherwise feed into its right and lower neighbours.
    std::memcpy(prev.data(), buffer, prev.size());
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (avx2) {
      SmoothPassAvx2(prev.data(), buffer, stride, width, height);
      continue;
    }
#endif
    SmoothPass(prev.data(), buffer, stride, width, height);
  }
}

// Stores a smoothed copy of a tightly packed image. A size outside the limits returns at once and
// leaves the earlier image and its size in force.
void ActiveShapeModel::SetImage(const std::uint8_t* gray, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxWidth || height > kMaxHeight) return;
  width_ = width;
  height_ = height;
  // Rows are stored bottom up, so y grows upwards in all later geometry. With a height of 480,
  // input row 0 lands in stored row 479.
  for (int i = 0; i < height; ++i)
    std::memcpy(image_.data() + static_cast<size_t>(height - 1 - i) * kMaxWidth, gray + static_cast<size_t>(i) * width,
                static_cast<size_t>(width));
  SmoothImage(image_.data(), kMaxWidth, width, height, 7);
}

// Scales and turns about the origin, then shifts. With scale 2, a quarter turn and shift (3, 0),
// point (1, 0) becomes (3, 2). Both coordinates are read before the result is written, so in and
// out may be the same array.
void ActiveShapeModel::TransformShape(const FloatPoint* in, FloatPoint* out, double scale, double angle,
                                      double shiftX, double shiftY) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (int p = 0; p < kPointCount; ++p) {
    const double x = in[p].x, y = in[p].y;
    out[p] = {static_cast<float>(scale * (x * c - y * s) + shiftX), static_cast<float>(scale * (x * s + y * c) + shiftY)};
  }
}

// The same mapping for the integer mean shape, with the shift in whole pixels.
void ActiveShapeModel::TransformShape(const std::array<std::array<std::int32_t, 2>, kPointCount>& in, FloatPoint* out,
                                      double scale, double angle, int shiftX, int shiftY) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (int p = 0; p < kPointCount; ++p) {
    const double x = in[p][0], y = in[p][1];
    out[p] = {static_cast<float>(scale * (x * c - y * s) + shiftX), static_cast<float>(scale * (x * s + y * c) + shiftY)};
  }
}

// Starts a new fit by laying the mean shape over two seeds, a for point 96 and b for point 97. The
// model coordinates f_ start as the mean and the mode weights as zero, a pairing that FitShape
// relies on when it adds only changes.
void ActiveShapeModel::InitShape(int ax, int ay, int bx, int by) {
  seeds_ = {ax, ay, bx, by};
  for (int p = 0; p < kPointCount; ++p) {
    f_[2 * p] = static_cast<float>(data_.mean[p][0]);
    f_[2 * p + 1] = static_cast<float>(data_.mean[p][1]);
  }
  const double dx = bx - ax, dy = by - ay;
  // Coinciding or vertical seeds have no slope: take the direction of the vector itself.
  const double theta = dx != 0.0 ? std::atan(dy / dx) : dy > 0 ? kPi / 2 : dy < 0 ? -kPi / 2 : 0.0;
  const int meanSpan = data_.mean[96][0] - data_.mean[97][0];
  // The scale compares horizontal spans: seeds at x 100 and 160 over mean points at -60 and 60
  // give -60 / -120 = 0.5. Mean points with equal x would divide by zero, so the scale is then 1.
  const double scale = meanSpan != 0 ? static_cast<double>(ax - bx) / meanSpan : 1.0;
  // The first placement has no shift and only shows where point 96 lands. The distance from there
  // to seed a is the shift for the second placement.
  TransformShape(data_.mean, x_.data(), scale, theta, 0, 0);
  const float tx = static_cast<float>(ax - static_cast<double>(x_[96].x));
  const float ty = static_cast<float>(ay - static_cast<double>(x_[96].y));
  TransformShape(data_.mean, x_.data(), scale, theta, Trunc(tx), Trunc(ty));
  // The pose keeps the fractional shift, although the points were placed with the truncated one.
  scale_ = static_cast<float>(scale);
  angle_ = static_cast<float>(theta);
  shiftX_ = tx;
  shiftY_ = ty;
  // The starting shape is also the reference from which the first fit measures how far the search
  // moved each point.
  s_ = x_;
  b_.fill(0.0f);
}

// Builds the row of pixel positions across the outline at point i, centred on the point. The line
// stays undefined when the neighbours give no direction.
ActiveShapeModel::SearchLine ActiveShapeModel::ComputeSearchLine(int i) const {
  SearchLine line;
  int prev = 0, next = 0;
  GetPointNeighbours(i, prev, next);
  const int px = Trunc(x_[i].x), py = Trunc(x_[i].y);
  const int d1x = px - Trunc(x_[next].x), d1y = py - Trunc(x_[next].y);
  const int d2x = px - Trunc(x_[prev].x), d2y = py - Trunc(x_[prev].y);
  const double l1 = std::sqrt(double(d1x) * d1x + double(d1y) * d1y);
  const double l2 = std::sqrt(double(d2x) * d2x + double(d2y) * d2y);
  // A point that falls on a neighbour has no direction to it, and the divisions below would be by
  // zero.
  if (l1 == 0.0 || l2 == 0.0) return line;
  // The difference of the two unit vectors is the tangent (tx, ty). Up to a common factor num is
  // tx and den is -ty, so num / den is the slope of the normal. Neighbours at (0, 0) and (20, 0)
  // around (10, 0) give num -200 and den 0, a vertical normal.
  const double num = l2 * d1x - l1 * d2x;
  const double den = l1 * d2y - l2 * d1y;
  // Both are zero when the neighbours lie in the same direction, which leaves no tangent.
  if (num == 0.0 && den == 0.0) return line;
  // An infinite slope works further down: off / m becomes zero and x stays at the point's column.
  const double m = den != 0.0 ? num / den : std::copysign(std::numeric_limits<double>::infinity(), num);
  double nx = d1x / l1 + d2x / l2, ny = d1y / l1 + d2y / l2;
  if (nx == 0.0 && ny == 0.0) {
    nx = d1y;
    ny = d1x;
  }
  // A normal has two opposite directions. The one met first when turning counterclockwise from d1
  // is kept, so the side on which a profile begins follows from the order of the neighbours. The
  // stored mean profiles are compared entry by entry, so a reversed line would not match them.
  const double alpha = PolarAngle(d1x, d1y);
  double beta = PolarAngle(nx, ny) - alpha, gamma = PolarAngle(-nx, -ny) - alpha;
  if (beta < 0) beta += 2 * kPi;
  if (gamma < 0) gamma += 2 * kPi;
  if (gamma < beta) {
    nx = -nx;
    ny = -ny;
  }
  line.defined = true;
  line.slope = m;
  line.nx = nx;
  line.ny = ny;
  const int c = kSearchLength / 2;
  // Stepping along the axis on which the line moves faster gives neighbouring entries a full pixel
  // of distance. At slope 0.5 an offset of 2 in x moves y by 1.
  const bool shallow = std::fabs(m) < 1.0;
  const bool reversed = shallow ? nx <= 0 : ny <= 0;
  for (int j = 0; j <= kSearchLength; ++j) {
    const int off = j - c;
    int x, y;
    if (shallow) {
      x = px + off;
      y = Trunc(py + off * m);
    } else {
      y = Trunc(py + off + 0.5);
      x = Trunc(px + off / m + 0.5);
    }
    // Filling from the far end when the normal points to lower coordinates makes the index grow
    // along (nx, ny). The limits include width_ and height_ themselves, so readers of the image
    // must clamp once more.
    line.positions[reversed ? kSearchLength - j : j] = {ClampTo(x, 0, width_), ClampTo(y, 0, height_)};
  }
  return line;
}

// Turns the samples around position j into normalised gray differences. It needs 6 positions on
// either side of j and returns false for a flat stretch, whose profile is then all zeros.
bool ActiveShapeModel::SampleProfile(const SearchLine& line, int j, double profile[kProfileLength]) const {
  // A sample is read one row above its position; samples off the image take the nearest edge.
  double g[kProfileLength + 1];
  // Thirteen samples, j - 6 to j + 6, give the twelve differences.
  for (int q = 0; q <= kProfileLength; ++q) {
    const auto& pos = line.positions[static_cast<size_t>(j - kProfileLength / 2 + q)];
    const int col = ClampTo(pos[0], 0, width_ - 1);
    const int row = ClampTo(pos[1] - 1, 0, height_ - 1);
    g[q] = Pixel(col, row);
  }
  double total = 0.0;
  for (int q = 0; q < kProfileLength; ++q) {
    profile[q] = g[q + 1] - g[q];
    total += std::fabs(profile[q]);
  }
  // Nothing varies here, and dividing by the total would be dividing by zero.
  if (total == 0.0) return false;
  // Differences cancel a constant brightness and the division cancels contrast: steps of 0, 20 and
  // -20 become 0, 0.5 and -0.5.
  for (int q = 0; q < kProfileLength; ++q) profile[q] /= total;
  return true;
}

// Squared Mahalanobis distance between the profile at position j and the mean profile of point i,
// using the stored inverse covariance. A flat profile gets infinity, so it can never beat another
// position.
double ActiveShapeModel::ProfileDistance(int i, const SearchLine& line, int j) const {
  double diff[kProfileLength];
  if (!SampleProfile(line, j, diff)) return std::numeric_limits<double>::infinity();
  const float* mean = data_.meanProfiles.data() + static_cast<size_t>(i) * kProfileLength;
  for (int q = 0; q < kProfileLength; ++q) diff[q] -= mean[q];
  const float* cov = data_.inverseCovariances.data() + static_cast<size_t>(i) * kProfileLength * kProfileLength;
  double d = 0.0;
  for (int a = 0; a < kProfileLength; ++a)
    for (int b = 0; b < kProfileLength; ++b) d += diff[a] * diff[b] * cov[a * kProfileLength + b];
  return d;
}

namespace {

using DistanceLanes = double[kProfileLength][ActiveShapeModel::kDistanceBatch];

// Each lane's sum of diff[a] diff[b] cov[a][b] over a, then b, in ProfileDistance's order.
template <typename Lanes>
__attribute__((always_inline)) inline void SumProfileFormsIn(const DistanceLanes& diff, const float* cov, double* out) {
  // W doubles fit one vector and G vectors make up a batch, so kDistanceBatch must be a multiple
  // of W.
  constexpr int L = kProfileLength, W = sizeof(Lanes) / sizeof(double), G = ActiveShapeModel::kDistanceBatch / W;
  Lanes d[G] = {}, x[L][G];
  // Copying the plain doubles into vector variables avoids any demand on the alignment of the
  // caller's array.
  std::memcpy(x, diff, sizeof x);
  for (int a = 0; a < L; ++a)
    for (int b = 0; b < L; ++b) {
      const double w = cov[a * L + b];
      for (int g = 0; g < G; ++g) d[g] += x[a][g] * x[b][g] * w;
    }
  std::memcpy(out, d, sizeof d);
}

using TwoLanes = double __attribute__((vector_size(16)));
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
using FourLanes = double __attribute__((vector_size(32)));
// The target names AVX2 alone, which does not switch on fused multiply-add; that would round
// differently from the two-lane form.
__attribute__((target("avx2"))) void SumProfileFormsAvx2(const DistanceLanes& diff, const float* cov, double* out) {
  SumProfileFormsIn<FourLanes>(diff, cov, out);
}
#endif

void SumProfileForms(const DistanceLanes& diff, const float* cov, double* out) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return SumProfileFormsAvx2(diff, cov, out);
#endif
  SumProfileFormsIn<TwoLanes>(diff, cov, out);
}

}  // namespace

// Computes ProfileDistance for count neighbouring positions at once. count may not exceed
// kDistanceBatch, the size of the local arrays.
void ActiveShapeModel::ProfileDistances(int i, const SearchLine& line, int first, int count, double* out) const {
  // Lane k is position first + k; each lane's sum takes ProfileDistance's operations in its order.
  constexpr int L = kProfileLength, N = kDistanceBatch;
  // Lanes beyond count stay zero; they are summed along with the rest but never copied out.
  double diff[L][N] = {};
  bool flat[N] = {};
  const float* mean = data_.meanProfiles.data() + static_cast<size_t>(i) * L;
  for (int k = 0; k < count; ++k) {
    double profile[L];
    // A flat profile still fills its lane with defined numbers, and its sum is replaced by
    // infinity at the end.
    flat[k] = !SampleProfile(line, first + k, profile);
    for (int q = 0; q < L; ++q) diff[q][k] = profile[q] - mean[q];
  }
  double d[N];
  SumProfileForms(diff, data_.inverseCovariances.data() + static_cast<size_t>(i) * L * L, d);
  for (int k = 0; k < count; ++k) out[k] = flat[k] ? std::numeric_limits<double>::infinity() : d[k];
}

// Moves every point to the position on its line whose profile fits best. The new places collect in
// a copy, so each line is computed from the points as they were and the order of the points does
// not matter.
void ActiveShapeModel::SearchProfiles(int iteration) {
  if (width_ < 1 || height_ < 1) return;
  std::array<FloatPoint, kPointCount> moved = x_;
  const int c = kSearchLength / 2;
  for (int i = 0; i < kPointCount; ++i) {
    const SearchLine line = ComputeSearchLine(i);
    if (!line.defined) continue;  // an undefined normal: the point keeps its place
    const int r = SearchHalfRange(i, iteration);
    // Without any informative profile the point stays at the centre of its line.
    double best = std::numeric_limits<double>::infinity();
    int winner = c;
    // A half range of 4 means 9 candidates, c - 4 to c + 4, and the last batch takes whatever
    // number is left. The strict comparison keeps the lower index on a tie and never accepts
    // infinity.
    for (int from = c - r; from <= c + r; from += kDistanceBatch) {
      const int n = std::min(kDistanceBatch, c + r + 1 - from);
      double d[kDistanceBatch];
      ProfileDistances(i, line, from, n, d);
      for (int k = 0; k < n; ++k)
        if (d[k] < best) {
          best = d[k];
          winner = from + k;
        }
    }
    moved[i] = {static_cast<float>(line.positions[winner][0]), static_cast<float>(line.positions[winner][1])};
  }
  // Line positions may equal width_ or height_, one past the last pixel, so they are brought back
  // into the image here, together with the points that kept their place.
  for (FloatPoint& p : moved) {
    p.x = ClampTo(p.x, 0.0f, static_cast<float>(width_ - 1));
    p.y = ClampTo(p.y, 0.0f, static_cast<float>(height_ - 1));
  }
  x_ = moved;
}

// The output must be a separate buffer, since writing over the input would destroy entries still
// to be read.
void ActiveShapeModel::TransposeMatrix(const float* a, int rows, int cols, float* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) out[At(c, r)] = a[At(r, c)];
}

// Adds up each row in long double and rounds to float once, when the row is stored. out must not
// be b, whose rows are needed again for every later row of a.
void ActiveShapeModel::MultiplyMatrices(const float* a, int rows, int inner, const float* b, int cols, float* out) {
  std::vector<long double> acc(static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r) {
    std::fill(acc.begin(), acc.end(), 0.0L);
    for (int k = 0; k < inner; ++k) {
      const long double av = a[At(r, k)];
      if (av == 0.0L) continue;  // adds nothing; most of the weight matrix is zero
      const float* brow = b + At(k, 0);
      for (int c = 0; c < cols; ++c) acc[static_cast<size_t>(c)] += av * brow[c];
    }
    for (int c = 0; c < cols; ++c) out[At(r, c)] = static_cast<float>(acc[static_cast<size_t>(c)]);
  }
}

// Lists the nonzero columns row by row; those of row k lie between rowStart[k] and rowStart[k +
// 1]. Nonzeros in columns 0 and 2 of row 0 and column 1 of row 1 give columns 0, 2, 1 and rowStart
// 0, 2, 3.
ActiveShapeModel::Sparsity ActiveShapeModel::FindNonzero(const float* b, int rows, int cols) {
  Sparsity nz;
  nz.rowStart.assign(static_cast<size_t>(rows) + 1, 0);
  nz.columns.reserve(static_cast<size_t>(rows) * 4);
  for (int k = 0; k < rows; ++k) {
    const float* brow = b + At(k, 0);
    for (int c = 0; c < cols; ++c)
      if (brow[c] != 0.0f) nz.columns.push_back(c);
    nz.rowStart[static_cast<size_t>(k) + 1] = static_cast<int>(nz.columns.size());
  }
  return nz;
}

void ActiveShapeModel::MultiplyBySparse(const float* a, int rows, int inner, const float* b, int cols, float* out) {
  MultiplyBySparse(a, rows, inner, b, cols, FindNonzero(b, inner, cols), out);
}

// Product with a sparse left factor: nz must describe a, and must be rebuilt whenever a changes.
void ActiveShapeModel::MultiplySparseBy(const float* a, int rows, const Sparsity& nz, const float* b, int cols,
                                        float* out) {
  // The zero entries MultiplyMatrices skips are exactly those left out here, in the same order.
  std::vector<long double> acc(static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r) {
    std::fill(acc.begin(), acc.end(), 0.0L);
    for (int i = nz.rowStart[static_cast<size_t>(r)]; i < nz.rowStart[static_cast<size_t>(r) + 1]; ++i) {
      const int k = nz.columns[static_cast<size_t>(i)];
      const long double av = a[At(r, k)];
      const float* brow = b + At(k, 0);
      for (int c = 0; c < cols; ++c) acc[static_cast<size_t>(c)] += av * brow[c];
    }
    for (int c = 0; c < cols; ++c) out[At(r, c)] = static_cast<float>(acc[static_cast<size_t>(c)]);
  }
}

// Product with a sparse right factor: here nz describes b, with one entry range for each of its
// inner rows.
void ActiveShapeModel::MultiplyBySparse(const float* a, int rows, int inner, const float* b, int cols,
                                        const Sparsity& nz, float* out) {
  // A zero entry adds a zero product, which leaves a sum that started at +0 unchanged; only an
  // infinite or NaN factor needs the whole row, where the zero products are NaN.
  const std::vector<int>& nonzero = nz.columns;
  const std::vector<int>& rowStart = nz.rowStart;
  std::vector<long double> acc(static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r) {
    std::fill(acc.begin(), acc.end(), 0.0L);
    for (int k = 0; k < inner; ++k) {
      const long double av = a[At(r, k)];
      if (av == 0.0L) continue;
      const float* brow = b + At(k, 0);
      if (std::isfinite(av)) {
        for (int i = rowStart[static_cast<size_t>(k)]; i < rowStart[static_cast<size_t>(k) + 1]; ++i) {
          const int c = nonzero[static_cast<size_t>(i)];
          acc[static_cast<size_t>(c)] += av * brow[c];
        }
      } else {
        for (int c = 0; c < cols; ++c) acc[static_cast<size_t>(c)] += av * brow[c];
      }
    }
    for (int c = 0; c < cols; ++c) out[At(r, c)] = static_cast<float>(acc[static_cast<size_t>(c)]);
  }
}

// Gaussian elimination on copies, so a and b stay intact. Returns false for a size out of range or
// a singular matrix, and x is not written then.
bool ActiveShapeModel::SolveLinearSystem(int n, const float* a, const float* b, float* x) {
  if (n < 1 || n > D) return false;
  // The last row needs only its first n entries: for n = 4 the copy is 3 * 280 + 4 = 844 floats.
  std::vector<float> m(a, a + At(n - 1, 0) + n);
  std::vector<float> v(b, b + n);
  for (int i = 0; i < n; ++i) {
    // Rows are exchanged only when the pivot is exactly zero, with the first lower row that has
    // something in this column. The right-hand side must be exchanged too, or the equations would
    // be mixed up.
    if (m[At(i, i)] == 0.0f) {
      int swap = -1;
      for (int g = i + 1; g < n; ++g)
        if (m[At(g, i)] != 0.0f) {
          swap = g;
          break;
        }
      if (swap < 0) return false;
      for (int c = 0; c < n; ++c) std::swap(m[At(i, c)], m[At(swap, c)]);
      std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(swap)]);
    }
    // The pivot is copied first because the division turns its own entry into 1 while the row is
    // still being divided.
    const float pivot = m[At(i, i)];
    for (int c = 0; c < n; ++c) m[At(i, c)] /= pivot;
    v[static_cast<size_t>(i)] /= pivot;
    for (int g = i + 1; g < n; ++g) {
      // The factor is copied for the same reason: the subtraction below changes that entry and the
      // loop still needs its old value.
      const float e = m[At(g, i)];
      if (e == 0.0f) continue;
      for (int c = 0; c < n; ++c) m[At(g, c)] -= e * m[At(i, c)];
      v[static_cast<size_t>(g)] -= e * v[static_cast<size_t>(i)];
    }
  }
  // Back substitution from the last unknown up. The diagonal is 1 by now, so no division is left.
  for (int i = n - 1; i >= 0; --i) {
    float s = v[static_cast<size_t>(i)];
    for (int j = i + 1; j < n; ++j) s -= m[At(i, j)] * x[j];
    x[i] = s;
  }
  return true;
}

// Solves one system for each unit vector; each solution is a column of the inverse. Whether
// elimination fails depends on a alone, so a singular matrix fails at the first column, before out
// is touched.
bool ActiveShapeModel::InvertMatrix(int n, const float* a, float* out) {
  if (n < 1 || n > D) return false;
  std::vector<float> e(static_cast<size_t>(n)), col(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    std::fill(e.begin(), e.end(), 0.0f);
    e[static_cast<size_t>(k)] = 1.0f;
    if (!SolveLinearSystem(n, a, e.data(), col.data())) return false;
    for (int r = 0; r < n; ++r) out[At(r, k)] = col[static_cast<size_t>(r)];
  }
  return true;
}

// Fits pose and modes to the searched points in x_. It returns 1 when the shape has settled and 0
// otherwise. The early returns also give 0 and leave the pose, the mode weights and x_ as they
// were.
int ActiveShapeModel::FitShape() {
  if (!hasData_) return 0;
  constexpr int N = kShapeLength;
  std::array<FloatPoint, kPointCount> dx;
  for (int p = 0; p < kPointCount; ++p) {
    y_[At(2 * p, 0)] = x_[p].x;
    y_[At(2 * p + 1, 0)] = x_[p].y;
    // How far the search moved each point away from the last fitted shape.
    dx[p] = {x_[p].x - s_[p].x, x_[p].y - s_[p].y};
  }
  const float* w = data_.weights.data();
  // Two rows per point for the unknowns a, b, tx and ty: x' = a x - b y + tx and y' = a y + b x +
  // ty. This form is linear in the unknowns, so a turn and a scale come out of one linear solve.
  for (int p = 0; p < kPointCount; ++p) {
    float* r0 = &a_[At(2 * p, 0)];
    float* r1 = &a_[At(2 * p + 1, 0)];
    r0[0] = s_[p].x; r0[1] = -s_[p].y; r0[2] = 1.0f; r0[3] = 0.0f;
    r1[0] = s_[p].y; r1[1] = s_[p].x;  r1[2] = 0.0f; r1[3] = 1.0f;
  }
  // Solves the weighted least squares through M = At W W A; the result is M^-1 At W W y. The
  // products alternate between p1_ and p2_ because a product may not overwrite a factor it is
  // still reading.
  TransposeMatrix(a_.data(), N, 4, at_.data());
  MultiplySparseBy(w, N, weightsNonzero_, a_.data(), 4, p1_.data());   // P1 = W A
  MultiplySparseBy(w, N, weightsNonzero_, p1_.data(), 4, p2_.data());  // P2 = W P1
  // Four rows at the common stride D, although only four columns are used.
  float m[4 * D] = {}, minv[4 * D] = {};
  MultiplyMatrices(at_.data(), 4, N, p2_.data(), 4, m);  // M = At P2
  // A shape collapsed onto one point gives no similarity: skip the fit.
  if (!InvertMatrix(4, m, minv)) return 0;
  MultiplyMatrices(minv, 4, 4, at_.data(), N, p1_.data());  // P3 = M^-1 At
  MultiplyBySparse(p1_.data(), 4, N, w, N, weightsNonzero_, p2_.data());  // P4 = P3 W
  MultiplyBySparse(p2_.data(), 4, N, w, N, weightsNonzero_, p1_.data());  // P5 = P4 W
  float res[4 * D] = {};
  MultiplyMatrices(p1_.data(), 4, N, y_.data(), 1, res);
  const double a = res[At(0, 0)], b = res[At(1, 0)];
  // A zero here has no quotient b / a, so the round ends before anything is changed.
  if (a == 0.0) return 0;
  // a is scale times cosine and b is scale times sine. With a = 1 and b = 1 the step is a turn of
  // 45 degrees and a scale of about 1.414. For a negative a the angle stays within a quarter turn
  // and the scale turns negative, which amounts to the same mapping.
  const double thetaStep = std::atan(b / a);
  const double scaleStep = a / std::cos(thetaStep);
  const double newScale = static_cast<double>(scale_) * scaleStep;
  // The scale is divided by further down, so a zero or non-finite one must be caught before the
  // pose is updated.
  if (!std::isfinite(newScale) || newScale == 0.0 || !std::isfinite(thetaStep)) return 0;
  scaleStep_ = static_cast<float>(scaleStep);
  angleStep_ = static_cast<float>(thetaStep);
  // The fit's similarity turns and scales about the image's corner, so composed with the pose it
  // turns and scales the pose's shift too. Its shift alone left each fit off by that much, and on
  // some turned heads the search swung wider every round until the shape left the image.
  shiftStepX_ = static_cast<float>((a - 1.0) * shiftX_ - b * shiftY_ + res[At(2, 0)]);
  shiftStepY_ = static_cast<float>(b * shiftX_ + (a - 1.0) * shiftY_ + res[At(3, 0)]);

  std::array<FloatPoint, kPointCount> fpts;
  for (int p = 0; p < kPointCount; ++p) fpts[p] = {f_[2 * p], f_[2 * p + 1]};
  // Places the model shape with the old scale and angle, so this must precede the pose update. The
  // old shift is left out because it cancels: adding it and then removing old shift plus step
  // leaves only minus the step.
  TransformShape(fpts.data(), g_.data(), scale_, angle_, 0.0, 0.0);
  for (int p = 0; p < kPointCount; ++p) {
    g_[p].x = g_[p].x - shiftStepX_ + dx[p].x;
    g_[p].y = g_[p].y - shiftStepY_ + dx[p].y;
  }
  scale_ = scale_ * scaleStep_;
  angle_ = angle_ + angleStep_;
  shiftX_ = shiftX_ + shiftStepX_;
  shiftY_ = shiftY_ + shiftStepY_;

  std::array<FloatPoint, kPointCount> model;
  // Undoes the new scale and angle, which brings the wanted points into model coordinates. What
  // differs from f_ there is what the pose could not explain, and it is left to the modes.
  TransformShape(g_.data(), model.data(), 1.0 / scale_, -static_cast<double>(angle_), 0.0, 0.0);
  for (int p = 0; p < kPointCount; ++p) {
    l_[2 * p] = model[p].x - f_[2 * p];
    l_[2 * p + 1] = model[p].y - f_[2 * p + 1];
  }
  std::array<float, kModeCount> delta;
  const float* phiT = data_.modesTransposed.data();
  for (int j = 0; j < kModeCount; ++j) {
    long double cj = 0.0L;
    // Projects the remaining difference on mode j to get the change wanted in its weight.
    for (int i = 0; i < N; ++i) cj += static_cast<long double>(phiT[At(j, i)]) * l_[i];
    // A negative eigenvalue counts as zero, which avoids the root of a negative number and pins
    // that mode at weight 0.
    const double lambda = std::max(0.0, static_cast<double>(data_.eigenvalues[At(j, j)]));
    // The first four modes may reach two standard deviations, the others one. With an eigenvalue
    // of 25 the limits are 10 and 5: a weight of 8 with a wanted change of 4 stops at 10 for an
    // early mode.
    const double limit = (j < 4 ? 2.0 : 1.0) * std::sqrt(lambda);
    const float updated = static_cast<float>(ClampTo(static_cast<double>(b_[j]) + static_cast<double>(cj), -limit, limit));
    // Only the part of the change that the limit let through is passed on, 2 of the 4 in that
    // case, so f_ stays in step with b_.
    delta[j] = updated - b_[j];
    b_[j] = updated;
  }
  const float* phi = data_.modes.data();
  for (int i = 0; i < N; ++i) {
    long double sum = 0.0L;
    for (int j = 0; j < kModeCount; ++j) sum += static_cast<long double>(phi[At(i, j)]) * delta[j];
    f_[i] = static_cast<float>(f_[i] + sum);
  }
  for (int p = 0; p < kPointCount; ++p) fpts[p] = {f_[2 * p], f_[2 * p + 1]};
  std::array<FloatPoint, kPointCount> t;
  TransformShape(fpts.data(), t.data(), scale_, angle_, shiftX_, shiftY_);
  double change = 0.0;
  for (int p = 0; p < kPointCount; ++p) {
    // Points are held one pixel inside the image border.
    t[p].x = ClampTo(t[p].x, 1.0f, static_cast<float>(width_ - 2));
    t[p].y = ClampTo(t[p].y, 1.0f, static_cast<float>(height_ - 2));
    const double ex = t[p].x - previous_[p].x, ey = t[p].y - previous_[p].y;
    change += std::sqrt(ex * ex + ey * ey);
  }
  // Both start the next round from the fitted shape, so the next difference between them is purely
  // what the search moved.
  x_ = t;
  s_ = t;
  // The sum runs over all 103 points, so 90 means an average move of about 0.87 pixels. previous_
  // is replaced only when the shape has not settled yet.
  if (change < 90.0) return 1;
  previous_ = t;
  return 0;
}

}  // namespace lankor
