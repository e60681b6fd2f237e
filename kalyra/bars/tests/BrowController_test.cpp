// The eyebrow controllers: the brow picture's path, the record pair and its names, the drawn
// brows' test of the brows against the photo's edges, and what the preset variant leaves alone.
#include <gtest/gtest.h>

#include "kalyra/app/EditModes.h"
#include "kalyra/bars/BrowPictures.h"
#include "kalyra/bars/tests/ControllerFixture.h"
#include "kalyra/testing/ImageFiles.h"

namespace {

TEST(BrowPictures, OnlyTheMaterialPartOfThePathIsRewritten) {
  struct Case {
    const wchar_t* path;
    const wchar_t* picture;
    const wchar_t* material;
  } cases[] = {
      {L"C:\\Kalyra\\Shangzhuang\\Meibi\\mb01.jpg", L"C:\\Kalyra\\Shangzhuang\\Meibi\\png\\mb01.png", L"mb01.jpg"},
      // The program folder's own "jpg" and "Meibi" stay.
      {L"D:\\jpg\\Meibi\\Kalyra\\Shangzhuang\\Meibi\\mb12.jpg", L"D:\\jpg\\Meibi\\Kalyra\\Shangzhuang\\Meibi\\png\\mb12.png",
       L"mb12.jpg"},
      {L"/tmp/kalyra-jpg-Meibi-1\\Shangzhuang\\Meibi\\mb02.png",
       L"/tmp/kalyra-jpg-Meibi-1\\Shangzhuang\\Meibi\\png\\mb02.png", L"mb02.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrowPicturePath(c.path), CString(c.picture)) << c.path;
    EXPECT_EQ(BrowMaterialName(c.path), CString(c.material)) << c.path;
  }
  struct Name {
    const wchar_t* name;
    bool plain;
  } names[] = {{L"mb01.jpg", true}, {L"sub\\mb01.jpg", true}, {L"..\\..\\secret.png", false},
               {L"a\\..\\b.jpg", false}, {L"\\etc\\x.png", false}, {L"/etc/x.png", false},
               {L"C:\\x.png", false}, {L"", false}, {L"mb..01.jpg", true}};
  for (const Name& n : names) EXPECT_EQ(IsPlainBrowFileName(n.name), n.plain) << n.name;
}

class BrowController : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // Thumbnails and the full-size picture of the first: red on its left half, blue on its right.
    std::filesystem::create_directories(root_ / "Shangzhuang/Meibi/png");
    std::filesystem::create_directories(root_ / "Shangzhuang/Meibi/compute_draw");
    auto thumb = MakeBitmap(20, 20, Px{90, 90, 90, 255});
    for (const char* name : {"Shangzhuang/Meibi/mb01.jpg", "Shangzhuang/Meibi/mb02.jpg"})
      ASSERT_TRUE(SaveImageFile(thumb.get(), (root_ / name).string(), L"image/jpeg"));
    auto picture = MakeBitmap(40, 10, Px{0, 0, 255, 255});
    for (int y = 0; y < 10; ++y)
      for (int x = 20; x < 40; ++x) SetPixelAt(picture.get(), x, y, Px{255, 0, 0, 255});
    ASSERT_TRUE(SaveImageFile(picture.get(), (root_ / "Shangzhuang/Meibi/png/mb01.png").string()));
    ASSERT_TRUE(SaveImageFile(picture.get(), (root_ / "Shangzhuang/Meibi/png/mb02.png").string()));
    bar.currentFeature = kTabEyebrows;
    bar.panelSet.eyebrowPanel.LoadThumbnails(AppFolderPath + L"\\Shangzhuang\\Meibi", 0);
  }
  void Drawn(int shape) {
    bar.panelSet.eyebrowPanel.currentTab = 1;
    bar.brows.ApplyEyebrowTemplate(shape);
  }
};

