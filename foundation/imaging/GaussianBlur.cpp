// The blur's definition and the choice of its passes; the passes are in GaussianBlur*.cpp.
#include "foundation/imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlurPasses.h"
#include "foundation/imaging/ParallelRows.h"
#include "platform/core/VectorUnits.h"

namespace gaussian {

using namespace passes;

namespace {

// Sum of the kernel weights of taps jlo..jhi, in ascending order like the pixel sums.
double WindowWeight(const double* K, int r, int jlo, int jhi) {
  double w = 0;
  for (int j = jlo; j <= jhi; ++j) w += K[j + r];
  return w;
}

// Per position along a side of `count`: 1 where the window is whole, else its clipped weight.
std::vector<double> ClippedWeights(const double* K, int r, int count) {
  std::vector<double> w(count, 1.0);
  for (int p = 0; p < count; ++p) {
    const int jlo = std::max(-r, -p), jhi = std::min(r, count - 1 - p);
    if (jlo != -r || jhi != r) w[p] = WindowWeight(K, r, jlo, jhi);
  }
  return w;
}

}  // namespace

int KernelRadius(double sigma) {
  if (!(sigma > 0)) return 0;
  const double r = std::ceil(3 * sigma);
  return r > 1e8 ? 100000000 : static_cast<int>(r);
}

std::vector<double> BuildKernel(double sigma, int r) {
  std::vector<double> K(2 * static_cast<size_t>(r) + 1);
  K[r] = 1.0;
  if (r == 0) return K;
  const double k = 0.5 / (sigma * sigma);
  for (int i = 0; i < r; ++i) {
    const double d = i - r;
    K[i] = K[2 * r - i] = std::exp(-(d * d) * k);
  }
  double left = 0;
  for (int i = 0; i < r; ++i) left += K[i];
  const double sum = 1 + 2 * left;
  for (double& v : K) v /= sum;
  return K;
}

void BlurPlane(BYTE* destination, const BYTE* source, int width, int height, int channels,
               const double* kernel, int r) {
  if (width <= 0 || height <= 0) return;
  const int len = width * channels;
  if (r == 0 && kernel[0] == 1.0) {  // the single weight 1 keeps every byte
    if (destination != source) std::memmove(destination, source, static_cast<size_t>(len) * height);
    return;
  }
  const double taps = 2.0 * r + 1;
  // Weights of each element's window: 1 where it is whole, else the sum over its clipped taps.
  std::vector<double> weight((len + kStrip - 1) / kStrip * kStrip, 1.0);
  for (int x = 0; x < width; ++x) {
    const int jlo = std::max(-r, -x), jhi = std::min(r, width - 1 - x);
    if (jlo == -r && jhi == r) continue;
    const double w = WindowWeight(kernel, r, jlo, jhi);
    for (int c = 0; c < channels; ++c) weight[x * channels + c] = w;
  }
#if PLATFORM_X86_VECTORS
  // The fast loops fold the kernel around its centre.
  bool symmetric = true;
  for (int d = 1; d <= r; ++d) symmetric = symmetric && kernel[r - d] == kernel[r + d];
  const bool fast = platform::VectorUnitAllowed(platform::VectorUnit::kAvx512Vbmi) && 2 * r + 1 <= kMaxFastTaps && symmetric;
  FastKernel fastKernel;
  if (fast) MakeFastKernel(fastKernel, kernel, r);
  const size_t bytes = static_cast<size_t>(len) * height;
  const bool apart = destination + bytes <= source || source + bytes <= destination;
  // Writing rows while later source rows are still to be read needs separate buffers.
  const FusedFn fused = fast && apart ? FusedFor(r, channels) : nullptr;
  if (fused) {
    const std::vector<double> rowWeight = ClippedWeights(kernel, r, height);
    // Bands of rows per thread; each band computes r rows above and below it twice. Wide rows
    // are taken in bands of columns so that the ring of horizontal rows stays in the cache.
    const int bandRows = std::max(64, 8 * r);
    const int bands = (height + bandRows - 1) / bandRows;
    const int bandWidth = FusedBandWidth(r, len);
    imaging::ParallelRows(bands, bandRows * (len * taps), [&](int b, int e) {
      for (int x0 = 0; x0 < len; x0 += bandWidth)
        fused(source, destination, height, len, fastKernel, weight.data(), rowWeight.data(), b * bandRows,
              std::min(height, e * bandRows), x0, std::min(len, x0 + bandWidth));
    });
    return;
  }
#else
  const bool fast = false;
#endif
  // Every byte of the work copy is written by the first pass: no need to clear it. It is kept
  // by the calling thread for the next blur.
  thread_local std::vector<BYTE> workBuffer;
  if (workBuffer.size() < static_cast<size_t>(len) * height) workBuffer.resize(static_cast<size_t>(len) * height);
  BYTE* const work = workBuffer.data();
  imaging::ParallelRows(height, len * taps, [&](int b, int e) {
#if PLATFORM_X86_VECTORS
    if (fast) return HorizontalRowsFast(source, work, width, channels, fastKernel, weight.data(), b, e);
#endif
    HorizontalRows(source, work, width, channels, kernel, r, weight.data(), b, e);
  });
  const std::vector<double> rowWeight = ClippedWeights(kernel, r, height);
#if PLATFORM_X86_VECTORS
  if (fast) {
    const int blocks = (len + kBlock - 1) / kBlock;
    imaging::ParallelRows(blocks, kBlock * height * taps, [&](int b, int e) {
      VerticalStripsFast(work, destination, height, len, fastKernel, rowWeight.data(), b, e);
    });
    return;
  }
#endif
  const int strips = (len + kStrip - 1) / kStrip;
  imaging::ParallelRows(strips, kStrip * height * taps, [&](int b, int e) {
    VerticalStrips(work, destination, height, len, kernel, r, rowWeight.data(), b, e);
  });
}

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
  long long area() const { return empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
  Box Grown(int d, int width, int height) const {
    if (empty()) return *this;
    return {std::max(0, left - d), std::max(0, top - d), std::min(width, right + d), std::min(height, bottom + d)};
  }
};

// One element of C bytes (a whole pixel, or one byte of a plane) as a number.
template <int C>
std::uint32_t ElementAt(const BYTE* pixels, size_t index) {
  if constexpr (C == 1) {
    return pixels[index];
  } else {
    std::uint32_t px;
    std::memcpy(&px, pixels + index * 4, 4);
    return px;
  }
}

// The smallest box holding every element that differs from `value`; empty when none does.
template <int C>
Box BoxOfOthers(const BYTE* pixels, int width, int height, std::uint32_t value) {
  auto differs = [&](int x, int y) { return ElementAt<C>(pixels, static_cast<size_t>(y) * width + x) != value; };
  auto rowDiffers = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (differs(x, y)) return true;
    return false;
  };
  Box box;
  int top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return box;
  int bottom = height - 1;
  while (!rowDiffers(bottom)) --bottom;
  int left = width, right = -1;
  for (int y = top; y <= bottom && (left > 0 || right < width - 1); ++y) {
    for (int x = 0; x < left; ++x)
      if (differs(x, y)) {
        left = x;
        break;
      }
    for (int x = width - 1; x > right; --x)
      if (differs(x, y)) {
        right = x;
        break;
      }
  }
  return {left, top, right + 1, bottom + 1};
}

