/*
 * Drives EditDrag with pointer moves and releases and checks both the points it changes and the
 * requests it makes. DragFixture owns a simple face and all the state a drag touches; each Move or
 * Release builds a new EditDrag over that state, so whatever must last between two messages lives
 * in the fixture. Requests go to RecordingActions, which turns them into one line of words. Tests
 * set the edit mode and the copies or indices a press would have left, then send messages. Pointer
 * positions are in view pixels and shape points in photo pixels, related by the zoom percentage.
 */
#include "kalyra/app/EditDrag.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// Writes every request as a word, so that a test can compare what a move or release asked for.
struct RecordingActions : DragActions {
  // Words stand in call order, so one string comparison checks the order of the requests and also
  // that nothing else was asked for.
  std::string log;
  void Add(const std::string& word) { log += (log.empty() ? "" : " ") + word; }
  void RedrawOverlay() override { Add("overlay"); }
  void Repaint() override { Add("repaint"); }
  void ConfineToPhoto() override { Add("clip-photo"); }
  void ConfineToWindow() override { Add("clip-window"); }
  void FreeCursor() override { Add("free"); }
  void SetCursorSizeAll() override { Add("sizeall"); }
  void SetCursorHand() override { Add("hand"); }
  void SetCursorArrow() override { Add("arrow"); }
  void SetCursorPlacePoint() override { Add("place"); }
  void HideColorBar() override { Add("hide-colors"); }
  void DrawSplit(int x) override { Add("split" + std::to_string(x)); }
  // Logs the step and not the positions: from (10, 10) to (-500, 30) becomes pan-510,20.
  void PanBy(POINT from, POINT to) override { Add("pan" + std::to_string(to.x - from.x) + "," + std::to_string(to.y - from.y)); }
  void StrokeDab(POINT p) override { Add("dab" + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void CommitStroke(FeatureKind kind) override { Add("commit" + std::to_string(static_cast<int>(kind))); }
  void RebuildEyeRegions() override { Add("eyes"); }
  void RebuildBlush(int side, bool half) override { Add("blush" + std::to_string(side) + (half ? "/2" : "")); }
  void FinishBlush() override { Add("blush-done"); }
  void RenderLips(LipKind kind) override { Add("lips" + std::to_string(static_cast<int>(kind))); }
  void BuildLipPaths() override { Add("lip-paths"); }
  void RebuildBrows() override { Add("brows"); }
  void RebuildFaceRegion() override { Add("face"); }
  void BuildEyeShadowLayers() override { Add("shadow"); }
  void RenderDoubleEyelid() override { Add("eyelid"); }
  void Compose() override { Add("compose"); }
};

// Eight points clockwise on the screen from the top left corner; odd numbers are the middles of
// the sides. Square(100, 60, 10) has point 1 at (100, 50), point 3 at (110, 60) and point 4 at
// (110, 70).
std::vector<POINT> Square(int cx, int cy, int r) {
  return {{cx - r, cy - r}, {cx, cy - r}, {cx + r, cy - r}, {cx + r, cy},
          {cx + r, cy + r}, {cx, cy + r}, {cx - r, cy + r}, {cx - r, cy}};
}

// A face shown at the view's origin with the nose tip at x 150: eyes round (100, 100) and
// (200, 100), brows 40 pixels above, cheeks at y 170, lips round (150, 260).
struct DragFixture {
  EditMode editMode = EditMode::Idle, savedEditMode = EditMode::Idle;
  int editHandlesShown = 0, panning = 0;
  POINT splitPoint{};
  // The display starts at the origin, so at 100 percent view and photo coordinates are the same
  // and the tests can use one set of numbers.
  CRect display{0, 0, 400, 400};
  int zoom = 100;
  ControlPointSet cp{};
  ViewSlots slots;
  std::vector<POINT> contour = Square(150, 170, 120);
  std::unique_ptr<Gdiplus::Region> contourBand;
  ViewEditFields fields;
  EditPanels panels;
  DragPanels drag;
  RecordingActions act;

  DragFixture() {
    // The nose tip is the mirror axis for symmetric drags: x turns into 300 - x.
    cp[control::kNoseTip] = {150, 200};
    for (int side = 0; side < 2; ++side) {
      const auto eye = Square(100 + 100 * side, 100, 10), brow = Square(100 + 100 * side, 60, 10);
      // Each eye and brow takes eight control points, and the second side follows directly after
      // the first.
      std::copy(eye.begin(), eye.end(), cp.begin() + control::kLeftEye + 8 * side);
      std::copy(brow.begin(), brow.end(), cp.begin() + control::kLeftBrow + 8 * side);
      slots.blushLayer[side].points = Square(100 + 100 * side, 170, 20);
    }
    slots.lipLayer.points = Square(150, 260, 20);
    slots.lipLayer2.points = Square(150, 260, 10);
  }

  // Binds the fixture's fields to a view, so changes made by a drag are seen in the fixture.
  EditDrag Drag() {
    EditView v{editMode, savedEditMode, editHandlesShown, panning, splitPoint, POINT{}, display, zoom, 200, 400,
               SIZE{36, 36}, cp, slots, contour, contourBand, nullptr, fields};
    // The view is kept in a member so that it outlives this function for the EditDrag built on it.
    // The next call replaces it, so an EditDrag is used at once and not stored, as Move and
    // Release do.
    view_ = std::make_unique<EditView>(v);
    return EditDrag(*view_, panels, drag, act);
  }
  void Move(POINT q) { Drag().Move(q); }
  void Release(POINT q = {0, 0}) { Drag().Release(q); }

 private:
  std::unique_ptr<EditView> view_;
};

TEST(EditDragTest, WholeShapeDragsMoveTheCopiesByThePointerAndRoundThroughTheView) {
  struct Case {
    const char* name;
    int zoom;
    POINT press, pointer;
    LONG copyX, expectX, expectAnchorX;
  };
  // The copy is scaled to view pixels, moved by the pointer's way since the press, and scaled
  // back, dropping fractions both times. At 150 percent, 3 becomes 4.5, cut to 4, and 4 / 1.5
  // comes back as 2. At 200 percent, 20 becomes 40, plus 10 is 50, which is 25.
  const Case cases[] = {
      {"100 %: back at the press point is the copy", 100, {50, 50}, {50, 50}, 3, 3, 90},
      {"150 %: a copy at x 3 comes back at x 2", 150, {50, 50}, {50, 50}, 3, 2, 90},
      {"200 %: 10 view pixels are 5 photo pixels", 200, {50, 50}, {60, 50}, 20, 25, 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragFixture f;
    f.zoom = c.zoom;
    f.fields.pressPoint = c.press;
    f.editMode = EditMode::DragLeftBlush;
    // The copy has two points while the layer starts with eight; a size of 2 afterwards shows that
    // the layer is rebuilt from the copy.
    f.fields.blushPointsAtPress[0] = {{c.copyX, 40}, {c.copyX + 10, 40}};
    f.fields.blushAnchorsAtPress[0] = {90, 160};
    for (int k = 0; k < 8; ++k) f.fields.eyePointsAtPress[k] = {c.copyX, 40};
    f.Move(c.pointer);
    EXPECT_EQ(f.slots.blushLayer[0].points.size(), 2u);
    EXPECT_EQ(f.slots.blushLayer[0].points[0].x, c.expectX);
    EXPECT_EQ(f.panels.blushAnchor[0].x, c.expectAnchorX);
    f.editMode = EditMode::DragLeftEye;
    f.Move(c.pointer);
    EXPECT_EQ(f.cp[control::kLeftEye].x, c.expectX);
    // Many messages at the same pointer do not drift.
    f.Move({c.pointer.x + 7, c.pointer.y});
    // Returning to the pointer must give the first result again, because each move starts from the
    // copy made at the press and not from points already moved and rounded.
    f.Move(c.pointer);
    EXPECT_EQ(f.cp[control::kLeftEye + 7].x, c.expectX);
  }
}

TEST(EditDragTest, SymmetricTogglesMirrorThePairedPointAboutTheNoseTip) {
  struct Case {
    const char* name;
    EditMode mode;
    // The index runs on through both sides: 0 to 7 is the first eye or brow, 8 to 15 the second,
    // so 8 is the second eye's point 0, control point 17.
    int index, toggle;
    int movedPoint, pairedPoint;  // control point numbers; -1: checked in the cheeks
  };
  // In the eye and brow rows point k pairs with (4 - k) modulo 8, because the mirror swaps the two
  // corners and reverses the direction: 2 stays 2, 5 gives 7 and 0 gives 4. Cheek points pair with
  // the same index instead.
  const Case cases[] = {
      {"eye point 2 pairs with the other eye's 2", EditMode::DragEyePoint, 2, 1, 9 + 2, 17 + 2},
      {"eye point 5 pairs with 7", EditMode::DragEyePoint, 5, 1, 9 + 5, 17 + 7},
      {"second eye's point 0 pairs with the first's 4", EditMode::DragEyePoint, 8, 1, 17, 9 + 4},
      {"brow point 1 pairs with 3", EditMode::DragBrowPoint, 1, 1, 25 + 1, 33 + 3},
      {"second cheek pairs by index", EditMode::DragRightBlushPoint, 3, 1, -1, -1},
  };
  for (const Case& c : cases)
    for (int toggle : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " toggle " + std::to_string(toggle));
      DragFixture f;
      f.editMode = c.mode;
      f.fields.eyePointIndex = f.fields.browPointIndex = c.index;
      f.fields.blushPointIndex[1] = c.index;
      f.drag.eyesSymmetric = f.drag.browsSymmetric = f.drag.blushSymmetric = toggle;
      // Read before the move, so that toggle 2 can be shown to leave the paired point where it
      // was.
      const POINT before = c.pairedPoint >= 0 ? f.cp[c.pairedPoint] : f.slots.blushLayer[0].points[c.index];
      f.Move({120, 90});
      const POINT moved = c.movedPoint >= 0 ? f.cp[c.movedPoint] : f.slots.blushLayer[1].points[c.index];
      const POINT paired = c.pairedPoint >= 0 ? f.cp[c.pairedPoint] : f.slots.blushLayer[0].points[c.index];
      EXPECT_EQ(moved.x, 120);
      EXPECT_EQ(moved.y, 90);
      if (toggle == 1) {  // only the value 1 mirrors
        // 2 * 150 - 120 = 180; the mirror changes x only, so y stays 90.
        EXPECT_EQ(paired.x, 180);
        EXPECT_EQ(paired.y, 90);
      } else {
        EXPECT_EQ(paired.x, before.x);
      }
    }
}

TEST(EditDragTest, PanelCopiesAndLipsFollowTheDrag) {
  DragFixture f;
  std::vector<POINT> browLists[2] = {Square(100, 60, 10), Square(200, 60, 10)};
  // The panels hold brow lists of their own, which have to follow the control points, or the panel
  // and the view would show different brows.
  f.drag.browLists[0] = &browLists[0];
  f.drag.browLists[1] = &browLists[1];
  f.drag.browsSymmetric = 1;
  f.editMode = EditMode::DragBrowPoint;
  f.fields.browPointIndex = 9;  // second brow's point 1
  f.Move({210, 50});
  // The pointer's x of 210 is mirrored to 300 - 210 = 90, and point 1 pairs with point 3 in the
  // other brow.
  EXPECT_EQ(browLists[1][1].x, 210);
  EXPECT_EQ(browLists[0][3].x, 90);  // the mirror in the first brow's list

  // A whole-lips drag moves the mouth points with the first outline; the second moves alone.
  f.editMode = EditMode::DragLips;
  f.fields.pressPoint = {0, 0};
  f.fields.lipPointsAtPress[0] = f.slots.lipLayer.points;
  f.fields.lipPointsAtPress[1] = f.slots.lipLayer2.points;
  // The step is (5, -4) from a press at the origin, so the second outline's point 0 goes from 140
  // to 145.
  f.Move({5, -4});
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(f.cp[control::kMouth + k].x, f.slots.lipLayer.points[k].x);
    EXPECT_EQ(f.cp[control::kMouth + k].y, f.slots.lipLayer.points[k].y);
  }
  EXPECT_EQ(f.slots.lipLayer2.points[0].x, 145);

  // A mouth corner of the first outline carries the second outline's corner along.
  f.editMode = EditMode::DragLipPoint;
  f.fields.lipPointIndex[0] = 4;
  f.Move({190, 262});
  EXPECT_EQ(f.slots.lipLayer2.points[4].x, 190);
  EXPECT_EQ(f.cp[control::kMouth + 4].x, 190);
  // Point 1 is no corner, so the second outline keeps its own point there.
  f.fields.lipPointIndex[0] = 1;
  f.Move({140, 230});
  EXPECT_NE(f.slots.lipLayer2.points[1].x, 140);
}

TEST(EditDragTest, ReleaseReturnsToTheRestModeAndRebuildsWhatMoved) {
  struct Case {
    const char* name;
    EditMode mode;
    std::function<void(DragFixture&)> arrange;
    EditMode expectMode;
    const char* expectLog;
  };
  // Some rows differ by one setting only. Symmetric 2 does not mirror points during a move, yet
  // the release rebuilds both cheeks, the dragged one first. Blush kind 1 halves the strength for
  // a whole-cheek drag but not for an added point. A contour point returns to the saved add mode,
  // while a whole contour goes to Contour whatever was saved.
  const Case cases[] = {
      {"eye point", EditMode::DragEyePoint, nullptr, EditMode::Eyes, "free eyes compose repaint"},
      {"left cheek alone", EditMode::DragLeftBlushPoint, nullptr, EditMode::Blush, "free blush0 blush-done"},
      {"right cheek, symmetric 2 rebuilds both", EditMode::DragRightBlushPoint,
       [](DragFixture& f) { f.drag.blushSymmetric = 2; }, EditMode::Blush, "free blush1 blush0 blush-done"},
      {"whole cheek at half strength", EditMode::DragLeftBlush, [](DragFixture& f) { f.drag.blushKind = 1; },
       EditMode::Blush, "free blush0/2 blush-done"},
      {"added blush point rebuilds both cheeks", EditMode::AddBlushPoint, [](DragFixture& f) { f.drag.blushKind = 1; },
       EditMode::Blush, "free blush0 blush1 blush-done"},
      {"deleted blush point rebuilds both cheeks", EditMode::DeleteBlushPoint, nullptr, EditMode::Blush,
       "free blush0 blush1 blush-done"},
      {"lip point on the paths tab", EditMode::DragLipPoint,
       [](DragFixture& f) {
         // The paths are built only in this row, with the tab at 1; having both images asks for
         // lips3, the liner alone for lips1.
         f.panels.lipsTab = 1;
         f.drag.lipsImage = f.drag.lipsLinerImage = true;
       },
       EditMode::Lips, "free lips3 lip-paths compose repaint"},
      {"second lip point, liner only", EditMode::DragLipPoint2, [](DragFixture& f) { f.drag.lipsLinerImage = true; },
       EditMode::Lips, "free lips1 compose repaint"},
      {"whole lips without images", EditMode::DragLips, nullptr, EditMode::Lips, "free compose repaint"},
      {"brow", EditMode::DragRightBrow, nullptr, EditMode::Brows, "free brows compose repaint"},
      {"contour point begun in add mode", EditMode::DragContourPoint,
       [](DragFixture& f) { f.savedEditMode = EditMode::AddContourPoint; }, EditMode::AddContourPoint,
       "free face compose repaint"},
      {"whole contour", EditMode::DragContour, [](DragFixture& f) { f.savedEditMode = EditMode::AddContourPoint; },
       EditMode::Contour, "free face compose repaint"},
      {"custom eye shadow", EditMode::DragCustomRight, nullptr, EditMode::CustomEyeShadow,
       "free shadow compose repaint"},
      {"tenth eyelid point renders", EditMode::DragEyelidPoint2,
       [](DragFixture& f) {
         // An index equal to the count means that the point is a new one, here the tenth, which
         // completes both eyelids and starts the rendering.
         f.panels.eyelidCount = 9;
         f.fields.eyelidPointIndex = 9;
       },
       EditMode::Eyelid, "free repaint eyelid compose"},
      {"moving an existing eyelid point", EditMode::DragEyelidPoint,
       [](DragFixture& f) {
         // Index 2 is below the count of 6, so the point existed before and the release only frees
         // the cursor.
         f.panels.eyelidCount = 6;
         f.fields.eyelidPointIndex = 2;
       },
       EditMode::Eyelid, "free"},
      {"split", EditMode::DragSplit, nullptr, EditMode::Compare, "free"},
      {"rest mode stays", EditMode::AddContourPoint, nullptr, EditMode::AddContourPoint, "free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragFixture f;
    f.editMode = c.mode;
    // Both flags are raised for each row, because a release has to clear them whatever the mode
    // was.
    f.panning = 1;
    f.fields.buttonDown = 1;
    // Rows without special settings hold an empty function, which must not be called.
    if (c.arrange) c.arrange(f);
    f.Release();
    EXPECT_EQ(f.editMode, c.expectMode);
    EXPECT_EQ(f.act.log, c.expectLog);
    EXPECT_EQ(f.panning, 0);
    EXPECT_EQ(f.fields.buttonDown, 0);
  }
}

TEST(EditDragTest, BrushStrokeLeavingTheAreaIsCommittedAtOnce) {
  for (int kind : {4, 8, 9}) {
    SCOPED_TRACE(kind);
    DragFixture f;
    // Covers x from 80 to 120 and y from 110 to 140: (90, 120) and (95, 120) are inside, (200,
    // 120) is outside.
    Gdiplus::Region area(Gdiplus::Rect(80, 110, 40, 30));
    f.panels.featureKind = static_cast<FeatureKind>(kind);
    // Only the second eye's region is set, so the pointer must be tested against both eyes and a
    // null region skipped.
    f.panels.eyeShadowPaintRegion[1] = &area;
    f.panels.lipsPaintRegion = &area;
    f.panels.blushPaintRegion = &area;
    f.editMode = EditMode::Stroke;
    f.Move({90, 120});
    f.Move({200, 120});  // out of the area
    // Leaving the area commits and falls back to Brush. That is why the later move inside draws no
    // dab and the release logs no second commit.
    EXPECT_EQ(f.editMode, EditMode::Brush);
    f.Move({95, 120});  // back in: the stroke is over
    f.Release();
    EXPECT_EQ(f.act.log, "clip-window dab90,120 repaint clip-window commit" + std::to_string(kind) + " repaint free");
  }
  // Hair dye paints wherever the pointer goes, and the release commits.
  DragFixture f;
  f.panels.featureKind = FeatureKind::HairDye;
  f.editMode = EditMode::Stroke;
  f.Move({390, 5});
  f.Release();
  // Without a region the stroke ends only at the release, so the commit comes after the cursor is
  // freed.
  EXPECT_EQ(f.act.log, "clip-window dab390,5 repaint free commit1");
  EXPECT_EQ(f.editMode, EditMode::Brush);
}

TEST(EditDragTest, SplitFollowsThePointerWithinThePhotoAndPanMovesByTheStep) {
  DragFixture f;
  f.display = CRect(20, 0, 300, 400);
  f.editMode = EditMode::DragSplit;
  f.fields.buttonDown = 1;
  f.fields.lastMousePoint = {100, 100};
  // The split depends on x alone, so a move with the same x as the last pointer asks for nothing.
  f.Move({100, 180});  // vertical only: nothing
  EXPECT_EQ(f.act.log, "");
  // 350 is limited to the display's right edge at 300, and the 5 further down to its left edge at
  // 20.
  f.Move({350, 180});
  EXPECT_EQ(f.act.log, "clip-window hand split300");
  EXPECT_EQ(f.splitPoint.x, 300);
  f.act.log.clear();
  f.Move({5, 180});
  EXPECT_EQ(f.act.log, "clip-window hand split20");

  DragFixture g;
  g.panning = 1;
  g.fields.lastMousePoint = {10, 10};
  g.Move({-500, 30});
  EXPECT_EQ(g.act.log, "clip-window hide-colors pan-510,20 sizeall repaint");
  // The last pointer is updated after each pan, so the next message moves by its own step and not
  // by the whole way again.
  EXPECT_EQ(g.fields.lastMousePoint.x, -500);
}

TEST(EditDragTest, HoverRebuildsOnlyWhenCrossingAHandleSquare) {
  DragFixture f;
  f.editMode = EditMode::Eyes;
  f.editHandlesShown = 1;
  f.fields.lastMousePoint = {90, 90};  // on the first eye's point 0
  // (92, 91) is still in the handle's square and (97, 91) is out of it, so only the second move
  // changes the highlight and needs a redraw.
  f.Move({92, 91});
  EXPECT_EQ(f.act.log, "");
  f.Move({97, 91});
  EXPECT_EQ(f.act.log, "overlay repaint");
  f.act.log.clear();
  // With the handles hidden, coming back onto the point must not redraw anything.
  f.editHandlesShown = 0;
  f.Move({90, 90});
  EXPECT_EQ(f.act.log, "");
}

TEST(EditDragTest, EyelidPointsAreSelectedAndDraggedWithThePanelsCopy) {
  DragFixture f;
  f.editMode = EditMode::Eyelid;
  f.panels.eyelidCount = 7;
  // The points lie 30 pixels apart from x 40, so point 3 is at 130 and point 5 at 190. Numbers 0
  // to 4 belong to the first eye and 5 to 9 to the second.
  for (int j = 0; j < 7; ++j) f.fields.eyelidPoints[j] = {40 + 30 * j, 90};
  f.Move({131, 92});  // near point 3 of the first eye
  EXPECT_EQ(f.act.log, "place");
  EXPECT_EQ(f.fields.eyelidSelected[0], 3);
  // Selecting on one eye clears the other, so at most one point is selected after a hit.
  f.Move({191, 88});  // point 5: the second eye's first
  EXPECT_EQ(f.fields.eyelidSelected[0], -1);
  EXPECT_EQ(f.fields.eyelidSelected[1], 0);
  f.Move({300, 300});  // no hit: the selection stays
  EXPECT_EQ(f.fields.eyelidSelected[1], 0);

  f.act.log.clear();
  f.editMode = EditMode::DragRightEyelid;
  f.fields.pressPoint = {100, 100};
  for (int k = 0; k < 5; ++k) f.fields.eyelidPointsAtPress[1][k] = {200 + 10 * k, 90};
  // The step is (4, -3). Point 7 is the second eye's number 2, pressed at (220, 90), so it lands
  // at (224, 87) in both the view's list and the panel's copy.
  f.Move({104, 97});
  EXPECT_EQ(f.fields.eyelidPoints[7].x, 224);
  EXPECT_EQ(f.panels.eyelidPoints[7].y, 87);
  EXPECT_EQ(f.fields.eyelidPoints[2].x, 100);  // the first eye stays
  EXPECT_EQ(f.act.log, "overlay repaint");

  // With all ten points placed there is nothing left to add, so the cursor is the arrow and not
  // the placing one.
  f.panels.eyelidCount = 10;
  f.editMode = EditMode::Eyelid;
  f.act.log.clear();
  f.Move({0, 0});
  EXPECT_EQ(f.act.log, "arrow");
}

TEST(EditDragTest, ContourAndCustomShadowPointsFollowThePointer) {
  DragFixture f;
  f.zoom = 200;
  f.editMode = EditMode::DragContourPoint;
  f.fields.contourPointIndex = 3;
  f.Move({100, 60});
  // A single point takes the pointer's own position, here (100, 60) halved by the 200 percent
  // zoom, without using the press point.
  EXPECT_EQ(f.contour[3].x, 50);
  EXPECT_EQ(f.contour[3].y, 30);
  EXPECT_EQ(f.act.log, "clip-photo overlay repaint");

  f.editMode = EditMode::DragContour;
  f.fields.pressPoint = {0, 0};
  f.fields.contourPointsAtPress = {{10, 10}, {20, 10}, {20, 20}};
  // The third point (20, 20) is (40, 40) in view pixels, moved to (50, 36) and halved to (25, 18).
  // The contour also shrinks from eight points to the copy's three.
  f.Move({10, -4});
  ASSERT_EQ(f.contour.size(), 3u);
  EXPECT_EQ(f.contour[2].x, 25);
  EXPECT_EQ(f.contour[2].y, 18);

  f.act.log.clear();
  f.editMode = EditMode::DragCustomRight;
  f.panels.customStyle = 2;
  f.panels.customPoints[2][1] = Square(200, 125, 10);
  f.panels.customPointIndex[1] = 6;
  f.Move({300, 280});
  EXPECT_EQ(f.panels.customPoints[2][1][6].x, 150);
  EXPECT_EQ(f.panels.customPoints[2][1][6].y, 140);
  // The drag itself turns the handles on; the fixture starts with them hidden.
  EXPECT_EQ(f.editHandlesShown, 1);
  EXPECT_EQ(f.act.log, "overlay repaint");
}

TEST(EditDragTest, WheelStepsOneNotchWithinTheSliderRange) {
  struct Case {
    int zoom, delta, expect;
  };
  // Only a delta of exactly 120 or -120 counts, as a step of 10 percent; 240 and 60 change
  // nothing. The result is then held in the range, so 30 goes to 25 and not to 20, and 400 stays.
  const Case cases[] = {{100, 120, 110}, {100, -120, 90}, {100, 240, 100}, {100, 60, 100},
                        {100, -60, 100}, {25, -120, 25},  {30, -120, 25},  {400, 120, 400}};
  for (const Case& c : cases) EXPECT_EQ(WheelZoom(c.zoom, c.delta, 25, 400), c.expect) << c.zoom << " " << c.delta;
}

}  // namespace
