/*
 * Checks the photo filters in three layers: a table of single pixels with exact results, small
 * pictures that each isolate one rule of a filter, and checksums over a fixture photo. Nearly all
 * go through fx_test::Run, which builds fresh bitmaps, applies the effect and reads the
 * destination back, so a test controls both the source and what the destination held before. That
 * second picture matters because some filters copy the source's alpha or border and others keep
 * the destination's. Filters that draw random numbers are either seeded first or judged by ranges
 * and averages.
 */
#include "kalyra/effects/PhotoEffectFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kalyra/effects/NeighbourhoodFilters.h"
#include "kalyra/effects/tests/EffectTestSupport.h"
#include "platform/core/Rand.h"

namespace {

using fx_test::Effect;
using fx_test::Pixels;
using imaging_test::At;
using imaging_test::Flat;

// Members run red first, while the bytes of a picture run blue, green, red, alpha; OnePixelTable
// swaps them on the way in and out.
struct Rgba {
  int r, g, b, a;
};

struct OnePixelCase {
  const char* name;
  Effect effect;
  Rgba in;        // the source pixel; the destination starts as it with alpha 128
  Rgba expected;  // alpha 200 = copied from the source, 128 = the destination's kept
};

// ApplyChannelCurves takes a third argument, so a wrapper per curve set gives it the two-bitmap
// signature of Effect.
void Curves5(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 5); }
void Curves7(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 7); }
void Curves9(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 9); }

// Some rows single out a rule. The two threshold rows show that green alone decides, with 128 the
// first value to turn white, however bright red and blue are. Sepia fits the brightest channel
// plus 67, 44 and 0: from 200 come 267 limited to 255, 244 and 200. Brighten multiplies by 1.05,
// so 244 reaches the limit of 255. The "no interior" rows show what a neighbourhood filter does
// when no pixel has a full surrounding.
const OnePixelCase kOnePixelCases[] = {
    {"curves5 green top, blue bottom", Curves5, {0, 255, 0, 200}, {0, 250, 58, 128}},
    {"curves5 blue top", Curves5, {0, 0, 255, 200}, {0, 0, 193, 128}},
    {"curves7", Curves7, {0, 146, 255, 200}, {0, 180, 255, 128}},
    {"unknown curve set", Curves9, {10, 20, 30, 200}, {10, 20, 30, 128}},
    {"lift", EffectLiftCurve, {80, 160, 255, 200}, {95, 190, 255, 128}},
    {"gamma", EffectGammaLift, {0, 64, 255, 200}, {0, 128, 255, 128}},
    {"warm at the knee", EffectWarmCurves, {100, 100, 77, 200}, {170, 150, 77, 128}},
    {"warm past the knee", EffectWarmCurves, {101, 0, 9, 200}, {181, 0, 9, 128}},
    {"warm limited", EffectWarmCurves, {255, 255, 200, 200}, {255, 255, 200, 128}},
    {"sepia black", EffectSepia, {0, 0, 0, 200}, {67, 44, 0, 200}},
    {"sepia white", EffectSepia, {255, 255, 255, 200}, {255, 255, 255, 200}},
    {"sepia colour", EffectSepia, {10, 200, 30, 200}, {255, 244, 200, 200}},
    {"desaturate takes the brightest", EffectDesaturate, {10, 200, 30, 200}, {200, 200, 200, 128}},
    {"invert", EffectInvert, {10, 200, 30, 200}, {245, 55, 225, 200}},
    {"threshold below", EffectThreshold, {255, 127, 255, 200}, {0, 0, 0, 128}},
    {"threshold at", EffectThreshold, {0, 128, 0, 200}, {255, 255, 255, 128}},
    {"vignette centre", EffectVignette, {10, 200, 30, 200}, {10, 200, 30, 128}},
    {"vignette hsv white centre", EffectVignetteHsv, {255, 255, 255, 200}, {253, 253, 229, 128}},
    {"scan lines one row", EffectScanLines, {10, 200, 30, 200}, {10, 200, 30, 200}},
    {"gradient white", EffectGradientScreen, {255, 255, 255, 200}, {255, 255, 255, 128}},
    {"gradient black is the gradient", EffectGradientScreen, {0, 0, 0, 200}, {90, 90, 90, 128}},
    {"brighten", BrightenBitmapInPlace, {200, 244, 100, 200}, {210, 255, 105, 128}},
    {"unsharp no interior", EffectUnsharpMask, {10, 200, 30, 200}, {10, 200, 30, 200}},
    {"sharpen no interior", EffectSharpen, {10, 200, 30, 200}, {10, 200, 30, 200}},
    {"smooth no interior", EffectSmooth3x3, {10, 200, 30, 200}, {10, 200, 30, 128}},
    {"pencil no interior", EffectPencilSketch, {10, 200, 30, 200}, {255, 255, 255, 128}},
    {"emboss last row", EffectEmboss, {10, 200, 30, 200}, {128, 128, 128, 128}},
    {"diffuse one pixel", EffectDiffuse, {10, 200, 30, 200}, {10, 200, 30, 200}},
    {"mirror one pixel", EffectMirror, {10, 200, 30, 200}, {10, 200, 30, 128}},
};

