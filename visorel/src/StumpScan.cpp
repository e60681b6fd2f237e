#include "visorel/src/StumpScan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/VectorUnits.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#define VISOREL_EIGHT_WIDE 1
#else
#define VISOREL_EIGHT_WIDE 0
#endif

namespace visorel {
namespace {

std::atomic<bool> g_enabled{true};

#if VISOREL_EIGHT_WIDE
#define VISOREL_AVX2 __attribute__((target("avx2")))
// For the small reads inside the stage loops: a call per rectangle costs more than the read.
#define VISOREL_AVX2_INLINE __attribute__((target("avx2"), always_inline))

// One classifier at this window size, with everything its evaluation reads in one record.
struct Stump {
  std::int32_t rect[3][4];  // corner offsets in the sum image from the window's top-left corner
  float weight[3];
  double threshold;  // the float of the cascade, widened once: the product with the norm is in double
  double alpha[2];  // the value below, and at or above, threshold x norm
  bool third;       // whether the third rectangle is added
  // For the decision in floats: the threshold as it was read, and alpha[1] - alpha[0].
  float thresholdF;
  double delta;
};

struct Stage {
  int first, count;
  double limit;  // a stage sum below it rejects the window
  // Whether every sum of the stage's alphas is exact in double, so that the stage sum does not
  // depend on the order of adding; base is the sum of the alphas below threshold.
  bool exact;
  double base;
};

// Windows gathered before the later stages run on them: enough to keep the lanes busy, few
// enough that their rows stay in the cache.
constexpr std::size_t kPendingWindows = 256;

struct Scale {
  const int* sum = nullptr;
  const double* sq = nullptr;
  std::ptrdiff_t sumStep = 0, sqStep = 0;
  std::int32_t p[4] = {}, pq[4] = {};  // the variance window's corners
  bool split = false;  // the sum image's rows hold their even columns, then their odd ones
  std::ptrdiff_t odd = 0;  // where the odd columns start when split
  double inv = 0;
  const CvHidHaarClassifierCascade* cascade = nullptr;
  // Every stage's stumps in one run; a stage's are made when a window first reaches it, as most
  // windows of most sizes are rejected long before the last stages.
  Stump* stumps = nullptr;
  std::vector<Stage> stages;
  std::size_t prepared = 0;
  std::vector<int> rounded;  // cvRound(v x scale) for each whole number v of the unscaled window
  // For the rows and columns a scaled window spans: a row's place in the sum image, a column's.
  std::vector<std::int32_t> rowAt, colAt;
  ScanMemo* memo = nullptr;  // the caller's, or own
  ScanMemo own;
};

// Whether the alphas' sums are exact in double whatever the order: all are multiples of one
// power of two 2^-K, and the largest sum in either order of adding stays below 2^(52 - K).
// base receives the sum of the alphas below threshold.
bool ExactSums(const Stump* f, int count, double& base) {
  int k = INT_MIN;
  double total = 0;
  base = 0;
  for (int j = 0; j < count; ++j) {
    for (double a : f[j].alpha) {
      if (!std::isfinite(a)) return false;
      if (a != 0) {
        int e;
        std::frexp(a, &e);
        k = std::max(k, 24 - e);  // a float: 24 significant bits
      }
    }
    total += std::max(std::fabs(f[j].alpha[0]), std::fabs(f[j].alpha[1])) + std::fabs(f[j].alpha[0]) +
             std::fabs(f[j].delta);
    base += f[j].alpha[0];
  }
  return k == INT_MIN || std::ldexp(total, k) < 0x1p52;
}

// The stumps' home, kept from scan to scan (and thread to thread apart).
Stump* StumpBuffer(std::size_t count) {
  thread_local std::vector<Stump> buffer;
  if (buffer.size() < count) buffer.resize(count);
  return buffer.data();
}

// Reads stage i's classifiers from the cascade, as the window-by-window evaluation reads them: by
// index from the first classifier's runs.
void ReadSources(const CvHidHaarClassifierCascade* c, std::size_t i, StumpSource* out, int count) {
  const CvHidHaarStageClassifier& stage = HidStages(c)[i];
  const CvHidHaarClassifier& first = *HidAt<const CvHidHaarClassifier>(c, stage.classifier);
  const auto* origins = HidAt<const CvHaarFeature>(c, first.orig_feature);
  const float* thresholds = HidAt<const float>(c, first.threshold);
  const float* alphas = HidAt<const float>(c, first.alpha);
  for (int j = 0; j < count; ++j) {
    const CvHaarFeature& h = origins[j];
    StumpSource& d = out[j];
    d = StumpSource{};
    int k = 0;
    for (; k < 3 && h.rect[k].r.width != 0; ++k) {
      const CvRect& r = h.rect[k].r;
      d.x[k] = r.x;
      d.y[k] = r.y;
      d.w[k] = r.width;
      d.h[k] = r.height;
      d.weight[k] = h.rect[k].weight;
    }
    // A rectangle of width 0 and those after it read the window's corner with weight 0.
    d.third = !stage.two_rects && k == 3;
    d.threshold = thresholds[j];
    d.alpha[0] = alphas[2 * j];
    d.alpha[1] = alphas[2 * j + 1];
    d.delta = d.alpha[1] - d.alpha[0];
  }
}

// Makes stage i's stumps at this window size from the cascade's unscaled features, with the
// cascade's own scaling rule (ScaleHaarFeature) taken apart: the features have no tilted
// rectangles, so every coordinate is a whole number of the unscaled window, rounded through a
// table, and a corner's place in a split sum image follows from its row and column. Every stump
// takes three rectangles: the missing ones are all zero and so give the zero corners and weights
// they are left with, with no branch on how many a feature has.
VISOREL_AVX2 void PrepareStage(Scale& s, std::size_t i) {
  Stage& st = s.stages[i];
  if (st.count <= 0) return;
  ScanMemo& memo = *s.memo;
  StumpSource* sources = memo.sources.data() + st.first;
  const bool known = memo.exact[i] >= 0;
  if (!known) ReadSources(s.cascade, i, sources, st.count);
  const int* round = s.rounded.data();
  const std::int32_t* rowAt = s.rowAt.data();
  const std::int32_t* colAt = s.colAt.data();
  // A corner's place: its row's and its column's, added as the integers they are cut to.
  const auto corner = [rowAt, colAt](int y, int x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rowAt[y]) + static_cast<std::uint32_t>(colAt[x]));
  };
  // Positive: the weight of a missing rectangle stays +0.
  const double ratio = s.cascade->inv_window_area;
  // Stump j; sum and area give its first weight, sum / area.
  const auto make = [&](int j, double& sum, double& area) {
    const StumpSource& h = sources[j];
    Stump& f = s.stumps[st.first + j];
    double sum0 = 0;
    long long area0 = 0;
    for (int k = 0; k < 3; ++k) {
      const int x = round[h.x[k]], y = round[h.y[k]], w = round[h.w[k]], hh = round[h.h[k]];
      f.rect[k][0] = corner(y, x);
      f.rect[k][1] = corner(y, x + w);
      f.rect[k][2] = corner(y + hh, x);
      f.rect[k][3] = corner(y + hh, x + w);
      f.weight[k] = static_cast<float>(h.weight[k] * ratio);
      if (k == 0)
        area0 = static_cast<long long>(w) * hh;
      else
        sum0 += static_cast<double>(f.weight[k]) * w * hh;  // a missing one adds +0
    }
    sum = -sum0;
    area = static_cast<double>(area0);
    f.third = h.third;
    f.threshold = h.threshold;
    f.alpha[0] = h.alpha[0];
    f.alpha[1] = h.alpha[1];
    f.thresholdF = h.threshold;
    f.delta = h.delta;
  };
  // Four stumps at a time, so that their first weights' divisions run side by side. Their sums
  // and areas reach the division in registers: read back as one vector from four separate
  // stores, they waited for the stores.
  for (int j0 = 0; j0 < st.count; j0 += 4) {
    double sum[4] = {0, 0, 0, 0}, area[4] = {1, 1, 1, 1};
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l)
      if (j0 + l < st.count) make(j0 + l, sum[l], area[l]);
    const __m256d a = _mm256_setr_pd(area[0], area[1], area[2], area[3]);
    const __m256d safe = _mm256_blendv_pd(a, _mm256_set1_pd(1), _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ));
    const __m128 first = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_setr_pd(sum[0], sum[1], sum[2], sum[3]), safe));
    alignas(16) float out[4];
    _mm_store_ps(out, first);
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l)
      if (j0 + l < st.count && area[l] != 0) s.stumps[st.first + j0 + l].weight[0] = out[l];
  }
  if (known) {
    st.exact = memo.exact[i] != 0;
    st.base = memo.base[i];
    return;
  }
  st.exact = ExactSums(s.stumps + st.first, st.count, st.base);
  memo.exact[i] = st.exact;
  memo.base[i] = st.base;
}

