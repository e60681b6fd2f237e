// The view's double-eyelid render: it reads the panel's settings and the skin's template file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kalyra/bars/tests/PaintFixture.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/Path.h"

namespace {

namespace fs = std::filesystem;

// The view's render reads the panel and the skin's template file.
class DoubleEyelidViewTest : public PaintTest {
 protected:
  CChildDlgShuangYanPi panel{own.context};
  fs::path folder;

  void SetUp() override {
    PaintTest::SetUp();
    ReplaceBitmap(view.workPhoto, MakeBitmap(200, 120, kPhoto).release());
    // The links run both ways: the bar leads to the panel whose settings the render reads, and the
    // panel's slider handlers need the view to rebuild the creases.
    bar.eyelid.eyelidPanel = &panel;
    panel.view = &view;
    // The process id keeps parallel test processes apart. Tests within one process reuse the same
    // path, so TearDown has to remove the folder.
    folder = fs::temp_directory_path() / ("eyelid-" + std::to_string(::getpid()));
    fs::create_directories(folder / "SkinBag" / "Default");
    platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string() + "/"));
    auto templ = MakeBitmap(60, 10, {60, 60, 60, 255});
    Gdiplus::CLSID bmp;
    // A fatal failure here or in the save below keeps the test body from running, so no test works
    // without its template by accident.
    ASSERT_TRUE(Gdiplus::FindEncoderByMime(L"image/bmp", &bmp));
    ASSERT_EQ(templ->Save(platform::ProgramPath((folder / "SkinBag/Default/x.bmp").string()).c_str(), &bmp),
              Gdiplus::Ok);
    // A negative entry ends a point list. The first list holds three points and the second two;
    // the {9, 9} entries behind the second list's end are there to show that they are ignored.
    const POINT first[5] = {{40, 50}, {60, 44}, {80, 50}, {-1, -1}, {-1, -1}};
    const POINT second[5] = {{120, 50}, {150, 46}, {-1, -1}, {9, 9}, {9, 9}};
    std::copy(first, first + 5, panel.firstEyelidPoints);
    std::copy(second, second + 5, panel.secondEyelidPoints);
  }
  void TearDown() override {
    // The program folder is set through a free function and outlives the fixture, so it is reset
    // before the folder it names is deleted.
    platform::SetProgramFolderForTesting(L"");
    fs::remove_all(folder);
    PaintTest::TearDown();
  }
};

TEST_F(DoubleEyelidViewTest, RendersBothCreasesFromThePanel) {
  view.RenderDoubleEyelid();
  EXPECT_EQ(view.paintMargin, 24);
  // The rectangle is the bounds of the points, widened by the thickness at the left and top and by
  // twice the thickness at the right and bottom. With thickness 15 and bounds 40..80 by 44..50
  // that gives 40-15=25, 44-15=29, 80+30=110 and 50+30=80.
  EXPECT_EQ(view.eyelidLayerRect[0], (RECT{25, 29, 110, 80}));
  EXPECT_EQ(view.eyelidRects[0], (RECT{40, 34, 80, 50}));
  EXPECT_EQ(view.eyelidLayerRect[1], (RECT{105, 31, 180, 80}));  // two points: the third entry ends the list
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(view.eyelidLayer[i], nullptr);
    EXPECT_EQ(static_cast<int>(view.eyelidLayer[i]->GetWidth()), view.eyelidLayerRect[i].Width());
    EXPECT_EQ(static_cast<int>(view.eyelidLayer[i]->GetHeight()), view.eyelidLayerRect[i].Height());
    EXPECT_GT(CountAlpha(view.eyelidLayer[i].get()), 0);
    ASSERT_NE(view.eyelidSource[i], nullptr);
    // The source must be a bitmap of its own with equal pixels, not a second handle to the layer.
    EXPECT_NE(view.eyelidSource[i], view.eyelidLayer[i]);
    EXPECT_EQ(AllPixels(view.eyelidSource[i].get()), AllPixels(view.eyelidLayer[i].get()));
  }
  // The compositor shows a crease only while its eyelid is visible.
  view.eyelidLayerVisible[1] = 1;
  view.ComposeMakeupLayers();
  // Each sample point lies in one layer rectangle only: x = 60 is left of the second, which starts
  // at 105, and x = 135 is right of the first, which ends at 110. Neither crease can therefore
  // stand in for the other.
  EXPECT_EQ(PixelAt(view.makeupOverlay.get(), 60, 47)[3], 0);
  EXPECT_GT(PixelAt(view.makeupOverlay.get(), 135, 52)[3], 0);
}

