/*
 * These tests pin down the arithmetic used when a photo is opened, cropped, marked up and
 * smoothed. Most are tables of plain inputs and results, chosen where integer truncation or a
 * limit decides the outcome. The face tests share one set of five key points: the control points
 * computed from them are checked first, then used to decide which feature a press lands on. Only
 * the smoothing steps keep state, so the order of calls matters there.
 */
#include "kalyra/intake/OpenPhotoRules.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/imaging/tests/ImagingFixtures.h"

namespace {

using imaging_test::PixelsOf;

bool Eq(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
// A macro rather than a function, so that a failure reports the caller's line and the expression
// as written. The point is evaluated several times, so it should have no side effects.
#define EXPECT_PT(p, X, Y) EXPECT_TRUE(Eq((p), POINT{X, Y})) << #p " = (" << (p).x << "," << (p).y << ")"

TEST(OpenPhotoRules, PhotosAreBroughtToAtMost900PixelsHighAndOthersLoseAPixelEachWay) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {
      {600, 900, 599, 899},    // 900 high is not resampled down to 900: one pixel less
      {700, 901, 699, 900},    // 700 * 900 / 901 = 699.2
      {1200, 1800, 600, 900},  // exact halving
      {901, 3000, 270, 900},   // 270.3 truncated
      {50, 20, 49, 19},
  };
  for (const Case& c : cases) {
    // Only heights above 900 are scaled, with the width truncated. The limit therefore has a small
    // jump: a photo 900 high ends at 899, one 901 high at 900.
    const SIZE s = NormalisedPhotoSize(c.w, c.h);
    EXPECT_EQ(s.cx, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(s.cy, c.wantH) << c.w << "x" << c.h;
  }
}

TEST(OpenPhotoRules, ExtensionsAreMatchedWithoutRegardToLetterCase) {
  // Extensions come without their dot and must match in full: a trailing space, a missing letter
  // or an extra one makes the file Other, as does an empty extension.
  for (const wchar_t* photo : {L"jpg", L"JPG", L"jpeg", L"JPEG", L"Jpeg", L"png", L"PNG", L"bmp", L"BMP"})
    EXPECT_EQ(ClassifyChosenFile(photo), ChosenFileKind::Photo) << CString(photo).str().size();
  for (const wchar_t* project : {L"olmk", L"OLMK"}) EXPECT_EQ(ClassifyChosenFile(project), ChosenFileKind::Project);
  for (const wchar_t* other : {L"", L"gif", L"tif", L"jpg ", L"jp", L"olmkx"})
    EXPECT_EQ(ClassifyChosenFile(other), ChosenFileKind::Other);
}

TEST(OpenPhotoRules, TheNoticeSitsOnTheMiddleOfThePhotoAreasHeight) {
  // A wide, low photo area: half its width would put the notice below the area.
  const CRect area(200, 0, 837, 490), display(40, 100, 600, 390);
  CRect band, line;
  NoticeRects(area, display, &band, &line);
  EXPECT_EQ(band, CRect(240, 230, 800, 260));
  EXPECT_EQ(line, CRect(200, 235, 837, 255));
  EXPECT_EQ(band.CenterPoint().y, area.CenterPoint().y);
}

TEST(OpenPhotoRules, TheCropFrameMapsOntoThePhotoByTheDisplayScale) {
  // 800 x 1000 shown at half size from (100, 10).
  const CRect display(100, 10, 500, 510);
  EXPECT_EQ(CropSourceRect(800, 1000, display, display), CRect(0, 0, 800, 1000));
  // The display's origin is subtracted before scaling by 800 / 400 = 2: left (150 - 100) * 2 =
  // 100, top (60 - 10) * 2 = 100, right 250 * 2 = 500, bottom 300 * 2 = 600.
  EXPECT_EQ(CropSourceRect(800, 1000, display, CRect(150, 60, 350, 310)), CRect(100, 100, 500, 600));
  // 3 : 2 horizontally: 40.5 and 121.5 truncate.
  EXPECT_EQ(CropSourceRect(600, 400, CRect(0, 0, 400, 400), CRect(27, 0, 108, 400)), CRect(40, 0, 161, 400));
  // Nothing shown: nothing to crop, no division by zero.
  EXPECT_TRUE(CropSourceRect(800, 1000, CRect(100, 10, 100, 510), display).IsRectEmpty());
}

TEST(OpenPhotoRules, ACornerHandleResizesTheFrameAboutItsCentreWithinThePhoto) {
  const CRect bounds(50, 50, 400, 400), frame(100, 100, 300, 300);
  struct Case {
    const char* what;
    CRect rect;
    // Corners count 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right. The opposite corner
    // moves by the same amount the other way, so one pixel of drag changes the width by two: 101
    // would become 99, which is refused. A refusal in one direction cancels both. Clamping comes
    // after the resize: corner 4 dragged by 80 gives 20 to 380, then 50 to 380, so the centre may
    // shift at the photo's edge.
    int corner, dx, dy;
    CRect want;
  } cases[] = {
      {"top-left in", frame, 1, 10, 10, CRect(110, 110, 290, 290)},
      {"top-left out", frame, 1, -10, -20, CRect(90, 80, 310, 320)},
      {"top-right out", frame, 2, 5, -5, CRect(95, 95, 305, 305)},
      {"bottom-left out", frame, 3, -5, 5, CRect(95, 95, 305, 305)},
      {"bottom-right in", frame, 4, -10, -10, CRect(110, 110, 290, 290)},
      {"101 wide cannot narrow", CRect(100, 100, 201, 300), 1, 1, 0, CRect(100, 100, 201, 300)},
      {"101 high cannot lower", CRect(100, 100, 300, 201), 4, 0, -1, CRect(100, 100, 300, 201)},
      {"either failing moves nothing", CRect(100, 100, 201, 300), 4, -1, 20, CRect(100, 100, 201, 300)},
      {"clamped to the photo", frame, 4, 80, 80, CRect(50, 50, 380, 380)},
      {"no such corner", frame, 0, 10, 10, frame},
  };
  for (const Case& c : cases) EXPECT_EQ(ResizeCropRect(c.rect, c.corner, c.dx, c.dy, bounds), c.want) << c.what;
}

// Eye corners (100, 200) and (300, 200), nose tip (200, 300), mouth corners (160, 360), (240, 360).
KeyPointSet ExampleKeys() { return {POINT{100, 200}, POINT{300, 200}, POINT{200, 300}, POINT{160, 360}, POINT{240, 360}}; }

TEST(OpenPhotoRules, FiveKeyPointsGiveTheControlPointsInFixedProportions) {
  ControlPointSet cp{};
  ControlPointsFromKeyPoints(ExampleKeys(), cp);
  // The example face is symmetrical about x = 200, so the x values of mirrored points add up to
  // 400: 140 and 260 here, 320 and 80, 290 and 110 further down the outline.
  EXPECT_PT(cp[0], 140, 170);
  EXPECT_PT(cp[1], 200, 160);
  EXPECT_PT(cp[2], 260, 170);
  EXPECT_PT(cp[3], 320, 200);
  EXPECT_PT(cp[4], 320, 300);
  EXPECT_PT(cp[5], 290, 385);
  EXPECT_PT(cp[6], 200, 405);  // between 5 and 7, which comes after it in the table
  EXPECT_PT(cp[7], 110, 385);
  EXPECT_PT(cp[8], 80, 300);
  EXPECT_PT(cp[10], 122, 213);
  EXPECT_PT(cp[11], 134, 213);
  EXPECT_PT(cp[13], 165, 205);
  EXPECT_PT(cp[14], 147, 187);
  EXPECT_PT(cp[16], 122, 187);  // the left upper lid 35/507 above the corner
  EXPECT_PT(cp[17], 235, 205);
  // Control points 21, 44, 48 and 52 are key points passed through unchanged.
  EXPECT_PT(cp[21], 300, 200);
  EXPECT_PT(cp[22], 278, 187);  // the right one 33/507
  // Brows: the left eye is 213 - 187 = 26 high, lifted 1.5 and 2 times.
  EXPECT_PT(cp[25], 165, 166);
  EXPECT_PT(cp[29], 100, 161);
  // Twice the eye height of 26 is 52, which lifts y 213 to 161.
  EXPECT_PT(cp[30], 122, 161);
  // Nose: g = 70, v = 300 - 213 = 87; 300 - 69.6 and 300 - 8.7 truncate.
  EXPECT_PT(cp[41], 182, 230);
  EXPECT_PT(cp[43], 165, 291);
  EXPECT_PT(cp[44], 200, 300);
  EXPECT_PT(cp[47], 218, 230);
  // Mouth: m = 80.
  EXPECT_PT(cp[48], 160, 360);
  EXPECT_PT(cp[49], 187, 348);
  EXPECT_PT(cp[52], 240, 360);
  EXPECT_PT(cp[54], 201, 377);
}

TEST(OpenPhotoRules, APressPicksFeaturesBeforeTheOutlineThatHoldsThem) {
  ControlPointSet cp{};
  ControlPointsFromKeyPoints(ExampleKeys(), cp);
  struct Case {
    POINT at;
    int group;
  } cases[] = {
      {{134, 200}, DragLeftEye},   // also inside the outline
      {{266, 200}, DragRightEye},
      {{134, 155}, DragLeftBrow},
      {{266, 155}, DragRightBrow},
      {{200, 272}, DragNose},
      {{200, 362}, DragMouth},
      {{95, 300}, DragOutline},  // cheek, away from every feature
      {{20, 20}, DragNone},
  };
  // The features lie inside the outline, so testing the outline first would swallow presses meant
  // for them.
  for (const Case& c : cases) EXPECT_EQ(FaceDragGroupAt(cp, c.at), c.group) << c.at.x << "," << c.at.y;
  // Starting at -1 shows that the call really fills both values.
  int first = -1, count = -1;
  EXPECT_TRUE(FaceDragGroupRange(DragNose, &first, &count));
  // The range indexes the control points, so the nose is 41 to 47.
  EXPECT_EQ(first, 41);
  EXPECT_EQ(count, 7);
  EXPECT_FALSE(FaceDragGroupRange(DragNone, &first, &count));
}

std::unique_ptr<Gdiplus::Bitmap> Picture(int w, int h, std::uint32_t seed) {
  return imaging_test::ToBitmap(imaging_test::MakePicture(w, h, seed, imaging_test::AlphaKind::Opaque), w, h);
}

TEST(OpenPhotoRules, SmoothingPilesUpAndUndoStepsBackOneAtATime) {
  auto base = Picture(40, 30, 7);
  SmoothingSteps s;
  ASSERT_TRUE(s.Reset(base.get()));
  // Pixels are copied out before any smoothing, to compare later states with.
  const auto original = PixelsOf(base.get());
  s.Smooth(SmoothingRadius(0));
  const auto once = PixelsOf(s.Photo());
  // The same radius again must still change the photo, which shows that a step works on the
  // previous result and not on the base.
  s.Smooth(SmoothingRadius(0));
  const auto twice = PixelsOf(s.Photo());
  EXPECT_NE(once, original);
  EXPECT_NE(twice, once);
  EXPECT_EQ(s.HistorySize(), 3u);  // the base, then each smoothing
  // Undo drops the newest entry and shows the one beneath it, so the history shrinks from 3 to 2
  // to 1. The third call removes the base's entry, reports false and leaves the photo as it is.
  EXPECT_TRUE(s.Undo());
  EXPECT_EQ(PixelsOf(s.Photo()), once);
  EXPECT_TRUE(s.Undo());
  EXPECT_EQ(PixelsOf(s.Photo()), original);
  EXPECT_FALSE(s.Undo());  // the last entry goes quietly
  EXPECT_EQ(s.HistorySize(), 0u);
  EXPECT_FALSE(s.Undo());
  EXPECT_EQ(PixelsOf(s.Photo()), original);
  // Smoothing still works after the history has been emptied, and Clear returns to the base in one
  // go.
  s.Smooth(SmoothingRadius(3));
  s.Clear();
  EXPECT_EQ(PixelsOf(s.Photo()), original);
  EXPECT_EQ(PixelsOf(s.Base()), original);
  // An index past the usable settings yields a radius of zero.
  EXPECT_EQ(SmoothingRadius(4), 0.0);
}

}  // namespace