TEST(PhotoEffects, OnePixelTable) {
  for (const auto& c : kOnePixelCases) {
    const Pixels source = Flat(1, 1, c.in.b, c.in.g, c.in.r, c.in.a);
    // Colours start equal in both pictures, so for a filter that leaves them alone only alpha
    // tells a copy from an untouched destination.
    const Pixels start = Flat(1, 1, c.in.b, c.in.g, c.in.r, 128);
    const Pixels out = fx_test::Run(c.effect, source, start, 1, 1);
    EXPECT_EQ((std::vector<int>{out[2], out[1], out[0], out[3]}),
              (std::vector<int>{c.expected.r, c.expected.g, c.expected.b, c.expected.a}))
        << c.name;
  }
}

TEST(PhotoEffects, VignetteCornerKeepsAboutThirtyPercent) {
  const Pixels source = Flat(8, 6, 200, 200, 200, 255);
  const Pixels out = fx_test::Run(EffectVignette, source, 8, 6);
  EXPECT_EQ(At(out, 8, 4, 3)[0], 200);
  EXPECT_EQ(At(out, 8, 0, 0)[0], 60);  // 200 x (1 - 1.4 / 2)
  // The centre is at (4, 3), so (7, 5) is nearer to it than (0, 0). It is therefore compared with
  // its inner neighbour rather than with a fixed value.
  EXPECT_LT(At(out, 8, 7, 5)[0], At(out, 8, 6, 4)[0]);
}

TEST(PhotoEffects, ScanLinesDarkenOddRowsOnly) {
  const Pixels source = Flat(3, 4, 255, 255, 255, 90);
  // The destination starts as all zeros, so an alpha of 90 can only have come from the source. Odd
  // rows keep 40 %: 255 x 0.4 = 102.
  const Pixels out = fx_test::Run(EffectScanLines, source, Flat(3, 4, 0, 0, 0, 0), 3, 4);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(At(out, 3, 1, y)[1], y % 2 ? 102 : 255) << y;
    EXPECT_EQ(At(out, 3, 1, y)[3], 90) << y;
  }
}

TEST(PhotoEffects, GradientRunsFromBlueTopToYellowBottom) {
  // A black source leaves the bare gradient. The values fit a run from 0 to 180 sampled at row
  // centres: with 10 rows the first is 180 x 0.5 / 10 = 9 and the last 180 x 9.5 / 10 = 171. With
  // one row the centre gives 90, as in the one-pixel table.
  const Pixels out = fx_test::Run(EffectGradientScreen, Flat(2, 10, 0, 0, 0, 255), 2, 10);
  EXPECT_EQ(At(out, 2, 0, 0)[0], 171);
  EXPECT_EQ(At(out, 2, 0, 0)[2], 9);
  EXPECT_EQ(At(out, 2, 1, 9)[0], 9);
  EXPECT_EQ(At(out, 2, 1, 9)[1], 171);
  EXPECT_EQ(At(out, 2, 1, 9)[2], 171);
}

