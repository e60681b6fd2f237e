/*
 * Checks how 85 face landmarks, 56 control points and the key points are derived from one another.
 * BuildDefaultLandmarkTemplate fills the landmarks, and ScaleLandmarks then scales them in place
 * and derives the control points and the view's key points. After that, one of two functions hands
 * the result to the view: DeriveLandmarksFromDetected copies it, while DeriveLandmarksFromManual
 * rebuilds landmarks from edited control points, resampling the outlines. Coordinates are whole
 * pixels with fractions cut off, and the expected values depend on that.
 */
#include "kalyra/renderer/LandmarkModel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"

namespace {

bool Eq(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
// X and Y are separate arguments because the preprocessor would split a braced POINT at its comma.
// p is expanded more than once, so it must not have side effects.
#define EXPECT_PT(p, X, Y) EXPECT_TRUE(Eq((p), POINT{X, Y})) << #p " = (" << (p).x << "," << (p).y << ")"

// A wizard that hands its points to a frame's view.
class FaceModelTest : public ::testing::Test {
 protected:
  // The order of declaration matters: the wizard is constructed from own.context and, being last,
  // is destroyed before the context, the frame and the view it works with.
  CKalyraView view;
  CMainFrame frame;
  OwnProgramContext own;
  CPopOutCZOpenFileNew wizard{own.context};
  void SetUp() override {
    frame.view = &view;
    wizard.OpenOver(&frame);
  }
};

TEST_F(FaceModelTest, DefaultTemplateAndDivisor) {
  LandmarkSet set{};
  wizard.BuildDefaultLandmarkTemplate(set, 1.0);
  EXPECT_EQ(std::memcmp(set.data(), kDefaultLandmarkTemplate.data(), sizeof(set)), 0);
  EXPECT_PT(set[0], 99, 201);
  EXPECT_PT(set[26], 204, 83);
  EXPECT_PT(set[84], 181, 305);
  wizard.BuildDefaultLandmarkTemplate(set, 2.0);
  // The second argument divides: 99 / 2 = 49.5 becomes 49 and 201 / 2 = 100.5 becomes 100.
  // ScaleLandmarks, in contrast, multiplies by its argument.
  EXPECT_PT(set[0], 49, 100);
}

TEST_F(FaceModelTest, ScaleLandmarksDerivesControlAndKeyPoints) {
  wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
  wizard.ScaleLandmarks(1.0);
  EXPECT_EQ(wizard.landmarks, kDefaultLandmarkTemplate);
  const auto& cp = wizard.controlPoints;
  // The first five face points take every fifth landmark of the outline, the last four take 24 to
  // 27 one after the other.
  const int face[9] = {0, 5, 10, 15, 20, 24, 25, 26, 27};
  for (int i = 0; i < 9; ++i) EXPECT_PT(cp[i], kDefaultLandmarkTemplate[face[i]].x, kDefaultLandmarkTemplate[face[i]].y);
  EXPECT_PT(cp[9], 132, 201);    // landmark 44
  EXPECT_PT(cp[33], 276, 167);   // landmark 28
  EXPECT_PT(cp[47], 214, 198);   // landmark 72
  // Mouth from the corners (170,297) and (240,294), w = 70.
  EXPECT_PT(cp[48], 170, 297);
  EXPECT_PT(cp[49], 170 + 6300 / 263, 297 - 2870 / 263);
  // The same point in plain numbers: 6300 / 263 = 23.95 is cut to 23 and 2870 / 263 = 10.9 to 10.
  EXPECT_PT(cp[49], 193, 287);
  EXPECT_PT(cp[52], 240, 294);
  EXPECT_PT(cp[53], 170 + 70 * 206 / 263, 297 + 70 * 40 / 263);
  // The view's key points; the wizard's own stay unset.
  EXPECT_PT(view.keyPoints[0], 132, 201);
  // Some key points repeat control points: 0 equals control point 9, and 3 and 4 are the mouth
  // corners 48 and 52.
  EXPECT_PT(view.keyPoints[1], 270, 197);
  EXPECT_PT(view.keyPoints[2], 202, 267);
  EXPECT_PT(view.keyPoints[3], 170, 297);
  EXPECT_PT(view.keyPoints[4], 240, 294);
  // (-10, -10) stands for a key point that has not been placed; ResetKeyPoints writes the same
  // value.
  EXPECT_PT(wizard.keyPoints[0], -10, -10);
}

// The mouth's other control points come from its two corners alone: the located lip edges, a smile's
// or thin lips', do not move them.
TEST_F(FaceModelTest, MouthControlPointsComeFromTheCornersAlone) {
  // With 290 the lower lip edge even lies above the upper one at 298, and the control points still
  // have to come out the same.
  const int lowerYs[] = {330, 310, 290};
  for (const int lowerY : lowerYs) {
    SCOPED_TRACE(lowerY);
    wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
    LandmarkSet& lm = wizard.landmarks;
    lm[73] = {100, 300};
    lm[79] = {200, 300};
    for (int k = 0; k < 5; ++k) {
      lm[74 + k] = {117 + 16 * k, 298};
      lm[80 + k] = {183 - 16 * k, lowerY};
    }
    wizard.ScaleLandmarks(1.0);
    const auto& cp = wizard.controlPoints;
    // w = 100: every ratio is (100 k) / 263.
    const POINT want[8] = {{100, 300}, {134, 285}, {150, 286}, {166, 284},
                           {200, 300}, {178, 315}, {151, 321}, {126, 315}};
    // Control point 49, for example, is 100 + 9000 / 263 = 134 across and 300 - 4100 / 263 = 285
    // down, with the same fractions as in the default mouth.
    for (int k = 0; k < 8; ++k) EXPECT_PT(cp[48 + k], want[k].x, want[k].y);
  }
}

TEST_F(FaceModelTest, MouthFractionsTruncateTowardZero) {
  struct Case { int rightX; POINT want49; POINT want55; } cases[] = {
      {170, {170, 297}, {170, 297}},                        // coinciding corners
      {100, {170 - 23, 297 + 10}, {170 - 18, 297 - 10}},    // w = -70: negative products truncate toward zero
  };
  for (const auto& c : cases) {
    wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
    // The vertical position of this corner stays at 294. With both corners at x = 170 the width is
    // 0, and the points still land on (170, 297), so they are placed from corner 73 by the
    // horizontal distance alone. For x = 100, -6300 / 263 = -23.95 becomes -23, where rounding
    // down would give -24.
    wizard.landmarks[79].x = c.rightX;
    wizard.ScaleLandmarks(1.0);
    EXPECT_PT(wizard.controlPoints[49], c.want49.x, c.want49.y);
    EXPECT_PT(wizard.controlPoints[55], c.want55.x, c.want55.y);
  }
}

TEST_F(FaceModelTest, ScaleTruncates) {
  // ScaleLandmarks overwrites the landmarks, so a second call would scale values that are already
  // scaled. The template is rebuilt first for that reason.
  wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
  wizard.ScaleLandmarks(900.0 / 400.0);
  EXPECT_PT(wizard.landmarks[0], 222, 452);  // 99 * 2.25 = 222.75, 201 * 2.25 = 452.25
}

TEST(ResampleOutlineTest, RefusalRuleAndTheThreeUses) {
  POINT in[200], out[200];
  // Neighbouring inputs differ by (8, 4), so midpoints and quarter points are whole numbers and no
  // rounding enters the checks.
  for (int i = 0; i < 200; ++i) in[i] = POINT{i * 8, i * 4};
  EXPECT_EQ(ResampleOutlinePoints(in, 1, 201, out), 0);
  EXPECT_EQ(ResampleOutlinePoints(in, 0, 5, out), 0);
  EXPECT_EQ(ResampleOutlinePoints(in, 8, 12, out), 12);
  EXPECT_EQ(ResampleOutlinePoints(in, 7, 100, out), 100);  // passes the rule, doubles past 200

  // Face: 9 -> 28; control point k at 4k, then quarter points towards control point 7.
  ASSERT_EQ(ResampleOutlinePoints(in, 9, 28, out), 28);
  for (int k = 0; k <= 6; ++k) EXPECT_PT(out[4 * k], in[k].x, in[k].y);
  // Inputs 6 and 7 are (48, 24) and (56, 28), a quarter of the way being (2, 1). Input 7 itself
  // would be at index 28, just past the end of the output.
  EXPECT_PT(out[25], 48 + 2, 24 + 1);
  EXPECT_PT(out[26], 48 + 4, 24 + 2);
  EXPECT_PT(out[27], 48 + 6, 24 + 3);
  // Nose: 7 -> 13; even points are the inputs, odd points midpoints.
  ASSERT_EQ(ResampleOutlinePoints(in, 7, 13, out), 13);
  // Seven inputs and the six midpoints between them make the 13 points.
  for (int k = 0; k < 7; ++k) EXPECT_PT(out[2 * k], in[k].x, in[k].y);
  EXPECT_PT(out[1], 4, 2);
  // Mouth: 8 -> 12; 11 is the midpoint of inputs 5 and 6.
  ASSERT_EQ(ResampleOutlinePoints(in, 8, 12, out), 12);
  for (int k = 0; k < 6; ++k) EXPECT_PT(out[2 * k], in[k].x, in[k].y);
  EXPECT_PT(out[11], (40 + 48) / 2, (20 + 24) / 2);
}

TEST_F(FaceModelTest, DeriveFromDetectedAndFromManual) {
  wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
  wizard.ScaleLandmarks(1.0);
  // Both angles start away from zero so that the reset by the derivation can be seen.
  view.eyeAngle[0] = view.eyeAngle[1] = 0.3;
  wizard.DeriveLandmarksFromDetected();
  EXPECT_EQ(view.landmarks, wizard.landmarks);
  EXPECT_EQ(view.controlPoints, wizard.controlPoints);
  EXPECT_EQ(view.eyeAngle[0], 0.0);

  // Manual: groups come back from the control points, the outlines are resampled.
  wizard.keyPoints[2] = POINT{1, 2};
  // Control point 33 was taken from landmark 28 when scaling, so the edited position has to travel
  // back to that landmark.
  wizard.controlPoints[33] = POINT{500, 500};
  view.eyeAngle[1] = 0.5;
  wizard.DeriveLandmarksFromManual();
  EXPECT_PT(view.landmarks[28], 500, 500);
  EXPECT_PT(view.landmarks[0], wizard.controlPoints[0].x, wizard.controlPoints[0].y);
  // Resampling puts face control point k at landmark 4k, so number 6 lands at 24.
  EXPECT_PT(view.landmarks[24], wizard.controlPoints[6].x, wizard.controlPoints[6].y);
  EXPECT_PT(view.landmarks[62], wizard.controlPoints[42].x, wizard.controlPoints[42].y);
  // The mouth begins at landmark 73 and control point 48, with a control point at every second
  // landmark: 73 + 2 x 3 = 79 receives 48 + 3 = 51.
  EXPECT_PT(view.landmarks[79], wizard.controlPoints[51].x, wizard.controlPoints[51].y);
  // On the manual path the view receives the wizard's own key points, the ones the user placed.
  EXPECT_PT(view.keyPoints[2], 1, 2);
  EXPECT_EQ(view.eyeAngle[1], 0.0);
}

TEST_F(FaceModelTest, ResetKeyPoints) {
  wizard.keyPoints[1] = POINT{5, 5};
  wizard.manualStep = 3;
  wizard.placingKeyPoints = wizard.usedManualPositioning = 1;
  wizard.ResetKeyPoints();
  for (const auto& k : wizard.keyPoints) EXPECT_PT(k, -10, -10);
  EXPECT_EQ(wizard.manualStep + wizard.placingKeyPoints + wizard.usedManualPositioning, 0);
}

TEST(LandmarkGroupTest, GroupsCoverBothSetsOnce) {
  int landmarks = 0, controls = 0;
  for (int g = 0; g < kLandmarkGroupCount; ++g) {
    const auto& info = GetLandmarkGroupInfo(static_cast<LandmarkGroup>(g));
    // The table has to be in the order of the enum, so that a group's number finds its own entry.
    EXPECT_EQ(static_cast<int>(info.group), g);
    landmarks += info.landmarkCount;
    controls += info.controlCount;
  }
  EXPECT_EQ(landmarks, kLandmarkCount);
  EXPECT_EQ(controls, kControlPointCount);
  EXPECT_STREQ(GetLandmarkGroupInfo(LandmarkGroup::Nose).controlSection, L"RecoPoints_Nose_Real");
}

}  // namespace
