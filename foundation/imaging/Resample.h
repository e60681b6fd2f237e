// Bitmap resampling: large reductions by exact halvings with alpha-weighted integer means, the
// rest by one alpha-weighted pass, bicubic (Catmull-Rom) inside the image and linear near its
// border. Every mean and interpolation weights colour by alpha, so transparent pixels never
// bleed colour into their neighbours.
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// A new 32-bit ARGB bitmap of width x height (each side at least 10) made from source, owned by
// the caller; a clone when the size is the source's own. Null when it cannot be made.
Gdiplus::Bitmap* ResampleBitmap(int width, int height, Gdiplus::Bitmap* source);

namespace resampling {

// Means of straight-alpha BGRA pixels, as the halvings use them.
void PairMean(const BYTE* p, const BYTE* q, BYTE* out);
void QuadMean(const BYTE* p1, const BYTE* p2, const BYTE* p3, const BYTE* p4, BYTE* out);

// How many times a side of `size` pixels is halved on the way to `requested` pixels.
int HalvingCount(int requested, int size);

// Halvings of a packed buffer (stride = width * 4); an odd last column or row is dropped.
void HalveBoth(const BYTE* source, int width, int height, BYTE* destination);
void HalveWidth(const BYTE* source, int width, int height, BYTE* destination);
void HalveHeight(const BYTE* source, int width, int height, BYTE* destination);

// The final alpha-weighted pass from a W x H buffer to a w x h one.
void FinalResize(const BYTE* source, int W, int H, BYTE* destination, int w, int h);

// The smallest side a resampling makes, unless it keeps the source's own size.
constexpr int kMinResampleSide = 10;

// The whole resampling of a W x H buffer for a w x h request: the halvings are counted from w
// and h as asked, and the destination measures max(w, 10) x max(h, 10) (w x h when that is the
// source's own size, a plain copy). A source without pixels gives a transparent result.
void Resample(const BYTE* source, int W, int H, BYTE* destination, int w, int h);

}  // namespace resampling
