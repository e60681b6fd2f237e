/*
 * Checks tone and colour filters on pixels stored as blue, green, red, alpha bytes, against
 * results worked out by hand or recomputed in the test. The cases are independent: each builds
 * small pictures, runs a filter on raw buffers and compares bytes, including those the filter must
 * leave alone. The last case runs the same filters on bitmaps and takes the buffer forms as its
 * reference. It therefore shows only that the two forms agree, while the arithmetic itself rests
 * on the earlier cases.
 */
#include "foundation/imaging/ToneFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/imaging/tests/ImagingFixtures.h"

namespace {

using imaging_test::AlphaKind;
using imaging_test::At;
using imaging_test::Flat;
using imaging_test::MakePicture;
using imaging_test::Pixels;

// The arguments are curve points as x, y pairs; straight segments join them to (0, 0) and (255,
// 255), and entries are rounded to the nearest integer. With (64, 96) and (192, 224), level 32
// gives 32 * 96 / 64 = 48 and level 128 gives 96 + 64 = 160.
TEST(ToneFilters, CurveTables) {
  int t[256];
  ASSERT_EQ(BuildCurveTable(t, 64, 96, 192, 224), 256);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[32], 48);
  EXPECT_EQ(t[64], 96);
  EXPECT_EQ(t[128], 160);
  EXPECT_EQ(t[192], 224);
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[223], 239);  // (255 - 224) / 63 * 31 + 224 = 239.25

  BuildCurveTable(t, 100, 150, 100, 150);  // a degenerate middle segment is the identity
  EXPECT_EQ(t[100], 100);
  EXPECT_EQ(t[99], 149);  // 1.5 * 99 = 148.5, rounded up
  // The first point coincides with the origin, so the first segment has no width to divide by.
  // Level 64 is 64 * 255 / 128 = 127.5, rounded up to 128; from 128 on the line joins 255 to 255.
  BuildCurveTable(t, 0, 0, 128, 255);      // zero-width first segment; flat top
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[64], 128);
  EXPECT_EQ(t[200], 255);

  // A third point adds a fourth segment. Level 96 lies halfway from (64, 80) to (128, 160), hence
  // 120; level 160 lies halfway from there to (192, 200), hence 180.
  ASSERT_EQ(BuildCurveTable3(t, 64, 80, 128, 160, 192, 200), 256);
  EXPECT_EQ(t[64], 80);
  EXPECT_EQ(t[96], 120);
  EXPECT_EQ(t[160], 180);
  EXPECT_EQ(t[193], 201);  // on the line from (192, 200) to (255, 255)
  EXPECT_EQ(t[255], 255);
  // The third point sits on the end of the range, which leaves the segment after it without width.
  BuildCurveTable3(t, 50, 60, 100, 150, 255, 255);
  EXPECT_EQ(t[254], 254);  // the last segment: (255-150)/155 * 154 + 150 = 254.3

  // Not clamped: a curve above the diagonal overshoots where the caller says so.
  BuildCurveTable(t, 10, 300, 20, 310);
  // The table holds ints, so 300 survives. Code that narrows entries to bytes has to clamp them
  // first, since 300 would wrap to 44.
  EXPECT_EQ(t[10], 300);
}

TEST(ToneFilters, StretchLevels) {
  Pixels p = Flat(6, 1, 0, 0, 0, 9);
  const BYTE levels[6] = {50, 125, 200, 201, 49, 0};
  for (int i = 0; i < 6; ++i) p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = levels[i];
  StretchLevels(p.data(), 6, 50, 200);
  // Level 125 gives (125 - 50) * 255 / 150 = 127.5, cut to 127: unlike the curve tables, this
  // filter truncates. Levels outside 50..200 land on 0 or 255, and alpha keeps its 9.
  const BYTE expected[6] = {0, 127, 255, 255, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(p[i * 4], expected[i]) << int(levels[i]);
    EXPECT_EQ(p[i * 4 + 2], expected[i]);
    EXPECT_EQ(p[i * 4 + 3], 9);
  }
  Pixels q = Flat(3, 1, 99, 100, 101, 255);
  StretchLevels(q.data(), 3, 100, 100);  // one-level range: a step, no division by zero
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(q[1], 0);
  EXPECT_EQ(q[2], 255);
}