TEST(PhotoEffects, BrightenCompoundsOnTheDestination) {
  // The bitmaps are built here because Run would start each call from a fresh destination. The
  // black source has no influence on the result: 200 becomes 210, and the second call works on
  // that, 210 x 1.05 = 220.5, cut to 220.
  auto source = imaging_test::ToBitmap(Flat(2, 2, 0, 0, 0, 255), 2, 2);
  auto preview = imaging_test::ToBitmap(Flat(2, 2, 200, 200, 200, 77), 2, 2);
  BrightenBitmapInPlace(preview.get(), source.get());
  EXPECT_EQ(imaging_test::PixelsOf(preview.get())[0], 210);
  BrightenBitmapInPlace(preview.get(), source.get());
  const Pixels out = imaging_test::PixelsOf(preview.get());
  EXPECT_EQ(out[0], 220);
  EXPECT_EQ(out[3], 77);
}

// No seed is set here, so the limits apply to each byte's distance and to the average of 4800
// channel values instead of exact bytes. At 128 both directions fit and cancel out; at 0 and 255
// one direction is cut off, which pulls the mean away from the source.
TEST(PhotoEffects, NoiseStaysWithinBytesAndAroundTheSource) {
  for (int level : {0, 128, 255}) {
    const Pixels source = Flat(40, 40, level, level, level, 255);
    const Pixels out = fx_test::Run(EffectNoise, source, 40, 40);
    long long sum = 0, differing = 0;
    for (size_t i = 0; i < out.size(); i += 4)
      for (int c = 0; c < 3; ++c) {
        sum += out[i + c] - level;
        differing += out[i + c] != level;
        EXPECT_LE(std::abs(out[i + c] - level), 40);
      }
    const double mean = static_cast<double>(sum) / (40 * 40 * 3);
    if (level == 128) {
      EXPECT_LT(std::abs(mean), 1.0);
    } else if (level == 0) {
      EXPECT_GT(mean, 0.5);  // only the upward draws show
    } else {
      EXPECT_LT(mean, -0.5);
    }
    // More than a third of the channel values must change, so a filter that barely acts fails even
    // if its mean is right.
    EXPECT_GT(differing, 40 * 40);
  }
}

TEST(PhotoEffects, InvertAndMirrorAreInvolutions) {
  const Pixels source = fx_test::FixturePhoto();
  const int w = fx_test::kFixtureWidth, h = fx_test::kFixtureHeight;
  for (Effect effect : {Effect{EffectInvert}, Effect{EffectMirror}}) {
    const Pixels once = fx_test::Run(effect, source, w, h);
    // Without this check a filter that does nothing would pass the round trip. Alpha survives too,
    // since this form of Run starts the destination as a copy of the source.
    EXPECT_NE(once, source);
    EXPECT_EQ(fx_test::Run(effect, once, w, h), source);
  }
}

TEST(PhotoEffects, MirrorKeepsTheDestinationsAlpha) {
  Pixels source = Flat(3, 1, 0, 0, 0, 255);
  At(source, 3, 0, 0)[2] = 250;
  const Pixels out = fx_test::Run(EffectMirror, source, Flat(3, 1, 9, 9, 9, 40), 3, 1);
  EXPECT_EQ(At(out, 3, 2, 0)[2], 250);
  EXPECT_EQ(At(out, 3, 0, 0)[2], 0);
  EXPECT_EQ(At(out, 3, 2, 0)[3], 40);
}