// The row of a (2r + 1)-square that is clipped like row y of a picture of `height` rows: row
// min(y, r) near the top, r + 1 + (y - (height - r)) near the bottom, r between. So too columns.
int SquareIndex(int y, int height, int r) { return y < r ? y : y >= height - r ? r + 1 + (y - (height - r)) : r; }

// Every row of a blurred (2r + 1)-square of C-byte elements spread over `width` elements: what a
// picture of the square's one value gives, row by row of the square.
template <int C>
std::vector<BYTE> SpreadSquareRows(const std::vector<BYTE>& blurredSquare, int width, int r) {
  const int n = 2 * r + 1;
  std::vector<BYTE> rows(static_cast<size_t>(n) * width * C);
  for (int sy = 0; sy < n; ++sy) {
    const BYTE* from = &blurredSquare[static_cast<size_t>(sy) * n * C];
    BYTE* to = &rows[static_cast<size_t>(sy) * width * C];
    std::memcpy(to, from, static_cast<size_t>(r) * C);
    for (int x = r; x < width - r; ++x) std::memcpy(to + static_cast<size_t>(x) * C, from + static_cast<size_t>(r) * C, C);
    std::memcpy(to + static_cast<size_t>(width - r) * C, from + static_cast<size_t>(r + 1) * C, static_cast<size_t>(r) * C);
  }
  return rows;
}