TEST(ToneFilters, HistogramClipPoints) {
  int h[256] = {};
  h[128] = 100;
  int low = 0, high = 0;
  // Each walk stops at the level where its running count reaches the limit. Low is that level plus
  // 2, high is that level minus 1, and the result is high - low. Both walks stop at 128 here,
  // giving 130, 127 and -3, so callers must expect crossed points and a negative range.
  EXPECT_EQ(HistogramClipPoints(h, low, high, 10), -3);
  EXPECT_EQ(low, 130);
  EXPECT_EQ(high, 127);
  // With a limit of 0 neither walk consumes a level, so the same offsets apply just outside the
  // table: -1 + 2 = 1 and 256 - 1 = 255.
  EXPECT_EQ(HistogramClipPoints(h, low, high, 0), 254);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 255);
  int spread[256];
  for (int i = 0; i < 256; ++i) spread[i] = 1;
  EXPECT_EQ(HistogramClipPoints(spread, low, high, 5), 244);  // 5 levels a side
  EXPECT_EQ(low, 6);
  EXPECT_EQ(high, 250);
  // The result fits walks that end at levels 255 and 0: low 257, high -1, difference -258. Such
  // points are not valid table indices.
  EXPECT_EQ(HistogramClipPoints(h, low, high, 1000), -258);  // more than there is: stops at the ends
}

TEST(ToneFilters, AutoLevels) {
  // Every channel spans less than 100 levels: colours unchanged, alpha copied.
  Pixels narrow = MakePicture(20, 10, 3, AlphaKind::Random);
  for (size_t i = 0; i < narrow.size(); i += 4)
    for (int c = 0; c < 3; ++c) narrow[i + c] = static_cast<BYTE>(100 + narrow[i + c] % 60);
  // Filled with 7, which occurs in no colour byte of the source, so colours the filter failed to
  // copy would show.
  Pixels out(narrow.size(), 7);
  AutoLevels(out.data(), narrow.data(), 20, 10);
  EXPECT_EQ(out, narrow);

  // A ramp 0..199 in blue is stretched; 1.5 % of 200 pixels = 3 clipped at each end.
  Pixels ramp = Flat(200, 1, 0, 50, 50, 255);
  for (int x = 0; x < 200; ++x) ramp[x * 4] = static_cast<BYTE>(x);
  // The output buffer can be reused because 200 x 1 and 20 x 10 pixels take the same 800 bytes.
  AutoLevels(out.data(), ramp.data(), 200, 1);
  // Levels 0..2 reach the count: low 4; from the top 255..197 (59 levels): high 196.
  EXPECT_EQ(out[0 * 4], 0);
  EXPECT_EQ(out[4 * 4], 0);
  // 96 * 255 / 192 = 127.5, cut to 127 by the cast.
  EXPECT_EQ(out[100 * 4], static_cast<BYTE>((100 - 4) * 255.0 / 192));
  EXPECT_EQ(out[196 * 4], 255);
  EXPECT_EQ(out[199 * 4], 255);
  EXPECT_EQ(out[1], 50);  // green and red span nothing: unchanged
}

TEST(ToneFilters, SelfBlendsAndBrighten) {
  // One pixel per level covers every possible input. Alpha runs the opposite way, so a filter that
  // treated it as a colour would be noticed.
  Pixels src(256 * 4);
  for (int v = 0; v < 256; ++v) {
    src[v * 4] = src[v * 4 + 1] = src[v * 4 + 2] = static_cast<BYTE>(v);
    src[v * 4 + 3] = static_cast<BYTE>(255 - v);
  }
  Pixels m(src.size()), s(src.size()), b(src.size());
  MultiplyBlendSelf(m.data(), src.data(), 256);
  ScreenBlendSelf(s.data(), src.data(), 256);
  BrightenBitmap(b.data(), src.data(), 256);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(m[v * 4 + 1], v * v / 255);
    EXPECT_EQ(s[v * 4 + 2], static_cast<int>(v + 0.7 * v - 0.7 * v * v / 255));
    // The cap first matters at level 244, where 244 * 1.05 = 256.2 would no longer fit a byte.
    EXPECT_EQ(b[v * 4], std::min(255, static_cast<int>(v * 1.05)));
    EXPECT_EQ(m[v * 4 + 3], 255 - v);
    EXPECT_EQ(s[v * 4 + 3], 255 - v);
    EXPECT_EQ(b[v * 4 + 3], 255 - v);
  }
  EXPECT_EQ(s[255 * 4], 255);
  EXPECT_EQ(s[100 * 4], 142);  // 170 - 27.45
  EXPECT_EQ(b[243 * 4], 255);  // capped
}