TEST_F(BrowController, APictureBrowAndItsMirrorFromThePngFolder) {
  MaterialGrid& grid = bar.panelSet.eyebrowPanel.grid;
  ASSERT_EQ(grid.Count(), 2);
  // The list shows the last file first: item 1 is mb01.jpg, number 070101.
  ASSERT_TRUE(grid.thumbnailPaths[1].Find(L"mb01.jpg") >= 0);
  bar.brows.ApplyEyebrowTemplate(1);
  ASSERT_EQ(Names().size(), 2u);
  const CString label = L"070101";
  // Left brow first, so the right one stands on top and is selected; both at strength 80.
  EXPECT_EQ(records.history.visibleRecords[0], &view.browLayer[1]);
  EXPECT_EQ(records.history.visibleRecords[1], &view.browLayer[0]);
  EXPECT_EQ(view.browLayer[0].name, Text("KYBarLeftTip30") + L"--" + label);
  EXPECT_EQ(view.browLayer[1].name, Text("KYBarLeftTip31") + L"--" + label);
  EXPECT_EQ(records.history.selectedRecord, 0);
  for (MakeupLayer& brow : view.browLayer) {
    EXPECT_EQ(brow.strength, 80);
    EXPECT_EQ(brow.materialName, CString(L"mb01.jpg"));
    ASSERT_NE(brow.image, nullptr);
    ASSERT_NE(brow.sourceImage, nullptr);
  }
  Gdiplus::Bitmap* left = view.browLayer[0].sourceImage.get();
  Gdiplus::Bitmap* right = view.browLayer[1].sourceImage.get();
  const int lh = static_cast<int>(left->GetHeight()), rw = static_cast<int>(right->GetWidth());
  EXPECT_GT(PixelAt(left, 1, lh / 2)[2], 200);       // red at the left brow's left end
  EXPECT_GT(PixelAt(right, rw - 2, lh / 2)[2], 200);  // and at the mirrored brow's right end
  EXPECT_EQ(view.browShape, 1);
  EXPECT_TRUE(colorBar.visible);

  // A second template renames both records and adds none.
  bar.brows.ApplyEyebrowTemplate(0);
  ASSERT_EQ(Names().size(), 2u);
  EXPECT_EQ(view.browLayer[1].name, Text("KYBarLeftTip31") + L"--" + CString(L"070102"));
  EXPECT_EQ(view.browLayer[0].materialName, CString(L"mb02.jpg"));
  // An index outside the list does nothing.
  bar.brows.ApplyEyebrowTemplate(2);
  bar.brows.ApplyEyebrowTemplate(-1);
  EXPECT_EQ(view.browLayer[0].materialName, CString(L"mb02.jpg"));
  EXPECT_EQ(view.browShape, 0);
}

