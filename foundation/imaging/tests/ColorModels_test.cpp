/*
 * Checks the colour conversions in their three number formats: HSL in doubles with the colorize
 * filter built on it, HSL in whole numbers from 0 to 255, and HSV in floats with the hue in
 * degrees. Known cases pin the per-pixel functions first, and round trips bound what a conversion
 * there and back may lose. The per-pixel functions then serve as the reference for the row forms,
 * which are run over all 24-bit colours with the vector loops allowed and over a shorter slice
 * with the portable ones.
 */
#include "foundation/imaging/ColorModels.h"
#include "platform/core/VectorUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Hue is a fraction of a turn, so blue at 240 degrees is 4/6. For magenta the raw value is (0 - 1)
// / 6 = -1/6, which wraps to 5/6. In the last case the spread 0.2 is divided by 2 - 0.8 - 0.6 =
// 0.6.
TEST(ColorModels, RgbToHslExactCases) {
  struct Case {
    double r, g, b, hue, saturation, lightness;
  } cases[] = {
      {0.5, 0.5, 0.5, -1.0, 0.0, 0.5},  // grey has no hue
      {1.0, 0.0, 0.0, 0.0, 1.0, 0.5},
      {0.0, 0.0, 1.0, 4.0 / 6.0, 1.0, 0.5},
      {0.0, 1.0, 0.0, 2.0 / 6.0, 1.0, 0.5},
      {1.0, 0.0, 1.0, 5.0 / 6.0, 1.0, 0.5},  // negative raw hue wraps by one turn
      {0.8, 0.6, 0.6, 0.0, 0.2 / 0.6, 0.7},  // lightness above 0.5 takes the other formula
  };
  for (const Case& c : cases) {
    RgbColor rgb{c.r, c.g, c.b, 0.25};
    HslColor hsl;
    ColorizeFilter::RgbToHsl(&rgb, &hsl);
    EXPECT_NEAR(hsl.hue, c.hue, 1e-12) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(hsl.saturation, c.saturation, 1e-12);
    EXPECT_NEAR(hsl.lightness, c.lightness, 1e-12);
    // Alpha takes no part in the conversion and must come through unchanged.
    EXPECT_EQ(hsl.alpha, 0.25);
  }
}

TEST(ColorModels, HslRoundTripsAndNullPointers) {
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 17)
      for (int b = 0; b <= 255; b += 51) {
        RgbColor in{r / 255.0, g / 255.0, b / 255.0, 1.0}, out;
        HslColor hsl;
        ColorizeFilter::RgbToHsl(&in, &hsl);
        if (hsl.hue < 0) hsl.saturation = 0;  // a grey: hue unused
        ColorizeFilter::HslToRgb(&hsl, &out);
        EXPECT_NEAR(out.red, in.red, 1e-12);
        EXPECT_NEAR(out.green, in.green, 1e-12);
        EXPECT_NEAR(out.blue, in.blue, 1e-12);
      }
  RgbColor untouched{0.1, 0.2, 0.3, 0.4};
  // A null on either side makes the call do nothing, so the output keeps its old values.
  ColorizeFilter::HslToRgb(nullptr, &untouched);
  EXPECT_EQ(untouched.red, 0.1);
  HslColor hsl{0.5, 0.5, 0.5, 1};
  ColorizeFilter::HslToRgb(&hsl, nullptr);  // nothing happens
}

TEST(ColorModels, ColorizeTablesAndDefaults) {
  ColorizeFilter filter;
  EXPECT_EQ(filter.InitParams(nullptr), 0);
  filter.CalculateTables(nullptr);
  ColorizeParams params;
  // Set to a wrong value first, to show that InitParams overwrites what the caller left there.
  params.hue = 1;
  ASSERT_EQ(filter.InitParams(&params), 256);
  EXPECT_EQ(params.hue, 180.0);
  EXPECT_EQ(params.saturation, 50.0);
  EXPECT_EQ(params.lightness, 0.0);
  // The three entries for 255 add up to 54 + 182 + 18 = 254, because each is truncated by itself.
  // That is why white below lands on entry 254 and not 255.
  EXPECT_EQ(params.lumRed[255], 54);
  EXPECT_EQ(params.lumGreen[255], 182);
  EXPECT_EQ(params.lumBlue[255], 18);
  EXPECT_EQ(params.lumGreen[100], 71);

  // White becomes entry 254 of each final table; the alpha byte is kept.
  BYTE src[8] = {255, 255, 255, 77, 0, 0, 0, 200};
  BYTE dst[8] = {};
  // SetImage only records the picture, and Apply runs the filter on it; Process, used further
  // down, takes both in one call.
  filter.SetImage(2, 1, 4, src, dst);
  filter.Apply(&params);
  EXPECT_EQ(dst[2], params.finalRed[254]);
  EXPECT_EQ(dst[1], params.finalGreen[254]);
  EXPECT_EQ(dst[0], params.finalBlue[254]);
  EXPECT_EQ(dst[3], 77);
  EXPECT_EQ(dst[7], 200);
  EXPECT_EQ(dst[6], params.finalRed[0]);
  // Hue 180 at half saturation: cyan shades, red lowest; entry 255 is white.
  EXPECT_EQ(params.finalRed[255], 255);
  // Entry 128 at saturation 0.5: the high channels are 128 + 127.5 - 64 = 191.5 and the low one 2
  // * 128 - 191.5 = 64.5, both truncated.
  EXPECT_EQ(params.finalRed[128], 64);
  EXPECT_EQ(params.finalGreen[128], 191);
  EXPECT_EQ(params.finalBlue[128], 191);

  // Three-byte pixels carry no alpha.
  BYTE src3[6] = {10, 20, 30, 255, 255, 255};
  BYTE dst3[6] = {};
  filter.Process(&params, 2, 1, 3, src3, dst3);
  EXPECT_EQ(dst3[3], params.finalBlue[254]);
  EXPECT_EQ(dst3[5], params.finalRed[254]);
}

