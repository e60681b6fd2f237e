#include "foundation/imaging/RunLengthBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"
#include "platform/core/VectorUnits.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace runlength {

Curve MakeCurve(double radius) {
  Curve c;
  // A radius beyond any image only costs memory: the curve is bounded there.
  radius = std::fabs(radius);
  if (!(radius > 0)) radius = 0;
  radius = std::min(radius, 1e5);
  const double variance = radius * radius / 11.08252709;  // 2 ln 255: 1/255 at the radius
  const double s2 = 2 * variance;
  const double l = std::sqrt(s2 * 5.541263545);  // ln 255
  int n = 2 * static_cast<int>(std::ceil(l));
  if (n % 2 == 0) ++n;
  c.L = n / 2;
  c.values.assign(2 * static_cast<size_t>(c.L) + 1, 0);
  c.values[c.L] = 255;
  for (int i = 1; i <= c.L; ++i)
    c.values[c.L + i] = c.values[c.L - i] = static_cast<int>(std::exp(-(static_cast<double>(i) * i) / s2) * 255);
  c.sums.assign(c.values.size(), 0);
  for (size_t k = 1; k < c.sums.size(); ++k) c.sums[k] = c.values[k - 1] + c.sums[k - 1];
  c.total = c.Sum(c.L) - c.Sum(-c.L);
  return c;
}

namespace {
struct Run {
  int count;
  int value;
};

void BlurLineWith(const Curve& curve, const BYTE* in, size_t inStep, BYTE* out, size_t outStep,
                  int n, std::vector<Run>& runs) {
  if (n <= 0) return;
  const int L = curve.L;
  runs.resize(n);
  runs[n - 1] = {1, in[(n - 1) * inStep]};
  for (int j = n - 2; j >= 0; --j) {
    const int v = in[j * inStep];
    runs[j] = v == runs[j + 1].value ? Run{runs[j + 1].count + 1, v} : Run{1, v};
  }
  const int first = runs[0].value, last = runs[n - 1].value;
  const long long total = curve.total;
  for (int p = 0; p < n; ++p) {
    const int start = -std::min(p, L);
    const int end = p + L < n ? L : n - p - 1;
    // Every value the window weighs is v: the sum is total * v + total / 2, whose quotient is v.
    // Most of a mask lies inside long runs, where this spares the loop and the division.
    const Run& inside = runs[p + start];
    if (inside.count >= end - start && (start == -L || first == inside.value) && (end == L || last == inside.value)) {
      out[p * outStep] = static_cast<BYTE>(std::min(255, inside.value));
      continue;
    }
    long long val = total / 2;
    if (start != -L) val += (curve.Sum(start) - curve.Sum(-L)) * first;
    int i = start, pos = p + start;
    while (i < end) {
      const Run& run = runs[pos];
      const int i2 = std::min(i + run.count, end);
      val += (curve.Sum(i2) - curve.Sum(i)) * run.value;
      pos += run.count;
      i = i2;
    }
    if (end != L) val += (curve.Sum(L) - curve.Sum(end)) * last;
    out[p * outStep] = static_cast<BYTE>(std::min<long long>(255, val / total));
  }
}
}  // namespace

void BlurLine(const Curve& curve, const BYTE* in, BYTE* out, int n) {
  std::vector<Run> runs;
  BlurLineWith(curve, in, 1, out, 1, n, runs);
}

