// Gaussian blur of the alpha byte in place, computed on run-length-encoded lines so that long
// runs of equal alpha (the flat insides of makeup masks) cost one step each. The curve is cut
// off below 1/255 at the radius. Colour bytes are never changed.
#pragma once
#include <vector>

#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// Blurs the alpha byte of the whole bitmap in place: columns with the vertical radius, then
// rows with the horizontal one; a radius of 0 skips its direction.
void GaussianBlurBitmap(Gdiplus::Bitmap* bitmap, double horizontalRadius, double verticalRadius);

namespace runlength {

// The integer curve for one radius: values[i + L] = curve[i] for i = -L..L, and the cumulative
// sums sums[t + L] = sum[t] = curve[-L] + ... + curve[t - 1].
struct Curve {
  int L = 0;
  std::vector<int> values;
  std::vector<long long> sums;
  long long total = 0;
  long long Sum(int t) const { return sums[t + L]; }
};

Curve MakeCurve(double radius);

// Blurs n alpha values (a column or a row) with the curve; runs is scratch for n entries.
void BlurLine(const Curve& curve, const BYTE* in, BYTE* out, int n);

// Columns, then rows, of a packed 32-bit buffer.
void BlurAlphaPixels(BYTE* pixels, int width, int height, double horizontalRadius,
                     double verticalRadius);
// The same on a plane of one byte a pixel.
void BlurAlphaPlane(BYTE* plane, int width, int height, double horizontalRadius, double verticalRadius);

}  // namespace runlength
