/*
 * Pins the reshape panel's geometry to exact pixels and checks the zoom of a photo onto a face.
 * The layout test compares one client size with literal rectangles, sharing a table of row tops
 * between slider rows and group buttons. The zoom test maps the face box through the returned
 * rectangle and allows small tolerances, as whole-pixel edges cannot always hit the ideal.
 */
#include "kalyra/effects/ReshapeLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ReshapeLayoutTest, RowsButtonsAndSeparatorsForAClientSize) {
  const ReshapeLayout l = ComputeReshapeLayout(830, 660, 120, 14);
  EXPECT_EQ(l.displayArea, CRect(3, 3, 513, 657));
  // 35 px a row, 15 more where a group starts (rows 2, 4, 5, 7, 9, 10, 11, 12).
  const int tops[] = {50, 85, 135, 170, 220, 270, 305, 355, 390, 440, 490, 540, 590};
  for (int k = 0; k < reshape::kSliderCount; ++k) EXPECT_EQ(l.rows[k], CRect(595, tops[k], 795, tops[k] + 16)) << k;
  const int firstRows[] = {0, 2, 4, 5, 7, 9, 10, 11, 12};
  for (int g = 0; g < reshape::kGroupCount; ++g)
    EXPECT_EQ(l.groupResets[g], CRect(800, tops[firstRows[g]] + 3, 815, tops[firstRows[g]] + 18)) << g;
  EXPECT_EQ(l.resetAll, CRect(575, 621, 655, 649));
  EXPECT_EQ(l.apply, CRect(675, 621, 755, 649));
  // A line lies 17 px above its group's first row (135 - 17 = 118), but 8 px above for the first
  // group. From x 530, 285 px end at 815, the right edge of the group buttons.
  const std::vector<CPoint> separators = {{530, 42},  {530, 118}, {530, 203}, {530, 253}, {530, 338},
                                          {530, 423}, {530, 473}, {530, 523}, {530, 573}};
  EXPECT_EQ(l.separators, separators);
  EXPECT_EQ(l.separatorWidth, 285);
}

// The face box, mapped through the rectangle, fills the area along its limiting side, centred.
TEST(ReshapeLayoutTest, TheFaceFillsThePictureArea) {
  const struct {
    // Left, top, width, height. In the last case 654 / 400 = 1.635 is below 520 / 300 = 1.733, so
    // the height limits the zoom.
    int face[4];
    int width, height;
    CRect area;
  } cases[] = {
      {{100, 75, 200, 150}, 400, 300, CRect(0, 0, 400, 300)},
      {{0, 0, 400, 300}, 400, 300, CRect(3, 3, 403, 303)},
      {{300, 200, 300, 400}, 1200, 900, CRect(3, 3, 523, 657)},
  };
  for (const auto& c : cases) {
    const CRect r = FaceZoomRect(c.face, c.width, c.height, c.area);
    const double scale = static_cast<double>(r.Width()) / c.width;
    const double left = r.left + c.face[0] * scale, right = r.left + (c.face[0] + c.face[2]) * scale;
    const double top = r.top + c.face[1] * scale, bottom = r.top + (c.face[1] + c.face[3]) * scale;
    // Twice the offset between the two centres, so 4 * scale allows two photo pixels off centre.
    const double slackX = (c.area.left + c.area.right) - (left + right), slackY = (c.area.top + c.area.bottom) - (top + bottom);
    EXPECT_NEAR(slackX, 0, 4 * scale) << c.area.Width();
    EXPECT_NEAR(slackY, 0, 4 * scale) << c.area.Width();
    EXPECT_TRUE(std::abs(right - left - c.area.Width()) <= 2 * scale || std::abs(bottom - top - c.area.Height()) <= 2 * scale)
        << left << " " << right << " " << top << " " << bottom;
    EXPECT_NEAR(static_cast<double>(r.Height()) / c.height, scale, 0.02);
  }
  // No face box: the whole photo fitted.
  const int none[4] = {0, 0, 0, 0};
  EXPECT_EQ(FaceZoomRect(none, 400, 300, CRect(10, 10, 410, 310)), CRect(10, 10, 410, 310));
}

}  // namespace
