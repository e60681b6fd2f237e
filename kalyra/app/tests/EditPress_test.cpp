/*
 * Checks what a mouse press in the photo view does: which edit mode follows, whether panning
 * starts, which point is picked up and what is copied for a later drag. A fixture holds a small
 * face with the view and panel state; its Press wraps that state in a view, runs one press and
 * returns the outcome, while changes to mode, shapes and fields land back in the fixture. A table
 * runs single presses from many modes, and separate tests cover zoomed hit squares, ties between
 * points, inserting, deleting, and eyelid points placed over several presses.
 */
#include "kalyra/app/EditPress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// n points on a circle, starting at angle 0 and turning clockwise on the screen.
std::vector<POINT> Ring(int cx, int cy, int r, int n = 8) {
  std::vector<POINT> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    // Rounding to whole pixels gives the coordinates the cases press on: Ring(100, 100, 15) starts
    // with (115, 100), (111, 111), (100, 115), and its point 4 is (85, 100).
    out.push_back({cx + static_cast<LONG>(std::lround(r * std::cos(a))), cy + static_cast<LONG>(std::lround(r * std::sin(a)))});
  }
  return out;
}

// Gives a layer its outline and a small image and, unless withRegions is false, the closed region
// and a band of width 8 along the outline. The layer owns all of them. Without regions the two
// region pointers stay as they were, as for the brows, which get a rect instead.
void Fill(MakeupLayer& layer, const std::vector<POINT>& shape, bool withRegions = true) {
  layer.points = shape;
  layer.image.reset(new Gdiplus::Bitmap(4, 4, PixelFormat32bppARGB));
  if (!withRegions) return;
  layer.region.reset(ClosedCurveRegion(shape.data(), static_cast<int>(shape.size())));
  layer.region2.reset(ClosedCurveBandRegion(shape.data(), static_cast<int>(shape.size()), 8.0f));
}

// The second outline lies inside the first. Their points 2, (150, 248) and (150, 255), are 7
// pixels apart, so a press on the second one is outside the 10 pixel hit square of the first.
const std::vector<POINT> kFirstLips = {{120, 260}, {135, 250}, {150, 248}, {165, 250},
                                       {180, 260}, {165, 270}, {150, 272}, {135, 270}};
const std::vector<POINT> kSecondLips = {{125, 260}, {137, 256}, {150, 255}, {163, 256},
                                        {175, 260}, {163, 264}, {150, 265}, {137, 264}};
// Two creases with points 25 pixels apart, so that a press on a curve can miss every point.
const POINT kEyelids[10] = {{40, 90},  {65, 82},  {90, 79},  {115, 82}, {140, 90},
                            {170, 90}, {195, 82}, {220, 79}, {245, 82}, {270, 90}};

// A face in photo pixels shown 1:1 at the view's origin: eyes at (100, 100) and (200, 100),
// brows 40 pixels above, cheeks at y 170, lips round (150, 260), a contour of 12 points round
// (150, 170) and a custom eye-shadow shape under each eye.
struct PressFixture {
  EditMode editMode = EditMode::Idle, savedEditMode = EditMode::Idle;
  int editHandlesShown = 0, panning = 0;
  POINT splitPoint{};
  POINT mouse{};
  CRect display{0, 0, 400, 400};
  int zoom = 100;
  ControlPointSet cp{};
  ViewSlots slots;
  std::vector<POINT> contour = Ring(150, 170, 130, 12);
  // Members are initialised in the order they are declared, so contour must stay above this region
  // and the band, which both read its points. The 12 must match the count passed to Ring.
  std::unique_ptr<Gdiplus::Region> faceRegion{ClosedCurveRegion(contour.data(), 12)};
  std::unique_ptr<Gdiplus::Region> contourBand{ClosedCurveBandRegion(contour.data(), 12, 8.0f)};
  ViewEditFields fields;
  EditPanels panels;