// Lightness moves the index into the final tables. At either end the pixel's own brightness drops
// out, so the black pixel and the coloured one must reach the same entry.
TEST(ColorModels, ColorizeLightnessEnds) {
  ColorizeFilter filter;
  ColorizeParams params;
  filter.InitParams(&params);
  struct Case {
    double lightness;
    int lum;
  } cases[] = {{100, 255}, {-100, 0}, {150, 255}, {-400, 0}};  // beyond the range: clamped
  for (const Case& c : cases) {
    params.lightness = c.lightness;
    filter.CalculateTables(&params);
    BYTE src[8] = {0, 0, 0, 255, 200, 100, 50, 255};
    BYTE dst[8] = {};
    filter.Process(&params, 2, 1, 4, src, dst);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(dst[p * 4 + 2], params.finalRed[c.lum]) << c.lightness;
      EXPECT_EQ(dst[p * 4 + 1], params.finalGreen[c.lum]) << c.lightness;
    }
  }
  // Lightness 50 lifts the darkest pixel half way: 255 - 127.5 + 0.
  params.lightness = 50;
  BYTE black[4] = {0, 0, 0, 255}, out[4] = {};
  filter.Process(&params, 1, 1, 4, black, out);
  EXPECT_EQ(out[2], params.finalRed[127]);
}

TEST(ColorModels, IntegerHslExactCases) {
  struct Case {
    int r, g, b, h, l, s;
  } cases[] = {
      {255, 0, 0, 0, 128, 255},
      {0, 0, 255, 170, 128, 255},
      {0, 255, 0, 85, 128, 255},
      {128, 128, 128, 0, 128, 0},
      {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 255, 0},
      {255, 0, 128, 234, 128, 255},  // negative raw hue wraps by 255
  };
  for (const Case& c : cases) {
    int a = c.r, b = c.g, d = c.b;
    RgbToHslInt(a, b, d);
    EXPECT_EQ(a, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(b, c.l);
    EXPECT_EQ(d, c.s);
  }
  int h = 0, l = 128, s = 255;
  HslToRgbInt(h, l, s);
  EXPECT_EQ(h, 255);
  EXPECT_EQ(l, 1);  // m1 = 128 / 127.5 - 1 rounds to 1
  EXPECT_EQ(s, 1);
  // Saturation 0 makes all three channels equal the lightness, whatever the hue.
  int gh = 40, gl = 99, gs = 0;
  HslToRgbInt(gh, gl, gs);
  EXPECT_EQ(gh, 99);
  EXPECT_EQ(gl, 99);
  EXPECT_EQ(gs, 99);
  EXPECT_EQ(HslValueInt(0.0, 1.0, 300.0), 255);  // wraps to 45, on the plateau
  // The rising edge is 42.5 wide, a sixth of the turn, so 21.25 is half way up: 127.5, rounded to
  // 128.
  EXPECT_EQ(HslValueInt(0.0, 1.0, 21.25), 128);
  EXPECT_EQ(HslValueInt(0.0, 1.0, -40.0), 0);    // wraps to 215, past the falling edge
}

// Hue, lightness and saturation are each rounded to a whole number in between, so the way back
// cannot be exact; no channel may end up more than 4 off.
TEST(ColorModels, IntegerHslRoundTripStaysClose) {
  int worst = 0;
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 7)
      for (int b = 0; b < 256; b += 11) {
        int x = r, y = g, z = b;
        RgbToHslInt(x, y, z);
        // After the first call x holds the hue, which must lie within the turn even where the raw
        // value was negative.
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 255);
        HslToRgbInt(x, y, z);
        worst = std::max({worst, std::abs(x - r), std::abs(y - g), std::abs(z - b)});
      }
  EXPECT_LE(worst, 4);
}

