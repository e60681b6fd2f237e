/*
 * Drives the face-position dialog's model without a window, by sending it the pointer, wheel and
 * button events the dialog would pass on. Points are stored in photo pixels and events arrive in
 * client pixels, with ToClient and ToPhoto converting through the current displayRect. The
 * selected step decides which groups a hit test considers, the press turns the hit into a drag
 * mode, moves edit the points, and the release ends the drag or acts on a button. Edited points
 * are held both in one common set and in an array per group, and the two have to agree.
 */
#include "kalyra/intake/FacePosModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kalyra/app/StartupRules.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Region.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

using namespace facepos;

// Integer mean of n points, with the fraction cut off; n must not be zero. The mean of a convex
// outline lies inside it, but that of a bent outline may not, and for such shapes InsideOnNoPoint
// searches for a point instead.
POINT Mid(const POINT* p, int n) {
  long x = 0, y = 0;
  for (int i = 0; i < n; ++i) x += p[i].x, y += p[i].y;
  return POINT{static_cast<int>(x / n), static_cast<int>(y / n)};
}

// The model as the dialog opens it: a 400 x 500 photo with the default face, the dialog's client.
class FacePos : public ::testing::Test {
 protected:
  void SetUp() override {
    face = DefaultFaceModel(1.0);
    // The contour starts as a copy of the nine face points, so both outlines coincide until one of
    // them is dragged.
    contour.assign(face.controlPoints.begin(), face.controlPoints.begin() + 9);
    ComputeFaceRect(&face.controlPoints[0], 400, 500, faceRect);
    // The layout has to be in place before Open, which frames the face in the layout's photo pane.
    m.layout = ComputeFacePosLayout(706, 574, 0, 150, 16);
    m.Open(face.controlPoints, contour, 400, 500, faceRect);
  }
  // Client position of a photo point.
  POINT At(POINT photo) const { return m.ToClient(photo); }
  POINT Plus(POINT p, int dx, int dy) const { return POINT{p.x + dx, p.y + dy}; }
  // A client point inside the closed curve through the group that is near none of the 56 points.
  POINT InsideOnNoPoint(const POINT* group, int n) const {
    // Candidates are scanned in client pixels, row by row, around the group's first point. The
    // region is in photo pixels, so each candidate is converted before the inside test, while the
    // distance to the 56 points is judged in client pixels. The first match is returned.
    std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(group, n));
    const POINT a = At(group[0]);
    for (int dy = -60; dy <= 60; ++dy)
      for (int dx = -200; dx <= 200; ++dx) {
        const POINT q{a.x + dx, a.y + dy}, p = m.ToPhoto(q);
        if (!region->IsVisible(p.x, p.y)) continue;
        bool near = false;
        for (const POINT& c : m.points) near = near || m.Near(c, q);
        if (!near) return q;
      }
    // Records the failure and still returns a usable point, since a helper that returns a value
    // can't use ASSERT.
    ADD_FAILURE() << "no free point inside the group";
    return a;
  }
  // Sends the events in the order a mouse would produce them. The whole distance is covered by a
  // single Move, so a drag must not depend on intermediate positions.
  void Drag(POINT from, POINT to) {
    m.Move(from);
    m.Press(from);
    m.Move(to);
    m.Release(to);
  }

  FaceModel face;
  std::vector<POINT> contour;
  // Left, top, width and height, not right and bottom: the zoom test takes the centre as [0] + [2]
  // / 2.
  int faceRect[4]{};
  FacePosModel m;
};