namespace {

// Short curves are summed directly, a whole row of sums at once on the vector unit: the same
// integer sums as over the runs, without the runs' per-pixel steps where the values vary.
constexpr int kDirectReach = 40;

// acc[x] = bias + sum over t of weights[t] * rows[t][x].
IMAGING_CLONES
void SumRows(const BYTE* const* rows, const int* weights, int taps, int bias, int* __restrict acc, int n) {
  for (int x = 0; x < n; ++x) acc[x] = bias;
  for (int t = 0; t < taps; ++t) {
    const BYTE* __restrict row = rows[t];
    const int w = weights[t];
    if (w == 0) continue;
    for (int x = 0; x < n; ++x) acc[x] += w * row[x];
  }
}

#if PLATFORM_X86_VECTORS
// The same sums sixteen pixels a step, each step's sums kept in a register over every tap, two
// taps a multiply-add of word pairs: for weights from 0 to 32767, the same whole numbers.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i SixteenBytes(const BYTE* p) {
  return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx512f,avx512bw"))) void SumRowsAvx512(const BYTE* const* rows, const int* weights,
                                                               int taps, int bias, int* acc, int n) {
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m512i sum = _mm512_set1_epi32(bias);
    int t = 0;
    for (; t + 2 <= taps; t += 2) {
      const __m512i pair = _mm512_or_si512(SixteenBytes(rows[t] + x), _mm512_slli_epi32(SixteenBytes(rows[t + 1] + x), 16));
      sum = _mm512_add_epi32(sum, _mm512_madd_epi16(pair, _mm512_set1_epi32(weights[t] | weights[t + 1] << 16)));
    }
    if (t < taps) sum = _mm512_add_epi32(sum, _mm512_mullo_epi32(SixteenBytes(rows[t] + x), _mm512_set1_epi32(weights[t])));
    _mm512_storeu_si512(acc + x, sum);
  }
  for (; x < n; ++x) {
    int sum = bias;
    for (int t = 0; t < taps; ++t) sum += weights[t] * rows[t][x];
    acc[x] = sum;
  }
}

// A curve's taps are even around its middle one: weights[m - k] == weights[m + k], m = taps / 2.
// Each pair of rows is added first (two bytes fit a word), and two such sums share a multiply-add
// of word pairs: four taps an instruction, thirty-two pixels a step, the same whole numbers.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i ThirtyTwoWords(const BYTE* p) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Up to thirty-two bytes (those the mask keeps; the rest read as 0 and are not touched) as words.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i FewWords(const BYTE* p, __mmask64 keep) {
  return _mm512_cvtepu8_epi16(_mm512_castsi512_si256(_mm512_maskz_loadu_epi8(keep, p)));
}

// A row, the sum of two rows or nothing, thirty-two words from x.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i Term(const BYTE* a, const BYTE* b, int x) {
  if (!a) return _mm512_setzero_si512();
  const __m512i words = ThirtyTwoWords(a + x);
  return b ? _mm512_add_epi16(words, ThirtyTwoWords(b + x)) : words;
}

// The same for the first `keep` bytes only.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i FewTerm(const BYTE* a, const BYTE* b, int x,
                                                                                  __mmask64 keep) {
  if (!a) return _mm512_setzero_si512();
  const __m512i words = FewWords(a + x, keep);
  return b ? _mm512_add_epi16(words, FewWords(b + x, keep)) : words;
}

__attribute__((target("avx512f,avx512bw"))) void SumEvenRowsAvx512(const BYTE* const* rows, const int* weights,
                                                                   int taps, int bias, int* acc, int n) {
  // Terms: a row or the sum of two rows, with one weight.
  const int middle = taps / 2;
  const BYTE* first[kDirectReach + 3];
  const BYTE* second[kDirectReach + 3];
  int weight[kDirectReach + 3];
  int terms = 0;
  auto add = [&](const BYTE* a, const BYTE* b, int w) {
    if (w == 0) return;
    first[terms] = a, second[terms] = b, weight[terms] = w;
    ++terms;
  };
  add(rows[middle], nullptr, weights[middle]);
  add(rows[0], nullptr, weights[0]);
  for (int k = 1; k < middle; ++k) add(rows[middle - k], rows[middle + k], weights[middle + k]);
  // An odd count gets a last term of no rows and weight 0.
  if (terms % 2 == 1) first[terms] = nullptr, second[terms] = nullptr, weight[terms] = 0;
  // Unpacking works within 128-bit lanes: `low` gets pixels 8j..8j+3 of lane j, `high` 8j+4..8j+7.
  const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
  const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    __m512i low = _mm512_set1_epi32(bias), high = low;
    for (int j = 0; j < terms; j += 2) {
      const __m512i a = Term(first[j], second[j], x), b = Term(first[j + 1], second[j + 1], x);
      const __m512i w = _mm512_set1_epi32(weight[j] | weight[j + 1] << 16);
      low = _mm512_add_epi32(low, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), w));
      high = _mm512_add_epi32(high, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), w));
    }
    _mm512_storeu_si512(acc + x, _mm512_permutex2var_epi64(low, firstHalf, high));
    _mm512_storeu_si512(acc + x + 16, _mm512_permutex2var_epi64(low, secondHalf, high));
  }
  if (x < n) {
    // The last pixels, fewer than thirty-two, with masked loads and stores.
    const int k = n - x;
    const __mmask64 keep = (__mmask64{1} << k) - 1;
    __m512i low = _mm512_set1_epi32(bias), high = low;
    for (int j = 0; j < terms; j += 2) {
      const __m512i a = FewTerm(first[j], second[j], x, keep), b = FewTerm(first[j + 1], second[j + 1], x, keep);
      const __m512i w = _mm512_set1_epi32(weight[j] | weight[j + 1] << 16);
      low = _mm512_add_epi32(low, _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), w));
      high = _mm512_add_epi32(high, _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), w));
    }
    _mm512_mask_storeu_epi32(acc + x, static_cast<__mmask16>(k >= 16 ? 0xFFFF : (1u << k) - 1),
                             _mm512_permutex2var_epi64(low, firstHalf, high));
    if (k > 16)
      _mm512_mask_storeu_epi32(acc + x + 16, static_cast<__mmask16>((1u << (k - 16)) - 1),
                               _mm512_permutex2var_epi64(low, secondHalf, high));
  }
}
#endif

