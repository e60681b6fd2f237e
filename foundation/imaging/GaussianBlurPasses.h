// The passes behind gaussian::BlurPlane, which picks among them: the portable loops
// (GaussianBlurPortable.cpp), the AVX-512 passes (GaussianBlurAvx512.cpp) and their fused form
// for small radii, whose instantiations are spread over GaussianBlurFused*.cpp to keep each file
// quick to compile.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/VectorUnits.h"
#include "platform/core/WinTypes.h"

namespace gaussian::passes {

constexpr int kStrip = 64;  // elements per vector block of the portable passes: eight accumulators of eight doubles

// Rows y0..y1 of the horizontal pass into `work`; `weight` holds each element's window weight
// (1 where the window is whole), in whole strips.
void HorizontalRows(const BYTE* source, BYTE* work, int W, int C, const double* K, int r,
                    const double* weight, int y0, int y1);
// Strips s0..s1 (kStrip elements wide) of the vertical pass; `rowWeight` as `weight` per row.
void VerticalStrips(const BYTE* work, BYTE* destination, int H, int len, const double* K, int r,
                    const double* rowWeight, int s0, int s1);

#if PLATFORM_X86_VECTORS
// The two passes on AVX-512 in single precision, proven equal to the double definition lane by
// lane. Inputs of both passes are whole bytes, and the double result d of a window lies within E
// of the single-precision sum a: the float weights are off by at most 2^-24 relatively, each
// fused step rounds by at most 2^-17 (partial sums stay below 256), the double sum by at most
// 2^-43 a step. Long kernels are summed folded, w0 x0 + sum over k of wk (x-k + xk) with exact
// pair sums: r + 1 rounding steps. Short ones (the fused passes) are summed tap by tap: n steps,
// each tap vector loaded once for every window it serves. When no integer lies within E of a,
// d truncates to the same byte as a. The other lanes are settled exactly: windows of one value
// c from a table of the double sums of c x kernel, the rest (and every clipped window) by the
// double sum itself, taken tap by tap in order.
#define IMAGING_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi")))

constexpr int kBlock = 128;       // elements per block: eight accumulators of sixteen floats
constexpr int kMaxFastTaps = 4096;  // keeps every partial sum below 256 in the bound above

struct FastKernel {
  const double* K;  // the double weights
  std::vector<float> Kf;
  int r = 0, n = 0;
  float E = 0;            // the bound above, rounded up
  float Eu = 0;           // the same for sums taken tap by tap, unfolded: n fused steps
  alignas(64) BYTE flat[256];  // byte of a whole window of equal values c
};

void MakeFastKernel(FastKernel& f, const double* K, int r);

// The AVX-512 passes, as the portable ones but kBlock elements a step.
IMAGING_AVX512 void HorizontalRowsFast(const BYTE* source, BYTE* work, int W, int C, const FastKernel& f,
                                       const double* weight, int y0, int y1);
IMAGING_AVX512 void VerticalStripsFast(const BYTE* work, BYTE* destination, int H, int len, const FastKernel& f,
                                       const double* rowWeight, int s0, int s1);

// Clang takes minutes a file over the fused passes' unrolled loops (more under the sanitizers):
// its builds blur with the two passes apart, which give the same bytes.
#if defined(__clang__)
#define GAUSSIAN_FUSED 0
#else
#define GAUSSIAN_FUSED 1
#endif

// Both passes at once over output rows y0..y1 and row elements x0..x1, for the source apart
// from the destination; rows are len elements long. Only the band's elements are written; its
// windows read the row's elements within r taps on either side of it.
using FusedFn = void (*)(const BYTE*, BYTE*, int, int, const FastKernel&, const double*, const double*, int, int,
                         int, int);

// The fused passes for radius r and C channels, or null where the two passes apart do better.
FusedFn FusedFor(int r, int C);
// Elements per band of a row of len for the fused passes of radius r: bands whose ring of
// horizontal rows stays in the second-level cache; a multiple of kBlock, or len.
int FusedBandWidth(int r, int len);

// Tests: bands of `width` elements (a multiple of kBlock) on this process while it lives.
class ScopedFusedBandWidth {
 public:
  explicit ScopedFusedBandWidth(int width);
  ~ScopedFusedBandWidth();
  ScopedFusedBandWidth(const ScopedFusedBandWidth&) = delete;
  ScopedFusedBandWidth& operator=(const ScopedFusedBandWidth&) = delete;

 private:
  int previous_;
};
#endif

}  // namespace gaussian::passes