// The blur of a picture that has one value outside a small box, computed near the box only.
// Away from the box by more than r a window sees that value alone, and the separable passes
// give what they give the same value everywhere: a result that depends only on how the window
// is clipped at the edges, which a (2r + 1)-square picture of the value has in every kind.
// Within r of the box the result is the blur of the box grown by 2r, whose windows there reach
// no edge of it but the picture's own. False (nothing written) where this saves little.
// Elements are whole pixels (C = 4) or the bytes of one plane (C = 1).
template <int C>
bool BlurAroundBox(BYTE* destination, const BYTE* source, int width, int height, const double* K, int r) {
  if (r == 0) return false;
  const std::uint32_t value = ElementAt<C>(source, 0);
  const Box box = BoxOfOthers<C>(source, width, height, value);
  const Box near = box.Grown(r, width, height), reach = box.Grown(2 * r, width, height);
  if (reach.area() * 2 > static_cast<long long>(width) * height) return false;
  const int n = 2 * r + 1;
  std::vector<BYTE> square(static_cast<size_t>(n) * n * C), blurredSquare(square.size());
  for (size_t i = 0; i < static_cast<size_t>(n) * n; ++i) std::memcpy(&square[i * C], &value, C);
  BlurPlane(blurredSquare.data(), square.data(), n, n, C, K, r);
  // The box and its reach, before the destination (which may be the source) is written.
  const int rw = reach.right - reach.left, rh = reach.bottom - reach.top;
  std::vector<BYTE> part(static_cast<size_t>(rw) * rh * C), blurredPart;
  if (!reach.empty()) {
    for (int y = 0; y < rh; ++y)
      std::memcpy(&part[static_cast<size_t>(y) * rw * C],
                  source + (static_cast<size_t>(reach.top + y) * width + reach.left) * C, static_cast<size_t>(rw) * C);
    blurredPart.resize(part.size());
    BlurPlane(blurredPart.data(), part.data(), rw, rh, C, K, r);
  }
  const std::vector<BYTE> rows = SpreadSquareRows<C>(blurredSquare, width, r);
  const size_t rowBytes = static_cast<size_t>(width) * C;
  for (int y = 0; y < height; ++y) {
    const int sy = SquareIndex(y, height, r);
    BYTE* to = destination + static_cast<size_t>(y) * rowBytes;
    if (y >= near.top && y < near.bottom) {
      const BYTE* from = &blurredPart[(static_cast<size_t>(y - reach.top) * rw + (near.left - reach.left)) * C];
      const BYTE* plain = &rows[static_cast<size_t>(sy) * rowBytes];
      std::memcpy(to, plain, static_cast<size_t>(near.left) * C);
      std::memcpy(to + static_cast<size_t>(near.left) * C, from, static_cast<size_t>(near.right - near.left) * C);
      std::memcpy(to + static_cast<size_t>(near.right) * C, plain + static_cast<size_t>(near.right) * C,
                  static_cast<size_t>(width - near.right) * C);
    } else {
      std::memcpy(to, &rows[static_cast<size_t>(sy) * rowBytes], rowBytes);
    }
  }
  return true;
}

