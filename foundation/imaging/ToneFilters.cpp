/*
 * Turns pixel filters into table lookups wherever a colour byte's result depends on that byte
 * alone: the buffer function fills one 256-entry table per channel, or one shared table, and
 * ApplyTables runs the pixels through it and keeps alpha. Saturation, the 3 x 3 blur and the
 * template shift need other channels, neighbours or a mean, so they compute each pixel directly.
 * The bitmap overloads at the end hold no arithmetic: they obtain pixel pointers through the
 * imaging lock helpers and call the buffer overload of the same name. The curve builders only fill
 * integer tables for a caller. No state survives between calls.
 */
#include "foundation/imaging/ToneFilters.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"

namespace {

// Truncation toward zero that saturates instead of overflowing on absurd control points.
int TruncSat(double v) {
  // NaN fails both range comparisons below, so without this line it would reach the cast, where
  // the conversion to int is undefined.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

BYTE ClampByte(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// Applies one byte table per colour channel (blue, green, red) and copies alpha.
void ApplyTables(BYTE* destination, const BYTE* source, int pixelCount, const BYTE* blue,
                 const BYTE* green, const BYTE* red) {
  for (int p = 0; p < pixelCount; ++p) {
    const BYTE* s = source + static_cast<size_t>(p) * 4;
    BYTE* d = destination + static_cast<size_t>(p) * 4;
    // Each channel's byte is read before the same byte is written, so destination may equal
    // source; StretchLevels relies on that.
    const BYTE a = s[3];
    d[0] = blue[s[0]];
    d[1] = green[s[1]];
    d[2] = red[s[2]];
    d[3] = a;
  }
}

void ApplyTable(BYTE* destination, const BYTE* source, int pixelCount, const BYTE* table) {
  ApplyTables(destination, source, pixelCount, table, table, table);
}

}  // namespace

// Picks the line segment by where i falls and evaluates it there. With points (64, 32) and (192,
// 224), entry 32 is 16, entry 128 is 1.5 * 64 + 32 = 128, and entry 224 is 31 / 63 * 32 + 224 =
// 239.7, stored as 240. Entries are not clamped to 0..255, so control points outside that range
// can give values outside it.
int BuildCurveTable(int* table, float x1, float y1, float x2, float y2) {
  const float eps = 0.00001f;
  for (int i = 0; i < 256; ++i) {
    float v;
    // The eps tests keep near-zero divisors out of the slopes. An x1 of 0 skips this branch
    // altogether, as no i is below 0, and a y2 of 255 makes the last segment flat at 255.
    if (i < x1) v = std::fabs(x1) > eps ? y1 / x1 * i : 0.0f;
    else if (i <= x2) v = std::fabs(x2 - x1) > eps ? (y2 - y1) / (x2 - x1) * (i - x1) + y1 : i;
    else v = std::fabs(y2 - 255) > eps ? (255 - y2) / (255 - x2) * (i - x2) + y2 : 255.0f;
    table[i] = TruncSat(v + 0.5);
  }
  return 256;
}

// Works as BuildCurveTable does, with one more inner segment. With (128, 128) and (192, 208) as
// the second and third points, entry 160 is 80 / 64 * 32 + 128 = 168.
int BuildCurveTable3(int* table, float x1, float y1, float x2, float y2, float x3, float y3) {
  const float eps = 0.00001f;
  for (int i = 0; i < 256; ++i) {
    float v;
    if (i < x1) v = std::fabs(x1) > eps ? y1 / x1 * i : 0.0f;
    else if (i <= x2) v = std::fabs(x2 - x1) > eps ? (y2 - y1) / (x2 - x1) * (i - x1) + y1 : i;
    else if (i <= x3) v = std::fabs(x3 - x2) > eps ? (y3 - y2) / (x3 - x2) * (i - x2) + y2 : i;
    else v = std::fabs(y3 - 255) > eps ? (255 - y3) / (255 - x3) * (i - x3) + y3 : 255.0f;
    table[i] = TruncSat(v + 0.5);
  }
  return 256;
}

// Works in place. With low 50 and high 200, level 125 becomes 75 * 255 / 150 = 127.5, cut to 127.
// If high is below low, the first two tests catch every level, giving a hard step at low, so the
// division only sees a positive width.
void StretchLevels(BYTE* pixels, int pixelCount, int low, int high) {
  BYTE table[256];
  for (int i = 0; i < 256; ++i) {
    if (i < low) table[i] = 0;
    else if (i > high) table[i] = 255;
    else if (high == low) table[i] = 0;  // a one-level range has no slope
    else table[i] = ClampByte(static_cast<int>((i - low) * 255.0 / (high - low)));
  }
  ApplyTable(pixels, pixels, pixelCount, table);
}

// Adds up bins from the dark end, then from the bright end, until each sum reaches count; the 256
// limit stops the walk when the histogram holds fewer pixels than that. The two walks are
// independent and can cross: with all pixels at level 128 and a positive count, low is 130 and
// high 127, so the result is -3. Callers must expect a negative range.
int HistogramClipPoints(const int* histogram, int& low, int& high, int count) {
  long long sum = 0;
  int k = 0;
  while (sum < count && k < 256) sum += histogram[k++];
  low = k + 1;
  sum = 0;
  int j = 0;
  while (sum < count && j < 256) sum += histogram[255 - j++];
  high = 255 - j;
  return high - low;
}

void AutoLevels(BYTE* destination, const BYTE* source, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const int pixelCount = width * height;
  int histogram[3][256] = {};
  for (int p = 0; p < pixelCount; ++p) {
    const BYTE* s = source + static_cast<size_t>(p) * 4;
    ++histogram[0][s[0]];
    ++histogram[1][s[1]];
    ++histogram[2][s[2]];
  }
  // The share is cut to a whole number: a 100 x 100 image clips 150 pixels at each end.
  const int count = static_cast<int>(static_cast<double>(width) * height * 0.015);
  BYTE tables[3][256];
  for (int c = 0; c < 3; ++c) {
    int low = 0, high = 0;
    const int range = HistogramClipPoints(histogram[c], low, high, count);
    for (int i = 0; i < 256; ++i) {
      // A narrow or negative range gets the identity table, which avoids both blowing up a flat
      // channel's noise and dividing by zero. Each channel decides for itself, so one may be
      // stretched while another stays unchanged.
      if (range < 100) tables[c][i] = static_cast<BYTE>(i);
      else if (i < low) tables[c][i] = 0;
      else if (i > high) tables[c][i] = 255;
      else tables[c][i] = ClampByte(static_cast<int>((i - low) * 255.0 / range));
    }
  }
  ApplyTables(destination, source, pixelCount, tables[0], tables[1], tables[2]);
}

// Multiplying a level by itself darkens the middle and keeps both ends: 128 becomes 16384 / 255 =
// 64, while 0 and 255 stay. The quotient cannot pass 255, so no clamp is needed.
void MultiplyBlendSelf(BYTE* destination, const BYTE* source, int pixelCount) {
  BYTE table[256];
  for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(v * v / 255);
  ApplyTable(destination, source, pixelCount, table);
}

// The screen formula v + v - v * v / 255 with the added part scaled by 0.7. Level 128 becomes 128
// + 89.6 - 44.98 = 172.6, cut to 172.
void ScreenBlendSelf(BYTE* destination, const BYTE* source, int pixelCount) {
  BYTE table[256];
  for (int v = 0; v < 256; ++v)
    table[v] = ClampByte(static_cast<int>(v + 0.7 * v - 0.7 * v * v / 255));
  ApplyTable(destination, source, pixelCount, table);
}

// Truncation leaves levels 0 to 19 unchanged, 200 becomes 210, and everything from 243 up ends at
// 255.
void BrightenBitmap(BYTE* destination, const BYTE* source, int pixelCount) {
  BYTE table[256];
  for (int v = 0; v < 256; ++v) table[v] = ClampByte(static_cast<int>(v * 1.05));
  ApplyTable(destination, source, pixelCount, table);
}

// Pushes each channel away from the pixel's lightness L by a factor that depends on its saturation
// S. For blue 50, green 100, red 150, L is 100 and S is 0.5, so a is 0.25 and the result is 37,
// 100, 162.
void IncreaseSaturation(BYTE* destination, const BYTE* source, int pixelCount) {
  const double increment = 0.2;
  for (int p = 0; p < pixelCount; ++p) {
    const BYTE* s = source + static_cast<size_t>(p) * 4;
    BYTE* d = destination + static_cast<size_t>(p) * 4;
    // All channels are copied out first because every output needs the original maximum and
    // minimum; this also lets destination equal source.
    const int b = s[0], g = s[1], r = s[2], alpha = s[3];
    const int max = std::max(r, std::max(g, b));
    const int min = std::min(r, std::min(g, b));
    const int delta = max - min;
    // Greys have no hue to strengthen, and black or white would make the saturation divisor below
    // zero.
    if (delta == 0) {
      d[0] = static_cast<BYTE>(b);
      d[1] = static_cast<BYTE>(g);
      d[2] = static_cast<BYTE>(r);
      d[3] = static_cast<BYTE>(alpha);
      continue;
    }
    const double L = (max + min) / 2.0;
    // HSL saturation: the divisor is the sum for dark colours and its distance from 510 for light
    // ones; both forms give delta / 255 at a sum of 255.
    const double S = max + min < 255 ? static_cast<double>(delta) / (max + min)
                                     : static_cast<double>(delta) / (510 - max - min);
    // Below a saturation of 0.8, a is 1 / 0.8 - 1 = 0.25. From there on it is 1 / S - 1, which
    // scales S exactly to 1 and no further.
    double a = increment + S >= 1 ? S : 1 - increment;
    a = 1 / a - 1;
    d[0] = ClampByte(static_cast<int>(b + (b - L) * a));
    d[1] = ClampByte(static_cast<int>(g + (g - L) * a));
    d[2] = ClampByte(static_cast<int>(r + (r - L) * a));
    d[3] = static_cast<BYTE>(alpha);
  }
}

namespace {

// One interior row of the 1 2 1 / 2 4 2 / 1 2 1 blur over every byte from the second pixel to
// the one before the last; alpha bytes keep what the destination holds. Kernels are summed a whole
// row at a time with the weights written out, here and in the photo effects, rather than by a
// per-pixel sum over a kernel array: the row loop runs on the vector unit.
IMAGING_CLONES
void Blur3x3Row(const BYTE* __restrict up, const BYTE* __restrict mid, const BYTE* __restrict down,
                BYTE* __restrict d, int bytes) {
  // Steps of 4 bytes reach the same channel of the neighbouring pixel, so the first and last pixel
  // are left out to stay inside the row.
  for (int i = 4; i < bytes - 4; ++i) {
    const int sum = up[i - 4] + 2 * up[i] + up[i + 4] + 2 * mid[i - 4] + 4 * mid[i] + 2 * mid[i + 4] + down[i - 4] +
                    2 * down[i] + down[i + 4];
    // The weights add up to 16, hence the shift by 4. Alpha is written back as itself rather than
    // skipped, which keeps the loop body free of jumps.
    d[i] = (i & 3) == 3 ? d[i] : static_cast<BYTE>(sum >> 4);  // at most 255
  }
}

}  // namespace

// Destination must not overlap source, since the row function declares its pointers __restrict.
// Images under 3 pixels wide or high get no writes at all, so a caller that wants a full picture
// has to fill the destination first.
void Blur3x3(BYTE* destination, const BYTE* source, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 1; y < height - 1; ++y) {
    const BYTE* mid = source + y * stride;
    Blur3x3Row(mid - stride, mid, mid + stride, destination + y * stride, static_cast<int>(stride));
  }
}

void ShiftColorToTarget(BYTE* destination, const BYTE* templ, int width, int height, int red,
                        int green, int blue) {
  if (width <= 0 || height <= 0) return;
  const int stride = width * 4;
  const int mx = width / 2;
  long long sum[3] = {0, 0, 0};
  long long count = 0;
  auto sample = [&](int y) {
    const BYTE* p = templ + static_cast<size_t>(y) * stride + mx * 4;
    sum[0] += p[0];
    sum[1] += p[1];
    sum[2] += p[2];
    ++count;
  };
  // The mean comes from well-covered pixels of the middle column; only when none has alpha above
  // 100 does the middle third count regardless of alpha.
  for (int y = 0; y < height; ++y)
    if (templ[static_cast<size_t>(y) * stride + mx * 4 + 3] > 100) sample(y);
  if (count == 0)
    for (int y = height / 3; y < 2 * height / 3; ++y) sample(y);
  // A template too low for a middle third (height 1 or 2) averages its whole middle column.
  if (count == 0)
    for (int y = 0; y < height; ++y) sample(y);
  // Count is at least 1 here because height is positive and the last fallback takes every row.
  const int avg[3] = {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                      static_cast<int>(sum[2] / count)};
  const int target[3] = {blue, green, red};
  const int pixelCount = width * height;
  for (int p = 0; p < pixelCount; ++p) {
    const BYTE* t = templ + static_cast<size_t>(p) * 4;
    if (t[3] <= 5) continue;
    BYTE* d = destination + static_cast<size_t>(p) * 4;
    // Alpha is saved and the means are already final, so destination may be the template itself.
    // With target red 200 and mean red 120, a pixel of red 100 becomes 180.
    const BYTE alpha = t[3];
    for (int c = 0; c < 3; ++c) d[c] = ClampByte(target[c] + t[c] - avg[c]);
    d[3] = alpha;
  }
}

// The sum is formed in 64 bits, so even an offset near INT_MAX clamps to 255 instead of
// overflowing. Offsets arrive as red, green, blue and are reordered to the byte order of the
// pixels.
void AddColorOffset(BYTE* destination, const BYTE* source, int pixelCount, int redOffset,
                    int greenOffset, int blueOffset) {
  BYTE tables[3][256];
  const int offsets[3] = {blueOffset, greenOffset, redOffset};
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      tables[c][v] = static_cast<BYTE>(std::clamp<long long>(static_cast<long long>(v) + offsets[c], 0, 255));
  ApplyTables(destination, source, pixelCount, tables[0], tables[1], tables[2]);
}

void StretchLevels(Gdiplus::Bitmap* bitmap, int low, int high) {
  imaging::BitmapLock lock(bitmap);
  // A failed lock leaves the bitmap unchanged and reports nothing to the caller.
  if (!lock.ok()) return;
  StretchLevels(lock.bits(), static_cast<int>(bitmap->GetWidth() * bitmap->GetHeight()), low, high);
}

void AutoLevels(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    AutoLevels(d, s, w, h);
  });
}

