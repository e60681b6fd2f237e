/*
 * Runs whole brush strokes on small bitmaps and checks where the dabs land and which bytes they
 * leave. The fixture creates the engine and sets a brush before each test; Begin starts a stroke
 * at a point, and MoveTo hands the engine a new pointer and then runs one motion with the stroke
 * and options the engine holds. That state outlives each call, so the distance left over from one
 * MoveTo counts towards the next. The last test calls the dynamics functions directly with its own
 * options and needs no engine.
 */
#include "foundation/imaging/BrushStroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

namespace {

using Gdiplus::Bitmap;

std::unique_ptr<Bitmap> White(int w, int h) {
  auto b = std::make_unique<Bitmap>(w, h, PixelFormat32bppARGB);
  std::fill(b->PixelBytes(), b->PixelBytes() + static_cast<size_t>(w) * h * 4, 255);
  return b;
}

std::vector<std::uint8_t> Bytes(Bitmap& b) {
  return std::vector<std::uint8_t>(b.PixelBytes(), b.PixelBytes() + b.GetWidth() * b.GetHeight() * 4);
}

PointerCoords At(double x, double y) {
  PointerCoords c{};
  c.x = x;
  c.y = y;
  return c;
}

class BrushStrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PaintCoreCreate();
    const std::uint8_t rgb[3] = {230, 113, 149};
    PaintSetBrush(4.0, 0.2, rgb);
  }
  void TearDown() override { PaintCoreDestroy(); }
  void Begin(Bitmap& b, double x, double y) {
    const PointerCoords c = At(x, y);
    ASSERT_TRUE(PaintStrokeBegin(&c, &b));
  }
  // The motion call takes no position, so the pointer has to be stored in the engine first.
  void MoveTo(Bitmap& b, double x, double y) {
    const PointerCoords c = At(x, y);
    PaintSetPointer(&c);
    PaintStrokeMotion(PaintCoreStroke(), &b, PaintCoreOptions(), 0);
  }
};

TEST_F(BrushStrokeTest, AClickWithoutMovementPaintsNothing) {
  auto b = White(200, 200);
  const auto before = Bytes(*b);
  Begin(*b, 50, 50);
  // The pointer still lies at the start, so this motion covers no distance.
  PaintStrokeMotion(PaintCoreStroke(), b.get(), PaintCoreOptions(), 0);
  EXPECT_EQ(Bytes(*b), before);
}

TEST_F(BrushStrokeTest, DabsFallEveryQuarterBrushAlongTheStroke) {
  auto whole = White(300, 140);
  Begin(*whole, 10, 70);
  MoveTo(*whole, 110, 70);
  // At scale 4 the dabs lie 19 apart: the fifth falls at 10.0001 + 5 * 19 = 105.0001, and a sixth
  // at 124 would lie beyond 110.
  EXPECT_NEAR(PaintCoreStroke()->lastPaintX, 105.0001, 1e-6);
  // The first dab, at 29, reaches 58 to the left, to -29, and the painted range is clamped to 0.
  // The last one sets the right end: 105 - 58 + 116 + 1 = 164.
  EXPECT_EQ(PaintCoreStroke()->x1, 0);
  EXPECT_EQ(PaintCoreStroke()->x2, 105 - 58 + 116 + 1);
  const auto oneMotion = Bytes(*whole);

  // The same stroke cut at the dab positions paints one dab per piece, at 29, 48, 67, 86, 105.
  PaintCoreCreate();
  const std::uint8_t rgb[3] = {230, 113, 149};
  PaintSetBrush(4.0, 0.2, rgb);
  auto pieces = White(300, 140);
  Begin(*pieces, 10, 70);
  double x = 10;
  for (double dab : {29.0, 48.0, 67.0, 86.0, 105.0}) {
    const auto before = Bytes(*pieces);
    // Half a pixel past the dab position, so this piece reaches its dab but not the next one, 19
    // further on.
    x = dab + 0.5;
    MoveTo(*pieces, x, 70);
    EXPECT_NE(Bytes(*pieces), before) << dab;
    EXPECT_NEAR(PaintCoreStroke()->lastPaintX, dab + 0.0001, 1e-6);
  }
  // The last 4.5 pixels hold no dab; they only bring the stroke to the same end as the single
  // motion.
  MoveTo(*pieces, 110, 70);
  EXPECT_EQ(Bytes(*pieces), oneMotion);
}

