/*
 * Checks where the left bar puts its anchor points and how it bends an eyebrow polygon into each
 * shape. The fixture copies the landmarks and control points of the default face into a view, and
 * the bar reads the control points there at each call, so a test can move one and compute again.
 * The expected numbers belong to that face at scale 1.0 and change with the default model.
 */
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

bool Eq(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
// The point is evaluated three times when the check fails, so pass an expression without side
// effects. The braces refuse a floating-point X or Y. A caller may stream more text after it.
#define EXPECT_PT(p, X, Y) EXPECT_TRUE(Eq((p), POINT{X, Y})) << #p " = (" << (p).x << "," << (p).y << ")"

class AnchorTest : public ::testing::Test {
 protected:
  // The view and the context come before the bar, so they outlive it: the bar keeps a plain
  // pointer to the view.
  CKalyraView view;
  OwnProgramContext own;
  CBarLeft bar{own.context};
  void SetUp() override {
    bar.kalyraView = &view;
    // The face model as the wizard sets it up from the default template.
    const FaceModel face = DefaultFaceModel(1.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
  }
};

TEST_F(AnchorTest, AnchorsOfTheDefaultTemplate) {
  POINT a[kMakeupAnchorCount];
  bar.ComputeAnchorPoints(a, 0, 0, 1.0);
  const auto& cp = view.controlPoints;
  EXPECT_PT(a[2], 178, 228);
  EXPECT_PT(a[0], cp[1].x + 2, cp[42].y - 6);
  EXPECT_PT(a[1], (a[0].x + a[2].x) / 2, cp[42].y);
  EXPECT_PT(a[10], (a[9].x + a[11].x) / 2, cp[44].y + 12);
  EXPECT_PT(a[12], cp[8].x - 10, (cp[8].y + cp[31].y) / 2);
  EXPECT_PT(a[37], cp[54].x, cp[54].y + 20);
  for (int i = 0; i < 9; ++i) EXPECT_PT(a[38 + i], cp[i].x, cp[i].y);

  POINT moved[kMakeupAnchorCount];
  bar.ComputeAnchorPoints(moved, 10, 20, 0.5);
  for (int i = 0; i < kMakeupAnchorCount; ++i) {
    // The offset is taken off before scaling, and the cast cuts the fraction off toward zero.
    EXPECT_PT(moved[i], static_cast<int>(0.5 * (a[i].x - 10)), static_cast<int>(0.5 * (a[i].y - 20)));
  }
  // The example transform: (31, 40) -> (10, 10).
  view.controlPoints[0] = POINT{31, 40};
  // x is 0.5 * (31 - 10) = 10.5, cut to 10, and y is 0.5 * (40 - 20) = 10.
  bar.ComputeAnchorPoints(moved, 10, 20, 0.5);
  EXPECT_PT(moved[38], 10, 10);
}

TEST_F(AnchorTest, BrowShapes) {
  struct Move { int index; POINT want; };
  // The moves are a sample of the points that change, while movedCount covers all eight. Integer
  // division counts: 14 / 3 is 4 and 14 / 5 is 2, so point 3 of right shape 1 goes to (229, 156).
  struct Case { bool right; int shape; int movedCount; std::vector<Move> moves; } cases[] = {
      {true, 0, 2, {{1, {269, 153}}, {7, {270, 163}}}},
      {true, 3, 3, {{1, {270, 153}}, {7, {271, 162}}, {0, {276, 160}}}},
      {true, 1, 2, {{3, {233 - 14 / 3, 158 - 14 / 5}}, {5, {235 - 14 / 3, 168 - 14 / 5}}}},
      {true, 2, 6, {{3, {233 + 6, 158 - 3}}, {5, {235 + 6, 168 - 3}}, {2, {248, 155 - 3}}, {1, {263, 156 - 6}}}},
      {false, 0, 2, {{3, {129, 160}}, {5, {132, 168}}}},
      {false, 2, 6, {{1, {157, 157}}, {3, {134, 155}}, {7, {165 - 7, 170 - 3}}, {6, {149, 168 - 3}}}},
      {false, 3, 3, {{3, {134 + 5, 162 - 2}}, {4, {123, 174 - 11}}}},
  };
  for (const auto& c : cases) {
    const POINT* brow = &view.landmarks[c.right ? 28 : 36];
    POINT out[8], poly[8];
    std::copy(brow, brow + 8, out);
    std::copy(brow, brow + 8, poly);
    if (c.right) {
      bar.brows.ShapeBrowTemplateRight(out, c.shape);
      BrowController::ApplyBrowShapeRight(poly, c.shape);
    } else {
      bar.brows.ShapeBrowTemplateLeft(out, c.shape);
      BrowController::ApplyBrowShapeLeft(poly, c.shape);
    }
    for (const auto& m : c.moves) EXPECT_PT(out[m.index], m.want.x, m.want.y) << c.right << " shape " << c.shape;
    // Both forms agree when the polygon is the landmark brow; unnamed points stay.
    for (int i = 0; i < 8; ++i) EXPECT_PT(poly[i], out[i].x, out[i].y);
    int moved = 0;
    for (int i = 0; i < 8; ++i) moved += !Eq(out[i], brow[i]);
    EXPECT_EQ(moved, c.movedCount) << c.right << " shape " << c.shape;
  }
  // A shape number outside 0 to 3 must leave the polygon as it was.
  for (int shape : {4, -1}) {
    POINT poly[8];
    std::copy(&view.landmarks[28], &view.landmarks[28] + 8, poly);
    BrowController::ApplyBrowShapeRight(poly, shape);
    for (int i = 0; i < 8; ++i) EXPECT_PT(poly[i], view.landmarks[28 + i].x, view.landmarks[28 + i].y);
  }
}

}  // namespace
