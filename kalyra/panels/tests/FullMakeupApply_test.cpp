// Applying a preset through the panel: the view's photo and overlays, the sweep, the history, and
// the worker's layers reaching the panel's store preset by preset.
#include <gtest/gtest.h>

#include "kalyra/panels/tests/FullMakeupFixture.h"

namespace {

using panels_test::Component;

class FullMakeupApply : public panels_test::FullMakeupPanelTest {
 protected:
  void SetUp() override {
    FullMakeupPanelTest::SetUp();
    panel.browser.Load(PresetCounts{2, 0}, {}, nullptr, {CString(L"a"), CString(L"b")});
    // Blush, lip colour and a powder area, each with something to copy.
    WritePreset(0, {Component(7, L"1"), Component(4, L"2"), Component(8, L"3")});
    WritePreset(1, {});
  }
  void GivePhoto() {
    photo = Photo();
    view.SetPhoto(photo.get());
    view.displayRect = CRect(100, 0, 500, 500);
  }
  // Preset n rendered at full size as the worker's job does, and handed over as its result is.
  void Deliver(int n) {
    std::unique_ptr<PresetRenderJob> job = panel.MakeRenderJob();
    BitmapPtr copy = Photo();
    BitmapPtr whole(job->Render(copy.get(), n, 1.0, 0, 0, true));
    panel.AddPresetThumbnail(n, SolidBitmap(8, 8, 0, 0, 0, 255), std::move(whole));
  }

  BitmapPtr photo;
};

TEST_F(FullMakeupApply, NoPhotoOrNoComponentsLeaveEverythingAlone) {
  MakeupLayer* marker = &view.blushLayer[0];
  history.records = {marker};
  view.editMode = EditMode::Lips;  // a mode the preset does not set
  panel.ApplyPreset(0);  // no photo yet
  GivePhoto();
  Deliver(0);
  Gdiplus::Bitmap* overlay = view.makeupOverlay.get();
  view.editMode = EditMode::Lips;                                  // a mode the preset does not set
  for (int n : {1, 7, -1, kPresetCapacity}) panel.ApplyPreset(n);  // no components, no file, out of range
  EXPECT_EQ(history.records, std::vector<MakeupLayer*>{marker});
  EXPECT_EQ(history.clears, 0);
  EXPECT_EQ(view.editMode, EditMode::Lips);
  EXPECT_EQ(view.makeupOverlay.get(), overlay);
  EXPECT_EQ(view.blushLayer[0].image, nullptr);
}

TEST_F(FullMakeupApply, AppliedPresetFillsTheLayersListsThemAndStartsTheSweep) {
  GivePhoto();
  Deliver(0);
  view.lipLinerLayer.image.reset(SolidBitmap(2, 2, 0, 0, 0, 255).release());  // earlier makeup
  panel.ApplyPreset(0);
  EXPECT_EQ(view.editMode, EditMode::Sweep);
  EXPECT_EQ(history.clears, 1);
  EXPECT_EQ(history.records, (std::vector<MakeupLayer*>{&view.blushLayer[0], &view.blushLayer[1], &view.lipLayer,
                                                        &view.powderLayer[3], &view.powderLayer2[3]}));
  EXPECT_EQ(view.lipLinerLayer.image, nullptr);
  EXPECT_EQ(view.lipLayer.strength, 80);
  EXPECT_EQ(panel.useStoredColors, 0);
  EXPECT_EQ(history.colorBarHides, 1);
  // The overlay shows the blush where the stored record lies.
  ASSERT_NE(view.makeupOverlay.get(), nullptr);
  const RECT& r = view.blushLayer[0].rect;
  EXPECT_GT(MaxAlpha(view.makeupOverlay.get()), 0);
  EXPECT_GT(AlphaAt(view.makeupOverlay.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2), 0);

  // The sweep: a thirtieth of the display's width a tick, from the left edge, until past it.
  view.sweepX = view.displayRect.left;
  int ticks = 0;
  while (view.sweepX <= view.displayRect.right && ticks < 100) panel.OnTimer(kSweepTimer), ++ticks;
  EXPECT_EQ(ticks, 31);
  EXPECT_EQ(view.editMode, EditMode::Sweep);
  // A display narrower than 30 pixels still ends its sweep.
  view.displayRect = CRect(0, 0, 10, 10);
  view.sweepX = 0;
  for (ticks = 0; view.sweepX <= 10 && ticks < 100; ++ticks) panel.OnTimer(kSweepTimer);
  EXPECT_EQ(ticks, 11);
}

TEST_F(FullMakeupApply, ANewPhotoClearsTheStoreAndTheRunFillsItPresetByPreset) {
  GivePhoto();
  Deliver(0);
  ASSERT_NE(panel.presetLayers.Record(PresetSlot::BlushLeft, 0)->image, nullptr);
  panel.MarkAllPending();
  EXPECT_EQ(panel.presetLayers.Record(PresetSlot::BlushLeft, 0)->image, nullptr);
  EXPECT_TRUE(panel.browser.Pending(0));
  // A click on the slot still loading only selects it.
  panel.layout = LayoutPresetBrowser(300, 680);
  const CPoint slot0 = panel.layout.slots[0].CenterPoint();
  panel.OnLButtonUp(0, slot0);
  EXPECT_EQ(panel.browser.selectedPreset, 0);
  EXPECT_EQ(history.clears, 0);
  EXPECT_EQ(history.panes, 0);
  // The worker's job keeps its layers; they reach the panel with the preset's thumbnail.
  std::unique_ptr<PresetRenderJob> job = panel.MakeRenderJob();
  BitmapPtr copy = Photo();
  BitmapPtr whole(job->Render(copy.get(), 0, 1.0, 0, 0, true));
  EXPECT_EQ(panel.presetLayers.Record(PresetSlot::BlushLeft, 0)->image, nullptr);
  panel.AddPresetThumbnail(0, SolidBitmap(8, 8, 0, 0, 0, 255), std::move(whole));
  EXPECT_NE(panel.presetLayers.Record(PresetSlot::BlushLeft, 0)->image, nullptr);
  EXPECT_FALSE(panel.browser.Pending(0));
  EXPECT_NE(panel.browser.WholePhoto(0), nullptr);
  // Clicked before the run has ended: applied, with the history pane shown first.
  panel.OnLButtonUp(0, slot0);
  EXPECT_EQ(history.panes, 1);
  EXPECT_EQ(history.clears, 1);
  EXPECT_EQ(history.records.size(), 5u);
  EXPECT_EQ(view.sweepX, view.displayRect.left);
  panel.FinishThumbnailRun(std::move(job));
}

}  // namespace