TEST(ColorModels, HsvConversions) {
  struct Case {
    float h, s, v, r, g, b;
  } cases[] = {
      {-30, 1, 1, 1, 0, 0.5f},  // a negative hue works as the sector 300..360
      {0, 1, 1, 1, 0, 0},
      {120, 1, 0.5f, 0, 0.5f, 0},
      {240, 0.5f, 1, 0.5f, 0.5f, 1},
      {90, 0, 0.25f, 0.25f, 0.25f, 0.25f},
      {330, 1, 1, 1, 0, 0.5f},
  };
  for (const Case& c : cases) {
    float r, g, b;
    HsvToRgb(c.h, c.s, c.v, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-6) << c.h;
    EXPECT_NEAR(g, c.g, 1e-6) << c.h;
    EXPECT_NEAR(b, c.b, 1e-6) << c.h;
  }
  float h, s, v;
  // Red is the largest, so the hue is 60 * (0 - 0.5) / 1 = -30. HsvToRgb has to accept such a hue,
  // as the first case above shows.
  RgbToHsv(1, 0, 0.5f, h, s, v);
  EXPECT_FLOAT_EQ(h, -30);  // not wrapped
  EXPECT_FLOAT_EQ(s, 1);
  RgbToHsv(0, 0, 0, h, s, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  RgbToHsv(0.4f, 0.4f, 0.4f, h, s, v);  // a grey other than black: a number, saturation 0
  // A grey has no spread to divide by. EXPECT_EQ would also fail on a NaN, which equals nothing.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_FLOAT_EQ(v, 0.4f);
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; b += 2) {
        float x, y, z, rr, gg, bb;
        RgbToHsv(r / 10.0f, g / 10.0f, b / 10.0f, x, y, z);
        HsvToRgb(x, y, z, rr, gg, bb);
        EXPECT_NEAR(rr, r / 10.0f, 1e-5);
        EXPECT_NEAR(gg, g / 10.0f, 1e-5);
        EXPECT_NEAR(bb, b / 10.0f, 1e-5);
      }
}

// Every 24-bit colour through the row forms against the per-pixel forms, both ways (the second
// way reads the three bytes as hue, lightness and saturation), and the portable row loops on a
// slice with a ragged end.
TEST(ColorModels, RowFormsMatchThePerPixelFormsForEveryColour) {
  // One slice holds every pair of green and blue for one red, so 256 slices make up all 2^24
  // colours.
  constexpr int kSlice = 1 << 16;
  std::vector<BYTE> pixels(4 * kSlice), back(4 * kSlice), h(kSlice), l(kSlice), s(kSlice);
  for (bool portable : {false, true}) {
    // Holds the row functions to the portable loops, or lets them use the processor's vector
    // units, until the end of this pass.
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable : platform::VectorUnit::kAvx512Vbmi);
    const int slices = portable ? 1 : 256;
    for (int top = 0; top < slices; ++top) {
      // 65533 pixels do not divide evenly into vector blocks, so the leftover pixels at the end of
      // a row are tested too.
      const int count = portable ? kSlice - 3 : kSlice;
      for (int i = 0; i < count; ++i) {
        // The low byte of i is blue, the high byte green and the slice number red. Alpha varies
        // with i, so a pixel written to the wrong place or a changed alpha shows up.
        pixels[4 * i] = static_cast<BYTE>(i), pixels[4 * i + 1] = static_cast<BYTE>(i >> 8);
        pixels[4 * i + 2] = static_cast<BYTE>(top), pixels[4 * i + 3] = static_cast<BYTE>(i * 7);
      }
      RgbToHslRow(pixels.data(), count, h.data(), l.data(), s.data());
      // Hue, lightness, saturation taken from red, green, blue of the same colours.
      std::vector<BYTE> hh(count), ll(count), ss(count);
      for (int i = 0; i < count; ++i) hh[i] = pixels[4 * i + 2], ll[i] = pixels[4 * i + 1], ss[i] = pixels[4 * i];
      // HslToRgbRow must leave the alpha byte alone, so the target starts as a copy whose alphas
      // are compared below.
      back = pixels;
      HslToRgbRow(hh.data(), ll.data(), ss.data(), count, back.data());
      int wrong = 0;
      for (int i = 0; i < count && wrong < 5; ++i) {
        int r = pixels[4 * i + 2], g = pixels[4 * i + 1], b = pixels[4 * i];
        RgbToHslInt(r, g, b);
        // After the call r, g and b hold hue, lightness and saturation.
        if (h[i] != r || l[i] != g || s[i] != b) {
          ++wrong;
          ADD_FAILURE() << "rgb " << int(pixels[4 * i + 2]) << "," << int(pixels[4 * i + 1]) << ","
                        << int(pixels[4 * i]) << " gives " << int(h[i]) << "," << int(l[i]) << "," << int(s[i]);
        }
        int hue = hh[i], light = ll[i], sat = ss[i];
        HslToRgbInt(hue, light, sat);
        if (back[4 * i + 2] != hue || back[4 * i + 1] != light || back[4 * i] != sat || back[4 * i + 3] != pixels[4 * i + 3]) {
          ++wrong;
          ADD_FAILURE() << "hls " << int(hh[i]) << "," << int(ll[i]) << "," << int(ss[i]) << " gives "
                        << int(back[4 * i + 2]) << "," << int(back[4 * i + 1]) << "," << int(back[4 * i]);
        }
      }
      // Stops at the first bad slice; together with the limit of five above, this keeps a broken
      // loop from reporting millions of pixels.
      ASSERT_EQ(wrong, 0) << "slice " << top;
    }
  }
}