TEST_F(FacePos, OpeningZoomsOntoTheFaceAndMapsPointsBothWays) {
  EXPECT_EQ(m.step, 0);
  // The zoom value reads 100 after opening although the display is wider than the photo's 400
  // pixels. The opening fit is thus not expressed in zoomPercent, and the first zoom switches to a
  // display size calculated from it.
  EXPECT_EQ(m.zoomPercent, 100);
  EXPECT_GT(m.displayRect.Width(), 400);  // the face fills the pane: enlarged
  for (int i : {0, 9, 44, 55}) {
    const POINT back = m.ToPhoto(At(face.controlPoints[i]));
    // The round trip passes through whole client pixels, so one photo pixel of rounding is
    // allowed.
    EXPECT_NEAR(back.x, face.controlPoints[i].x, 1) << i;
    EXPECT_NEAR(back.y, face.controlPoints[i].y, 1) << i;
  }
  // Near: 5 left/above inclusive, 5 right/below exclusive.
  const POINT c = At(face.controlPoints[4]);
  EXPECT_TRUE(m.Near(face.controlPoints[4], Plus(c, -5, -5)));
  EXPECT_TRUE(m.Near(face.controlPoints[4], Plus(c, 4, 4)));
  EXPECT_FALSE(m.Near(face.controlPoints[4], Plus(c, 5, 0)));
  EXPECT_FALSE(m.Near(face.controlPoints[4], Plus(c, 0, 5)));
}

