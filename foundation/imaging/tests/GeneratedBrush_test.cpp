/*
 * Checks how generated brushes are built, rendered and scaled, against fixed numbers. The tests
 * get raw pointers from the library and hand them to unique_ptr wrappers whose deleters call the
 * matching free function, so a failed ASSERT still releases them. A brush carries its mask in a
 * raw member, while a scaled mask is a separate object with its own owner. Expected sizes follow
 * from the radius, shape, aspect, angle and scale passed in.
 */
#include "foundation/imaging/GeneratedBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct BrushDeleter {
  void operator()(GeneratedBrush* b) const { FreeGeneratedBrush(b); }
};
using BrushPtr = std::unique_ptr<GeneratedBrush, BrushDeleter>;
struct MaskDeleter {
  void operator()(MaskBuffer* m) const { FreeMaskBuffer(m); }
};
using MaskPtr = std::unique_ptr<MaskBuffer, MaskDeleter>;

TEST(GeneratedBrushTest, FalloffTableOfTheProgramBrush) {
  const std::vector<std::uint8_t> expected = {253, 252, 249, 246, 241, 235, 228, 221, 212, 204, 194, 184, 174,
                                              163, 151, 139, 127, 115, 104, 93,  83,  73,  64,  56,  49,  42,
                                              35,  30,  24,  20,  15,  12,  9,   6,   4,   2,   1,   1};
  // The 38 listed values cover the radius at four entries per pixel (9.5 x 4 = 38); entries 38 to
  // 67 must be zero.
  const std::vector<std::uint8_t> table = BrushFalloffTable(9.5, 0.5);
  ASSERT_EQ(table.size(), 68u);
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i], i < expected.size() ? expected[i] : 0) << i;
}

TEST(GeneratedBrushTest, CircleFuzzyMaskIsA29PixelSymmetricDisc) {
  BrushPtr b(CreateCircleFuzzyBrush());
  ASSERT_TRUE(b && b->mask);
  EXPECT_EQ(b->name, "Circle Fuzzy (19)");
  EXPECT_EQ(b->spacing, 25);
  const MaskBuffer& m = *b->mask;
  ASSERT_EQ(m.width, 29);
  ASSERT_EQ(m.height, 29);
  EXPECT_EQ(m.x, 14);
  EXPECT_EQ(m.y, 14);
  EXPECT_DOUBLE_EQ(b->xAxis[0], 9.5);
  EXPECT_NEAR(b->xAxis[1], 0, 1e-12);
  EXPECT_NEAR(b->yAxis[0], 0, 1e-12);
  EXPECT_DOUBLE_EQ(b->yAxis[1], 9.5);
  auto at = [&](int x, int y) { return m.data[static_cast<size_t>(y) * 29 + x]; };
  EXPECT_EQ(at(14, 14), 253);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) {
      // The mask must equal itself turned half round the centre (14, 14), so x pairs with 28 - x
      // and y with 28 - y.
      EXPECT_EQ(at(x, y), at(28 - x, 28 - y)) << x << "," << y;
      const double d = std::hypot(x - 14.0, y - 14.0);
      // The mask extends 14 pixels from its centre but the brush ends sooner: columns 0 to 4 and
      // 24 to 28 lie at least 10 away and stay empty.
      if (d >= 10) {
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
      }
    }
  // Falls off along a radius.
  for (int x = 14; x < 28; ++x) EXPECT_GE(at(x, 14), at(x + 1, 14));
  // Distance 4 reads table entry 4 x 4 = 16, which is 127.
  EXPECT_EQ(at(14 + 4, 14), BrushFalloffTable(9.5, 0.5)[16]);
}

