/*
 * Drives the hand adjustment of face points from two sides: through the running dialog, with
 * scripted mouse and key input on a headless desktop, and through CommitFacePositionsToView on a
 * bare FacePosModel. The dialog's model holds working copies of the view's control points and
 * contour, so drags change the model and only a commit carries them to the view. A commit also
 * refreshes what depends on the points, such as key points, landmarks, face rectangle, eyeliner
 * region and brow layers. Given a main frame, it stops and restarts the preset worker around the
 * change.
 */
#include "kalyra/intake/CPopOutFacePos.h"

#include <gtest/gtest.h>

#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/app/RecordPanelLink.h"
#include "kalyra/intake/FacePosCommit.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/gdiplus/Region.h"

namespace {

// The caller owns the returned bitmap and has to pass it to a smart pointer or to the images that
// FreeAll releases. Alpha is 255, so the fill is opaque.
Gdiplus::Bitmap* Solid(int w, int h, BYTE r, BYTE g, BYTE b) {
  auto* bitmap = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics(bitmap).Clear(Gdiplus::Color(255, r, g, b));
  return bitmap;
}

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The preset panel's side of a hand-over: which control points the view held when the presets were
// marked pending (the worker stopped) and when the new run began.
class PointsAtHandOver : public PresetThumbnailPanel {
 public:
  explicit PointsAtHandOver(const CKalyraView& v) : view(v) {}
  int PresetCount() const override { return 0; }
  // Copies the points at the moment the new run asks for its job. The null job means there is
  // nothing to render, which leaves the order of the calls as the only thing observed.
  std::unique_ptr<PresetRenderJob> MakeRenderJob() override {
    atStart.push_back(view.controlPoints);
    return nullptr;
  }
  void StartLoadingAnimation() override {}
  void MarkAllPending() override { atStop.push_back(view.controlPoints); }
  void DiscardThumbnailRun() override {}
  void BeginThumbnailRun() override {}
  void AddPresetThumbnail(int, std::unique_ptr<Gdiplus::Bitmap>, std::unique_ptr<Gdiplus::Bitmap>) override {}
  void FinishThumbnailRun(std::unique_ptr<PresetRenderJob>) override {}
  // A reference, so each push_back above records what the view holds during that call and not what
  // it held when the panel was built.
  const CKalyraView& view;
  std::vector<ControlPointSet> atStop, atStart;
};

// A main frame whose view holds a 400 x 500 photo with the default face and a contour of twelve
// points (the foundation tools added three), as the dialog finds it.
class HandAdjustment : public ::testing::Test {
 protected:
  void SetUp() override {
    own.images.non2 = Solid(120, 6, 200, 200, 200);
    own.images.non1 = Solid(120, 6, 250, 120, 150);
    own.images.non3 = Solid(10, 14, 90, 90, 90);
    face = DefaultFaceModel(1.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    ComputeFaceRect(&face.controlPoints[0], 400, 500, view.faceRect);
    photo.reset(Solid(400, 500, 200, 170, 150));
    view.basePhoto.reset(Solid(400, 500, 200, 170, 150));
    view.SetPhoto(photo.get());
    // The first nine contour points equal control points 0 to 8. The three after them have no
    // control point behind them, which lets a test see that a commit leaves them alone.
    view.contourPoints.assign(face.controlPoints.begin(), face.controlPoints.begin() + 9);
    for (int i = 0; i < 3; ++i) view.contourPoints.push_back(POINT{150 + i, 400});
    frame.view = &view;
    dialog.mainFrame = &frame;
  }
  void TearDown() override {
    own.images.FreeAll();
  }
  POINT Screen(POINT client) const {
    ::ClientToScreen(dialog.m_hWnd, &client);
    return client;
  }
  // Takes the start in the dialog's client coordinates, but dx and dy are screen pixels. How far
  // the photo point moves depends on the model's scale, so the tests check direction or inequality
  // instead of exact distances.
  void DragOnScreen(POINT fromClient, int dx, int dy) {
    const POINT a = Screen(fromClient);
    desk.MoveTo(a.x, a.y);
    desk.Press(a.x, a.y);
    desk.MoveTo(a.x + dx, a.y + dy);
    desk.Release(a.x + dx, a.y + dy);
  }
  void ClickClient(POINT client) {
    const POINT a = Screen(client);
    desk.MoveTo(a.x, a.y);
    desk.Click(a.x, a.y);
  }

  // Declared first so that the desktop exists before the dialog and the other members are built
  // and is destroyed after them.
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  CMainFrame frame;
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> photo;
  FaceModel face;
  OwnProgramContext own;
  CPopOutFacePos dialog{own.context};
};

TEST_F(HandAdjustment, FinishingWritesExactlyThePointsTheContourAndTheKeyPoints) {
  ControlPointSet edited{};
  std::vector<POINT> contour;
  // The script has to be set before DoModal, because that call returns only when the dialog has
  // ended.
  desk.Script([&] {
    // Step 1: a face point; step 2: a contour point; step 3: the left eye as a whole.
    DragOnScreen(dialog.model.ToClient(face.controlPoints[3]), 25, -10);
    ClickClient(dialog.model.layout.nextButton.CenterPoint());
    DragOnScreen(dialog.model.ToClient(view.contourPoints[6]), 0, -15);
    ClickClient(dialog.model.layout.nextButton.CenterPoint());
    POINT eye{0, 0};
    // Each coordinate is divided before it is added, so whole-number division can put the result
    // up to 7 pixels below the true mean. That is near enough to grab the eye.
    for (int i = 9; i < 17; ++i) eye.x += face.controlPoints[i].x / 8, eye.y += face.controlPoints[i].y / 8;
    DragOnScreen(dialog.model.ToClient(eye), 6, 4);
    ClickClient(dialog.model.layout.nextButton.CenterPoint());
    ClickClient(dialog.model.layout.nextButton.CenterPoint());
    EXPECT_EQ(dialog.model.step, 4);
    // Copied before the finish click, so the later checks compare the view with what the model
    // held just before the commit.
    edited = dialog.model.points;
    contour = dialog.model.contour;
    ClickClient(dialog.model.layout.nextButton.CenterPoint());  // the finish button
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);

  EXPECT_FALSE(Same(edited[3], face.controlPoints[3]));
  // Point 12 was never grabbed itself; it belongs to the left eye's points 9 to 16 and moved with
  // the group. Point 17 is the first one past that group and must stay.
  EXPECT_FALSE(Same(edited[12], face.controlPoints[12]));
  EXPECT_TRUE(Same(edited[17], face.controlPoints[17]));
  EXPECT_EQ(view.controlPoints, edited);
  ASSERT_EQ(view.contourPoints.size(), 12u);  // the list keeps its length
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(Same(view.contourPoints[i], contour[i])) << i;
  EXPECT_LT(view.contourPoints[6].y, face.controlPoints[6].y);
  EXPECT_TRUE(Same(view.contourPoints[9], POINT{150, 400}));
  // Key point k is a copy of the control point with this index, so key point 0 follows point 9,
  // which the eye drag moved.
  const int keys[5] = {9, 21, 44, 48, 52};
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Same(view.keyPoints[k], edited[keys[k]])) << k;
}

TEST_F(HandAdjustment, TheCommitCommandWritesLikeTheFinishButton) {
  desk.Script([&] {
    DragOnScreen(dialog.model.ToClient(face.controlPoints[5]), -20, 0);
    ::SendMessage(dialog.m_hWnd, WM_COMMAND, ID_FACEPOS_COMMIT, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(view.controlPoints, dialog.model.points);
  EXPECT_LT(view.controlPoints[5].x, face.controlPoints[5].x);
}

TEST_F(HandAdjustment, EscapeEnterAndTheCancelCommandWriteNothing) {
  const LandmarkSet landmarks = view.landmarks;
  const std::vector<POINT> contour = view.contourPoints;
  // The same dialog object is opened three times. Since no way out writes to the view, each round
  // starts again from the original points.
  for (int way = 0; way < 3; ++way) {
    desk.Script([&] {
      DragOnScreen(dialog.model.ToClient(face.controlPoints[3]), 25, -10);
      EXPECT_FALSE(Same(dialog.model.points[3], face.controlPoints[3]));
      if (way == 0) desk.Key(VK_ESCAPE);
      if (way == 1) ::SendMessage(dialog.m_hWnd, WM_COMMAND, ID_FACEPOS_CANCEL, 0);
      if (way == 2) desk.Key(VK_RETURN);  // the dialog's default OK ends it without writing
    });
    dialog.DoModal();
    EXPECT_EQ(view.controlPoints, face.controlPoints) << way;
    EXPECT_EQ(view.landmarks, landmarks) << way;
    EXPECT_EQ(view.contourPoints.size(), contour.size()) << way;
    EXPECT_TRUE(Same(view.contourPoints[3], contour[3])) << way;
  }
}

TEST_F(HandAdjustment, EachOpeningStartsAfreshAtStepOneAndZoom100) {
  // The first run leaves the dialog one step on and at zoom 95, so only the second run can show
  // that opening resets both.
  for (int run = 0; run < 2; ++run) {
    desk.Script([&] {
      EXPECT_EQ(dialog.model.step, 0) << run;
      EXPECT_EQ(dialog.model.zoomPercent, 100) << run;
      EXPECT_EQ(dialog.zoomSlider.GetPos(), 100) << run;
      ClickClient(dialog.model.layout.nextButton.CenterPoint());
      const POINT c = Screen(dialog.model.layout.photoPane.CenterPoint());
      desk.MoveTo(c.x, c.y);
      desk.Wheel(-120);
      EXPECT_EQ(dialog.model.zoomPercent, 95) << run;
      EXPECT_EQ(dialog.zoomSlider.GetPos(), 95) << run;
      desk.Key(VK_ESCAPE);
    });
    dialog.DoModal();
  }
}

// The panels' side of the view: counts the brow rebuilds.
class BrowRebuilds : public RecordPanelLink {
 public:
  void RebuildEyebrowLayers() override { ++count; }
  int count = 0;
};

TEST_F(HandAdjustment, MovedEyesAndBrowsRebuildWhatHangsOnThemAsAfterTheViewsOwnDrags) {
  BrowRebuilds link;
  view.panelLink = &link;
  view.browLayer[0].image.reset(Solid(10, 10, 1, 1, 1));
  FacePosModel m;
  m.layout = ComputeFacePosLayout(706, 574, 0, 120, 16);
  m.Open(view.controlPoints, view.contourPoints, 400, 500, view.faceRect);
  // Committed on its own first. The second commit then differs from the view only in the eye and
  // brow points, and the count of 1 can be put down to them.
  for (int i = 0; i < 9; ++i) m.points[i].x += 1;  // the outline alone: neither is rebuilt
  CommitFacePositionsToView(m, view, nullptr);
  EXPECT_EQ(link.count, 0);
  EXPECT_EQ(view.eyelinerLayer[0].region, nullptr);

  for (int i = 9; i < 17; ++i) m.points[i].x += 30;  // the left eye
  for (int i = 33; i < 41; ++i) m.points[i].y -= 4;  // the right brow
  CommitFacePositionsToView(m, view, nullptr);
  EXPECT_EQ(link.count, 1);
  ASSERT_NE(view.eyelinerLayer[0].region, nullptr);
  POINT centre{0, 0};
  for (int i = 9; i < 17; ++i) centre.x += m.points[i].x / 8, centre.y += m.points[i].y / 8;
  EXPECT_TRUE(view.eyelinerLayer[0].region->IsVisible(centre.x, centre.y));
  // The eye moved 30 pixels to the right, so this is where its centre was before. A region still
  // built from the old points would contain it.
  EXPECT_FALSE(view.eyelinerLayer[0].region->IsVisible(centre.x - 30, centre.y));
  // The link is a local of this test while the view belongs to the fixture and outlives it, so the
  // pointer must be cleared here.
  view.panelLink = nullptr;
}

TEST_F(HandAdjustment, CommitRebuildsWhatFollowsFromThePointsAndRestartsThePresetWorker) {
  FacePosModel m;
  m.layout = ComputeFacePosLayout(706, 574, 0, 120, 16);
  m.Open(view.controlPoints, view.contourPoints, 400, 500, view.faceRect);
  // The mouth moves down 20 pixels; the contour narrows.
  for (int i = 48; i < 56; ++i) m.points[i].y += 20;
  // Halves each point's distance from x = 200: a point at 100 goes to 150, one at 300 to 250.
  for (POINT& p : m.contour) p.x = (p.x + 200) / 2;
  const LandmarkSet landmarks = view.landmarks;
  PointsAtHandOver panel(view);
  frame.presetPanel = &panel;
  view.presetPhoto.reset(Solid(400, 500, 1, 2, 3));
  CommitFacePositionsToView(m, view, &frame);

  EXPECT_EQ(view.controlPoints, m.points);
  // The worker was stopped while the old points stood and started again on the new ones.
  ASSERT_EQ(panel.atStop.size(), 1u);
  ASSERT_EQ(panel.atStart.size(), 1u);
  EXPECT_EQ(panel.atStop[0], face.controlPoints);
  EXPECT_EQ(panel.atStart[0], m.points);
  // Only the moved group's landmarks follow.
  for (int i = 73; i < 85; ++i) EXPECT_NE(view.landmarks[i].y, landmarks[i].y) << i;
  // Landmarks 73 to 84 belong to the moved mouth. The lower ones must keep their exact positions
  // although the contour changed in the same commit.
  for (int i = 0; i < 73; ++i) EXPECT_TRUE(Same(view.landmarks[i], landmarks[i])) << i;
  int rect[4];
  ComputeFaceRect(&m.points[0], 400, 500, rect);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(view.faceRect[i], rect[i]);
  // The face region is the new contour's: a point the old contour held is outside now.
  ASSERT_NE(view.faceRegion, nullptr);
  EXPECT_FALSE(view.faceRegion->IsVisible(face.controlPoints[1].x + 3, face.controlPoints[1].y));

  // A contour of fewer than nine points is written as far as it goes.
  view.contourPoints.resize(5);
  m.Open(view.controlPoints, view.contourPoints, 400, 500, view.faceRect);
  for (POINT& p : m.contour) p.y -= 7;
  CommitFacePositionsToView(m, view, &frame);
  ASSERT_EQ(view.contourPoints.size(), 5u);
  EXPECT_TRUE(Same(view.contourPoints[4], m.contour[4]));
  // The worker is stopped before the frame lets go of the panel, which is a local and is destroyed
  // when the test ends.
  frame.presetWorker.Stop();
  frame.presetPanel = nullptr;
}

}  // namespace