  PressFixture() {
    for (int eye = 0; eye < 2; ++eye) {
      const int cx = 100 + 100 * eye;
      const auto eyePoints = Ring(cx, 100, 15), browPoints = Ring(cx, 60, 12);
      // Each eye has 8 points and the right eye's block follows the left's, and the same holds for
      // the brows. Eye point index 8 is therefore point 0 of the right eye, and brow index 12 is
      // point 4 of the right brow.
      std::copy(eyePoints.begin(), eyePoints.end(), cp.begin() + control::kLeftEye + 8 * eye);
      std::copy(browPoints.begin(), browPoints.end(), cp.begin() + control::kLeftBrow + 8 * eye);
      Fill(slots.eyeShadowLayer[eye], Ring(cx, 100, 22));
      Fill(slots.browLayer[eye], browPoints, false);
      slots.browLayer[eye].rect = {cx - 14, 46, cx + 14, 74};
      Fill(slots.blushLayer[eye], Ring(cx, 170, 25));
      // Styles 0 and 2 get the same shape, so the style 2 case can show that fewer points are
      // tested: its press at (86, 111) is exactly on point 5, beyond the first five (0 to 4).
      panels.customPoints[0][eye] = Ring(cx, 125, 20);
      panels.customPoints[2][eye] = Ring(cx, 125, 20);
      slots.eyeShadowMaskLayer[eye].rect = {cx - 25, 100, cx + 25, 150};
      slots.eyelidRects[eye] = CRect(35 + 130 * eye, 69, 145 + 130 * eye, 95);
    }
    Fill(slots.lipLayer, kFirstLips);
    slots.lipLayer2.points = kSecondLips;
    panels.blushAnchor[0] = {90, 160};
  }

  // Sets up the state after count points have been placed. The panel's list and the view's copy
  // are kept equal, and entries not yet placed hold (-1, -1) in both.
  void PlaceEyelids(int count) {
    panels.eyelidCount = count;
    for (int i = 0; i < 10; ++i) panels.eyelidPoints[i] = fields.eyelidPoints[i] = i < count ? kEyelids[i] : POINT{-1, -1};
  }

  // A new view is built for each press from values given by position, so their order must match
  // EditView. Whatever must last from one press to the next, such as the mode or the outlines,
  // lives in the fixture, and the tests that press several times depend on that.
  PressOutcome Press(POINT q) {
    EditView v{editMode,     savedEditMode, editHandlesShown, panning, splitPoint, mouse,
               display,      zoom,          200,              400,     SIZE{36, 36}, cp,
               slots,        contour,       contourBand,      faceRegion.get(), fields};
    return EditPress(v, panels).Press(q);
  }
};

// One row of the table. arrange runs before the press, after the mode and tab are set, and can
// override anything in the fixture; check runs after the expectations common to all rows. Either
// may be left null.
struct PressCase {
  const char* name;
  int mode;  // EditMode values, as the table reads best
  int featureKind;
  POINT press;
  int expectMode;
  int expectPanning;
  std::function<void(PressFixture&)> arrange = nullptr;
  std::function<void(const PressFixture&, const PressOutcome&)> check = nullptr;
};