// Every 24-bit colour to HSV and back through the row forms against the per-pixel forms, bit for
// bit, plus hues outside a turn, sector edges and greys on the way back.
TEST(ColorModels, HsvRowFormsMatchThePerPixelFormsForEveryColour) {
  constexpr int kSlice = 1 << 16;
  std::vector<BYTE> pixels(4 * kSlice);
  std::vector<float> h(kSlice), s(kSlice), v(kSlice), r(kSlice), g(kSlice), b(kSlice);
  // Compares the bits, which is stricter than ==: 0 and -0 count as different, and a NaN matches
  // only the same NaN.
  const auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  for (bool portable : {false, true}) {
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable : platform::VectorUnit::kAvx512Vbmi);
    for (int top = 0; top < (portable ? 1 : 256); ++top) {
      const int count = portable ? kSlice - 5 : kSlice;
      for (int i = 0; i < count; ++i) {
        pixels[4 * i] = static_cast<BYTE>(i), pixels[4 * i + 1] = static_cast<BYTE>(i >> 8);
        pixels[4 * i + 2] = static_cast<BYTE>(top), pixels[4 * i + 3] = 255;
      }
      RgbToHsvRow(pixels.data(), count, h.data(), s.data(), v.data());
      if (top == 7) {  // odd hues and greys in place of some colours
        const float hues[] = {-60.0f, -30.0f, -0.5f, 0.0f, 59.99f, 60.0f, 120.0f, 180.0f, 240.0f, 299.9f, 300.0f, 359.0f, 360.0f, 420.0f, 1e9f, -1e9f};
        // 16 hues and 5 saturations have no common factor, so each hue meets each saturation.
        // Every 16 entries the hues move on by 0.37: i = 17 gives -30 + 0.37 = -29.63 with
        // saturation 0.5. The values stay those of the colours.
        for (int i = 0; i < 4096; ++i) h[i] = hues[i % 16] + (i / 16) * 0.37f, s[i] = (i % 5) * 0.25f;
      }
      HsvToRgbRow(h.data(), s.data(), v.data(), count, r.data(), g.data(), b.data());
      int wrong = 0;
      for (int i = 0; i < count && wrong < 5; ++i) {
        float hh, ss, vv, rr, gg, bb;
        RgbToHsv(pixels[4 * i + 2] / 255.0f, pixels[4 * i + 1] / 255.0f, pixels[4 * i] / 255.0f, hh, ss, vv);
        // The replaced entries no longer hold what RgbToHsvRow wrote, so only the way back is
        // checked for them.
        if (!(top == 7 && i < 4096) && (!same(hh, h[i]) || !same(ss, s[i]) || !same(vv, v[i]))) {
          ++wrong;
          ADD_FAILURE() << "rgb " << int(pixels[4 * i + 2]) << "," << int(pixels[4 * i + 1]) << "," << int(pixels[4 * i]);
        }
        // Starts from the row's own h, s and v, so both forms get the same input bits and any
        // difference comes from the way back alone.
        HsvToRgb(h[i], s[i], v[i], rr, gg, bb);
        if (!same(rr, r[i]) || !same(gg, g[i]) || !same(bb, b[i])) {
          ++wrong;
          ADD_FAILURE() << "hsv " << h[i] << "," << s[i] << "," << v[i] << " gives " << r[i] << "," << g[i] << "," << b[i];
        }
      }
      ASSERT_EQ(wrong, 0) << "slice " << top;
    }
  }
}

}  // namespace
