// The lips panel's rules apart from its window: the default mouth opening, the template
// strengths and blend modes, the record slot, and the regions that hold the lip brush.
#include "kalyra/panels/LipOutline.h"

#include <gtest/gtest.h>

namespace {

struct OutlineCase {
  POINT left, right;
  std::array<POINT, 8> expected;
};

TEST(LipOutline, DefaultOpeningFollowsTheMouthWidthTruncatedTowardZero) {
  const OutlineCase cases[] = {
      // 263 wide: every step is its own number of pixels.
      {{100, 200}, {363, 200},
       {{{100, 200}, {177, 188}, {231, 204}, {299, 188}, {363, 200}, {306, 224}, {231, 231}, {170, 226}}}},
      // 100 wide: 29, 49, 75 across with -4, +1, -4; 78, 49, 26 across with +9, +11, +9.
      {{10, 50}, {110, 52},
       {{{10, 50}, {39, 46}, {59, 51}, {85, 46}, {110, 52}, {88, 59}, {59, 61}, {36, 59}}}},
      // Corners swapped (w = -50): the steps mirror exactly, -14 and +2 for point 1.
      {{100, 100}, {50, 100},
       {{{100, 100}, {86, 102}, {76, 100}, {63, 102}, {50, 100}, {61, 96}, {76, 95}, {87, 96}}}},
      // Narrower than 22 pixels: points 1 and 3 stay on the corner line.
      {{0, 0}, {21, 0}, {{{0, 0}, {6, 0}, {10, 0}, {15, 0}, {21, 0}, {16, 1}, {10, 2}, {5, 2}}}},
  };
  for (const OutlineCase& c : cases) {
    const auto got = DefaultInnerLipOutline(c.left, c.right);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(got[i].x, c.expected[i].x) << "w " << c.right.x - c.left.x << " point " << i;
      EXPECT_EQ(got[i].y, c.expected[i].y) << "w " << c.right.x - c.left.x << " point " << i;
    }
  }
}

TEST(LipOutline, TemplateStrengthsBlendModesAndRecordSlots) {
  const int strengths[] = {255, 100, 150, 255, -1, -1};
  const int blends[] = {3, 0, 2, -1, -1, -1};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(LipTemplateStrength(k), strengths[k]) << k;
    EXPECT_EQ(LipBlendModeFor(k, 0), blends[k]) << k;
    EXPECT_EQ(LipBlendModeFor(k, 1), -1) << "a non-zero flag never blends";
  }
  EXPECT_EQ(LipBlendModeFor(-1, 0), -1) << "nothing pressed yet";
  // mode (colour, liner, lipstick) x useInnerOutline
  EXPECT_EQ(LipRecordSlot(0, 0), 0);
  EXPECT_EQ(LipRecordSlot(0, 1), 1);
  EXPECT_EQ(LipRecordSlot(2, 0), 0);
  EXPECT_EQ(LipRecordSlot(2, 1), 1);
  EXPECT_EQ(LipRecordSlot(1, 0), 2);
  EXPECT_EQ(LipRecordSlot(1, 1), 2);
}

// Lips 120 wide and 50 high with an opening of the default shape between the corners.
class LipRegionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outer = {{40, 100}, {70, 78}, {100, 82}, {130, 78}, {160, 100}, {130, 124}, {100, 130}, {70, 124}};
    const auto in = DefaultInnerLipOutline(outer[0], outer[4]);
    inner.assign(in.begin(), in.end());
  }
  std::vector<POINT> outer, inner;
  LipRegions r;
};

TEST_F(LipRegionsTest, TheBrushKeepsToTheLipsAndOffTheOpeningWithTheInnerOutline) {
  EXPECT_FALSE(r.PaintAllowed({100, 90}, false)) << "nothing before the regions are built";
  ASSERT_TRUE(r.Build(outer, inner, 1));
  const POINT upperLip{100, 88}, lowerLip{100, 122}, opening{100, 105}, outside{100, 140}, corner{38, 100};
  // Closed mouth: anywhere inside the outer curve.
  EXPECT_TRUE(r.PaintAllowed(upperLip, false));
  EXPECT_TRUE(r.PaintAllowed(lowerLip, false));
  EXPECT_TRUE(r.PaintAllowed(opening, false));
  EXPECT_FALSE(r.PaintAllowed(outside, false));
  EXPECT_FALSE(r.PaintAllowed(corner, false));
  // Open mouth: on either lip, never in the opening.
  EXPECT_TRUE(r.PaintAllowed(upperLip, true));
  EXPECT_TRUE(r.PaintAllowed(lowerLip, true));
  EXPECT_FALSE(r.PaintAllowed(opening, true));
  EXPECT_FALSE(r.PaintAllowed(outside, true));
}

TEST_F(LipRegionsTest, TheOutlineBandIsKeptFreeAndGrowsWithThePen) {
  ASSERT_TRUE(r.Build(outer, inner, 1));
  // On the upper edge of the opening (its point 2) the band holds the brush back.
  const POINT edge = inner[2];
  EXPECT_FALSE(r.PaintAllowed(edge, true));
  const POINT nearEdge{edge.x, edge.y - 3};
  EXPECT_TRUE(r.PaintAllowed(nearEdge, true));
  ASSERT_TRUE(r.Build(outer, inner, 10));
  EXPECT_FALSE(r.PaintAllowed(nearEdge, true)) << "a wider pen widens the band";
  // Outlines of the wrong size leave the regions as they were.
  EXPECT_FALSE(r.Build({outer.begin(), outer.begin() + 5}, inner, 1));
  EXPECT_TRUE(r.Built());
}

}  // namespace