// Whole pixels as 32-bit words (alpha in the top byte) through local pointers, which the
// compiler turns into vector loops.
IMAGING_CLONES
void TakeAlpha(const BYTE* source, BYTE* __restrict alpha, size_t p0, size_t p1) {
  for (size_t p = p0; p < p1; ++p) {
    std::uint32_t px;
    std::memcpy(&px, source + p * 4, 4);
    alpha[p] = static_cast<BYTE>(px >> 24);
  }
}

// The destination may be the source itself.
IMAGING_CLONES
void PutAlpha(BYTE* destination, const BYTE* source, const BYTE* __restrict alpha, size_t p0, size_t p1) {
  for (size_t p = p0; p < p1; ++p) {
    std::uint32_t px;
    std::memcpy(&px, source + p * 4, 4);
    px = (px & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha[p]) << 24;
    std::memcpy(destination + p * 4, &px, 4);
  }
}

// Colour bytes of `colours` with the alpha of `alpha`, count pixels.
IMAGING_CLONES
void JoinAlpha(BYTE* __restrict destination, const BYTE* __restrict colours, const BYTE* __restrict alpha, size_t count) {
  for (size_t p = 0; p < count; ++p) {
    std::uint32_t px;
    std::memcpy(&px, colours + p * 4, 4);
    px = (px & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha[p]) << 24;
    std::memcpy(destination + p * 4, &px, 4);
  }
}

// A picture of one colour whose alpha plane is read and taken out in one pass: false as soon as
// a block of pixels has another colour.
IMAGING_CLONES
bool TakeAlphaOfOneColour(const BYTE* source, BYTE* __restrict alpha, size_t count) {
  std::uint32_t first;
  std::memcpy(&first, source, 4);
  first &= 0x00FFFFFFu;
  constexpr size_t kRun = 256;
  for (size_t p0 = 0; p0 < count; p0 += kRun) {
    const size_t p1 = std::min(count, p0 + kRun);
    std::uint32_t other = 0;
    for (size_t p = p0; p < p1; ++p) {
      std::uint32_t px;
      std::memcpy(&px, source + p * 4, 4);
      other |= (px & 0x00FFFFFFu) ^ first;
      alpha[p] = static_cast<BYTE>(px >> 24);
    }
    if (other) return false;
  }
  return true;
}

// Layers are mostly one colour at many alphas: the alpha plane is blurred alone (a quarter of the
// work). False (nothing written) when the colours differ.
bool BlurOneColour(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  const size_t count = static_cast<size_t>(width) * height;
  thread_local std::vector<BYTE> alpha, blurred;
  if (alpha.size() < count) alpha.resize(count), blurred.resize(count);
  if (!TakeAlphaOfOneColour(source, alpha.data(), count)) return false;
  std::uint32_t colour;
  std::memcpy(&colour, source, 4);
  const OneColourBlur rows = BlurOneColourLayer(blurred.data(), alpha.data(), colour, width, height, sigma);
  const size_t row = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) JoinAlpha(destination + y * row * 4, rows.Row(y), blurred.data() + y * row, row);
  return true;
}

}  // namespace

namespace {
// Shrinking by one tap a side until 2r + 1 fits both sides ends here.
int FittedRadius(double sigma, int width, int height) {
  return std::min(KernelRadius(sigma), (std::min(width, height) - 1) / 2);
}
}  // namespace

const BYTE* OneColourBlur::Row(int y) const {
  return &rows[static_cast<size_t>(SquareIndex(y, height, r)) * width * 4];
}

OneColourBlur BlurOneColourLayer(BYTE* blurredAlpha, const BYTE* alpha, std::uint32_t colour, int width, int height,
                                 double sigma) {
  if (width <= 0 || height <= 0) return OneColourBlur{};
  const int r = FittedRadius(sigma, width, height);
  const std::vector<double> K = BuildKernel(sigma, r);
  if (!BlurAroundBox<1>(blurredAlpha, alpha, width, height, K.data(), r))
    BlurPlane(blurredAlpha, alpha, width, height, 1, K.data(), r);
  return BlurOneColourRows(colour, width, height, sigma);
}