// The stored position must not advance on a move too short for a dab, or a slow stroke made of
// such moves would never add up to the spacing of 19.
TEST_F(BrushStrokeTest, ShortMoveAlongAnAxisWaitsForTheNext) {
  auto b = White(200, 200);
  const auto before = Bytes(*b);
  Begin(*b, 50, 50);
  MoveTo(*b, 51, 50);
  EXPECT_EQ(Bytes(*b), before);
  EXPECT_NEAR(PaintCoreStroke()->last.x, 50.0001, 1e-9);
  MoveTo(*b, 52, 50);
  EXPECT_NEAR(PaintCoreStroke()->last.x, 50.0001, 1e-9);
  MoveTo(*b, 80, 50);  // measured from 50, so the first dab lands at 69
  EXPECT_NEAR(PaintCoreStroke()->lastPaintX, 69.0001, 1e-6);
}

TEST_F(BrushStrokeTest, OneDabMatchesTheMaskArithmetic) {
  const std::uint8_t rgb[3] = {230, 113, 149};
  PaintSetBrush(1.0, 0.2, rgb);
  auto b = White(80, 60);
  Begin(*b, 30, 30);
  // Spacing grows with the scale: 19 / 4 = 4.75 at scale 1, so the next dab, at 39.5, is out of
  // reach.
  MoveTo(*b, 35, 30);  // one dab at 34.7501
  ASSERT_NEAR(PaintCoreStroke()->lastPaintX, 34.7501, 1e-6);

  // Reference: the subsampled brush mask at that position, scaled by 51 (opacity 0.2) and
  // composited over opaque white.
  GeneratedBrush* brush = CreateCircleFuzzyBrush();
  BrushState state;
  const MaskBuffer* mask = SubsampledMask(&state, brush->mask, 34.7501, 30.0001);
  // The mask's top left corner: the whole part of the dab position less 15. The fraction, 0.7501
  // across, is already in the subsampled mask.
  const int mx = 34 - 15, my = 30 - 15;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const int mcol = x - mx, mrow = y - my;
      // Outside the mask m stays 0, which makes t 32603 and the coverage 0, so the pixel must
      // still be white.
      unsigned m = 0;
      if (mcol >= 0 && mcol < mask->width && mrow >= 0 && mrow < mask->height) m = mask->Row(mrow)[mcol];
      // Full mask, m = 255: t = 3316275 + 32603 = 3348878, the shifts give 51, and the coverage is
      // 51 / 255 = 0.2. Blue then becomes 0.2 * 149 + 0.8 * 255 = 233.8, stored as 233.
      const unsigned t = 255 * m * 51 + 32603;
      const double as = (((t >> 7) + t) >> 16) / 255.0;
      const std::uint8_t* p = b->PixelBytes() + (static_cast<size_t>(y) * 80 + x) * 4;
      // Blue first, the order of the bytes in the bitmap; PaintSetBrush takes red first.
      const double src[3] = {149, 113, 230};
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(p[k], static_cast<std::uint8_t>(as * src[k] + (1 - as) * 255)) << x << "," << y << " " << k;
      ASSERT_EQ(p[3], 255);
    }
  FreeBrushMaskCaches(&state);
  FreeGeneratedBrush(brush);
}

TEST_F(BrushStrokeTest, TransparentTargetTakesTheColourAndOpacityZeroPaintsNothing) {
  const std::uint8_t rgb[3] = {10, 20, 30};
  PaintSetBrush(1.0, 1.0, rgb);
  Bitmap clear(60, 60, PixelFormat32bppARGB);
  Begin(clear, 20, 20);
  MoveTo(clear, 40, 20);
  // Pixel (30, 20) lies on the stroke's line, close to the second dab at 29.5.
  const std::uint8_t* centre = clear.PixelBytes() + (20 * 60 + 30) * 4;
  // Each dab re-derives the colour from straight alpha and truncates: it may lose one step.
  EXPECT_NEAR(centre[0], 30, 1);
  EXPECT_NEAR(centre[1], 20, 1);
  EXPECT_NEAR(centre[2], 10, 1);
  EXPECT_GT(centre[3], 200);
  // The first dab's mask starts at column 24 - 15 = 9 and row 5, so the corner is never touched.
  const std::uint8_t* corner = clear.PixelBytes();
  EXPECT_EQ(corner[3], 0);
  EXPECT_EQ(corner[0], 0);

  // Translucent pixels the dabs do not cover keep their exact values.
  Bitmap glass(60, 60, PixelFormat32bppARGB);
  for (int i = 0; i < 60 * 60; ++i) {
    std::uint8_t* p = glass.PixelBytes() + i * 4;
    p[0] = 101, p[1] = 151, p[2] = 203, p[3] = 77;
  }
  Begin(glass, 20, 20);
  MoveTo(glass, 40, 20);
  const std::uint8_t* edge = glass.PixelBytes() + (5 * 60 + 15) * 4;  // inside the canvas, outside the disc
  EXPECT_EQ(edge[0], 101);
  EXPECT_EQ(edge[1], 151);
  EXPECT_EQ(edge[2], 203);
  EXPECT_EQ(edge[3], 77);

  PaintSetBrush(1.0, 0.0, rgb);
  auto b = White(60, 60);
  const auto before = Bytes(*b);
  Begin(*b, 20, 20);
  MoveTo(*b, 40, 20);
  EXPECT_EQ(Bytes(*b), before);
}