// Stages 0 .. i made.
inline void EnsureStage(Scale& s, std::size_t i) {
  while (s.prepared <= i) PrepareStage(s, s.prepared++);
}

// Reads the cascade's header into Scale and makes its first two stages; false when it is not a
// stump cascade without tilted features and of more than two stages. With odd, the sum image is
// split with its odd columns from there on.
bool ReadScale(const CvHidHaarClassifierCascade* c, int knob, std::ptrdiff_t odd, ScanMemo* memo, Scale& s) {
  if (!c->is_stump_based || c->has_tilted_features || c->count <= 2) return false;
  if (!memo) memo = &s.own;
  if (memo->exact.size() != static_cast<std::size_t>(c->count)) {
    memo->exact.assign(static_cast<std::size_t>(c->count), -1);
    memo->base.assign(static_cast<std::size_t>(c->count), 0.0);
    memo->sources.clear();
  }
  s.sum = static_cast<const int*>(HidMatData(c->sum));
  s.sq = static_cast<const double*>(HidMatData(c->sqsum));
  if (!s.sum || !s.sq) return false;
  s.cascade = c;
  s.sumStep = c->sum.step / 4;
  s.sqStep = c->sqsum.step / 8;
  const std::int32_t p[4] = {c->p0, c->p1, c->p2, c->p3}, pq[4] = {c->pq0, c->pq1, c->pq2, c->pq3};
  std::copy(p, p + 4, s.p);
  std::copy(pq, pq + 4, s.pq);
  s.inv = c->inv_window_area;
  s.split = odd != 0;
  s.odd = odd;
  if (s.split) {
    // The variance window's corners from the window's top-left corner: rows and columns in
    // the window (it lies inside the image, so each column is below the step).
    for (std::int32_t& o : s.p) {
      const std::ptrdiff_t y = o / s.sumStep, x = o % s.sumStep;
      o = static_cast<std::int32_t>(y * s.sumStep + (x & 1 ? odd : 0) + x / 2);
    }
  }
  const int extent = std::max(c->orig_window_size.width, c->orig_window_size.height);
  for (int v = 0; v <= extent; ++v) s.rounded.push_back(cvRound(v * c->scale));
  // A rectangle reaches round(x) + round(width): up to twice the largest rounded value.
  const int reach = 2 * std::max(0, s.rounded.back()) + 1;
  const int half = s.split ? 1 : 0;  // split: column x at x / 2, plus odd for an odd x
  s.rowAt.resize(static_cast<std::size_t>(reach));
  s.colAt.resize(static_cast<std::size_t>(reach));
  for (int v = 0; v < reach; ++v) {
    s.rowAt[v] = static_cast<std::int32_t>(v * s.sumStep);
    s.colAt[v] = static_cast<std::int32_t>((v >> half) + (v & half) * s.odd);
  }
  const double e = (9900 + 100.0 * knob * 0.0001) * 0.0001;
  const CvHidHaarStageClassifier* stages = HidStages(c);
  int total = 0;
  for (int i = 0; i < c->count; ++i) {
    const int count = std::max(stages[i].count, 0);
    // Stages are made with upright corners: a feature marked tilted (with weights of 0, as the
    // cascade has no tilted features) is left to the window-by-window scan.
    if (count > 0) {
      const CvHidHaarClassifier& first = *HidAt<const CvHidHaarClassifier>(c, stages[i].classifier);
      const auto* origins = HidAt<const CvHaarFeature>(c, first.orig_feature);
      for (int j = 0; j < count; ++j)
        if (origins[j].tilted) return false;
    }
    s.stages.push_back(Stage{total, count, e * stages[i].threshold - 0.0001, false, 0.0});
    total += count;
  }
  s.stumps = StumpBuffer(static_cast<std::size_t>(total));
  memo->sources.resize(static_cast<std::size_t>(total));
  s.memo = memo;
  EnsureStage(s, 1);
  return true;
}