// The first crease is compared by object, pixels and rectangle, so rebuilding it with an identical
// result would fail too.
TEST_F(DoubleEyelidViewTest, TheSelectorKeepsTheOtherCrease) {
  view.RenderDoubleEyelid();
  Gdiplus::Bitmap* first = view.eyelidLayer[0].get();
  const std::vector<Px> firstPixels = AllPixels(first);
  const RECT firstRect = view.eyelidLayerRect[0];
  // 2 limits the render to the second crease, 1 to the first, and 0 renders both. The strength is
  // changed as well, so a first crease rendered by mistake would come out transparent and be
  // noticed.
  panel.editedEyelid = 2;
  panel.eyelidStrength = 0;
  panel.secondEyelidPoints[1] = {160, 40};
  view.RenderDoubleEyelid();
  EXPECT_EQ(view.eyelidLayer[0].get(), first);
  EXPECT_EQ(AllPixels(first), firstPixels);
  EXPECT_EQ(view.eyelidLayerRect[0], firstRect);
  // Moving the second point to (160, 40) changes the bounds to 120..160 by 40..50, hence 40-15=25
  // at the top and 160+30=190 at the right.
  EXPECT_EQ(view.eyelidLayerRect[1], (RECT{105, 25, 190, 80}));
  EXPECT_EQ(CountAlpha(view.eyelidLayer[1].get()), 0);  // strength 0
}

TEST_F(DoubleEyelidViewTest, SlidersRebuildBothCreasesOnceTheFirstExists) {
  panel.editedEyelid = 1;
  panel.thicknessSlider.SetPos(5);
  panel.OnSliderThickness(nullptr, nullptr);
  EXPECT_EQ(panel.eyelidThickness, 15.0);  // no crease yet: nothing stored
  EXPECT_EQ(view.eyelidLayer[0], nullptr);

  view.RenderDoubleEyelid();  // the first crease only
  ASSERT_NE(view.eyelidLayer[0], nullptr);
  EXPECT_EQ(view.eyelidLayer[1], nullptr);
  // The slider still stands at 5. This time the first crease exists, so the handler stores the
  // value, sets the selector back to 0 and renders, which also creates the second crease that was
  // absent until now.
  panel.OnSliderThickness(nullptr, nullptr);
  EXPECT_EQ(panel.eyelidThickness, 5.0);
  EXPECT_EQ(panel.editedEyelid, 0);
  // The same widening with thickness 5: 40-5=35, 44-5=39, 80+10=90 and 50+10=60.
  EXPECT_EQ(view.eyelidLayerRect[0], (RECT{35, 39, 90, 60}));
  EXPECT_EQ(view.eyelidLayerRect[1], (RECT{115, 41, 160, 60}));

  panel.strengthSlider.SetPos(0);
  panel.OnSliderStrength(nullptr, nullptr);
  EXPECT_EQ(CountAlpha(view.eyelidLayer[0].get()), 0);
  panel.sizeSlider.SetPos(40);
  panel.OnSliderSize(nullptr, nullptr);
  EXPECT_EQ(view.paintMargin, 40);
}

