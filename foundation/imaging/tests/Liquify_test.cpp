/*
 * Drives the displacement engine over a 100 x 80 picture whose colours encode each pixel's
 * position, so an output pixel tells which source pixel it was taken from. Start builds the
 * picture, hands source and destination to the engine and sets the brush; it has to run before a
 * test strokes or reads anything. Stroke and Deform then change the displacement field and the
 * destination together, and FieldAt and Dst read the two back. SetBrush can change the brush
 * midway while the field keeps its contents.
 */
#include "foundation/imaging/Liquify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int W = 100, H = 80;

// A 4-byte image whose blue byte is the column and green byte the row.
class LiquifyTest : public ::testing::Test {
 protected:
  void Start(int radius, double strength, int mode, std::uint8_t bilinear = 1) {
    auto* src = new std::uint8_t[W * H * 4];
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        std::uint8_t* p = src + (y * W + x) * 4;
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = 77;
        p[3] = 255;
      }
    auto* dst = new std::uint8_t[W * H * 4];
    std::memcpy(dst, src, W * H * 4);
    // The fixture keeps no pointer to either array after this call. A test that starts again calls
    // Release on the engine first.
    engine_.Init(W, H, 4, src, dst);
    SetBrush(radius, strength, mode, bilinear);
  }
  void SetBrush(int radius, double strength, int mode, std::uint8_t bilinear = 1) {
    LiquifyBrush b;
    b.radius = radius;
    b.strength = strength;
    b.mode = mode;
    b.bilinear = bilinear;
    engine_.SetBrush(b);
  }
  const std::uint8_t* Dst(int x, int y) const { return engine_.Destination() + (y * W + x) * 4; }
  LiquifyDisplacement FieldAt(int x, int y) const { return engine_.Field()[y * W + x]; }
  LiquifyEngine engine_;
};

TEST_F(LiquifyTest, FalloffTable) {
  Start(10, 1, kLiquifyMove);
  EXPECT_DOUBLE_EQ(engine_.Falloff(0), 1.0);
  for (int i = 1; i < 250; ++i) EXPECT_LT(engine_.Falloff(i), engine_.Falloff(i - 1));
  EXPECT_GT(engine_.Falloff(249), 0.0);
  EXPECT_LT(engine_.Falloff(249), 0.001);
  // The table is indexed by squared distance: entry i stands for i / 250 of the squared radius, so
  // entry 100 lies at sqrt(0.4) = 0.63 of the radius. The shortened pi matters, as the comparison
  // allows only a few units in the last place.
  EXPECT_DOUBLE_EQ(engine_.Falloff(100), std::pow((std::cos(std::sqrt(0.4) * 3.1415927) + 1) * 0.5, 0.7));
}

TEST_F(LiquifyTest, MoveShowsTheSourceFromBehindTheStroke) {
  Start(35, 1.0, kLiquifyMove);
  // The end of the stroke comes first and its start second. The field holds start minus end, 40 -
  // 50 = -10, so column 50 shows source column 50 - 10 = 40.
  engine_.Stroke(50, 40, 40, 40);
  EXPECT_EQ(Dst(50, 40)[0], 40);
  EXPECT_EQ(Dst(50, 40)[1], 40);
  EXPECT_EQ(Dst(50, 40)[2], 77);
  EXPECT_DOUBLE_EQ(FieldAt(50, 40).dx, -10);
  EXPECT_DOUBLE_EQ(FieldAt(50, 40).dy, 0);
  // Outside the brush nothing changed.
  EXPECT_EQ(Dst(50, 4)[0], 50);
  EXPECT_EQ(FieldAt(50, 4).dx, 0);
  // Restore with strength 2 clears the centre and brings the source back.
  SetBrush(35, 2.0, kLiquifyRestore);
  engine_.Deform(50, 40, 0, 0);
  EXPECT_EQ(FieldAt(50, 40).dx, 0);
  EXPECT_EQ(Dst(50, 40)[0], 50);
  // The falloff index is distance squared x 250 / radius squared in whole numbers: 25000 / 1225 =
  // 20. This is what a single push of -10 leaves 10 pixels from the centre.
  const double before = -10 * engine_.Falloff((10 * 10) * 250 / (35 * 35));
  EXPECT_GT(FieldAt(60, 40).dx, before);  // reduced, not cleared
  EXPECT_LT(FieldAt(60, 40).dx, 0);
}