// The even lanes of lo then hi: the windows two pixels apart out of sixteen neighbours.
VISOREL_AVX2 inline __m256i Evens(__m256i lo, __m256i hi) {
  const __m256i perm = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(lo, perm), _mm256_permutevar8x32_epi32(hi, perm), 0x20);
}

VISOREL_AVX2_INLINE inline __m256i Load8(const int* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// How the eight windows' corners are read: kHalves, windows two pixels apart from x0 (an even
// column) in a split sum image (one load a corner); kEvens, the same in the sum image (two loads a
// corner); kSpread2 .. kSpread4, windows within 16 .. 32 integers from x0 (two to four loads a
// corner, then one permute a vector); kApart, one by one at x[k].
enum Reach { kApart = 0, kEvens = 1, kSpread2 = 2, kSpread3 = 3, kSpread4 = 4, kHalves = 5 };

// Where a spread block's lanes are: lane k in vector in[k] of the loads, at its element at[k].
struct Spread {
  int at[8];
  int in[4][8];  // in[j]: all ones in the lanes read from vector j
};

// Lane k is the window at x0 + 2k (kEvens), at x0 + sp.at/in (kSpread), or at x[k] (kApart);
// row is the sum image's row of the windows' top. Wrapping arithmetic, as the integral of a
// large image may wrap. Apart lanes are read one by one: the gather instructions were slower on
// the processors measured.
template <int kReach>
VISOREL_AVX2_INLINE inline __m256i RectSum8(const int* row, const std::int32_t* o, int x0, const int* x,
                                             const Spread* sp) {
  if constexpr (kReach == kHalves) {
    // Eight neighbouring even columns of the split image. Past the row's last window the lanes
    // read the next columns' windows, which the caller ignores; the reads stay inside the image
    // as a window's corners are above its last row.
    const int* p = row + x0 / 2;
    const __m256i v = _mm256_sub_epi32(_mm256_sub_epi32(Load8(p + o[0]), Load8(p + o[1])), Load8(p + o[2]));
    return _mm256_add_epi32(v, Load8(p + o[3]));
  } else if constexpr (kReach >= kSpread2) {
    // The corner sums of every integer in reach, then each lane picked from its vector: the
    // same wrapping sums as lane by lane. Reads run up to seven integers past the last lane's
    // corner, which stays inside the sum image: a window's corners are above its last row.
    const int* p = row + x0;
    const __m256i at = Load8(sp->at);
    __m256i r = _mm256_setzero_si256();
    for (int j = 0; j < kReach; ++j) {
      __m256i v = _mm256_sub_epi32(_mm256_sub_epi32(Load8(p + o[0] + 8 * j), Load8(p + o[1] + 8 * j)),
                                   Load8(p + o[2] + 8 * j));
      v = _mm256_add_epi32(v, Load8(p + o[3] + 8 * j));
      r = _mm256_blendv_epi8(r, _mm256_permutevar8x32_epi32(v, at), Load8(sp->in[j]));
    }
    return r;
  } else if constexpr (kReach == kEvens) {
    const int* p = row + x0;
    __m256i lo = _mm256_sub_epi32(_mm256_sub_epi32(Load8(p + o[0]), Load8(p + o[1])), Load8(p + o[2]));
    lo = _mm256_add_epi32(lo, Load8(p + o[3]));
    __m256i hi = _mm256_sub_epi32(_mm256_sub_epi32(Load8(p + o[0] + 8), Load8(p + o[1] + 8)), Load8(p + o[2] + 8));
    hi = _mm256_add_epi32(hi, Load8(p + o[3] + 8));
    return Evens(lo, hi);
  } else {
    // Each lane's sum in a general register, two lanes to a 64-bit word, then four words into
    // the vector: building the vector corner by corner instead queues four times as many
    // inserts on the one port that does them. The empty asm keeps the compiler from turning
    // the sums back into per-corner vectors; one per word, so that each word goes into the
    // vector as soon as it is made instead of all four waiting in registers (which spilled).
    const auto lane = [row, o](int x) {
      const int* a = row + x;
      return static_cast<std::uint32_t>(a[o[0]]) - static_cast<std::uint32_t>(a[o[1]]) -
             static_cast<std::uint32_t>(a[o[2]]) + static_cast<std::uint32_t>(a[o[3]]);
    };
    std::uint64_t p0 = static_cast<std::uint64_t>(lane(x[1])) << 32 | lane(x[0]);
    asm("" : "+r"(p0));
    __m128i low = _mm_cvtsi64_si128(static_cast<long long>(p0));
    std::uint64_t p1 = static_cast<std::uint64_t>(lane(x[3])) << 32 | lane(x[2]);
    asm("" : "+r"(p1));
    low = _mm_insert_epi64(low, static_cast<long long>(p1), 1);
    std::uint64_t p2 = static_cast<std::uint64_t>(lane(x[5])) << 32 | lane(x[4]);
    asm("" : "+r"(p2));
    __m128i high = _mm_cvtsi64_si128(static_cast<long long>(p2));
    std::uint64_t p3 = static_cast<std::uint64_t>(lane(x[7])) << 32 | lane(x[6]);
    asm("" : "+r"(p3));
    high = _mm_insert_epi64(high, static_cast<long long>(p3), 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
}

// Doubles at q, q + 2, q + 4, q + 6.
VISOREL_AVX2_INLINE inline __m256d EvenDoubles(const double* q) {
  return _mm256_permute4x64_pd(_mm256_unpacklo_pd(_mm256_loadu_pd(q), _mm256_loadu_pd(q + 4)), 0xD8);
}

// (q0 - q1 - q2 + q3) of the squared sums for four windows: at x0 + 2k, or at x[k].
template <bool kContiguous>
VISOREL_AVX2_INLINE inline __m256d SquareSum4(const double* row, const std::int32_t* o, int x0, const int* x) {
  if constexpr (kContiguous) {
    const double* p = row + x0;
    return _mm256_add_pd(
        _mm256_sub_pd(_mm256_sub_pd(EvenDoubles(p + o[0]), EvenDoubles(p + o[1])), EvenDoubles(p + o[2])),
        EvenDoubles(p + o[3]));
  } else {
    alignas(32) double v[4];
    for (int l = 0; l < 4; ++l) {
      const double* q = row + x[l];
      v[l] = q[o[0]] - q[o[1]] - q[o[2]] + q[o[3]];
    }
    return _mm256_load_pd(v);
  }
}

// The windows' norms (square root of the variance; NaN where rounding makes it negative).
template <int kReach>
VISOREL_AVX2 inline void Norms8(const Scale& s, const int* sumRow, const double* sqRow, int x0, const int* x,
                                const Spread* sp, __m256d& lo, __m256d& hi) {
  const __m256i m = RectSum8<kReach>(sumRow, s.p, x0, x, sp);
  constexpr bool kContiguous = kReach == kEvens || kReach == kHalves;
  const __m256d inv = _mm256_set1_pd(s.inv);
  const __m256d meanLo = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(m)), inv);
  const __m256d meanHi = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(m, 1)), inv);
  const __m256d qLo = SquareSum4<kContiguous>(sqRow, s.pq, x0, x);
  // x is null for a contiguous run (nothing may be added to it), the lane columns otherwise.
  const __m256d qHi = SquareSum4<kContiguous>(sqRow, s.pq, x0 + 8, kContiguous ? x : x + 4);
  lo = _mm256_sqrt_pd(_mm256_sub_pd(_mm256_mul_pd(qLo, inv), _mm256_mul_pd(meanLo, meanLo)));
  hi = _mm256_sqrt_pd(_mm256_sub_pd(_mm256_mul_pd(qHi, inv), _mm256_mul_pd(meanHi, meanHi)));
}