TEST(NeighbourhoodEffects, UnsharpMaskOnFlatAreas) {
  struct Case {
    int level, expected;
  };
  // The blur weights sum to about 0.989, so a flat area still differs from its blur. 229 blurs to
  // 227, a difference of 2, which is ignored; 230 also blurs to 227, and the difference of 3 lifts
  // it to 233. 254 would reach 257 and is limited to 255.
  for (const Case c : {Case{229, 229}, Case{230, 233}, Case{254, 255}, Case{0, 0}}) {
    const Pixels source = Flat(14, 12, c.level, c.level, c.level, 99);
    const Pixels out = fx_test::Run(EffectUnsharpMask, source, Flat(14, 12, 1, 2, 3, 4), 14, 12);
    EXPECT_EQ(At(out, 14, 6, 6)[1], c.expected) << c.level;
    EXPECT_EQ(At(out, 14, 6, 6)[3], 99);
    // In a 14 x 12 picture the blurred columns are 5 to 8, so column 4 is the last one outside.
    EXPECT_EQ(At(out, 14, 4, 6)[1], c.level) << "outside the blurred area";
  }
}

TEST(NeighbourhoodEffects, NarrowPicturesComeBackUnchanged) {
  // The blur needs five pixels on each side, so a picture under 11 wide has nothing to blur,
  // whatever its height.
  const Pixels source = imaging_test::MakePicture(10, 30, 3, imaging_test::AlphaKind::Random);
  EXPECT_EQ(fx_test::Run(EffectUnsharpMask, source, 10, 30), source);
  const Pixels tall = imaging_test::MakePicture(30, 1, 3, imaging_test::AlphaKind::Random);
  EXPECT_EQ(fx_test::Run(EffectSharpen, tall, 30, 1), tall);
  EXPECT_EQ(fx_test::Run(EffectSmooth3x3, tall, 30, 1), tall);
  const Pixels white = fx_test::Run(EffectPencilSketch, tall, 30, 1);
  for (size_t i = 0; i < white.size(); i += 4) EXPECT_EQ(white[i + 1], 255);
}

TEST(NeighbourhoodEffects, SharpenKeepsFlatAreasAndLonePoints) {
  EXPECT_EQ(fx_test::Run(EffectSharpen, Flat(5, 5, 70, 70, 70, 255), 5, 5), Flat(5, 5, 70, 70, 70, 255));
  // The dot and its surroundings already sit at the two ends of the byte range, so extra contrast
  // has nowhere to go.
  Pixels dot = Flat(5, 5, 0, 0, 0, 255);
  At(dot, 5, 2, 2)[0] = 255;
  const Pixels out = fx_test::Run(EffectSharpen, dot, 5, 5);
  EXPECT_EQ(out, dot);
}

TEST(NeighbourhoodEffects, SmoothLeavesTheDestinationsBorder) {
  const Pixels source = imaging_test::MakePicture(6, 5, 8, imaging_test::AlphaKind::Opaque);
  // These values differ per channel, so a kept byte can be recognised: the border must still hold
  // them, and inside only the alpha of 4 may remain.
  const Pixels earlier = Flat(6, 5, 1, 2, 3, 4);
  const Pixels out = fx_test::Run(EffectSmooth3x3, source, earlier, 6, 5);
  EXPECT_EQ(At(out, 6, 0, 2)[0], 1);
  EXPECT_EQ(At(out, 6, 5, 4)[2], 3);
  EXPECT_EQ(At(out, 6, 2, 2)[3], 4);
  EXPECT_NE(At(out, 6, 2, 2)[0], 1);
}