// SumRows on the widest unit that gives its numbers.
void SumRowsFastest(const BYTE* const* rows, const int* weights, int taps, int bias, int* acc, int n) {
#if PLATFORM_X86_VECTORS
  if (platform::VectorUnitAllowed(platform::VectorUnit::kAvx512) &&
      std::all_of(weights, weights + taps, [](int w) { return w >= 0 && w <= 32767; })) {
    // Two bytes' sum times a weight must fit a signed word pair's product.
    const int middle = taps / 2;
    bool even = taps % 2 == 0 && taps <= 2 * kDirectReach &&
                std::all_of(weights, weights + taps, [](int w) { return w <= 255; });
    for (int k = 1; even && k < middle; ++k) even = weights[middle - k] == weights[middle + k];
    if (even) return SumEvenRowsAvx512(rows, weights, taps, bias, acc, n);
    return SumRowsAvx512(rows, weights, taps, bias, acc, n);
  }
#endif
  SumRows(rows, weights, taps, bias, acc, n);
}

// out[x] = min(255, acc[x] / total) exactly: a single-precision estimate is off by at most one
// (the sums stay far below 2^31, the quotients below 256), and is corrected by whole numbers.
IMAGING_CLONES
void Quotients(const int* __restrict acc, BYTE* __restrict out, int n, int total, float inverse) {
  for (int x = 0; x < n; ++x) {
    const int a = acc[x];
    int q = static_cast<int>(static_cast<float>(a) * inverse);
    q -= q * total > a;
    q += (q + 1) * total <= a;
    out[x] = static_cast<BYTE>(q > 255 ? 255 : q);
  }
}