TEST_F(FacePos, TheHitTestFollowsTheStepAndTheOrderOfTheGroups) {
  const POINT* cp = face.controlPoints.data();
  // Zero means that nothing was hit. Steps 0 and 1 see the face or the contour as a whole, steps 2
  // and 3 their own features, and step 4 all but the contour. In step 4 the features are tested
  // before the face around them, so an eye point gives kEyes and the bare cheek gives kFace.
  const struct {
    const char* what;
    POINT client;
    int expected[kFacePosStepCount];  // steps 0 to 4
  } cases[] = {
      {"a face point", At(cp[3]), {kFace, kContour, 0, 0, kFace}},
      {"an eye point (inside the face)", At(cp[9]), {kFace, kContour, kEyes, 0, kEyes}},
      {"a brow point", At(cp[27]), {kFace, kContour, kBrows, 0, kBrows}},
      {"inside an eye, on no point", At(Mid(cp + 17, 8)), {kFace, kContour, kEyes, 0, kEyes}},
      {"inside a brow, on no point", InsideOnNoPoint(cp + 33, 8), {kFace, kContour, kBrows, 0, kBrows}},
      {"the nose tip", At(cp[44]), {kFace, kContour, 0, kNose, kNose}},
      {"inside the mouth", At(Mid(cp + 48, 8)), {kFace, kContour, 0, kMouth, kMouth}},
      {"the cheek, inside the face only", At(POINT{(cp[1].x + cp[44].x) / 2, cp[44].y}), {kFace, kContour, 0, 0, kFace}},
      {"beside the face", At(POINT{5, 5}), {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    for (int s = 0; s < kFacePosStepCount; ++s) {
      m.SelectStep(s);
      // No Move is sent here, so the pointer position is set by hand to match the point being
      // tested.
      m.mousePoint = c.client;
      EXPECT_EQ(m.HitTestControlPoint(c.client), c.expected[s]) << c.what << ", step " << s;
    }
}

TEST_F(FacePos, ThePressChoosesPointDragsGroupDragsAndPanning) {
  const POINT* cp = face.controlPoints.data();
  // A press on a point drags that point, one inside a group's outline drags the group, one
  // elsewhere on the photo pans, and one off the photo does nothing. The eye outlines begin at
  // control points 9 and 17 and the brow outlines at 25 and 33, eight points each.
  const struct {
    const char* what;
    int step;
    POINT client;
    int mode;
  } cases[] = {
      {"face point", 0, At(cp[3]), kDragFacePoint},       {"inside the face", 0, At(cp[44]), kDragFace},
      {"contour point", 1, At(cp[6]), kDragContourPoint}, {"inside the contour", 1, At(cp[44]), kDragContour},
      {"eye point", 2, At(cp[10]), kDragEyePoint},    {"left eye", 2, At(Mid(cp + 9, 8)), kDragLeftEye},
      {"right eye", 4, At(Mid(cp + 17, 8)), kDragRightEye}, {"left brow", 2, InsideOnNoPoint(cp + 25, 8), kDragLeftBrow},
      {"right brow", 4, InsideOnNoPoint(cp + 33, 8), kDragRightBrow}, {"nose point", 3, At(cp[44]), kDragNosePoint},
      {"inside the mouth", 3, At(Mid(cp + 48, 8)), kDragMouth}, {"the photo beside the face", 2, POINT{m.layout.photoPane.left + 10, m.layout.photoPane.top + 10}, kPan},
      {"the step pane", 2, POINT{100, 400}, kIdle},
  };
  for (const auto& c : cases) {
    m.SelectStep(c.step);
    m.Move(c.client);
    m.Press(c.client);
    EXPECT_EQ(m.dragMode, c.mode) << c.what;
    m.Release(c.client);
    EXPECT_EQ(m.dragMode, kIdle) << c.what;
  }
  // An eye point under a brow point: the eye point (lower index) is taken, in step 2 and 4.
  m.points[25] = m.browGroup[0] = cp[10];
  for (int step : {2, 4}) {
    m.SelectStep(step);
    m.Move(At(cp[10]));
    m.Press(At(cp[10]));
    EXPECT_EQ(m.dragMode, kDragEyePoint) << step;
    // The index counts within the eye group, which begins at control point 9, so control point 10
    // is number 1.
    EXPECT_EQ(m.draggedPoint[2], 1) << step;
    m.Release(At(cp[10]));
  }
}

TEST_F(FacePos, DragsMoveTheirPointsOnlyAndPanningMovesThePhoto) {
  // Copied from the face, not from the model, so these stay the starting positions while the model
  // is edited.
  const ControlPointSet cp = face.controlPoints;
  // One face point follows the pointer.
  Drag(At(cp[3]), Plus(At(cp[3]), 30, -12));
  EXPECT_EQ(m.points[3].x, m.ToPhoto(Plus(At(cp[3]), 30, -12)).x);
  // Checks the second copy of the point: a drag that updated points alone would leave faceGroup
  // behind.
  EXPECT_EQ(m.faceGroup[3].y, m.points[3].y);
  for (int i : {2, 4, 9, 44}) EXPECT_EQ(m.points[i].x, cp[i].x) << i;

  // The left eye moves as a whole; the right eye and the rest stay.
  m.SelectStep(2);
  const ControlPointSet before = m.points;
  const POINT from = At(Mid(&cp[9], 8));
  Drag(from, Plus(from, 20, 10));
  for (int i = 9; i < 17; ++i) {
    // The offset is added in client pixels and each point is converted by itself. Adding one
    // rounded photo offset to all eight points could miss this exact result by a pixel.
    const POINT expected = m.ToPhoto(Plus(At(before[i]), 20, 10));
    EXPECT_EQ(m.points[i].x, expected.x) << i;
    EXPECT_EQ(m.points[i].y, expected.y) << i;
    EXPECT_EQ(m.eyeGroup[i - 9].x, expected.x) << i;
  }
  for (int i = 17; i < 56; ++i) EXPECT_EQ(m.points[i].x, before[i].x) << i;

  // The contour is its own: moving it leaves the face points.
  m.SelectStep(1);
  const POINT inside = At(cp[44]);
  Drag(inside, Plus(inside, -8, 0));
  // Just the direction is checked: the display is enlarged, so 8 client pixels are fewer than 8
  // photo pixels.
  EXPECT_LT(m.contour[0].x, cp[0].x);
  EXPECT_EQ(m.points[0].x, cp[0].x);

  // A press beside the face pans: the display follows without limit.
  const CRect display = m.displayRect;
  const POINT beside{m.layout.photoPane.left + 10, m.layout.photoPane.top + 10};
  // Panning needs a press on the displayed photo. If this corner of the pane were not covered by
  // it, the drag below would test nothing.
  ASSERT_TRUE(m.OnPhoto(beside));
  Drag(beside, Plus(beside, -900, 40));
  EXPECT_EQ(m.displayRect.left, display.left - 900);
  EXPECT_EQ(m.displayRect.top, display.top + 40);
}

TEST_F(FacePos, ZoomStaysWithin30And300InStepsOf5) {
  // From 100 in steps of 5 the lower limit of 30 is reached after 14 releases; the other six have
  // to leave it there.
  for (int i = 0; i < 20; ++i) m.Release(m.layout.zoomOutIcon.CenterPoint());
  EXPECT_EQ(m.zoomPercent, kZoomMin);
  EXPECT_EQ(m.displayRect.Width(), 400 * 30 / 100);
  m.Release(m.layout.zoomInIcon.CenterPoint());
  EXPECT_EQ(m.zoomPercent, 35);
  m.SetZoom(1000);
  EXPECT_EQ(m.zoomPercent, kZoomMax);
  m.Wheel(120);
  EXPECT_EQ(m.zoomPercent, kZoomMax);
  m.Wheel(-120);
  EXPECT_EQ(m.zoomPercent, 295);
  // Other deltas leave the value and still zoom the display to it.
  m.SetZoom(100);
  // A deliberately wrong size, so that the 400 x 500 expected below can only come from the wheel
  // call recalculating the display.
  m.displayRect = CRect(0, 0, 17, 13);
  m.Wheel(-240);
  EXPECT_EQ(m.zoomPercent, 100);
  EXPECT_EQ(m.displayRect.Width(), 400);
  EXPECT_EQ(m.displayRect.Height(), 500);
}

TEST_F(FacePos, ZoomingKeepsTheFramedFaceAtThePanesCentre) {
  const POINT centre{m.layout.photoPane.CenterPoint().x, m.layout.photoPane.CenterPoint().y};
  // This local point hides the fixture's face model within the test.
  const POINT face{faceRect[0] + faceRect[2] / 2, faceRect[1] + faceRect[3] / 2};
  struct Step {
    const char* what;
    std::function<void()> zoom;
  };
  // The entries run in order on the same model and build on each other: the zoom goes from 100 to
  // 105, back to 100, then to 40 and to 300.
  const Step steps[] = {
      {"opened", [] {}},
      {"zoom-in icon", [&] { m.Release(m.layout.zoomInIcon.CenterPoint()); }},
      {"wheel out", [&] { m.Wheel(-120); }},
      {"slider to 40", [&] { m.SetZoom(40); }},
      {"slider to 300", [&] { m.SetZoom(300); }},
  };
  for (const Step& s : steps) {
    s.zoom();
    const POINT at = At(face);
    // At 300 percent one photo pixel covers three client pixels, so a rounding of one photo pixel
    // already moves the face this far.
    EXPECT_NEAR(at.x, centre.x, 3) << s.what;
    EXPECT_NEAR(at.y, centre.y, 3) << s.what;
  }
}

TEST_F(FacePos, TheButtonsWalkTheStepsAndTheLastOneCommits) {
  // Going back from the first step is reported as a selection like any other, but the step stays
  // at 0. The buttons act on the release alone; no press has to come first.
  EXPECT_EQ(m.Release(m.layout.previousButton.CenterPoint()), FacePosAction::StepSelected);
  EXPECT_EQ(m.step, 0);
  for (int s = 1; s < kFacePosStepCount; ++s) {
    EXPECT_EQ(m.Release(m.layout.nextButton.CenterPoint()), FacePosAction::StepSelected);
    EXPECT_EQ(m.step, s);
  }
  EXPECT_EQ(m.Release(m.layout.nextButton.CenterPoint()), FacePosAction::Commit);
  // A step row selects its step; rows below the current one make room for its open area.
  m.SelectStep(1);
  // Rows are 32 pixels high and start 5 below the top. Row 1 is the open one and keeps its place
  // at 37, while row 2 moves from 69 down by kExpandedHeight.
  EXPECT_EQ(m.layout.stepRows[1].top, 5 + 32);
  EXPECT_EQ(m.layout.stepRows[2].top, 5 + 64 + kExpandedHeight);
  EXPECT_EQ(m.Release(m.layout.stepRows[3].CenterPoint()), FacePosAction::StepSelected);
  EXPECT_EQ(m.step, 3);
  EXPECT_EQ(m.Release(POINT{600, 300}), FacePosAction::None);
}

TEST_F(FacePos, AShortContourIsEditedAsFarAsItGoes) {
  contour.resize(4);
  m.Open(face.controlPoints, contour, 400, 500, faceRect);
  ASSERT_EQ(m.contour.size(), 4u);
  m.SelectStep(1);
  // Point 3 is the last one in the shortened contour, so this drag works right at the end of the
  // vector.
  Drag(At(contour[3]), Plus(At(contour[3]), 6, 6));
  EXPECT_EQ(m.contour.size(), 4u);
  EXPECT_NE(m.contour[3].x, contour[3].x);
}

}  // namespace