TEST(EditPressTest, EveryModeOfThePressTable) {
  const PressCase cases[] = {
      // Select by click and panning from idle.
      {"idle: blush layer under blush tab selects the cheeks", 0, 9, {100, 170}, 20, 0, nullptr,
       [](const PressFixture& f, const PressOutcome& o) {
         EXPECT_EQ(f.editHandlesShown, 1);
         EXPECT_TRUE(o.redrawOverlay);
       }},
      {"idle: blush layer under eye-shadow tab pans", 0, 4, {100, 170}, 0, 1, nullptr,
       [](const PressFixture& f, const PressOutcome& o) {
         // The press is the same (100, 170) as in the row before, and only the tab differs: the
         // cheeks can be selected from the blush tab but not from this one.
         EXPECT_EQ(o.cursor, PressCursor::SizeAll);
         EXPECT_EQ(f.fields.pressPoint.x, 100);
       }},
      {"idle: eye layer under full makeup selects the eyes", 0, 0, {205, 100}, 10, 0},
      {"idle: eye layer under brow tab falls through to a brow rectangle", 0, 7, {100, 72}, 60, 0,
       [](PressFixture& f) { f.slots.browLayer[0].rect = {80, 46, 120, 110}; }},
      {"idle: brow rectangle ignored on the brow panel's second tab", 0, 7, {100, 60}, 0, 1,
       [](PressFixture& f) { f.panels.browTab = 1; }},
      {"idle: lips with the lips handles on", 0, 8, {150, 262}, 30, 0,
       [](PressFixture& f) { f.panels.lipsShapeHandles = 1; }},
      {"idle: lips tab 1 tests the panel's lips region", 0, 0, {150, 262}, 0, 1,
       [](PressFixture& f) {
         f.panels.lipsShapeHandles = 1;
         f.panels.lipsTab = 1;  // no lips region: off the lips
       }},
      {"idle: lips handles on, a press in the face region still pans", 0, 0, {150, 200}, 0, 1,
       [](PressFixture& f) {
         // Both switches are on and the press is inside the face contour but off the lips. The
         // lips handles take precedence, so the miss ends in a pan instead of selecting the
         // contour.
         f.panels.lipsShapeHandles = 1;
         f.panels.contourEditing = 1;
       }},
      {"idle: face region with contour editing", 0, 2, {150, 200}, 70, 0,
       [](PressFixture& f) { f.panels.contourEditing = 1; }},
      {"idle: face region without contour editing pans", 0, 2, {150, 200}, 0, 1},
      {"idle: eyelid rectangle with the draw switch on", 0, 10, {100, 80}, 90, 0,
       [](PressFixture& f) {
         f.fields.eyelidDrawing = 1;
         // A default GDI+ region is infinite, so it contains the press and cannot be what rules it
         // out.
         f.fields.eyelidRegion = std::make_unique<Gdiplus::Region>();
       }},
      {"idle: pan hides shown handles", 0, 0, {380, 380}, 0, 1, [](PressFixture& f) { f.editHandlesShown = 1; },
       [](const PressFixture& f, const PressOutcome& o) {
         EXPECT_EQ(f.editHandlesShown, 0);
         EXPECT_TRUE(o.invalidate);
       }},
      // Eyes and brows.
      {"eyes: a point is grabbed", 10, 4, {213, 102}, 11, 0, nullptr,
       [](const PressFixture& f, const PressOutcome& o) {
         // The press (213, 102) falls in the square round (215, 100), which covers x 210 to 219
         // and y 95 to 104.
         EXPECT_EQ(f.fields.eyePointIndex, 8);
         EXPECT_TRUE(o.invalidate);
       }},
      {"eyes: inside the left eye moves it whole", 10, 4, {100, 100}, 12, 0, nullptr,
       [](const PressFixture& f, const PressOutcome& o) {
         // The points are copied as they stand at the press; point 0 of the left eye is at 100 +
         // 15 = 115.
         EXPECT_EQ(f.fields.eyePointsAtPress[0].x, 115);
         EXPECT_FALSE(o.invalidate);
       }},
      {"eyes: inside the right eye", 10, 4, {200, 100}, 13, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.eyePointsAtPress[8].x, 215); }},
      {"eyes: nothing hit, not on a layer, pans", 10, 4, {380, 380}, 0, 1},
      {"brows: a point is grabbed", 60, 7, {188, 60}, 61, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.browPointIndex, 12); }},
      {"brows: inside the left brow", 60, 7, {100, 60}, 62, 0},
      {"brows: inside the right brow", 60, 7, {200, 60}, 63, 0},
      // Blush.
      {"blush: a left point", 20, 9, {125, 170}, 21, 0},
      {"blush: a right point", 20, 9, {225, 170}, 22, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.blushPointIndex[1], 0); }},
      {"blush: inside the left cheek", 20, 9, {100, 170}, 23, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) {
         EXPECT_EQ(f.fields.blushPointsAtPress[0].size(), 8u);
         EXPECT_EQ(f.fields.blushAnchorsAtPress[0].x, 90);
       }},
      {"blush: inside the right cheek", 20, 9, {200, 170}, 24, 0},
      {"add blush point: near a right point with the left band missed", 25, 9, {223, 170}, 22, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.slots.blushLayer[1].points.size(), 8u); }},
      {"add blush point: on the left band inserts", 25, 9, {90, 147}, 25, 0, nullptr,
       [](const PressFixture& f, const PressOutcome& o) {
         // The press (90, 147) is about 25 pixels from the cheek's centre, so it is on the
         // outline. It lies between points 5 (82, 152) and 6 (100, 145), 8 and 10 pixels away in
         // x, so neither is grabbed and the outline grows from 8 points to 9.
         EXPECT_EQ(f.slots.blushLayer[0].points.size(), 9u);
         EXPECT_TRUE(o.redrawOverlay);
       }},
      {"delete blush point", 26, 9, {125, 170}, 26, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.slots.blushLayer[0].points.size(), 7u); }},
      // Lips.
      {"lips: a first-outline point", 30, 8, {180, 261}, 31, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.lipPointIndex[0], 4); }},
      {"lips: second outline off, its point lies inside: whole lips with both copied", 30, 8, {150, 255}, 33, 0,
       nullptr,
       [](const PressFixture& f, const PressOutcome&) {
         // Both outlines are copied although the second is switched off, so the start positions of
         // the whole lips are known.
         EXPECT_EQ(f.fields.lipPointsAtPress[0], kFirstLips);
         EXPECT_EQ(f.fields.lipPointsAtPress[1], kSecondLips);
       }},
      {"lips: second outline on grabs its point", 30, 8, {150, 255}, 32, 0,
       [](PressFixture& f) { f.panels.lipsSecondOutline = 1; }},
      // Brush.
      {"brush: hair dye starts anywhere on the photo", 40, 1, {300, 30}, 41, 0, nullptr,
       [](const PressFixture&, const PressOutcome& o) {
         // (300, 30) is about 205 pixels from the face's centre, outside the contour of radius
         // 130, so hair dye is not limited to the face. At 100 % with the display at the origin,
         // the stroke point equals the press.
         EXPECT_TRUE(o.startStroke);
         EXPECT_EQ(o.strokePoint.x, 300);
       }},
      {"brush: foundation neither paints nor pans", 40, 2, {150, 200}, 40, 0, nullptr,
       [](const PressFixture&, const PressOutcome& o) { EXPECT_FALSE(o.startStroke); }},
      {"brush: outside the display rectangle", 40, 1, {401, 30}, 40, 0},
      {"stroke: a press while stroking does nothing of its own", 41, 1, {100, 100}, 41, 0},
      // Custom eye shadow.
      {"custom: a left point is grabbed and moved to the press", 42, 4, {122, 125}, 43, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) {
         EXPECT_EQ(f.panels.customPointIndex[0], 0);
         // Point 0 stood at (120, 125). It jumps to the press as soon as it is grabbed, before any
         // mouse move.
         EXPECT_EQ(f.panels.customPoints[0][0][0].x, 122);
         EXPECT_EQ(f.editHandlesShown, 1);
       }},
      {"custom: a right point", 42, 4, {200, 145}, 44, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.panels.customPointIndex[1], 2); }},
      {"custom: style 2 tests only five points", 42, 4, {86, 111}, 42, 0,
       [](PressFixture& f) { f.panels.customStyle = 2; }},
      {"custom: outside both masks hides the handles and pans", 42, 4, {380, 380}, 42, 1,
       [](PressFixture& f) { f.editHandlesShown = 1; },
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.editHandlesShown, 0); }},
      {"custom: drags are left alone by a press", 43, 4, {100, 125}, 43, 0},
      {"custom: right drag", 44, 4, {100, 125}, 44, 0},
      // Whole-photo view, compare, sweep.
      {"whole photo: only restores", 50, 0, {100, 170}, 50, 0, nullptr,
       [](const PressFixture&, const PressOutcome& o) { EXPECT_TRUE(o.restoreView); }},
      {"compare: on the split handle", 80, 0, {190, 230}, 81, 0, [](PressFixture& f) { f.mouse = {191, 231}; },
       [](const PressFixture& f, const PressOutcome&) {
         // The split takes the stored pointer position, x 191, and not the press at x 190.
         EXPECT_EQ(f.splitPoint.x, 191);
         // The handle is 36 wide and centred on x 200. Its right edge, 218, is already outside,
         // which is where the next row presses.
         EXPECT_EQ(f.fields.splitHandleRect, CRect(182, 220, 218, 256));
       }},
      {"compare: beside the handle", 80, 0, {218, 230}, 80, 0},
      {"compare: the lips painting tab still decides", 80, 8, {10, 10}, 0, 1,
       [](PressFixture& f) { f.panels.lipsTab = 1; }},
      {"split drag", 81, 0, {100, 100}, 81, 0},
      {"sweep", 82, 0, {100, 100}, 82, 0},
      // Face contour.
      {"contour: a point", 70, 2, {280, 170}, 71, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.contourPointIndex, 0); }},
      {"contour: inside moves it whole", 70, 2, {150, 170}, 72, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.contourPointsAtPress.size(), 12u); }},
      {"contour: outside pans", 70, 2, {395, 395}, 0, 1},
      {"contour drags", 71, 2, {150, 170}, 71, 0},
      {"whole contour drag", 72, 2, {150, 170}, 72, 0},
      {"add contour point: near a point on the band grabs it", 73, 2, {277, 170}, 71, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) {
         // (277, 170) is only 3 pixels from point 0 at (280, 170), so that point is dragged and
         // nothing is inserted. The drag replaces the add mode in editMode, and savedEditMode
         // keeps it.
         EXPECT_EQ(f.savedEditMode, EditMode::AddContourPoint);
         EXPECT_EQ(f.contour.size(), 12u);
       }},
      {"add contour point: inserts and stays", 73, 2, {276, 204}, 73, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.contour.size(), 13u); }},
      {"delete contour point", 74, 2, {280, 170}, 74, 0, nullptr,
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.contour.size(), 11u); }},
      // Double eyelid.
      {"eyelid: the first press places point 0", 90, 10, {60, 60}, 91, 0,
       [](PressFixture& f) { f.mouse = {61, 62}; },
       [](const PressFixture& f, const PressOutcome&) {
         EXPECT_EQ(f.fields.eyelidPointIndex, 0);
         // The point goes to the pointer's stored position (61, 62), not to the press at (60, 60).
         EXPECT_EQ(f.panels.eyelidPoints[0].x, 61);
         EXPECT_EQ(f.fields.eyelidSelected[0], 0);
       }},
      {"eyelid: with 7 points a press on point 2 takes the second drag value", 90, 10, {90, 79}, 92, 0,
       [](PressFixture& f) {
         f.PlaceEyelids(7);
         f.mouse = {90, 79};
       },
       [](const PressFixture& f, const PressOutcome& o) {
         // Point 2 is one of the first eye's five, yet side 2 is expected while 7 points are
         // placed. With five placed, or with all ten, the same point gives side 1 or the first
         // drag value, as the last test shows.
         EXPECT_EQ(f.panels.eyelidSide, 2);
         EXPECT_EQ(f.fields.eyelidPointIndex, 2);
         EXPECT_EQ(o.cursor, PressCursor::PlacePoint);
       }},
      {"eyelid: all placed, on the first curve moves it whole", 90, 10, {77, 80}, 93, 0,
       [](PressFixture& f) { f.PlaceEyelids(10); },
       [](const PressFixture& f, const PressOutcome&) {
         // The press (77, 80) is 12 and 13 pixels in x from points 1 and 2, out of reach of both,
         // so it hits the curve itself. The copy is kept by eye, and entry 4 of the first eye is
         // the curve's end at x 140.
         EXPECT_EQ(f.fields.eyelidPointsAtPress[0][4].x, 140);
         EXPECT_EQ(f.panels.eyelidSide, 1);
         // A failed ASSERT leaves only this lambda, which protects the two calls through the
         // pointer below; the table then goes on with its next row.
         ASSERT_NE(f.fields.eyelidRegion, nullptr);
         // The region covers both creases, although the press was on the first one.
         EXPECT_TRUE(f.fields.eyelidRegion->IsVisible(207, 80));
         EXPECT_TRUE(f.fields.eyelidRegion->IsVisible(77, 80));
       }},
      {"eyelid: all placed, on the second curve", 90, 10, {207, 80}, 94, 0, [](PressFixture& f) { f.PlaceEyelids(10); }},
      {"eyelid: all placed, on a point", 90, 10, {245, 82}, 92, 0,
       [](PressFixture& f) {
         f.PlaceEyelids(10);
         f.mouse = {246, 83};
       },
       [](const PressFixture& f, const PressOutcome& o) {
         // Index 8 in the list of ten is point 8 - 5 = 3 of the second eye.
         EXPECT_EQ(f.fields.eyelidSelected[1], 3);
         EXPECT_EQ(f.fields.eyelidPoints[8].x, 246);
         EXPECT_EQ(o.cursor, PressCursor::Arrow);
       }},
      {"eyelid: all placed, nothing hit inside a crease rectangle keeps 90", 90, 10, {100, 72}, 90, 0,
       [](PressFixture& f) {
         // (100, 72) is inside the first crease rectangle, x 35 to 145 and y 69 to 95, but above
         // the curve, which runs near y 79 there. The press then neither pans nor leaves the mode.
         f.PlaceEyelids(10);
         f.fields.eyelidDrawing = 1;
       }},
      {"eyelid: all placed, nothing hit elsewhere pans from 0", 90, 10, {300, 300}, 0, 1,
       [](PressFixture& f) { f.PlaceEyelids(10); }},
      {"eyelid: a negative count reads as none placed", 90, 10, {60, 60}, 91, 0,
       [](PressFixture& f) { f.panels.eyelidCount = -3; },
       [](const PressFixture& f, const PressOutcome&) { EXPECT_EQ(f.fields.eyelidPointIndex, 0); }},
      {"custom: lists shorter than the style are tested as far as they go", 42, 4, {120, 125}, 43, 0,
       [](PressFixture& f) {
         // The left list keeps just (120, 125), the point pressed, and the right list is empty, so
         // the search must stop at each list's own end.
         f.panels.customPoints[0][0].resize(1);
         f.panels.customPoints[0][1].clear();
       }},
      {"eyelid point drag", 91, 10, {100, 83}, 91, 0},
      {"second eyelid point drag", 92, 10, {100, 83}, 92, 0},
      {"whole first eyelid drag", 93, 10, {100, 83}, 93, 0},
      {"whole second eyelid drag", 94, 10, {100, 83}, 94, 0},
      // The lips painting tab.
      {"lips painting tab: on the lips a stroke starts", 0, 8, {150, 262}, 41, 0,
       [](PressFixture& f) {
         f.panels.lipsTab = 1;
         // The panel only borrows this region; the lip layer in the same fixture owns it and
         // outlives the press.
         f.panels.lipsPaintRegion = f.slots.lipLayer.region.get();
       },
       [](const PressFixture&, const PressOutcome& o) { EXPECT_TRUE(o.startStroke); }},
      {"lips painting tab, second outline: an area's edge band is not paintable", 0, 8, {150, 262}, 0, 1,
       [](PressFixture& f) {
         f.panels.lipsTab = 1;
         f.panels.lipsSecondOutline = 1;
         // Using one region as both area and edge puts the press in both, and the edge wins: no
         // stroke starts and the photo pans.
         f.panels.lipAreas[0] = f.panels.lipEdges[0] = f.slots.lipLayer.region.get();
       }},
      {"lips painting tab, second outline: inside an area off its edge paints", 0, 8, {150, 262}, 41, 0,
       [](PressFixture& f) {
         f.panels.lipsTab = 1;
         f.panels.lipsSecondOutline = 1;
         f.panels.lipAreas[1] = f.slots.lipLayer.region.get();
         // The left cheek's band lies far from the lips, so the press is in area 1 and off its
         // edge. Area 0 stays unset.
         f.panels.lipEdges[1] = f.slots.blushLayer[0].region2.get();
       }},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets a new fixture, so no row sees points moved or inserted by an earlier one.
    PressFixture f;
    f.editMode = static_cast<EditMode>(c.mode);
    f.panels.featureKind = static_cast<FeatureKind>(c.featureKind);
    if (c.arrange) c.arrange(f);
    const PressOutcome out = f.Press(c.press);
    EXPECT_EQ(static_cast<int>(f.editMode), c.expectMode);
    EXPECT_EQ(f.panning, c.expectPanning);
    // Expected in every row, including those where the press has no other effect.
    EXPECT_EQ(f.fields.buttonDown, 1);
    if (c.check) c.check(f, out);
  }
}