// Bit k set when window k passes the stage. The value of a classifier is the float product of
// each rectangle's sum and weight, added up in double; the stage sum adds the alphas in double
// in classifier order, as the window-by-window evaluation does.
template <int kReach>
VISOREL_AVX2 inline int StageMask8(const Scale& s, const Stage& stage, const int* sumRow, int x0, const int* x,
                                   const Spread* sp, __m256d normLo, __m256d normHi) {
  __m256d sumLo = _mm256_setzero_pd(), sumHi = _mm256_setzero_pd();
  const Stump* f = s.stumps + stage.first;
  for (int j = 0; j < stage.count; ++j, ++f) {
    const __m256 v0 = _mm256_mul_ps(_mm256_cvtepi32_ps(RectSum8<kReach>(sumRow, f->rect[0], x0, x, sp)),
                                    _mm256_set1_ps(f->weight[0]));
    const __m256 v1 = _mm256_mul_ps(_mm256_cvtepi32_ps(RectSum8<kReach>(sumRow, f->rect[1], x0, x, sp)),
                                    _mm256_set1_ps(f->weight[1]));
    __m256d lo =
        _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v0)), _mm256_cvtps_pd(_mm256_castps256_ps128(v1)));
    __m256d hi =
        _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(v0, 1)), _mm256_cvtps_pd(_mm256_extractf128_ps(v1, 1)));
    if (f->third) {
      const __m256 v2 = _mm256_mul_ps(_mm256_cvtepi32_ps(RectSum8<kReach>(sumRow, f->rect[2], x0, x, sp)),
                                      _mm256_set1_ps(f->weight[2]));
      lo = _mm256_add_pd(lo, _mm256_cvtps_pd(_mm256_castps256_ps128(v2)));
      hi = _mm256_add_pd(hi, _mm256_cvtps_pd(_mm256_extractf128_ps(v2, 1)));
    }
    const __m256d t = _mm256_set1_pd(f->threshold);
    const __m256d below = _mm256_set1_pd(f->alpha[0]), above = _mm256_set1_pd(f->alpha[1]);
    sumLo =
        _mm256_add_pd(sumLo, _mm256_blendv_pd(below, above, _mm256_cmp_pd(lo, _mm256_mul_pd(t, normLo), _CMP_GE_OQ)));
    sumHi =
        _mm256_add_pd(sumHi, _mm256_blendv_pd(below, above, _mm256_cmp_pd(hi, _mm256_mul_pd(t, normHi), _CMP_GE_OQ)));
  }
  const __m256d limit = _mm256_set1_pd(stage.limit);
  return _mm256_movemask_pd(_mm256_cmp_pd(sumLo, limit, _CMP_NLT_UQ)) |
         (_mm256_movemask_pd(_mm256_cmp_pd(sumHi, limit, _CMP_NLT_UQ)) << 4);
}

// Rectangle k's sum times its weight, in floats, for eight windows.
template <int kReach>
VISOREL_AVX2_INLINE inline __m256 Product8(const Stump& f, int k, const int* sumRow, int x0, const int* x,
                                           const Spread* sp) {
  return _mm256_mul_ps(_mm256_cvtepi32_ps(RectSum8<kReach>(sumRow, f.rect[k], x0, x, sp)), _mm256_set1_ps(f.weight[k]));
}

// StageMask8's result from decisions in floats, or -1 when a lane's decision is too close to
// call (StageMask8 then decides in double). The stage sum adds the alphas above threshold to
// the sum of those below: exact sums, so the same as in classifier order.
template <int kReach>
VISOREL_AVX2 inline int StageMask8Floats(const Scale& s, const Stage& stage, const int* sumRow, int x0, const int* x,
                                         const Spread* sp, __m256 norm) {
  __m256d sumLo = _mm256_set1_pd(stage.base), sumHi = sumLo;
  const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  // Below the smallest normal float the roundings are no longer relative to the values.
  const __m256 scale = _mm256_set1_ps(0x1p-21f), floor = _mm256_set1_ps(0x1p-126f);
  __m256 sure = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  const Stump* f = s.stumps + stage.first;
  for (int j = 0; j < stage.count; ++j, ++f) {
    const __m256 v0 = Product8<kReach>(*f, 0, sumRow, x0, x, sp), v1 = Product8<kReach>(*f, 1, sumRow, x0, x, sp);
    __m256 v = _mm256_add_ps(v0, v1);
    const __m256 t = _mm256_mul_ps(_mm256_set1_ps(f->thresholdF), norm);
    // Each addition rounds within 2^-24 of its result, the threshold x norm within 2^-23 of it:
    // the error is below 2^-23 (|v| + |t|), which is |v + t| unless the signs differ, and then
    // |v - t| is |v| + |t| and far beyond it.
    __m256 error;
    if (f->third) {
      const __m256 first = _mm256_and_ps(v, magnitude);
      v = _mm256_add_ps(v, Product8<kReach>(*f, 2, sumRow, x0, x, sp));
      error = _mm256_add_ps(first, _mm256_and_ps(_mm256_add_ps(v, t), magnitude));
    } else {
      error = _mm256_and_ps(_mm256_add_ps(v, t), magnitude);
    }
    const __m256 d = _mm256_sub_ps(v, t);
    // A NaN norm is sure: below threshold, as in double.
    const __m256 bound = _mm256_add_ps(_mm256_mul_ps(error, scale), floor);
    sure = _mm256_and_ps(sure, _mm256_cmp_ps(_mm256_and_ps(d, magnitude), bound, _CMP_NLE_UQ));
    const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256d delta = _mm256_set1_pd(f->delta);
    const __m256i aboveLo = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(above));
    const __m256i aboveHi = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(above, 1));
    sumLo = _mm256_add_pd(sumLo, _mm256_and_pd(_mm256_castsi256_pd(aboveLo), delta));
    sumHi = _mm256_add_pd(sumHi, _mm256_and_pd(_mm256_castsi256_pd(aboveHi), delta));
  }
  if (_mm256_movemask_ps(sure) != 0xFF) return -1;
  const __m256d limit = _mm256_set1_pd(stage.limit);
  return _mm256_movemask_pd(_mm256_cmp_pd(sumLo, limit, _CMP_NLT_UQ)) |
         (_mm256_movemask_pd(_mm256_cmp_pd(sumHi, limit, _CMP_NLT_UQ)) << 4);
}

