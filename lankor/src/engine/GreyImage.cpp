/*
 * Cuts rectangles out of grey images and resamples them bilinearly. CropImage copies rows of an
 * existing image, while EnlargedImage works out the pixels of a resized image for the requested
 * rectangle alone. Both crops share CropFits for the bounds and Allocate for the buffer, and both
 * resamplers share SampleAt and Interpolate, which keeps their pixels identical.
 */
#include "lankor/src/engine/GreyImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/Numeric.h"

namespace lankor {
namespace {

bool CropFits(int width, int height, int x0, int y0, int x1, int y1) {
  if (x1 < x0 || y1 < y0) return false;
  if (x0 < 0 || y0 < 0 || x1 >= width || y1 >= height) return false;
  // The ends are included, so x0 = x1 is one column wide. The bounds are checked first, and the
  // product is taken in 64 bits so that it cannot overflow.
  return std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCropPixels;
}

// Turns a failed allocation into false, so that a crop too big for memory is refused like any
// other bad crop.
bool Allocate(std::vector<std::uint8_t>& out, size_t n) {
  try {
    out.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// One destination coordinate of the bilinear resampling: source cell and fraction.
struct Sample {
  int index;
  double fraction;
};

// Maps a destination coordinate back to the source: at factor 2, i = 3 gives 1.5, so index 1 and
// fraction 0.5. A position past the end becomes the last pixel with fraction 0.
Sample SampleAt(int i, double factor, int sourceSize) {
  double s = i / factor;
  if (Trunc(s) >= sourceSize) s = sourceSize - 1;
  const int index = Trunc(s);
  return {index, s - index};
}

// Pixel (row i, column j) of the resampled image given the per-axis samples.
std::uint8_t Interpolate(const std::uint8_t* src, int sw, int sh, Sample sx, Sample sy) {
  const int x0 = sx.index, y0 = sy.index;
  // At the last column or row the neighbour is the pixel itself, so nothing is read beyond the
  // image.
  const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
  auto p = [&](int x, int y) { return static_cast<double>(src[static_cast<size_t>(y) * sw + x]); };
  const double tx = sx.fraction, ty = sy.fraction;
  const double v = ((1 - tx) * p(x0, y0) + tx * p(x1, y0)) * (1 - ty) + ((1 - tx) * p(x0, y1) + tx * p(x1, y1)) * ty;
  // The four weights add up to 1, so v stays within 0 to 255 and adding 0.5 rounds it to the
  // nearest grey value.
  return static_cast<std::uint8_t>(Trunc(v + 0.5));
}

}  // namespace

bool CropImage(const std::uint8_t* image, int width, int height, std::vector<std::uint8_t>& crop, int x0, int y0,
               int x1, int y1) {
  if (!CropFits(width, height, x0, y0, x1, y1)) return false;
  const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
  if (!Allocate(crop, static_cast<size_t>(cw) * ch)) return false;
  for (int y = 0; y < ch; ++y)
    std::memcpy(crop.data() + static_cast<size_t>(y) * cw, image + static_cast<size_t>(y0 + y) * width + x0,
                static_cast<size_t>(cw));
  return true;
}

void FlipRowsHorizontally(std::uint8_t* crop, int width, int height) {
  for (int y = 0; y < height; ++y) std::reverse(crop + static_cast<size_t>(y) * width, crop + static_cast<size_t>(y + 1) * width);
}

bool ResizeBilinear(const std::uint8_t* source, std::uint8_t* destination, int sourceWidth, int sourceHeight,
                    int destinationWidth, int destinationHeight) {
  if (sourceWidth < 1 || sourceHeight < 1 || destinationWidth < 1 || destinationHeight < 1) return false;
  if (sourceWidth > 65535 || sourceHeight > 65535 || destinationWidth > 65535 || destinationHeight > 65535) return false;
  const double fx = static_cast<double>(destinationWidth) / sourceWidth;
  const double fy = static_cast<double>(destinationHeight) / sourceHeight;
  for (int i = 0; i < destinationHeight; ++i) {
    const Sample sy = SampleAt(i, fy, sourceHeight);
    for (int j = 0; j < destinationWidth; ++j)
      destination[static_cast<size_t>(i) * destinationWidth + j] =
          Interpolate(source, sourceWidth, sourceHeight, SampleAt(j, fx, sourceWidth), sy);
  }
  return true;
}

bool PlainImage::Crop(int x0, int y0, int x1, int y1, std::vector<std::uint8_t>& out) const {
  return CropImage(pixels_, width_, height_, out, x0, y0, x1, y1);
}

// Keeps the pointer and copies no pixels, so the source must outlive this object.
EnlargedImage::EnlargedImage(const std::uint8_t* source, int sourceWidth, int sourceHeight, int width, int height)
    : source_(source), sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height) {}

bool EnlargedImage::Crop(int x0, int y0, int x1, int y1, std::vector<std::uint8_t>& out) const {
  if (!CropFits(width_, height_, x0, y0, x1, y1) || sourceWidth_ < 1 || sourceHeight_ < 1) return false;
  const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
  if (!Allocate(out, static_cast<size_t>(cw) * ch)) return false;
  // The factors come from the whole image's size, and the samples below use whole-image
  // coordinates (y0 + i, x0 + j). Taking them from the crop would shift the pixels against
  // ResizeBilinear's.
  const double fx = static_cast<double>(width_) / sourceWidth_;
  const double fy = static_cast<double>(height_) / sourceHeight_;
  for (int i = 0; i < ch; ++i) {
    const Sample sy = SampleAt(y0 + i, fy, sourceHeight_);
    for (int j = 0; j < cw; ++j)
      out[static_cast<size_t>(i) * cw + j] = Interpolate(source_, sourceWidth_, sourceHeight_, SampleAt(x0 + j, fx, sourceWidth_), sy);
  }
  return true;
}

}  // namespace lankor