TEST(EditPressTest, HandlesAreHitInViewPixelsAtEveryZoom) {
  // At 200 % the eye point (115, 100) shows at (30 + 230, 10 + 200); the hit square stays 10 x 10.
  for (const auto& [press, grabbed] : std::vector<std::pair<POINT, bool>>{
           {{255, 205}, true}, {{264, 214}, true}, {{265, 210}, false}, {{260, 215}, false}}) {
    PressFixture f;
    // Twice the fixture's 400 x 400 display and moved to (30, 10), so both scale and origin count.
    // The square round (260, 210) covers x 255 to 264 and y 205 to 214; the first two presses are
    // its corners, the other two just miss it.
    f.display = CRect(30, 10, 830, 810);
    f.zoom = 200;
    f.editMode = EditMode::Eyes;
    f.panels.featureKind = FeatureKind::EyeShadow;
    f.Press(press);
    // A miss may lead to some other mode, so only the grab itself is compared.
    EXPECT_EQ(f.editMode == EditMode::DragEyePoint, grabbed) << press.x << "," << press.y;
  }
}

TEST(EditPressTest, LowerIndexWinsWhenTwoPointsAreInReach) {
  PressFixture f;
  f.cp[control::kLeftEye + 3] = {150, 150};
  // This is eye point 8 + 1 = 9, also within reach of the press, and it loses to index 3.
  f.cp[control::kRightEye + 1] = {152, 151};
  f.editMode = EditMode::Eyes;
  f.Press({151, 150});
  EXPECT_EQ(f.fields.eyePointIndex, 3);

  PressFixture g;  // custom eye shadow: lower index first, the left eye at equal index
  g.panels.customPoints[0][0][3] = {150, 150};
  g.panels.customPoints[0][1][2] = {151, 150};
  g.panels.customPoints[0][1][3] = {152, 150};
  g.editMode = EditMode::CustomEyeShadow;
  // All three points are in reach. The search goes by index across both eyes, so point 2 on the
  // right comes before point 3 on the left, and the left index stays at -1.
  g.Press({151, 150});
  EXPECT_EQ(g.editMode, EditMode::DragCustomRight);
  EXPECT_EQ(g.panels.customPointIndex[1], 2);
  EXPECT_EQ(g.panels.customPointIndex[0], -1);
}