OneColourBlur BlurOneColourRows(std::uint32_t colour, int width, int height, double sigma) {
  OneColourBlur out;
  if (width <= 0 || height <= 0) return out;
  const int r = FittedRadius(sigma, width, height);
  const std::vector<double> K = BuildKernel(sigma, r);
  // Each colour byte is the blur of one value, which depends only on how the window is clipped:
  // a (2r + 1)-square of the colour has every kind.
  const int n = 2 * r + 1;
  std::vector<BYTE> square(static_cast<size_t>(n) * n * 4), blurredSquare(square.size());
  for (size_t i = 0; i < static_cast<size_t>(n) * n; ++i) std::memcpy(&square[i * 4], &colour, 4);
  BlurPlane(blurredSquare.data(), square.data(), n, n, 4, K.data(), r);
  out.r = r;
  out.width = width;
  out.height = height;
  out.rows = SpreadSquareRows<4>(blurredSquare, width, r);
  return out;
}

void BlurPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  const int r = FittedRadius(sigma, width, height);
  const std::vector<double> K = BuildKernel(sigma, r);
  // Layers are mostly one colour, and one value (the colour at alpha 0) around a small shape.
  if (r > 0 && BlurOneColour(destination, source, width, height, sigma)) return;
  if (BlurAroundBox<4>(destination, source, width, height, K.data(), r)) return;
  BlurPlane(destination, source, width, height, 4, K.data(), r);
}


void BlurAlphaPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  // Taps beyond both ends are clipped anyway; the bound only keeps the kernel finite.
  const int r = std::min(KernelRadius(sigma), std::max(width, height));
  const std::vector<double> K = BuildKernel(sigma, r);
  const size_t count = static_cast<size_t>(width) * height;
  thread_local std::vector<BYTE> alpha, blurred;
  if (alpha.size() < count) alpha.resize(count), blurred.resize(count);
  BYTE* const a = alpha.data();
  BYTE* const b = blurred.data();
  const size_t row = static_cast<size_t>(width);
  imaging::ParallelRows(height, width * 2.0, [&](int y0, int y1) { TakeAlpha(source, a, y0 * row, y1 * row); });
  BlurPlane(b, a, width, height, 1, K.data(), r);
  imaging::ParallelRows(height, width * 4.0, [&](int y0, int y1) {
    PutAlpha(destination, source, b, y0 * row, y1 * row);
  });
}

}  // namespace gaussian

namespace {
template <class Blur>
Gdiplus::Bitmap* BlurredCopy(Gdiplus::Bitmap* source, Blur&& blur) {
  if (!source) return nullptr;
  const int w = static_cast<int>(source->GetWidth()), h = static_cast<int>(source->GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  // Every byte is written by the blur: a new bitmap, not a copy.
  Gdiplus::Bitmap* result = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  if (static_cast<int>(result->GetWidth()) != w) {
    delete result;
    return nullptr;
  }
  imaging::WithPixelPair(result, source, [&](BYTE* d, const BYTE* s, int width, int height) {
    blur(d, s, width, height);
  });
  return result;
}
}  // namespace

Gdiplus::Bitmap* GaussianBlur(Gdiplus::Bitmap* source, double sigma) {
  return BlurredCopy(source, [sigma](BYTE* d, const BYTE* s, int w, int h) {
    gaussian::BlurPixels(d, s, w, h, sigma);
  });
}

Gdiplus::Bitmap* GaussianBlurAlpha(Gdiplus::Bitmap* source, double sigma) {
  return BlurredCopy(source, [sigma](BYTE* d, const BYTE* s, int w, int h) {
    gaussian::BlurAlphaPixels(d, s, w, h, sigma);
  });
}