template <int kReach>
VISOREL_AVX2 inline int StageMask(const Scale& s, const Stage& stage, const int* sumRow, int x0, const int* x,
                                  const Spread* sp, __m256d normLo, __m256d normHi, __m256 norm) {
  if (stage.exact) {
    const int m = StageMask8Floats<kReach>(s, stage, sumRow, x0, x, sp, norm);
    if (m >= 0) return m;
  }
  return StageMask8<kReach>(s, stage, sumRow, x0, x, sp, normLo, normHi);
}

VISOREL_AVX2 inline __m256 Floats(__m256d lo, __m256d hi) {
  return _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
}

// Norms and stages 0 and 1 of a block of eight windows; stage 1 only when a window passes stage 0.
template <int kReach>
VISOREL_AVX2 inline void Stages01(const Scale& s, const int* sumRow, const double* sqRow, int x0, const int* x,
                                  const Spread* sp, __m256d& lo, __m256d& hi, int& m0, int& m1) {
  Norms8<kReach>(s, sumRow, sqRow, x0, x, sp, lo, hi);
  const __m256 norm = Floats(lo, hi);
  m0 = StageMask<kReach>(s, s.stages[0], sumRow, x0, x, sp, lo, hi, norm);
  m1 = m0 ? m0 & StageMask<kReach>(s, s.stages[1], sumRow, x0, x, sp, lo, hi, norm) : 0;
}

bool Avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#define VISOREL_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2")))
#define VISOREL_AVX512_INLINE __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2"), always_inline))

// Sixteen windows two pixels apart from x0 (an even column) in a split sum image, one load a
// corner. Reads as RectSum8<kHalves> does, sixteen integers from each corner: the corners lie
// above the image's last two rows, which hold more than sixteen integers.
VISOREL_AVX512_INLINE inline __m512i RectSum16(const int* row, const std::int32_t* o, int x0) {
  const int* p = row + x0 / 2;
  const __m512i v = _mm512_sub_epi32(_mm512_sub_epi32(_mm512_loadu_si512(p + o[0]), _mm512_loadu_si512(p + o[1])),
                                     _mm512_loadu_si512(p + o[2]));
  return _mm512_add_epi32(v, _mm512_loadu_si512(p + o[3]));
}

VISOREL_AVX512_INLINE inline __m512 Product16(const Stump& f, int k, const int* row, int x0) {
  return _mm512_mul_ps(_mm512_cvtepi32_ps(RectSum16(row, f.rect[k], x0)), _mm512_set1_ps(f.weight[k]));
}

// StageMask8Floats for sixteen windows two pixels apart from x0 (the same decisions in floats
// with the same bound, the alphas added under a mask instead of as zeros); -1 when a lane of
// `live` is too close to call.
VISOREL_AVX512_INLINE inline int StageMask16Floats(const Scale& s, const Stage& stage, const int* row, int x0,
                                                   __m512 norm, int live) {
  __m512d sumLo = _mm512_set1_pd(stage.base), sumHi = sumLo;
  const __m512 scale = _mm512_set1_ps(0x1p-21f), floor = _mm512_set1_ps(0x1p-126f);
  __mmask16 sure = 0xFFFF;
  const Stump* f = s.stumps + stage.first;
  for (int j = 0; j < stage.count; ++j, ++f) {
    __m512 v = _mm512_add_ps(Product16(*f, 0, row, x0), Product16(*f, 1, row, x0));
    const __m512 t = _mm512_mul_ps(_mm512_set1_ps(f->thresholdF), norm);
    __m512 error;
    if (f->third) {
      const __m512 first = _mm512_abs_ps(v);
      v = _mm512_add_ps(v, Product16(*f, 2, row, x0));
      error = _mm512_add_ps(first, _mm512_abs_ps(_mm512_add_ps(v, t)));
    } else {
      error = _mm512_abs_ps(_mm512_add_ps(v, t));
    }
    const __m512 d = _mm512_sub_ps(v, t);
    const __m512 bound = _mm512_add_ps(_mm512_mul_ps(error, scale), floor);
    sure = _mm512_mask_cmp_ps_mask(sure, _mm512_abs_ps(d), bound, _CMP_NLE_UQ);
    const __mmask16 above = _mm512_cmp_ps_mask(d, _mm512_setzero_ps(), _CMP_GT_OQ);
    const __m512d delta = _mm512_set1_pd(f->delta);
    sumLo = _mm512_mask_add_pd(sumLo, static_cast<__mmask8>(above), sumLo, delta);
    sumHi = _mm512_mask_add_pd(sumHi, static_cast<__mmask8>(above >> 8), sumHi, delta);
  }
  if (((sure | ~live) & 0xFFFF) != 0xFFFF) return -1;
  const __m512d limit = _mm512_set1_pd(stage.limit);
  return _mm512_cmp_pd_mask(sumLo, limit, _CMP_NLT_UQ) | _mm512_cmp_pd_mask(sumHi, limit, _CMP_NLT_UQ) << 8;
}