TEST(EditPressTest, InsertingPointsTheLastSegmentWins) {
  // A press in the bands of segments 0 and 1 goes after point 1; in no band, after point 0.
  std::vector<POINT> thin = {{100, 100}, {300, 100}, {110, 110}};
  EXPECT_EQ(InsertOutlinePoint(thin, {200, 104}, 16.0f), 2);
  EXPECT_EQ(thin[2].x, 200);
  std::vector<POINT> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // The centre is 50 pixels from every side, so no segment holds it, yet it is still inserted as
  // point 1.
  EXPECT_EQ(InsertOutlinePoint(square, {50, 50}, 16.0f), 1);
  // The outline now runs (0, 0), (50, 50), (100, 0), (100, 100), (0, 100). The press lies on
  // segment 2 and 10 pixels from segment 3, more than half the width of 16, so the new point goes
  // in at index 3.
  EXPECT_EQ(InsertOutlinePoint(square, {100, 90}, 16.0f), 3);  // segment 2 of the new outline
  std::vector<POINT> empty;
  EXPECT_EQ(InsertOutlinePoint(empty, {5, 5}, 16.0f), 0);
  std::vector<POINT> doubled = {{10, 10}, {10, 10}, {50, 10}};  // a segment of no length holds nothing
  EXPECT_EQ(InsertOutlinePoint(doubled, {30, 10}, 16.0f), 3);   // the closing segment 2-0 holds it
}