namespace {
// Op's pointer type selects the buffer overload from the shared name, so PerPixel<BrightenBitmap>
// inside the bitmap BrightenBitmap does not call itself. As a template argument, Op needs no
// lambda capture.
template <void (*Op)(BYTE*, const BYTE*, int)>
void PerPixel(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source,
                         [](BYTE* d, const BYTE* s, int w, int h) { Op(d, s, w * h); });
}
}  // namespace

void MultiplyBlendSelf(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  PerPixel<MultiplyBlendSelf>(destination, source);
}
void ScreenBlendSelf(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  PerPixel<ScreenBlendSelf>(destination, source);
}
void BrightenBitmap(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  PerPixel<BrightenBitmap>(destination, source);
}
void IncreaseSaturation(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  PerPixel<IncreaseSaturation>(destination, source);
}

void Blur3x3(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) {
    Blur3x3(d, s, w, h);
  });
}

void ShiftColorToTarget(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* templ, int red, int green,
                        int blue) {
  imaging::WithPixelPair(destination, templ, [&](BYTE* d, const BYTE* t, int w, int h) {
    ShiftColorToTarget(d, t, w, h, red, green, blue);
  });
}

void AddColorOffset(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, int redOffset,
                    int greenOffset, int blueOffset) {
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    AddColorOffset(d, s, w * h, redOffset, greenOffset, blueOffset);
  });
}
