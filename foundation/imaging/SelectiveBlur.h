// Selective Gaussian blur: every colour value becomes a Gaussian-weighted mean of the neighbours
// whose value in the same channel lies within a maximum delta of it, each neighbour weighted
// also by its alpha. Smooths skin while sharp edges survive. Integer taps scaled to 4096.
#pragma once
#include <vector>

#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// The filter from source into destination with n = (int)(radius + 1.0) taps a side; afterwards
// the source holds the result too.
void SelectiveGaussianBlur(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, double radius,
                           int maximumDelta);

// weights[i] = c1 * exp(i^2 / c2) for i = 0..n - 1, sd = radius / 3.329042969.
void BuildSelectiveKernel(double radius, double* weights, int n);

// The filter over a whole packed buffer of bytesPerPixel bytes per pixel; with hasAlpha the last
// byte is alpha (copied, and weighting the neighbours), otherwise every byte is a colour.
void SelectiveBlurPass(const BYTE* source, BYTE* destination, int width, int height,
                       const double* weights, int n, int bytesPerPixel, bool hasAlpha,
                       int maximumDelta);

namespace selective {
// Taps tap[0..n - 1] (tap[-i] = tap[i]) from the weights.
std::vector<unsigned> BuildTaps(const double* weights, int n);
// Taps per side for a radius: (int)(radius + 1.0), at least 1.
int TapCount(double radius);
}  // namespace selective

namespace selective {
// The whole filter on packed 32-bit buffers: n = (int)(radius + 1.0) taps a side, the pass from
// source into destination, then the result copied back over the source.
void Blur(BYTE* destination, BYTE* source, int width, int height, double radius,
          int maximumDelta);
}  // namespace selective