TEST(NeighbourhoodEffects, PencilSketchOfFlatGrey) {
  const Pixels out = fx_test::Run(EffectPencilSketch, Flat(6, 6, 100, 100, 100, 50), 6, 6);
  // Flat grey has no edges, so the interior is white before smoothing, but the border still holds
  // 100. At (1, 1) five border pixels count: (5 x 100 + 7 x 255) / 12 = 190. At (2, 2) the window
  // touches no border and stays 255.
  EXPECT_EQ(At(out, 6, 1, 1)[0], 190);
  EXPECT_EQ(At(out, 6, 1, 1)[3], 255);
  EXPECT_EQ(At(out, 6, 2, 2)[1], 255);
  EXPECT_EQ(At(out, 6, 0, 3)[2], 255);
  EXPECT_EQ(At(out, 6, 0, 3)[3], 50);
}

TEST(NeighbourhoodEffects, PencilSketchDrawsEdgesDark) {
  Pixels source = Flat(8, 8, 255, 255, 255, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) At(source, 8, x, y)[0] = At(source, 8, x, y)[1] = At(source, 8, x, y)[2] = 0;
  const Pixels out = fx_test::Run(EffectPencilSketch, source, 8, 8);
  // The line is drawn on the black side, in column 4, and smoothing spreads it to column 3: three
  // of the twelve weights fall on black, leaving 9 x 255 / 12 = 191. Column 1 is too far away to
  // be touched.
  EXPECT_LT(At(out, 8, 3, 4)[0], 200);
  EXPECT_EQ(At(out, 8, 1, 4)[0], 255);
}

TEST(NeighbourhoodEffects, Emboss) {
  EXPECT_EQ(fx_test::Run(EffectEmboss, Flat(4, 3, 9, 9, 9, 30), 4, 3), Flat(4, 3, 128, 128, 128, 30));
  Pixels source = Flat(2, 2, 0, 0, 0, 255);
  At(source, 2, 0, 0)[0] = 255;  // blue 255 above-left of 0
  At(source, 2, 1, 1)[1] = 255;  // green 0 above-left of 255
  const Pixels out = fx_test::Run(EffectEmboss, source, 2, 2);
  // Each value is 128 plus the pixel minus its lower right neighbour. Blue gives 255 - 0 + 128,
  // limited to 255.
  EXPECT_EQ(At(out, 2, 0, 0)[0], 255);
  // Green gives 0 - 255 + 128 = -127 and comes out as 127: a negative result loses its sign
  // instead of being cut to 0.
  EXPECT_EQ(At(out, 2, 0, 0)[1], 127);
  // Pixels in the last column or row have no lower right neighbour and become 128.
  EXPECT_EQ(At(out, 2, 1, 0)[0], 128);
}

TEST(NeighbourhoodEffects, DiffuseStaysInsideAndRepeatsForOneSeed) {
  const int w = 9, h = 7;
  // Each pixel carries its own position, blue as x times 20 and green as y times 30, so dividing
  // an output byte shows where its colour came from. The largest values, 160 and 180, fit a byte.
  Pixels source(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = At(source, w, x, y);
      p[0] = static_cast<std::uint8_t>(x * 20);
      p[1] = static_cast<std::uint8_t>(y * 30);
      p[3] = static_cast<std::uint8_t>(x + y);
    }
  platform::CrtSrand(5);
  const Pixels out = fx_test::Run(EffectDiffuse, source, w, h);
  // Going back to the same seed makes the second run draw the same numbers; without it the two
  // pictures would not have to match.
  platform::CrtSrand(5);
  EXPECT_EQ(fx_test::Run(EffectDiffuse, source, w, h), out);
  EXPECT_NE(out, source);
  // The last pixel has nothing to its right or below to pick from, so all four bytes must be its
  // own.
  EXPECT_EQ(std::vector<int>(At(out, w, w - 1, h - 1), At(out, w, w - 1, h - 1) + 4),
            std::vector<int>(At(source, w, w - 1, h - 1), At(source, w, w - 1, h - 1) + 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = At(out, w, x, y)[0] / 20 - x, dy = At(out, w, x, y)[1] / 30 - y;
      EXPECT_TRUE(dx >= 0 && dx <= 2 && dy >= 0 && dy <= 2) << x << "," << y;
      if (y == h - 1) {
        EXPECT_EQ(dy, 0);
      }
      // Alpha is not moved with the colour: it still matches the pixel's own position.
      EXPECT_EQ(At(out, w, x, y)[3], x + y);
    }
}

// Any change in any filter shows here; the values were taken from this implementation after
// the tables above passed.
struct Golden {
  const char* name;
  Effect effect;
  // Covers alpha as well as colour, and holds only for the fixture's size and seeds; changing any
  // of those alters the values in the table.
  std::uint64_t checksum;
};

void Curves1(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 1); }
void Curves2(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 2); }
void Curves3(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 3); }
void Curves4(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 4); }
void Curves6(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 6); }
void Curves8(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) { ApplyChannelCurves(d, s, 8); }
// Seeding inside the effect makes this row independent of its place in the table and of random
// numbers drawn by earlier tests.
void SeededDiffuse(Gdiplus::Bitmap* d, Gdiplus::Bitmap* s) {
  platform::CrtSrand(7);
  EffectDiffuse(d, s);
}