TEST_F(BrowController, DrawnBrowsStopWhenTheBrowsLeaveThePhoto) {
  struct Case {
    const char* what;
    int point;  // landmark moved, -1 none
    int x, y;   // its new place; the photo is 400 wide
    bool drawn;
  } cases[] = {
      {"inside", -1, 0, 0, true},
      {"left brow's point 4 left of the photo", 40, -1, 100, false},
      {"left brow's point 2 above the photo", 38, 150, -1, false},
      {"right brow's first point beyond the right edge", 28, 401, 100, false},
      {"right brow's first point on the right edge", 28, 400, 100, true},
      {"left brow's point 4 on the left edge", 40, 0, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    records.history.ClearAllRecords();
    for (MakeupLayer& brow : view.browLayer) ResetMakeupLayer(brow);
    UseDefaultFace(1.0);
    if (c.point >= 0) view.landmarks[static_cast<size_t>(c.point)] = POINT{c.x, c.y};
    ReplaceBitmap(view.workPhoto, MakeBitmap(400, 520, Px{120, 140, 170, 255}).release());
    Drawn(2);
    EXPECT_EQ(view.browShape, 2);
    if (c.drawn) {
      ASSERT_EQ(Names().size(), 2u);
      EXPECT_EQ(view.browLayer[0].name, Text("KYBarLeftTip30") + L"--" + Text("KYBarLeftTip00") + L"2");
      EXPECT_EQ(view.browLayer[1].name, Text("KYBarLeftTip31") + L"--" + Text("KYBarLeftTip00") + L"2");
      EXPECT_GT(CountAlpha(view.browLayer[0].image.get()), 0);
      EXPECT_EQ(view.browLayer[0].materialName, CString());
    } else {
      // Nothing is made, so no record points at an empty brow.
      EXPECT_TRUE(Names().empty());
      EXPECT_EQ(view.browLayer[0].image, nullptr);
      EXPECT_EQ(view.browLayer[1].image, nullptr);
    }
  }
}

TEST_F(BrowController, ThePresetVariantLeavesShapeAndColourBarAlone) {
  view.browShape = 3;
  bar.currentFeature = kTabFullMakeup;
  bar.brows.ApplyEyebrowTemplateByName(1, L"", L"", 1);
  EXPECT_EQ(view.browShape, 3);
  EXPECT_FALSE(colorBar.visible);
  ASSERT_EQ(Names().size(), 2u);
  EXPECT_EQ(view.browLayer[1].name, Text("KYBarLeftTip31") + L"--" + Text("KYBarLeftTip00") + L"1");
  // Picture brows by file name, labelled by the caller.
  bar.brows.ApplyEyebrowTemplateByName(0, L"070105", L"mb01.jpg", 0);
  EXPECT_EQ(view.browLayer[0].name, Text("KYBarLeftTip30") + L"--" + CString(L"070105"));
  EXPECT_EQ(view.browLayer[0].materialName, CString(L"mb01.jpg"));
  EXPECT_GT(CountAlpha(view.browLayer[0].image.get()), 0);
  // A name reaching out of the brow folder loads nothing.
  bar.brows.ApplyEyebrowTemplateByName(0, L"x", L"..\\png\\mb01.png", 0);
  EXPECT_EQ(CountAlpha(view.browLayer[0].image.get()), 0);
  EXPECT_EQ(Names().size(), 2u);
  EXPECT_EQ(view.browShape, 3);
  EXPECT_FALSE(colorBar.visible);
}

TEST_F(BrowController, APictureBrowOnASecondPhotoSitsOnTheSecondFace) {
  view.panelLink = &bar.viewSide;
  bar.brows.ApplyEyebrowTemplate(1);
  ASSERT_NE(view.browLayer[0].image, nullptr);
  const RECT firstLeft = view.browLayer[0].rect;
  // The second photo's face is half as large again, so every brow point lies elsewhere.
  UseDefaultFace(1.5);
  auto second = MakeBitmap(600, 780, Px{110, 130, 160, 255});
  view.SetPhoto(second.get());
  bar.brows.ApplyEyebrowTemplate(1);
  for (int side = 0; side < 2; ++side) {
    const MakeupLayer& brow = view.browLayer[side];
    ASSERT_EQ(brow.points.size(), 8u) << side;
    for (int k = 0; k < 8; ++k) {
      const POINT c = view.controlPoints[(side == 0 ? 25 : 33) + k];
      EXPECT_EQ(brow.points[k].x, c.x) << side << "/" << k;
      EXPECT_EQ(brow.points[k].y, c.y) << side << "/" << k;
    }
  }
  EXPECT_GT(view.browLayer[0].rect.top, firstLeft.top);
  view.panelLink = nullptr;
}

TEST_F(BrowController, ABrowPointDraggedAfterATemplateStaysForTheNextTemplate) {
  view.panelLink = &bar.viewSide;
  view.displayRect = CRect(0, 0, 400, 520);
  view.zoomPercent = 100;
  bar.brows.ApplyEyebrowTemplate(1);
  const ControlPointSet before = view.controlPoints;
  // The left brow's middle point, pressed in its handle and dragged 7 pixels up.
  const POINT held = before[25 + 2];
  view.editMode = EditMode::Brows;
  view.editHandlesShown = 1;
  view.OnLButtonDown(MK_LBUTTON, CPoint(held.x, held.y));
  ASSERT_EQ(view.editMode, EditMode::DragBrowPoint);
  view.OnMouseMove(MK_LBUTTON, CPoint(held.x, held.y - 7));
  view.OnLButtonUp(0, CPoint(held.x, held.y - 7));
  int moved = -1;
  for (int i = 25; i < 41; ++i)
    if (view.controlPoints[i].y != before[i].y || view.controlPoints[i].x != before[i].x) {
      ASSERT_EQ(moved, -1) << "one point moves";
      moved = i;
    }
  ASSERT_GE(moved, 25);
  bar.brows.ApplyEyebrowTemplate(0);
  const int side = moved < 33 ? 0 : 1, k = (moved - 25) % 8;
  ASSERT_EQ(view.browLayer[side].points.size(), 8u);
  EXPECT_EQ(view.browLayer[side].points[k].x, view.controlPoints[moved].x);
  EXPECT_EQ(view.browLayer[side].points[k].y, view.controlPoints[moved].y) << "the brow snapped back";
  view.panelLink = nullptr;
}

}  // namespace