// With scale 4 the mask is far larger than this 40 by 30 bitmap, so each dab has to be clipped on
// several sides at once.
TEST_F(BrushStrokeTest, DabsAtTheCornerStayInsideTheBitmap) {
  auto b = White(40, 30);
  Begin(*b, 1, 1);
  MoveTo(*b, 0, 25);
  MoveTo(*b, 39.9, 29.9);
  MoveTo(*b, -50, -50);  // leaves the bitmap: dabs there paint nothing
  EXPECT_EQ(PaintCoreStroke()->x1, 0);
  EXPECT_EQ(PaintCoreStroke()->y1, 0);
  EXPECT_LT(b->PixelBytes()[0], 255);
}

TEST_F(BrushStrokeTest, NothingHappensWithoutAnEngine) {
  PaintCoreDestroy();
  const std::uint8_t rgb[3] = {1, 2, 3};
  PaintSetBrush(9.0, 0.0, rgb);  // ignored: there is no engine
  EXPECT_EQ(PaintCoreStroke(), nullptr);
  auto b = White(20, 20);
  const PointerCoords c = At(5, 5);
  EXPECT_FALSE(PaintStrokeBegin(&c, b.get()));
  PaintCoreCreate();
  EXPECT_EQ(PaintCoreOptions()->brushScale, 1.0);
  Begin(*b, 5, 5);
  MoveTo(*b, 15, 5);
  // Blue byte of pixel (10, 5), on the stroke's line between the dabs at 9.75 and 14.5.
  EXPECT_NE(b->PixelBytes()[(5 * 20 + 10) * 4], 255);  // the opacity 0 above did not stick
  // Destroying twice, and once more in TearDown, must do no harm.
  PaintCoreDestroy();
  PaintCoreDestroy();
}

TEST(BrushDynamicsTest, MixAndDefaults) {
  EXPECT_DOUBLE_EQ(PaintDynamicsMix(-1, 0, -1, 0, -1, 0), 1.0);
  // The arguments are pairs of value and weight. A negative value switches its pair off whatever
  // the weight, so the 5 does not count: (0.5 * 1 + 0.25 * 1) / 2 = 0.375.
  EXPECT_DOUBLE_EQ(PaintDynamicsMix(0.5, 1, -1, 5, 0.25, 1), 0.375);
  EXPECT_DOUBLE_EQ(PaintDynamicsMix(-0.5, 1, 0.2, 0, -1, 0), 1.0);  // sum 0 after the off inputs
  PaintOptions o;
  o.brushScale = 3;
  PointerCoords c{};
  c.pressure = 0.64;
  EXPECT_DOUBLE_EQ(PaintDynamicSize(&o, &c, true), 3);
  EXPECT_DOUBLE_EQ(PaintDynamicSize(&o, &c, false), 3);
  EXPECT_DOUBLE_EQ(PaintDynamicOpacity(&o, &c), 1);
  EXPECT_DOUBLE_EQ(PaintDynamicHardness(&o, &c), 1);
  o.pressure.size = 1;
  o.pressure.prescale = 1;
  // Size follows the square root of the pressure, 0.8 for 0.64, while opacity below takes the
  // pressure itself times 1.5, giving 0.96.
  EXPECT_DOUBLE_EQ(PaintDynamicSize(&o, &c, true), 3 * 0.8);
  o.pressure.opacity = 1;
  EXPECT_DOUBLE_EQ(PaintDynamicOpacity(&o, &c), 1.5 * 0.64);
}

}  // namespace
