// A preset applied through the full-makeup panel with the bars' link: the right bar's history
// list holds its records in file order, the left bar takes the lip mode and the lens template.
#include <gtest/gtest.h>

#include "kalyra/bars/CBarRight.h"
#include "kalyra/bars/FullMakeupLink.h"
#include "kalyra/panels/tests/FullMakeupFixture.h"

namespace {

Keys Component(int kind, const std::wstring& number) {
  return {{L"CZSTYLE", std::to_wstring(kind)}, {L"CZNUM", number}, {L"colorA", L"70"},
          {L"color0_0", L"200"},               {L"color1_0", L"80"}, {L"color2_0", L"100"}, {L"color_num", L"1"}};
}

// The panel's own fixture with the bars' link in place of its stand-in history list.
class FullMakeupHistory : public panels_test::FullMakeupPanelTest {
 protected:
  void SetUp() override {
    FullMakeupPanelTest::SetUp();
    frame.barColor = &colorBar;
    view.colorBar = &colorBar;
    left.colorBar = &colorBar;
    left.kalyraView = &view;
    left.mainFrame = &frame;
    photo = Photo();
    view.SetPhoto(photo.get());
    panel.barLink = &link;
  }
  // Preset n rendered by the worker's job and handed to the panel with its thumbnail.
  void Render(int n) {
    std::unique_ptr<PresetRenderJob> job = panel.MakeRenderJob();
    BitmapPtr copy = Photo();
    BitmapPtr whole(job->Render(copy.get(), n, 1.0, 0, 0, true));
    panel.AddPresetThumbnail(n, SolidBitmap(8, 8, 0, 0, 0, 255), std::move(whole));
  }

  OwnProgramContext own;
  CBarColor colorBar{own.context};
  CBarLeft left{own.context};
  CBarRight right{own.context};
  FullMakeupLink link{left, right, colorBar};
  BitmapPtr photo;
};

TEST_F(FullMakeupHistory, TheHistoryListHoldsThePresetsRecordsInFileOrder) {
  WritePreset(0, {Component(4, L"1"), Component(7, L"2"), Component(5, L"0"), Component(8, L"4")});
  WritePreset(1, {Component(7, L"3")});
  panel.browser.Load(PresetCounts{2, 0}, {}, nullptr, {CString(L"a"), CString(L"b")});
  Render(0);
  Render(1);
  panel.ApplyPreset(0);
  // The list shows the newest first.
  const MakeupLayerList expected = {&view.powderLayer2[4], &view.powderLayer[4], &view.lipLinerLayer,
                                    &view.blushLayer[1],   &view.blushLayer[0],  &view.lipLayer};
  EXPECT_EQ(right.recordList.history.visibleRecords, expected);
  EXPECT_EQ(left.lipMode, LipMode::Liner);
  // Another preset replaces the list and the layers.
  panel.ApplyPreset(1);
  EXPECT_EQ(right.recordList.history.visibleRecords, (MakeupLayerList{&view.blushLayer[1], &view.blushLayer[0]}));
  EXPECT_EQ(right.recordList.history.UndoneCount(), 0);
  EXPECT_EQ(view.lipLayer.image, nullptr);
  EXPECT_EQ(view.powderLayer[4].image, nullptr);
}

TEST_F(FullMakeupHistory, BrowsByNumberCoverTheNaturalOnesAndAreListedOnce) {
  WritePreset(0, {Component(3, L"5"), Component(3, L"6")});
  panel.browser.Load(PresetCounts{1, 0}, {}, nullptr, {CString(L"a")});
  Render(0);
  panel.ApplyPreset(0);
  EXPECT_EQ(right.recordList.history.visibleRecords, (MakeupLayerList{&view.browLayer[1], &view.browLayer[0]}));
  for (const MakeupLayer& brow : view.browLayer) {
    ASSERT_NE(brow.image, nullptr);
    ASSERT_NE(brow.sourceImage, nullptr);
    EXPECT_NE(brow.image, brow.sourceImage);
    EXPECT_EQ(brow.name.Right(3), CString(L"--6"));  // texts absent here: the suffix is the number
  }
  // The left brow keeps the component's colour for the computed brows.
  EXPECT_EQ(view.browLayer[0].colors[0], 0x6450C8u);
}

}  // namespace