TEST_F(DoubleEyelidViewTest, TooFewOrCoincidingPointsLeaveTheCreaseAsItWas) {
  panel.firstEyelidPoints[1] = {-1, -1};                      // one point
  // The second list still has two entries, so this covers points without any extent rather than a
  // list that is too short.
  panel.secondEyelidPoints[1] = panel.secondEyelidPoints[0];  // coinciding points
  view.RenderDoubleEyelid();
  EXPECT_EQ(view.eyelidLayer[0], nullptr);
  EXPECT_EQ(view.eyelidLayer[1], nullptr);
  EXPECT_EQ(view.eyelidLayerRect[0], (RECT{}));

  // Without the template the crease is transparent; without a photo nothing happens.
  fs::remove(folder / "SkinBag/Default/x.bmp");
  panel.firstEyelidPoints[1] = {60, 44};
  view.RenderDoubleEyelid();
  ASSERT_NE(view.eyelidLayer[0], nullptr);
  EXPECT_EQ(CountAlpha(view.eyelidLayer[0].get()), 0);
  ReplaceBitmap(view.workPhoto, nullptr);
  // The pointer is compared after the render, so even a replacement by an equally transparent
  // crease would count as a change.
  Gdiplus::Bitmap* kept = view.eyelidLayer[0].get();
  view.RenderDoubleEyelid();
  EXPECT_EQ(view.eyelidLayer[0].get(), kept);
}

TEST_F(DoubleEyelidViewTest, TenClicksOnThePhotoPlaceThePanelsPointsAndRenderBothCreases) {
  // Clears the points from SetUp, so that those found at the end can only come from the clicks.
  for (int i = 0; i < kEyelidPointCount; ++i) panel.firstEyelidPoints[i] = panel.secondEyelidPoints[i] = {-1, -1};
  bar.currentFeature = kTabDoubleEyelid;
  view.panelLink = &bar.viewSide;
  // At 100 percent, with the display rectangle at the origin and as large as the photo, client and
  // photo coordinates coincide, so the clicks can be compared with the stored points directly.
  view.displayRect = CRect(0, 0, 200, 120);
  view.zoomPercent = 100;
  view.editMode = EditMode::Eyelid;
  view.eyelidDrawing = 1;
  view.eyelidLayerVisible[0] = view.eyelidLayerVisible[1] = 1;
  const POINT clicks[10] = {{40, 50}, {50, 45}, {60, 43}, {70, 45}, {80, 50},
                            {120, 50}, {130, 45}, {140, 43}, {150, 45}, {160, 50}};
  for (int i = 0; i < 10; ++i) {
    view.OnMouseMove(0, CPoint(clicks[i].x, clicks[i].y));  // a press places the point under the pointer
    view.OnLButtonDown(MK_LBUTTON, CPoint(clicks[i].x, clicks[i].y));
    view.OnLButtonUp(0, CPoint(clicks[i].x, clicks[i].y));
    EXPECT_EQ(panel.pointCount, i + 1);
    // The fifth click already completes the first list, yet the render waits until both lists are
    // full.
    if (i < 9) {
      EXPECT_EQ(view.eyelidLayer[0], nullptr) << "no crease before the tenth point";
    }
  }
  // Clicks 0 to 4 fill the first list and clicks 5 to 9 the second, in the order they were made;
  // click 7, for example, becomes entry 2 of the second list.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(panel.firstEyelidPoints[i], clicks[i]);
    EXPECT_EQ(panel.secondEyelidPoints[i], clicks[5 + i]);
  }
  ASSERT_NE(view.eyelidLayer[0], nullptr);
  ASSERT_NE(view.eyelidLayer[1], nullptr);
  EXPECT_GT(CountAlpha(view.eyelidLayer[0].get()), 0);
  EXPECT_GT(CountAlpha(view.eyelidLayer[1].get()), 0);
  EXPECT_EQ(panel.editedEyelid, 0);
  view.panelLink = nullptr;
}

}  // namespace