// Bit k set when the window at x0 + 2k (norm[k]) passes the stage; the close calls go to the
// eight-lane decision in doubles.
VISOREL_AVX512_INLINE inline int StageMask16(const Scale& s, const Stage& stage, const int* row, int x0,
                                             const double* norm, int live) {
  if (stage.exact) {
    const __m512 n = _mm512_insertf32x8(_mm512_zextps256_ps512(_mm512_cvtpd_ps(_mm512_loadu_pd(norm))),
                                        _mm512_cvtpd_ps(_mm512_loadu_pd(norm + 8)), 1);
    const int m = StageMask16Floats(s, stage, row, x0, n, live);
    if (m >= 0) return m;
  }
  int m = 0;
  for (int h = 0; h < 2; ++h)
    m |= StageMask8<kHalves>(s, stage, row, x0 + 16 * h, nullptr, nullptr, _mm256_loadu_pd(norm + 8 * h),
                             _mm256_loadu_pd(norm + 8 * h + 4))
         << 8 * h;
  return m;
}

// Norms and stages 0 and 1 of sixteen windows two pixels apart from x0 in a split row, with the
// operations of Stages01<kHalves> on eight; the norms go to norm[0 .. 15].
VISOREL_AVX512 void Stages01InRow(const Scale& s, const int* sumRow, const double* sqRow, int x0, double* norm,
                                  int& m0, int& m1) {
  const __m512i m = RectSum16(sumRow, s.p, x0);
  const __m512d inv = _mm512_set1_pd(s.inv);
  // The doubles at q, q + 2, .., q + 14.
  const __m512i evens = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
  const auto square = [&](const double* q) __attribute__((target("avx512f"))) {
    const __m512d a = _mm512_permutex2var_pd(_mm512_loadu_pd(q + s.pq[0]), evens, _mm512_loadu_pd(q + s.pq[0] + 8));
    const __m512d b = _mm512_permutex2var_pd(_mm512_loadu_pd(q + s.pq[1]), evens, _mm512_loadu_pd(q + s.pq[1] + 8));
    const __m512d c = _mm512_permutex2var_pd(_mm512_loadu_pd(q + s.pq[2]), evens, _mm512_loadu_pd(q + s.pq[2] + 8));
    const __m512d d = _mm512_permutex2var_pd(_mm512_loadu_pd(q + s.pq[3]), evens, _mm512_loadu_pd(q + s.pq[3] + 8));
    return _mm512_add_pd(_mm512_sub_pd(_mm512_sub_pd(a, b), c), d);
  };
  const __m512d meanLo = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(m)), inv);
  const __m512d meanHi = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(m, 1)), inv);
  const __m512d qLo = square(sqRow + x0), qHi = square(sqRow + x0 + 16);
  _mm512_storeu_pd(norm, _mm512_sqrt_pd(_mm512_sub_pd(_mm512_mul_pd(qLo, inv), _mm512_mul_pd(meanLo, meanLo))));
  _mm512_storeu_pd(norm + 8, _mm512_sqrt_pd(_mm512_sub_pd(_mm512_mul_pd(qHi, inv), _mm512_mul_pd(meanHi, meanHi))));
  m0 = StageMask16(s, s.stages[0], sumRow, x0, norm, 0xFFFF);
  m1 = m0 ? m0 & StageMask16(s, s.stages[1], sumRow, x0, norm, m0) : 0;
}

// The later stages on sixteen neighbouring windows of a split row (from column x0), from stage
// `next` on while at least kDense of the windows in `live` are left: for the block's own loads a
// stage costs less than for a few of its windows pooled. Returns the windows left and sets
// `next` to the stage they wait for.
constexpr int kDense = 4;
VISOREL_AVX512 int LaterStagesInRow(Scale& s, const int* row, int x0, const double* norm, int live, std::size_t& next) {
  const std::size_t stages = s.stages.size();
  while (next < stages && __builtin_popcount(static_cast<unsigned>(live)) >= kDense) {
    EnsureStage(s, next);
    live &= StageMask16(s, s.stages[next], row, x0, norm, live);
    ++next;
  }
  return live;
}

// Windows waiting for a later stage, gathered from several rows so that each stage runs with all
// eight lanes busy: at[i] holds the windows whose next stage is i.
struct Pools {
  struct Window {
    int offset;  // of the window's corner in the sum image
    CvPoint corner;
    double norm;
  };
  struct Pool {
    std::vector<Window> windows;  // the first `count` are the pool's
    std::size_t count = 0;
    std::size_t size() const { return count; }
    // Space for n windows past the pool's.
    Window* room(std::size_t n) {
      if (windows.size() < count + n) windows.resize(std::max(2 * windows.size(), count + n));
      return windows.data() + count;
    }
    void push(int o, double n, CvPoint c) {
      *room(1) = {o, c, n};
      ++count;
    }
    // Keeps the windows from `from` on (fewer than eight when not all).
    void dropFirst(std::size_t from) {
      for (std::size_t k = from; k < count; ++k) windows[k - from] = windows[k];
      count -= from;
    }
  };
  std::vector<Pool> at;
};

// Runs the pooled windows through their stages, stage by stage, and appends the ones passing
// every stage. Unless `all`, a stage leaves its last windows short of eight waiting for more.
VISOREL_AVX2 void FlushPools(Scale& s, Pools& pools, bool all, std::vector<CvPoint>& hits) {
  const std::size_t stages = s.stages.size();
  for (std::size_t i = 2; i < stages; ++i) {
    Pools::Pool& p = pools.at[i];
    const std::size_t n = all ? p.size() : p.size() / 8 * 8;
    if (n == 0) continue;
    EnsureStage(s, i);
    for (std::size_t k = 0; k < n; k += 8) {
      const std::size_t lanes = std::min<std::size_t>(8, n - k);
      alignas(32) int offset[8];
      alignas(32) double norm[8];
      for (std::size_t l = 0; l < 8; ++l) {
        const std::size_t w = k + std::min(l, lanes - 1);  // spare lanes repeat the last window
        offset[l] = p.windows[w].offset;
        norm[l] = p.windows[w].norm;
      }
      const __m256d lo = _mm256_load_pd(norm), hi = _mm256_load_pd(norm + 4);
      const int m = StageMask<kApart>(s, s.stages[i], s.sum, 0, offset, nullptr, lo, hi, Floats(lo, hi));
      if (i + 1 == stages) {
        for (std::size_t l = 0; l < lanes; ++l)
          if (m & (1 << l)) hits.push_back(p.windows[k + l].corner);
        continue;
      }
      // Every lane is written and the passing ones kept: whether a window passes is close to
      // random, and a branch on it mispredicts.
      Pools::Pool& to = pools.at[i + 1];
      Pools::Window* w = to.room(8);
      std::size_t kept = 0;
      for (std::size_t l = 0; l < lanes; ++l) {
        w[kept] = {offset[l], p.windows[k + l].corner, norm[l]};
        kept += static_cast<std::size_t>(m >> l & 1);
      }
      to.count += kept;
    }
    p.dropFirst(n);
  }
}