TEST(EditPressTest, InsertingOnTheContourBandAddsAfterThatSegmentAndRebuildsTheBand) {
  PressFixture f;
  f.editMode = EditMode::AddContourPoint;
  const Gdiplus::Region* before = f.contourBand.get();
  // Midway between points 2 and 3 of the 12 (angles 60 and 90 degrees) on the circle.
  const POINT q{150 + static_cast<LONG>(std::lround(130 * std::cos(M_PI * 75 / 180))),
                170 + static_cast<LONG>(std::lround(130 * std::sin(M_PI * 75 / 180)))};
  // The press works out as (184, 296), clear of point 2 at (215, 283) and point 3 at (150, 300),
  // so it adds a point instead of grabbing one.
  const PressOutcome out = f.Press(q);
  ASSERT_EQ(f.contour.size(), 13u);
  EXPECT_EQ(f.contour[3].x, q.x);
  EXPECT_EQ(f.contour[3].y, q.y);
  EXPECT_NE(f.contourBand.get(), before);
  EXPECT_TRUE(out.redrawOverlay);
  EXPECT_EQ(f.editMode, EditMode::AddContourPoint);
  // Off the band nothing changes.
  f.Press({150, 170});
  EXPECT_EQ(f.contour.size(), 13u);
}

TEST(EditPressTest, DeletingKeepsAtLeastThreePoints) {
  PressFixture f;
  f.editMode = EditMode::DeleteContourPoint;
  f.contour = {{100, 100}, {200, 100}, {150, 200}};
  f.Press({100, 100});
  EXPECT_EQ(f.contour.size(), 3u);
  f.contour.push_back({90, 150});
  f.Press({100, 100});
  EXPECT_EQ(f.contour.size(), 3u);
  // The point under the press was removed, so the former point 1 has moved up to index 0.
  EXPECT_EQ(f.contour[0].x, 200);

  PressFixture g;  // 4 points left, 3 right: neither cheek loses one
  g.editMode = EditMode::DeleteBlushPoint;
  g.slots.blushLayer[0].points.resize(4);
  // The left cheek has a point to spare, but the right is at the minimum of three, and that blocks
  // deletion on both. Once the right has four, the same press takes one from the left only.
  g.slots.blushLayer[1].points.resize(3);
  g.slots.blushLayer[0].points[0] = {125, 170};
  g.Press({125, 170});
  EXPECT_EQ(g.slots.blushLayer[0].points.size(), 4u);
  g.slots.blushLayer[1].points.push_back({0, 0});
  g.Press({125, 170});
  EXPECT_EQ(g.slots.blushLayer[0].points.size(), 3u);
  EXPECT_EQ(g.slots.blushLayer[1].points.size(), 4u);
}