TEST(GeneratedBrushTest, BadArgumentsGiveNull) {
  EXPECT_EQ(CreateGeneratedBrush(nullptr, 0, 25, 9.5f, 20, 0.5f, 1, 0), nullptr);
  EXPECT_EQ(CreateGeneratedBrush("", 0, 25, 9.5f, 20, 0.5f, 1, 0), nullptr);
  EXPECT_EQ(CreateMaskBuffer(0, 5, 1, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CreateMaskBuffer(5, 5, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(ResizeMaskBuffer(nullptr, 1, 0, 0, 0, 3), nullptr);
  const std::uint8_t fill[4] = {1, 2, 3, 4};
  // The four fill bytes form one pixel and repeat for each of the 2 x 2 pixels, giving 16 bytes.
  MaskPtr m(CreateMaskBuffer(2, 2, 4, 7, 8, fill));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data, (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  // Going from 2 x 2 x 4 bytes to 4 x 4 x 1 keeps the total at 16. The result is the same object,
  // so it must not get a second owner.
  MaskBuffer* same = ResizeMaskBuffer(m.get(), 1, 1, 1, 4, 4);
  EXPECT_EQ(same, m.get());
  EXPECT_EQ(m->data.size(), 16u);
}

TEST(GeneratedBrushTest, ShapesAndAngles) {
  // The sizes are odd, with a centre pixel: a reach of 9.5 rounds up to 10, giving 2 x 10 + 1 =
  // 21. Aspect 2 halves the height's reach to 4.75, so 2 x 5 + 1 = 11. The square at 45 degrees
  // reaches 9.5 x 1.414 = 13.4, so 2 x 14 + 1 = 29.
  const struct {
    int shape, spikes;
    float aspect, angle;
    int width, height;
  } cases[] = {
      {kBrushCircle, 2, 1, 0, 21, 21},
      {kBrushSquare, 2, 1, 0, 21, 21},
      {kBrushDiamond, 2, 1, 0, 21, 21},
      {kBrushCircle, 2, 2, 0, 21, 11},
      {kBrushSquare, 2, 1, 45, 29, 29},
  };
  for (const auto& c : cases) {
    BrushPtr b(CreateGeneratedBrush("t", c.shape, 25, 9.5f, c.spikes, 0.5f, c.aspect, c.angle));
    RenderBrushMask(b.get(), c.shape, 9.5f, c.spikes, 0.5f, c.aspect, c.angle);
    ASSERT_TRUE(b->mask);
    EXPECT_EQ(b->mask->width, c.width) << c.shape << " " << c.angle;
    EXPECT_EQ(b->mask->height, c.height) << c.shape << " " << c.angle;
  }
  // A square reaches its corners, a diamond does not.
  BrushPtr sq(CreateGeneratedBrush("s", kBrushSquare, 25, 9.5f, 2, 0.9f, 1, 0));
  RenderBrushMask(sq.get(), kBrushSquare, 9.5f, 2, 0.9f, 1, 0);
  BrushPtr di(CreateGeneratedBrush("d", kBrushDiamond, 25, 9.5f, 2, 0.9f, 1, 0));
  RenderBrushMask(di.get(), kBrushDiamond, 9.5f, 2, 0.9f, 1, 0);
  // Pixel (2, 2) is 8 left of and 8 above the centre (10, 10). Each offset is within 9.5, so the
  // square covers it, but their sum of 16 is beyond the diamond's edge.
  EXPECT_GT(sq->mask->data[2 * 21 + 2], 0);
  EXPECT_EQ(di->mask->data[2 * 21 + 2], 0);
}

TEST(GeneratedBrushTest, ScaledSizes) {
  BrushPtr b(CreateCircleFuzzyBrush());
  // Sizes are 29 x scale rounded to nearest: 29 / 3 = 9.67 gives 10, 130.5 gives 131, and 0.29
  // gives 0.
  const struct {
    double scale;
    int size;
  } cases[] = {{4.0, 116}, {1.0 / 3, 10}, {1.0, 29}, {0.01, 0}, {4.5, 131}};
  for (const auto& c : cases) {
    int w = -1, h = -1;
    ASSERT_TRUE(BrushScaledSize(b.get(), c.scale, &w, &h));
    EXPECT_EQ(w, c.size) << c.scale;
    EXPECT_EQ(h, c.size) << c.scale;
    MaskPtr m(ScaleBrushMask(b.get(), c.scale));
    // A size of 0 is still a successful answer from BrushScaledSize, but there is no mask to build
    // for it.
    if (c.size == 0) {
      EXPECT_FALSE(m);
    } else if (c.scale != 1.0) {
      ASSERT_TRUE(m);
      EXPECT_EQ(m->width, c.size);
    }
  }
  int w, h;
  // Zero and negative scales are refused outright, unlike 0.01 above.
  EXPECT_FALSE(BrushScaledSize(b.get(), 0, &w, &h));
  EXPECT_FALSE(BrushScaledSize(b.get(), -1, &w, &h));
}

TEST(GeneratedBrushTest, ReductionAveragesAndEnlargementInterpolates) {
  BrushPtr b(CreateGeneratedBrush("u", 0, 25, 1, 2, 0.5f, 1, 0));
  const std::uint8_t v = 200;
  b->mask = CreateMaskBuffer(29, 29, 1, 14, 14, &v);
  for (double scale : {0.5, 1.0 / 3, 0.37, 0.9}) {
    MaskPtr m(ScaleBrushMask(b.get(), scale));
    ASSERT_TRUE(m);
    // Averaging a uniform mask must give back its value whatever the scale; the tolerance of 3
    // allows for rounding in the weights.
    for (std::uint8_t px : m->data) EXPECT_NEAR(px, 200, 3) << scale;
  }
  FreeMaskBuffer(b->mask);
  b->mask = CreateMaskBuffer(2, 2, 1, 1, 1, nullptr);
  b->mask->data = {0, 100, 200, 255};
  MaskPtr big(ScaleBrushMask(b.get(), 2.0));
  ASSERT_TRUE(big);
  ASSERT_EQ(big->width, 4);
  // Samples fall at 0, 0.5, 1 and past the edge, where the last pixel repeats. Fractions are
  // dropped: (0 + 100 + 200 + 255) / 4 = 138.75 gives 138, and (100 + 255) / 2 = 177.5 gives 177.
  const std::vector<std::uint8_t> expected = {0,   50,  100, 100,  //
                                              100, 138, 177, 177,  //
                                              200, 227, 255, 255,  //
                                              200, 227, 255, 255};
  EXPECT_EQ(big->data, expected);
}

}  // namespace