struct RowScratch {
  std::vector<int> xs, reach;
  std::vector<Spread> spread;
  std::vector<double> norms;
  std::vector<unsigned char> pass0, pass1;
  std::vector<std::uint64_t> bothWords, oneWords;
  Pools pools;
  std::vector<std::uint16_t> left;
};

// The columns a row's first pass visits, given per column (bit c of word c / 64) whether it
// passes stages 0 and 1 (`both`) or passes stage 0 only (`one`): from column 0 the walk steps two
// columns (one when every column is scanned), and one after a column in `one`. Calls hit(c) for
// each visited column in `both`, left to right.
template <class Hit>
inline void WalkRow(const std::uint64_t* one, const std::uint64_t* both, int words, bool everyColumn, Hit&& hit) {
  constexpr std::uint64_t kEven = 0x5555555555555555ULL;
  int pos = 0;  // the next column to visit, from the word's first column
  for (int w = 0; w < words; ++w, pos -= 64) {
    std::uint64_t visited = ~0ULL;
    if (!everyColumn) {
      visited = 0;
      while (pos < 64) {
        // The columns of pos's parity from pos on; the walk keeps to them up to the first in `one`.
        const std::uint64_t lane = (pos & 1 ? ~kEven : kEven) & (~0ULL << pos);
        const std::uint64_t turn = one[w] & lane;
        if (!turn) {
          visited |= lane;
          pos = 64 + (pos & 1);
          break;
        }
        const int f = __builtin_ctzll(turn);
        visited |= lane & ((2ULL << f) - 1);
        pos = f + 1;
      }
    }
    for (std::uint64_t m = both[w] & visited; m; m &= m - 1) hit(64 * w + __builtin_ctzll(m));
  }
}

// Stages 0 and 1 on every column of a row, eight at a time; the row's walk then picks the
// columns the two-pass scan visits, and the later stages run on the walk's survivors only.
// The hits come out of order and are sorted at the end: rows top to bottom, left to right.
VISOREL_AVX2 void ScanRows(Scale& s, const ScaleGrid& g, std::vector<CvPoint>& hits) {
  const std::size_t first = hits.size();
  const int n = g.stopColumns;
  const int blocks = (n + 7) / 8;
  // The lists of one window size, kept from scan to scan (and thread to thread apart): a detection
  // scans a dozen sizes or more, each of them short.
  thread_local RowScratch scratch;
  std::vector<int>& xs = scratch.xs;
  xs.assign(8 * static_cast<std::size_t>(blocks), 0);
  for (int c = 0; c < n; ++c) xs[c] = cvRound(c * g.ystep);
  for (int c = n; c < 8 * blocks; ++c) xs[c] = xs[n - 1];  // spare lanes repeat the last window
  // How each block of eight columns is read; the same on every row.
  std::vector<int>& reach = scratch.reach;
  std::vector<Spread>& spread = scratch.spread;
  reach.assign(blocks, 0);
  spread.assign(blocks, Spread{});
  for (int b = 0; b < blocks; ++b) {
    const int* x = xs.data() + 8 * b;
    const int span = x[7] - x[0];
    if (s.split) {
      reach[b] = kHalves;
    } else if (g.ystep == 2.0 && 8 * b + 8 <= n) {
      reach[b] = kEvens;
    } else if (span < 32) {
      reach[b] = span / 8 + 1 < kSpread2 ? kSpread2 : span / 8 + 1;
      for (int k = 0; k < 8; ++k) {
        spread[b].at[k] = (x[k] - x[0]) % 8;
        for (int j = 0; j < 4; ++j) spread[b].in[j][k] = (x[k] - x[0]) / 8 == j ? -1 : 0;
      }
    } else {
      reach[b] = kApart;
    }
  }
  std::vector<double>& norms = scratch.norms;
  std::vector<unsigned char>&pass0 = scratch.pass0, &pass1 = scratch.pass1;
  std::vector<std::uint64_t>&bothWords = scratch.bothWords, &oneWords = scratch.oneWords;
  norms.assign(8 * static_cast<std::size_t>(blocks), 0.0);
  pass0.assign(blocks, 0);
  pass1.assign(blocks, 0);
  bothWords.assign((blocks + 7) / 8, 0);
  oneWords.assign(bothWords.size(), 0);
  // The spare lanes past the row's last column are no windows of the row.
  const auto lastMask = [&](int b) { return b + 1 < blocks ? 0xFF : 0xFF >> (8 * blocks - n); };
  Pools& pools = scratch.pools;
  pools.at.resize(s.stages.size());
  for (Pools::Pool& p : pools.at) p.count = 0;
  std::size_t pending = 0;  // windows in the pools
  // Split rows run their later stages sixteen neighbouring windows at a time where enough are left.
  const bool inRow = s.split && platform::VectorUnitAllowed(platform::VectorUnit::kAvx512);
  std::vector<std::uint16_t>& left = scratch.left;  // per sixteen columns, the walk's windows
  left.assign((blocks + 1) / 2, 0);
  for (int r = 0; r < g.stopRows; ++r) {
    const int y = cvRound(r * g.ystep);
    const int* sumRow = s.sum + y * s.sumStep;
    const double* sqRow = s.sq + y * s.sqStep;
    for (int b = 0; b < blocks; ++b) {
      const int c0 = 8 * b;
      int m0, m1;
      if (inRow && b + 1 < blocks) {
        Stages01InRow(s, sumRow, sqRow, xs[c0], norms.data() + c0, m0, m1);
        pass0[b] = static_cast<unsigned char>(m0 & lastMask(b));
        pass1[b] = static_cast<unsigned char>(m1 & lastMask(b));
        ++b;
        pass0[b] = static_cast<unsigned char>(m0 >> 8 & lastMask(b));
        pass1[b] = static_cast<unsigned char>(m1 >> 8 & lastMask(b));
        continue;
      }
      __m256d lo, hi;
      const int* x = xs.data() + c0;
      switch (reach[b]) {
        case kHalves: Stages01<kHalves>(s, sumRow, sqRow, x[0], nullptr, nullptr, lo, hi, m0, m1); break;
        case kEvens: Stages01<kEvens>(s, sumRow, sqRow, x[0], nullptr, nullptr, lo, hi, m0, m1); break;
        case kSpread2: Stages01<kSpread2>(s, sumRow, sqRow, x[0], x, &spread[b], lo, hi, m0, m1); break;
        case kSpread3: Stages01<kSpread3>(s, sumRow, sqRow, x[0], x, &spread[b], lo, hi, m0, m1); break;
        case kSpread4: Stages01<kSpread4>(s, sumRow, sqRow, x[0], x, &spread[b], lo, hi, m0, m1); break;
        default: Stages01<kApart>(s, sumRow, sqRow, 0, x, nullptr, lo, hi, m0, m1); break;
      }
      _mm256_storeu_pd(norms.data() + c0, lo);
      _mm256_storeu_pd(norms.data() + c0 + 4, hi);
      pass0[b] = static_cast<unsigned char>(m0 & lastMask(b));
      pass1[b] = static_cast<unsigned char>(m1 & lastMask(b));
    }
    // The first pass: a rejection by stage 0 keeps the step of two columns, one by stage 1
    // makes the next column count. The walk runs on 64 columns at a time as bit masks: each
    // column's pass and fail are close to random, and a branch on them mispredicts.
    const int rowOffset = static_cast<int>(y * s.sumStep);
    std::fill(bothWords.begin(), bothWords.end(), 0);
    std::fill(oneWords.begin(), oneWords.end(), 0);
    for (int b = 0; b < blocks; ++b) {
      const int shift = 8 * (b & 7);
      bothWords[b >> 3] |= static_cast<std::uint64_t>(pass1[b]) << shift;
      oneWords[b >> 3] |= static_cast<std::uint64_t>(pass0[b] & ~pass1[b]) << shift;
    }
    const auto pool = [&](int c, std::size_t stage) {
      if (stage == s.stages.size()) {
        hits.push_back(cvPoint(xs[c], y));
      } else {
        pools.at[stage].push(rowOffset + (s.split ? xs[c] / 2 : xs[c]), norms[c], cvPoint(xs[c], y));
        ++pending;
      }
    };
    if (!inRow) {
      WalkRow(oneWords.data(), bothWords.data(), static_cast<int>(bothWords.size()), g.everyColumn,
              [&](int c) { pool(c, 2); });
    } else {
      std::fill(left.begin(), left.end(), 0);
      WalkRow(oneWords.data(), bothWords.data(), static_cast<int>(bothWords.size()), g.everyColumn,
              [&](int c) { left[c >> 4] = static_cast<std::uint16_t>(left[c >> 4] | 1u << (c & 15)); });
      for (std::size_t b = 0; b < left.size(); ++b) {
        int live = left[b];
        if (!live) continue;
        const int c0 = 16 * static_cast<int>(b);
        std::size_t next = 2;
        if (c0 + 16 <= 8 * blocks) live = LaterStagesInRow(s, sumRow, xs[c0], norms.data() + c0, live, next);
        for (; live; live &= live - 1) pool(c0 + __builtin_ctz(static_cast<unsigned>(live)), next);
      }
    }
    if (pending >= kPendingWindows) {
      FlushPools(s, pools, false, hits);
      pending = 0;
      for (const Pools::Pool& p : pools.at) pending += p.size();
    }
  }
  FlushPools(s, pools, true, hits);
  std::sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(),
            [](const CvPoint& a, const CvPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
}

// A row's even and odd columns apart, sixteen at a time; returns the columns done.
VISOREL_AVX2 int SplitRow(const int* src, int cols, int* even, int* odd) {
  const __m256i perm = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  int x = 0;
  for (; x + 16 <= cols; x += 16) {
    const __m256i a = _mm256_permutevar8x32_epi32(Load8(src + x), perm);
    const __m256i b = _mm256_permutevar8x32_epi32(Load8(src + x + 8), perm);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + x / 2), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(odd + x / 2), _mm256_permute2x128_si256(a, b, 0x31));
  }
  return x;
}