TEST_F(LiquifyTest, DisplacementByModeOnAFreshField) {
  const struct {
    int mode;
    double nx, ny;  // per unit of falloff x strength at offset (3, 4)
  } cases[] = {
      {kLiquifyGrow, -0.3, -0.4},
      {kLiquifyShrink, 0.3, 0.4},
      {kLiquifySwirlCcw, -2.0, 1.5},
      {kLiquifySwirlCw, 2.0, -1.5},
      {kLiquifyMove, 5, -6},
  };
  for (const auto& c : cases) {
    Start(20, 0.5, c.mode);
    engine_.Deform(50, 40, 5, -6);
    // Offset (3, 4) has squared length 25, so the index is 6250 / 400 = 15. Grow is -0.1 x the
    // offset: pixels read from nearer the centre, which enlarges the picture. The swirls are half
    // the offset turned by 90 degrees, (-4, 3) / 2 = (-2, 1.5) for the first.
    const double f = engine_.Falloff(25 * 250 / 400) * 0.5;
    EXPECT_NEAR(FieldAt(53, 44).dx, c.nx * f, 1e-12) << c.mode;
    EXPECT_NEAR(FieldAt(53, 44).dy, c.ny * f, 1e-12) << c.mode;
    engine_.Release();
  }
}

TEST_F(LiquifyTest, PushIsDampedNearTheEdge) {
  Start(35, 1.0, kLiquifyMove);
  engine_.Deform(3, 40, -10, 0);
  for (int column = 0; column < 7; ++column) {
    const int xi = column - 3;
    const double f = engine_.Falloff(xi * xi * 250 / (35 * 35));
    // The limit shrinks linearly towards the border: nothing at column 0, and 10 x 3 / 7 = 4.3 at
    // column 3, the brush centre. Column 10 below gets the full push.
    EXPECT_LE(std::fabs(FieldAt(column, 40).dx), 10 * f * column / 7.0 + 1e-9) << column;
  }
  EXPECT_DOUBLE_EQ(FieldAt(10, 40).dx, -10 * engine_.Falloff(49 * 250 / (35 * 35)));
}

TEST_F(LiquifyTest, SamplingAtTheEdgeAndNearest) {
  Start(5, 1.0, kLiquifyMove);
  std::uint8_t out[4];
  engine_.SamplePixel(W - 1 + 0.5, 10, out);
  EXPECT_EQ(out[2], 38);  // half of 77 against the zero pixel beyond the edge
  engine_.SamplePixel(10.5, 20.25, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  SetBrush(5, 1.0, kLiquifyMove, 0);
  // Without interpolation the coordinates are cut, not rounded: 10.9 reads column 10.
  engine_.SamplePixel(10.9, 20.9, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  const LiquifyDisplacement d = engine_.SampleDisplacement(W - 1, 5);
  EXPECT_EQ(d.dx, 0);
}

TEST_F(LiquifyTest, DegenerateStrokesAreHarmless) {
  Start(30, 1.0, kLiquifyMove);
  engine_.Stroke(20, 20, 20, 20);  // length 0: one step of no movement
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(Dst(x, y)[0], x);
  engine_.Deform(-5, 10, 3, 3);
  engine_.Deform(W, H, 3, 3);
  // The brush is far larger than the picture, so its area has to be clipped on all sides.
  SetBrush(1000, 1.0, kLiquifyMove);
  engine_.Stroke(99, 79, 0, 0);
  // The falloff index divides by the squared radius, so radius 0 needs handling of its own.
  SetBrush(0, 1.0, kLiquifyMove);
  engine_.Stroke(10, 10, 5, 5);
  // An engine that never saw Init must accept a stroke and a release; finishing without a crash is
  // the check.
  LiquifyEngine empty;
  empty.Stroke(1, 1, 0, 0);
  empty.Release();
}

}  // namespace
