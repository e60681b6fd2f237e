#include "kalyra/renderer/LensLayers.h"

#include <gtest/gtest.h>

namespace {

TEST(LensBoxTest, UnitsAndOriginsFromTheEyeControlPoints) {
  ControlPointSet cp{};
  cp[9] = {100, 208};
  cp[13] = {172, 208};
  cp[11] = {136, 216};
  cp[15] = {136, 200};
  cp[17] = {300, 208};
  cp[21] = {345, 208};
  cp[19] = {320, 220};
  cp[23] = {320, 196};
  const LensBox left = LeftLensBox(cp);
  EXPECT_DOUBLE_EQ(left.unitX, 2.0);
  EXPECT_DOUBLE_EQ(left.unitY, 1.0);
  EXPECT_EQ(left.x, 48);
  EXPECT_EQ(left.y, 181);
  // A 60 x 40 lens fills 120 x 40 pixels there.
  EXPECT_EQ(static_cast<int>(60 * left.unitX), 120);
  EXPECT_EQ(static_cast<int>(40 * left.unitY), 40);
  const LensBox right = RightLensBox(cp);
  EXPECT_DOUBLE_EQ(right.unitX, 1.25);
  EXPECT_DOUBLE_EQ(right.unitY, 1.5);
  EXPECT_EQ(right.x, 295);  // 300 - 5
  EXPECT_EQ(right.y, 169);  // 196 - 27
}

}  // namespace