// The reverse of SplitRow.
VISOREL_AVX2 int JoinRow(const int* even, const int* odd, int cols, int* dst) {
  int x = 0;
  for (; x + 16 <= cols; x += 16) {
    const __m256i e = Load8(even + x / 2), o = Load8(odd + x / 2);
    const __m256i lo = _mm256_unpacklo_epi32(e, o), hi = _mm256_unpackhi_epi32(e, o);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  return x;
}
#endif

}  // namespace

void ColumnSplit::Apply(bool split) {
  if (split == split_) return;
  split_ = split;
  std::vector<int> row(static_cast<std::size_t>(cols_));
  const std::ptrdiff_t odd = oddColumns();
  for (int y = 0; y < rows_; ++y) {
    int* r = sum_ + y * step_;
    std::copy(r, r + cols_, row.begin());
    int x = 0;
#if VISOREL_EIGHT_WIDE
    if (Avx2()) x = split ? SplitRow(row.data(), cols_, r, r + odd) : JoinRow(row.data(), row.data() + odd, cols_, r);
#endif
    for (; x < cols_; ++x) {
      if (split)
        r[(x & 1 ? odd : 0) + x / 2] = row[x];
      else
        r[x] = row[(x & 1 ? odd : 0) + x / 2];
    }
  }
}

void SetEightWideScan(bool on) { g_enabled = on; }

bool EightWideScanAvailable() {
#if VISOREL_EIGHT_WIDE
  return Avx2();
#else
  return false;
#endif
}

bool ScanScaleEightWide(const CvHidHaarClassifierCascade* cascade, const ScaleGrid& grid, int knob,
                        std::vector<CvPoint>& hits, ScanMemo* memo) {
#if VISOREL_EIGHT_WIDE
  if (!g_enabled || !Avx2() || grid.stopRows <= 0 || grid.stopColumns <= 0 || !(grid.ystep >= 2.0)) return false;
  // Every window of the grid must fit, as the window-by-window evaluation checks one by one.
  const int xLast = cvRound((grid.stopColumns - 1) * grid.ystep), yLast = cvRound((grid.stopRows - 1) * grid.ystep);
  if (xLast + cascade->real_window_size.width >= cascade->sum.cols - 2 ||
      yLast + cascade->real_window_size.height >= cascade->sum.rows - 2)
    return false;
  if (grid.oddColumns && grid.ystep != 2.0) return false;
  Scale s;
  if (!ReadScale(cascade, knob, grid.oddColumns, memo, s)) return false;
  ScanRows(s, grid, hits);
  return true;
#else
  (void)cascade;
  (void)grid;
  (void)knob;
  (void)hits;
  (void)memo;
  return false;
#endif
}

}  // namespace visorel