const Golden kGolden[] = {
    {"curves1", Curves1, 0x943c73bc61bb1a5dull},
    {"curves2", Curves2, 0xd685a9ed1b644b67ull},
    {"curves3", Curves3, 0x7113b757617d0d03ull},
    {"curves4", Curves4, 0xfb16639e9c61a7a6ull},
    {"curves5", Curves5, 0x29029d1b9af66f2full},
    {"curves6", Curves6, 0x8d583efee5546940ull},
    {"curves7", Curves7, 0x691c54dbf20ace86ull},
    {"curves8", Curves8, 0x2d6e6b32b7199905ull},
    {"lift", EffectLiftCurve, 0xec5224fc7487d68full},
    {"gamma", EffectGammaLift, 0x94d8dd214491bb5bull},
    {"warm", EffectWarmCurves, 0xbbd8fe8c0cc7f4acull},
    {"sepia", EffectSepia, 0xf6800f8a0ea86b3cull},
    {"desaturate", EffectDesaturate, 0xc998880535c6b70bull},
    {"invert", EffectInvert, 0x16391ac8c95df97cull},
    {"threshold", EffectThreshold, 0xbcef8483bce63d31ull},
    {"vignette", EffectVignette, 0xf09a8e4043ab1cfcull},
    {"vignette hsv", EffectVignetteHsv, 0x4655f12bdedd99a2ull},
    {"scan lines", EffectScanLines, 0x15742a33521a5d4cull},
    {"gradient", EffectGradientScreen, 0x8a7a70114fac8da6ull},
    {"brighten", BrightenBitmapInPlace, 0x77f066bdb13a07e4ull},
    {"unsharp", EffectUnsharpMask, 0x61e94c39f896c43full},
    {"sharpen", EffectSharpen, 0x90ee0b8874822c24ull},
    {"smooth", EffectSmooth3x3, 0x49cb2c3850350070ull},
    {"pencil", EffectPencilSketch, 0x3491afa2425b9f1eull},
    {"emboss", EffectEmboss, 0xe177448126d374aull},
    {"diffuse", SeededDiffuse, 0x4c9e999ece889936ull},
    {"mirror", EffectMirror, 0x6ce50f1eee913d87ull},
};

TEST(PhotoEffects, GoldenChecksums) {
  const Pixels source = fx_test::FixturePhoto(), start = fx_test::FixtureDestination();
  for (const auto& g : kGolden) {
    const Pixels out = fx_test::Run(g.effect, source, start, fx_test::kFixtureWidth, fx_test::kFixtureHeight);
    // On a mismatch the message gives the new checksum in hex, the form used in kGolden.
    EXPECT_EQ(fx_test::Checksum(out), g.checksum) << g.name << " 0x" << std::hex << fx_test::Checksum(out);
  }
}

}  // namespace