TEST(EditPressTest, EyelidPointsArePlacedOneByOneThenEdited) {
  PressFixture f;
  f.editMode = EditMode::Eyelid;
  f.panels.featureKind = FeatureKind::DoubleEyelid;
  // Placing: each press takes the pointer's last position; the release counts the point.
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    f.mouse = kEyelids[n];
    // Thirty pixels right and down is clear of the points already placed; a press on one of those
    // would pick it up instead of placing the next.
    f.Press({kEyelids[n].x + 30, kEyelids[n].y + 30});  // where the button went down does not matter
    // The mode and the ringed point switch eyes at different steps. At n = 5 the mode is still the
    // first drag value, while the selection has already moved to point 0 of the second eye.
    EXPECT_EQ(f.editMode, n <= 5 ? EditMode::DragEyelidPoint : EditMode::DragEyelidPoint2);
    EXPECT_EQ(f.fields.eyelidPointIndex, n);
    EXPECT_EQ(f.panels.eyelidPoints[n].x, kEyelids[n].x);
    EXPECT_EQ(f.fields.eyelidSelected[n < 5 ? 0 : 1], n % 5);
    EXPECT_EQ(f.fields.eyelidSelected[n < 5 ? 1 : 0], -1);
    // These two lines stand in for the button release; without them the next press would find a
    // drag in progress and the old count.
    f.panels.eyelidCount = n + 1;
    f.editMode = EditMode::Eyelid;
  }
  // The tenth press still saw a count of 9, so no press has yet run with all points placed, and no
  // region has been built.
  EXPECT_EQ(f.fields.eyelidRegion, nullptr);
  // With 5 placed, a press on point 2 takes it for the first eye.
  PressFixture g;
  g.editMode = EditMode::Eyelid;
  g.PlaceEyelids(5);
  g.mouse = {91, 80};
  g.Press({90, 79});
  EXPECT_EQ(g.fields.eyelidPointIndex, 2);
  EXPECT_EQ(g.panels.eyelidSide, 1);
  // Picking up a placed point does not count as placing one.
  EXPECT_EQ(g.panels.eyelidCount, 5);
  // Editing: a point is moved to the pointer and ringed; the region is rebuilt at every press.
  f.mouse = {92, 75};
  // The count is now 10, so this press edits: point 2 moves from (90, 79) to the pointer at (92,
  // 75).
  f.Press({90, 79});
  EXPECT_EQ(f.editMode, EditMode::DragEyelidPoint);
  EXPECT_EQ(f.panels.eyelidPoints[2].y, 75);
  EXPECT_EQ(f.fields.eyelidSelected[0], 2);
  EXPECT_NE(f.fields.eyelidRegion, nullptr);
}

}  // namespace
