// Separable Gaussian blurs by direct convolution in double precision with 2r + 1 taps,
// r = ceil(3 sigma). Windows that leave the image are clipped and renormalised; every
// conversion to a byte truncates.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// A blurred copy of all four bytes of every pixel, owned by the caller (null for no pixels).
Gdiplus::Bitmap* GaussianBlur(Gdiplus::Bitmap* source, double sigma);
// A copy whose alpha byte is blurred; colour bytes are the source's.
Gdiplus::Bitmap* GaussianBlurAlpha(Gdiplus::Bitmap* source, double sigma);

namespace gaussian {

// ceil(3 sigma); 0 for sigma 0, negative or not a number.
int KernelRadius(double sigma);
// 2r + 1 weights exp(-(i - r)^2 * 0.5 / sigma^2), normalised by 1 + 2 x (sum left of centre).
std::vector<double> BuildKernel(double sigma, int r);

// All four bytes of every pixel; the kernel shrinks while it is longer than a side.
void BlurPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma);
// The alpha byte only; colour bytes are the source's. The kernel keeps its length and windows
// are clipped at both ends when the image is narrower than the kernel.
void BlurAlphaPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma);

// What BlurPixels gives a picture of one colour (bytes B, G, R, any alpha as a 32-bit word) at
// the alphas of a byte plane: the blurred plane goes to blurredAlpha, and the colour bytes of
// each row's pixels, which depend only on how each window is clipped, are kept for Row(y).
struct OneColourBlur {
  int r = 0, width = 0, height = 0;
  std::vector<BYTE> rows;  // 2r + 1 rows of width pixels; their alpha bytes mean nothing
  const BYTE* Row(int y) const;
};
OneColourBlur BlurOneColourLayer(BYTE* blurredAlpha, const BYTE* alpha, std::uint32_t colour, int width, int height,
                                 double sigma);
// Its colour rows alone, for a plane blurred before.
OneColourBlur BlurOneColourRows(std::uint32_t colour, int width, int height, double sigma);

// One separable pass pair over `channels` interleaved bytes per pixel with the given kernel. The
// AVX-512 passes run where platform::VectorUnitAllowed grants kAvx512Vbmi, the portable loops
// elsewhere; both give the same bytes.
void BlurPlane(BYTE* destination, const BYTE* source, int width, int height, int channels,
               const double* kernel, int r);

}  // namespace gaussian