// The blur of a plane of one byte a pixel by direct sums; each line takes offsets -L..L-1 of the
// curve, positions beyond its ends the first and last values, as BlurLineWith does.
void BlurPlaneDirectly(BYTE* plane, int width, int height, double horizontalRadius, double verticalRadius) {
  auto prepare = [](double radius, Curve& curve) {
    if (radius == 0) return false;
    curve = MakeCurve(radius);
    return curve.total != 0;
  };
  Curve vertical, horizontal;
  const size_t count = static_cast<size_t>(width) * height;
  // The columns' result, read by the rows' pass straight from here; copied back only without one.
  std::vector<BYTE> out;
  const BYTE* columns = plane;
  if (prepare(verticalRadius, vertical)) {
    const int L = vertical.L, total = static_cast<int>(vertical.total);
    const float inverse = 1.0f / static_cast<float>(total);
    out.resize(count);
    imaging::ParallelRows(height, width * 2.0 * L, [&](int y0, int y1) {
      std::vector<int> acc(width);
      std::vector<const BYTE*> rows(2 * L);
      for (int y = y0; y < y1; ++y) {
        for (int t = 0; t < 2 * L; ++t) rows[t] = plane + static_cast<size_t>(std::clamp(y - L + t, 0, height - 1)) * width;
        SumRowsFastest(rows.data(), vertical.values.data(), 2 * L, total / 2, acc.data(), width);
        Quotients(acc.data(), out.data() + static_cast<size_t>(y) * width, width, total, inverse);
      }
    });
    columns = out.data();
  }
  if (!prepare(horizontalRadius, horizontal)) {
    if (columns != plane) std::copy(out.begin(), out.end(), plane);
  } else {
    const int L = horizontal.L, total = static_cast<int>(horizontal.total);
    const float inverse = 1.0f / static_cast<float>(total);
    imaging::ParallelRows(height, width * 2.0 * L, [&](int y0, int y1) {
      std::vector<int> acc(width);
      std::vector<BYTE> padded(static_cast<size_t>(width) + 2 * L);
      std::vector<const BYTE*> rows(2 * L);
      for (int t = 0; t < 2 * L; ++t) rows[t] = padded.data() + t;
      for (int y = y0; y < y1; ++y) {
        const BYTE* row = columns + static_cast<size_t>(y) * width;
        for (int i = 0; i < L; ++i) padded[i] = row[0];
        std::copy(row, row + width, padded.begin() + L);
        for (int i = 0; i < L; ++i) padded[static_cast<size_t>(L) + width + i] = row[width - 1];
        SumRowsFastest(rows.data(), horizontal.values.data(), 2 * L, total / 2, acc.data(), width);
        Quotients(acc.data(), plane + static_cast<size_t>(y) * width, width, total, inverse);
      }
    });
  }
}

// Alpha bytes `bytes` apart, rows packed.
void BlurAlphaBytes(BYTE* alphas, size_t bytes, int width, int height, double horizontalRadius,
                    double verticalRadius) {
  if (width <= 0 || height <= 0) return;
  if (horizontalRadius == 0 && verticalRadius == 0) return;
  if (MakeCurve(horizontalRadius).L <= kDirectReach && MakeCurve(verticalRadius).L <= kDirectReach) {
    const size_t count = static_cast<size_t>(width) * height;
    if (bytes == 1) return BlurPlaneDirectly(alphas, width, height, horizontalRadius, verticalRadius);
    std::vector<BYTE> plane(count);
    for (size_t i = 0; i < count; ++i) plane[i] = alphas[i * bytes];
    BlurPlaneDirectly(plane.data(), width, height, horizontalRadius, verticalRadius);
    for (size_t i = 0; i < count; ++i) alphas[i * bytes] = plane[i];
    return;
  }
  const size_t stride = static_cast<size_t>(width) * bytes;
  // One pass: `lines` lines of `n` alpha values, `step` bytes apart inside a line.
  auto pass = [&](double radius, int lines, int n, size_t lineStep, size_t step) {
    if (radius == 0) return;
    const Curve curve = MakeCurve(radius);
    if (curve.total == 0) return;
    imaging::ParallelRows(lines, n * 8.0, [&](int b, int e) {
      std::vector<Run> runs;
      std::vector<BYTE> line(n);
      for (int k = b; k < e; ++k) {
        BYTE* alpha = alphas + k * lineStep;
        BlurLineWith(curve, alpha, step, line.data(), 1, n, runs);
        for (int p = 0; p < n; ++p) alpha[p * step] = line[p];
      }
    });
  };
  pass(verticalRadius, width, height, bytes, stride);
  pass(horizontalRadius, height, width, stride, bytes);
}
}  // namespace

void BlurAlphaPixels(BYTE* pixels, int width, int height, double horizontalRadius,
                     double verticalRadius) {
  BlurAlphaBytes(pixels + 3, 4, width, height, horizontalRadius, verticalRadius);
}

void BlurAlphaPlane(BYTE* plane, int width, int height, double horizontalRadius, double verticalRadius) {
  BlurAlphaBytes(plane, 1, width, height, horizontalRadius, verticalRadius);
}

}  // namespace runlength

void GaussianBlurBitmap(Gdiplus::Bitmap* bitmap, double horizontalRadius, double verticalRadius) {
  if (horizontalRadius == 0 && verticalRadius == 0) return;
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return;
  runlength::BlurAlphaPixels(lock.bits(), static_cast<int>(bitmap->GetWidth()),
                             static_cast<int>(bitmap->GetHeight()), horizontalRadius, verticalRadius);
}