TEST(ToneFilters, IncreaseSaturation) {
  struct Case {
    BYTE b, g, r, eb, eg, er;
  } cases[] = {
      {0, 0, 255, 0, 0, 255},        // pure red stays
      {128, 128, 128, 128, 128, 128},  // greys stay
      {100, 100, 150, 93, 93, 156},  // S = 50/250 < 0.8: a = 0.25 around L = 125
      {0, 100, 200, 0, 100, 200},    // S = 1 already: a = 0
      {200, 200, 250, 195, 195, 255},  // bright side: S = 50/60, a = 0.2 around L = 225
  };
  // Each channel moves away from L by a times its distance, and the result is truncated. In the
  // third case 100 + (100 - 125) * 0.25 = 93.75 becomes 93, and 150 + 25 * 0.25 = 156.25 becomes
  // 156. In the last, 250 + 25 * 0.2 reaches exactly 255.
  for (const Case& c : cases) {
    BYTE src[4] = {c.b, c.g, c.r, 33}, dst[4] = {};
    IncreaseSaturation(dst, src, 1);
    EXPECT_EQ(dst[0], c.eb) << int(c.b) << "," << int(c.g) << "," << int(c.r);
    EXPECT_EQ(dst[1], c.eg);
    EXPECT_EQ(dst[2], c.er);
    EXPECT_EQ(dst[3], 33);
  }
}

TEST(ToneFilters, Blur3x3MatchesTheKernelAndLeavesBorders) {
  const int w = 9, h = 7;
  const Pixels src = MakePicture(w, h, 11, AlphaKind::Random);
  // Distinct fill values reveal what the filter writes: border pixels and every alpha byte must
  // still hold them afterwards.
  Pixels dst = Flat(w, h, 1, 2, 3, 4);
  Blur3x3(dst.data(), src.data(), w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE* d = At(dst, w, x, y);
      EXPECT_EQ(d[3], 4);
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
        EXPECT_EQ(d[0], 1);
        EXPECT_EQ(d[2], 3);
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        const int k[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += k[j + 1][i + 1] * At(src, w, x + i, y + j)[c];
        // The weights add up to 16, so flat areas keep their value; the integer division
        // truncates.
        EXPECT_EQ(d[c], sum / 16);
      }
    }
}

TEST(ToneFilters, ShiftColorToTarget) {
  const int w = 5, h = 4;
  Pixels templ = Flat(w, h, 128, 128, 128, 255);
  // This pixel lies outside the middle column that supplies the mean, so the mean stays 128 in
  // each channel. The targets are passed as red, green, blue, which gives red 138 - 128 + 200 =
  // 210 and blue 118 - 128 + 50 = 40.
  BYTE* p = At(templ, w, 0, 1);
  p[2] = 138, p[1] = 128, p[0] = 118;  // (red, green, blue) = (138, 128, 118)
  At(templ, w, 4, 3)[3] = 5;            // too transparent: left alone
  Pixels dst = Flat(w, h, 9, 9, 9, 9);
  ShiftColorToTarget(dst.data(), templ.data(), w, h, 200, 100, 50);
  const BYTE* d = At(dst, w, 0, 1);
  EXPECT_EQ(d[2], 210);
  EXPECT_EQ(d[1], 100);
  EXPECT_EQ(d[0], 40);
  EXPECT_EQ(d[3], 255);
  EXPECT_EQ(At(dst, w, 4, 3)[0], 9);
  EXPECT_EQ(At(dst, w, 4, 3)[3], 9);

  // A transparent middle column falls back to its middle third, all rows counting; clamped.
  Pixels faint = Flat(3, 6, 0, 0, 0, 60);
  for (int y = 0; y < 6; ++y) At(faint, 3, 1, y)[2] = static_cast<BYTE>(y * 10);
  Pixels out = Flat(3, 6, 0, 0, 0, 0);
  ShiftColorToTarget(out.data(), faint.data(), 3, 6, 250, 0, 0);
  // rows 2 and 3: mean red 25; a pixel of red 50 becomes 275, clamped.
  EXPECT_EQ(At(out, 3, 1, 5)[2], 255);
  // 0 - 25 + 250 = 225. Alpha 60 is too faint for the sample, yet the pixel is still shifted and
  // its alpha copied.
  EXPECT_EQ(At(out, 3, 1, 0)[2], 225);
  EXPECT_EQ(At(out, 3, 1, 0)[3], 60);

  // One row with a faint middle pixel: no sample, no fallback range; its own colour serves.
  Pixels one = Flat(3, 1, 10, 20, 30, 50);
  Pixels o1 = Flat(3, 1, 0, 0, 0, 0);
  ShiftColorToTarget(o1.data(), one.data(), 3, 1, 1, 2, 3);
  // Subtracting the pixel's own colour leaves exactly the target, stored with blue first.
  EXPECT_EQ(o1[0], 3);
  EXPECT_EQ(o1[1], 2);
  EXPECT_EQ(o1[2], 1);
}

