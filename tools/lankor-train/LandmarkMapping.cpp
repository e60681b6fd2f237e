/*
 * Builds the 103-point layout from a 68-point annotation and mirrors it. Outline, upper brow edges
 * and eyelids are resampled along the annotated lines, most lip points are copied, and points
 * without an annotated counterpart are constructed: lower brow edges from the brow chord, nose
 * sides from a fitted template. MapToLayout fixes which number each point has, and
 * MirrorPermutation and GroupOfPoint repeat that numbering by hand, so the three must change
 * together.
 */
#include "tools/lankor-train/LandmarkMapping.h"

#include <cmath>

#include "kalyra/renderer/LandmarkModel.h"

namespace lankor_train {
namespace {

// Both ends are included, so 36 to 41 averages six points.
Pt Centroid(const Annotation& a, int first, int last) {
  Pt c;
  for (int i = first; i <= last; ++i) {
    c.x += a[i].x;
    c.y += a[i].y;
  }
  const int n = last - first + 1;
  return {c.x / n, c.y / n};
}

// The order of the indices is kept and sets the direction in which a line is resampled.
std::vector<Pt> Pick(const Annotation& a, std::initializer_list<int> idx) {
  std::vector<Pt> out;
  for (int i : idx) out.push_back(a[i]);
  return out;
}

// The lower brow edge: upper points moved along the downward normal of the brow chord.
Pt MoveDown(Pt p, Pt from, Pt to, double distance) {
  double nx = -(to.y - from.y), ny = to.x - from.x;
  const double len = std::hypot(nx, ny);
  if (len == 0) return {p.x, p.y + distance};
  nx /= len;
  ny /= len;
  // Image y grows downwards, so a normal with negative y points up and is turned round. This makes
  // the result independent of the chord's direction: from (10, 0) to (0, 0) gives (0, -1), which
  // becomes (0, 1).
  if (ny < 0) { nx = -nx; ny = -ny; }
  return {p.x + nx * distance, p.y + ny * distance};
}

// Least-squares affine map from src to dst (x' = a x + b y + c, y' = d x + e y + f).
struct Affine {
  // The defaults are the identity map, which FitAffine returns when it cannot solve.
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
  Pt operator()(Pt p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
};

// src and dst must be equally long, with dst[i] the target of src[i]. The x and y targets share
// one matrix and differ only in the right-hand side, so it is built once and solved twice.
Affine FitAffine(const std::vector<Pt>& src, const std::vector<Pt>& dst) {
  // Normal equations with the 3 x 3 matrix of (x, y, 1) sums, solved by Cramer's rule.
  double sxx = 0, sxy = 0, sx = 0, syy = 0, sy = 0, n = 0;
  double bx[3] = {0, 0, 0}, by[3] = {0, 0, 0};
  for (size_t i = 0; i < src.size(); ++i) {
    const Pt s = src[i], t = dst[i];
    sxx += s.x * s.x; sxy += s.x * s.y; sx += s.x; syy += s.y * s.y; sy += s.y; n += 1;
    bx[0] += s.x * t.x; bx[1] += s.y * t.x; bx[2] += t.x;
    by[0] += s.x * t.y; by[1] += s.y * t.y; by[2] += t.y;
  }
  const double m[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, n}};
  auto det3 = [](const double q[3][3]) {
    return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
           q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
  };
  const double det = det3(m);
  Affine t;
  // The determinant vanishes when there are fewer than three points or all lie on one line, which
  // leaves the map undetermined.
  if (std::fabs(det) < 1e-9) return t;
  auto solve = [&](const double b[3], double out[3]) {
    for (int col = 0; col < 3; ++col) {
      double q[3][3];
      // Cramer's rule: the column of the wanted unknown is replaced by the right-hand side.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) q[r][c] = c == col ? b[r] : m[r][c];
      out[col] = det3(q) / det;
    }
  };
  double rx[3], ry[3];
  solve(bx, rx);
  solve(by, ry);
  t.a = rx[0]; t.b = rx[1]; t.c = rx[2];
  t.d = ry[0]; t.e = ry[1]; t.f = ry[2];
  return t;
}

Pt FromTemplate(int landmark) {
  return {static_cast<double>(kDefaultLandmarkTemplate[landmark].x),
          static_cast<double>(kDefaultLandmarkTemplate[landmark].y)};
}

}  // namespace

// Walks the line once, as the wanted length s only grows and seg never has to go back. For (0, 0),
// (4, 0), (4, 6) and count 6 the total is 10 and the step 2; k = 3 gives s = 6, which lies 2 of 6
// along the second segment, at (4, 2).
std::vector<Pt> ResampleByArcLength(const std::vector<Pt>& poly, int count) {
  std::vector<Pt> out;
  if (poly.empty() || count <= 0) return out;
  if (poly.size() == 1 || count == 1) return std::vector<Pt>(static_cast<size_t>(count), poly.front());
  std::vector<double> cum{0};
  for (size_t i = 1; i < poly.size(); ++i)
    cum.push_back(cum.back() + std::hypot(poly[i].x - poly[i - 1].x, poly[i].y - poly[i - 1].y));
  const double total = cum.back();
  size_t seg = 1;
  for (int k = 0; k < count; ++k) {
    const double s = total * k / (count - 1);
    while (seg + 1 < poly.size() && cum[seg] < s) ++seg;
    const double len = cum[seg] - cum[seg - 1];
    // Repeated points make a segment of length zero, which must not be divided by.
    const double t = len > 0 ? (s - cum[seg - 1]) / len : 0;
    out.push_back({poly[seg - 1].x + t * (poly[seg].x - poly[seg - 1].x),
                   poly[seg - 1].y + t * (poly[seg].y - poly[seg - 1].y)});
  }
  // Sets the end exactly, free of rounding in the interpolation.
  out.back() = poly.back();
  return out;
}

double InterOcular(const Annotation& a) {
  const Pt l = Centroid(a, 36, 41), r = Centroid(a, 42, 47);
  return std::hypot(r.x - l.x, r.y - l.y);
}

// The order of the steps matters: the lower brow edges and the brow centres are computed from
// layout points written earlier in this method.
Layout MapToLayout(const Annotation& a, Pt eyeOffset) {
  Layout L{};
  const double iod = InterOcular(a);
  auto put = [&](int first, const std::vector<Pt>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) L[first + static_cast<int>(i)] = pts[i];
  };
  // Outline: each half of the jaw separately, so the chin (8) lands on 12.
  put(0, ResampleByArcLength(Pick(a, {0, 1, 2, 3, 4, 5, 6, 7, 8}), 13));
  // Starts at 12 again and writes the chin a second time with the same point.
  put(12, ResampleByArcLength(Pick(a, {8, 9, 10, 11, 12, 13, 14, 15, 16}), 13));
  // Brow on the image's right: outer end 26 to inner end 22, lower edge 0.10 IOD below.
  put(25, ResampleByArcLength(Pick(a, {26, 25, 24, 23, 22}), 5));
  // Runs back from the inner end: 30 lies below 28, 31 below 27 and 32 below 26. The two ends have
  // no lower point, so 25 to 32 form a closed loop of eight.
  for (int i = 0; i < 3; ++i) L[30 + i] = MoveDown(L[28 - i], L[25], L[29], 0.10 * iod);
  // Brow on the image's left: inner end 21 to outer end 17.
  put(33, ResampleByArcLength(Pick(a, {21, 20, 19, 18, 17}), 5));
  for (int i = 0; i < 3; ++i) L[38 + i] = MoveDown(L[36 - i], L[33], L[37], 0.10 * iod);
  // Eyes: corners, then the three inner points of each lid resampled.
  auto lid = [&](std::initializer_list<int> idx) {
    // Five samples include both corners, which are stored separately, so the first and last are
    // cut off and three remain.
    auto r = ResampleByArcLength(Pick(a, idx), 5);
    return std::vector<Pt>(r.begin() + 1, r.end() - 1);
  };
  L[41] = a[36];
  // The lower lid runs from the outer to the inner corner and the upper lid back, so 41 to 48 go
  // once round the eye.
  put(42, lid({36, 41, 40, 39}));
  L[45] = a[39];
  put(46, lid({39, 38, 37, 36}));
  L[49] = a[42];
  put(50, lid({42, 47, 46, 45}));
  L[53] = a[45];
  put(54, lid({45, 44, 43, 42}));
  const Pt le = Centroid(a, 36, 41), re = Centroid(a, 42, 47);
  L[57] = {le.x - 0.09 * iod, le.y};
  L[58] = {le.x + 0.09 * iod, le.y};
  L[59] = {re.x - 0.09 * iod, re.y};
  L[60] = {re.x + 0.09 * iod, re.y};
  // Nose sides from the template, mapped by the eye inner corners, alar points and nose bottom.
  const Affine t = FitAffine({FromTemplate(48), FromTemplate(52), FromTemplate(64), FromTemplate(68), FromTemplate(66)},
                             {a[39], a[42], a[31], a[35], a[33]});
  // Here the template's numbers run one below the layout's: 61 comes from 60 and 70 from 69.
  for (int i = 0; i < 4; ++i) {
    L[61 + i] = t(FromTemplate(60 + i));
    L[70 + i] = t(FromTemplate(69 + i));
  }
  put(65, Pick(a, {31, 32, 33, 34, 35}));
  // Lips.
  put(74, Pick(a, {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
  put(86, Pick(a, {60, 61, 62, 63, 64}));
  {
    // The mouth corners already sit in 90 and 86, so only the five inner samples of the seven go
    // to 91 to 95.
    auto r = ResampleByArcLength(Pick(a, {64, 65, 66, 67, 60}), 7);
    put(91, std::vector<Pt>(r.begin() + 1, r.end() - 1));
  }
  L[96] = {le.x + eyeOffset.x * iod, le.y + eyeOffset.y * iod};
  L[97] = {re.x + eyeOffset.x * iod, re.y + eyeOffset.y * iod};
  L[98] = a[29];
  L[99] = a[28];
  L[102] = a[30];
  // Averages the eight points of one brow loop, so both edges must be in place.
  auto loop = [&](int first) {
    Pt c;
    for (int i = 0; i < 8; ++i) { c.x += L[first + i].x; c.y += L[first + i].y; }
    return Pt{c.x / 8, c.y / 8};
  };
  L[100] = loop(33);
  L[101] = loop(25);
  return L;
}

// Built once, on the first call. Every entry swaps two points or keeps one, so applying the
// permutation twice gives the start again.
const std::array<int, kLayoutCount>& MirrorPermutation() {
  static const std::array<int, kLayoutCount> perm = [] {
    std::array<int, kLayoutCount> p{};
    // Starting from the identity leaves the midline points 98, 99 and 102, which no pair below
    // names, where they are.
    for (int i = 0; i < kLayoutCount; ++i) p[i] = i;
    auto pair = [&](int a, int b) { p[a] = b; p[b] = a; };
    for (int i = 0; i <= 24; ++i) p[i] = 24 - i;
    // The lists match by position along the brow, outer end with outer end: 25 with 37, and lower
    // point 30 with 40, both next to the inner end.
    const int browR[8] = {25, 26, 27, 28, 29, 30, 31, 32}, browL[8] = {37, 36, 35, 34, 33, 40, 39, 38};
    for (int i = 0; i < 8; ++i) pair(browR[i], browL[i]);
    const int eyeL[8] = {41, 42, 43, 44, 45, 46, 47, 48}, eyeR[8] = {53, 52, 51, 50, 49, 56, 55, 54};
    for (int i = 0; i < 8; ++i) pair(eyeL[i], eyeR[i]);
    pair(57, 60);
    pair(58, 59);
    // 61 swaps with 73 and 65 with 69, while 67 at the nose bottom maps to itself.
    for (int i = 61; i <= 73; ++i) p[i] = 134 - i;
    pair(74, 80);
    for (int i = 0; i < 5; ++i) { p[75 + i] = 79 - i; p[81 + i] = 85 - i; }
    for (int i = 0; i < 5; ++i) { p[86 + i] = 90 - i; p[91 + i] = 95 - i; }
    pair(96, 97);
    pair(100, 101);
    return p;
  }();
  return perm;
}

// Each range test relies on the ones before it. The single points from 96 up must be named, since
// otherwise they would fall through to InnerLip.
PointGroup GroupOfPoint(int i) {
  if (i <= 24) return PointGroup::Outline;
  if (i <= 40 || i == 100 || i == 101) return PointGroup::Brows;
  if (i <= 60 || i == 96 || i == 97) return PointGroup::Eyes;
  if (i <= 73 || i == 98 || i == 99 || i == 102) return PointGroup::Nose;
  if (i <= 85) return PointGroup::OuterLip;
  return PointGroup::InnerLip;
}

Layout MirrorLayout(const Layout& l, int width) {
  Layout out{};
  const auto& perm = MirrorPermutation();
  // Flipping x alone would leave a left-eye number on the right eye, so each point also moves to
  // its partner's index. With width 400, x = 0 becomes 399.
  for (int i = 0; i < kLayoutCount; ++i) out[perm[i]] = Pt{(width - 1) - l[i].x, l[i].y};
  return out;
}

}  // namespace lankor_train