TEST(ToneFilters, AddColorOffset) {
  BYTE src[8] = {10, 20, 30, 40, 250, 5, 128, 255}, dst[8] = {};
  // Offsets come as red, green, blue, while the bytes start with blue. In the second pixel 250 +
  // 10 is held at 255 and 5 - 10 at 0; alpha is copied.
  AddColorOffset(dst, src, 2, 100, -10, 10);
  const BYTE expected[8] = {20, 10, 130, 40, 255, 0, 228, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
}

TEST(ToneFilters, BitmapFormsMatchTheBufferForms) {
  using imaging_test::PixelsOf;
  using imaging_test::ToBitmap;
  const int w = 19, h = 14;
  const Pixels pic = MakePicture(w, h, 17, AlphaKind::Patchy);
  // The lambdas give every filter one signature by choosing the overload and fixing any extra
  // arguments. They capture nothing, which is what lets them convert to function pointers.
  struct Case {
    const char* name;
    void (*bitmap)(Gdiplus::Bitmap*, Gdiplus::Bitmap*);
    void (*buffer)(BYTE*, const BYTE*, int, int);
  } cases[] = {
      {"multiply", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { MultiplyBlendSelf(d, s); },
       [](BYTE* d, const BYTE* s, int w, int h) { MultiplyBlendSelf(d, s, w * h); }},
      {"screen", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ScreenBlendSelf(d, s); },
       [](BYTE* d, const BYTE* s, int w, int h) { ScreenBlendSelf(d, s, w * h); }},
      {"brighten", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { BrightenBitmap(d, s); },
       [](BYTE* d, const BYTE* s, int w, int h) { BrightenBitmap(d, s, w * h); }},
      {"saturation", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { IncreaseSaturation(d, s); },
       [](BYTE* d, const BYTE* s, int w, int h) { IncreaseSaturation(d, s, w * h); }},
      {"blur3x3", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { Blur3x3(d, s); },
       [](BYTE* d, const BYTE* s, int w, int h) { Blur3x3(d, s, w, h); }},
      {"autolevels", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { AutoLevels(d, s); },
       [](BYTE* d, const BYTE* s, int w, int h) { AutoLevels(d, s, w, h); }},
      {"shift", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ShiftColorToTarget(d, s, 200, 90, 40); },
       [](BYTE* d, const BYTE* s, int w, int h) { ShiftColorToTarget(d, s, w, h, 200, 90, 40); }},
      {"offset", [](Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { AddColorOffset(d, s, 30, -20, 10); },
       [](BYTE* d, const BYTE* s, int w, int h) { AddColorOffset(d, s, w * h, 30, -20, 10); }},
  };
  for (const Case& c : cases) {
    const Pixels start = Flat(w, h, 5, 6, 7, 8);
    // Starts from the destination's own fill because some filters skip bytes, such as the borders
    // in Blur3x3.
    Pixels expected = start;
    c.buffer(expected.data(), pic.data(), w, h);
    auto src = ToBitmap(pic, w, h), dst = ToBitmap(start, w, h);
    c.bitmap(dst.get(), src.get());
    EXPECT_EQ(PixelsOf(dst.get()), expected) << c.name;
    EXPECT_EQ(PixelsOf(src.get()), pic) << c.name;
    // A wider destination: its first rows take the source's width, the rest stays.
    auto wide = ToBitmap(Flat(w + 3, h + 1, 5, 6, 7, 8), w + 3, h + 1);
    c.bitmap(wide.get(), src.get());
    const Pixels got = PixelsOf(wide.get());
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(0, std::memcmp(At(got, w + 3, 0, y), At(expected, w, 0, y), w * 4)) << c.name << " row " << y;
    EXPECT_EQ(At(got, w + 3, w + 1, 2)[0], 5) << c.name;
    // One bitmap as both: the operation reads the pixels as they were.
    auto both = ToBitmap(pic, w, h);
    c.bitmap(both.get(), both.get());
    // Bytes a filter skips must keep the picture's values here, so the expected buffer starts as a
    // copy of it, while the separate source stays unmodified during the run.
    Pixels inPlace = pic;
    c.buffer(inPlace.data(), pic.data(), w, h);
    EXPECT_EQ(PixelsOf(both.get()), inPlace) << c.name;
  }
  // StretchLevels works in place on a single bitmap, so it does not fit the table of source and
  // destination pairs.
  auto levels = ToBitmap(pic, w, h);
  StretchLevels(levels.get(), 40, 180);
  Pixels stretched = pic;
  StretchLevels(stretched.data(), w * h, 40, 180);
  EXPECT_EQ(PixelsOf(levels.get()), stretched);
  // Null bitmaps have no result to compare; these calls only have to return.
  StretchLevels(nullptr, 1, 2);
  AutoLevels(nullptr, levels.get());
}

}  // namespace
