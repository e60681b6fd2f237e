// The main frame's hand-over of a new photo to the preset-thumbnail worker, with the worker's
// results posted to the in-memory desktop's user-interface thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "kalyra/app/FrameServices.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/tests/workers/FakePresetPanel.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace {
using namespace fake;

// The frame gets plain pointers to the view and the panel, so each test drives the real hand-over
// against a fake panel that records what arrives. Both are declared before the frame and therefore
// outlive it.
class PresetHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.view = &view;
    frame.presetPanel = &panel;
  }

  // Photo and points change inside the callback, so the frame decides when the old ones are
  // replaced. The red value marks the photo: Expected looks for the same value in every result.
  void NewPhoto(BYTE red, const ControlPointSet& points) {
    frame.HandOverNewPhoto([&] {
      view.presetPhoto = Photo(1000, 900, red);
      view.controlPoints = points;
    });
  }
  // Results are posted to this thread, so without pumping the state would never reach 2. After ten
  // seconds it answers false, which the callers turn into a failed test instead of a hang.
  bool PumpUntilFinished() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frame.thumbnailThreadState != 2) {
      if (std::chrono::steady_clock::now() > end) return false;
      desktop.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Comparing whole vectors checks order as well as content: a missing, repeated or stale result
  // makes them differ.
  std::vector<Result> Expected(BYTE red, bool whole) const {
    std::vector<Result> r;
    for (int i = 0; i < panel.count; ++i) r.push_back({i, red, whole});
    return r;
  }

  platform::headless::HeadlessDesktop desktop;
  FakePanel panel{8};
  CKalyraView view;
  CMainFrame frame;
};

TEST_F(PresetHandOver, ThePhotosThumbnailsAndCropReachThePanelAndTheFrame) {
  EXPECT_EQ(frame.thumbnailThreadState, 0);
  panel.pending.assign(8, false);
  NewPhoto(90, Box(100, 100, 200, 240));
  EXPECT_EQ(frame.thumbnailThreadState, 1);
  EXPECT_EQ(panel.pending, std::vector<bool>(8, true));
  ASSERT_TRUE(PumpUntilFinished());
  EXPECT_EQ(panel.thumbnails, Expected(90, false));
  EXPECT_EQ(panel.wholePhotos, Expected(90, true));
  EXPECT_EQ(panel.pending, std::vector<bool>(8, false));
  EXPECT_EQ(std::count(panel.events.begin(), panel.events.end(), "discard"), 0);
  ASSERT_NE(frame.presetCrop, nullptr);
  // The numbers fit a 200 by 240 box at (100, 100) with an eighth added on each side: 25 and 30
  // give 250 by 300 at (75, 70), and scale 0.4 makes that 100 by 120.
  EXPECT_EQ(frame.presetCrop->GetWidth(), 100u);
  EXPECT_EQ(frame.presetCrop->GetHeight(), 120u);
  EXPECT_EQ(frame.presetCropLeft, 75);
  EXPECT_EQ(frame.presetCropTop, 70);
  EXPECT_DOUBLE_EQ(frame.presetCropScale, 0.4);
  EXPECT_FALSE(frame.webTipWorker.Started());
}

TEST_F(PresetHandOver, ANewPhotoWhileTheWorkerRunsDropsTheOldResults) {
  panel.gate = std::make_shared<Gate>();
  // The worker reaches the gate partway through the eight presets, so the second photo arrives
  // during a run.
  panel.gate->index = 2;
  NewPhoto(10, Box(100, 100, 200, 240));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!panel.gate->entered && std::chrono::steady_clock::now() < end) {
    desktop.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(panel.gate->entered);
  // Opened before the next hand-over, because a worker still held here could not end its run.
  // Dropping the pointer leaves the second run without a gate.
  panel.gate->release = true;
  panel.gate.reset();
  NewPhoto(20, Box(300, 200, 100, 120));
  EXPECT_EQ(frame.thumbnailThreadState, 1);
  EXPECT_EQ(std::count(panel.events.begin(), panel.events.end(), "discard"), 1);
  ASSERT_TRUE(PumpUntilFinished());
  EXPECT_EQ(panel.thumbnails, Expected(20, false));
  EXPECT_EQ(panel.wholePhotos, Expected(20, true));
  EXPECT_EQ(std::count(panel.events.begin(), panel.events.end(), "finish"), 1);
  // An eighth of 100 is 12.5, and 300 less that comes out as 288; 200 less 15 is 185.
  EXPECT_EQ(frame.presetCropLeft, 288);
  EXPECT_EQ(frame.presetCropTop, 185);
  // A finished run is not stopped by the next photo: nothing is discarded.
  NewPhoto(30, Box(100, 100, 200, 240));
  EXPECT_EQ(std::count(panel.events.begin(), panel.events.end(), "discard"), 1);
  ASSERT_TRUE(PumpUntilFinished());
  EXPECT_EQ(panel.thumbnails, Expected(30, false));
}

// Services that ask for the daily web-tip update, with a database that cannot open (the attempt
// ends before any request).
class DueWebTips : public FrameServices {
 public:
  std::optional<WebTipSettings> DailyWebTipUpdate() override {
    ++asked;
    WebTipSettings s;
    s.databasePath = L"\\no-such-kalyra-folder\\RarEruver.db";
    s.serviceUrl = L"http://127.0.0.1:1/";
    return s;
  }
  int asked = 0;
};

TEST_F(PresetHandOver, OnlyACompleteRunStartsTheWebTipUpdateTheServicesAskFor) {
  DueWebTips due;
  frame.services = &due;
  NewPhoto(50, Box(100, 100, 200, 240));
  EXPECT_EQ(due.asked, 0);
  ASSERT_TRUE(PumpUntilFinished());
  EXPECT_EQ(due.asked, 1);
  EXPECT_TRUE(frame.webTipWorker.Started());
}

TEST_F(PresetHandOver, WithoutAPanelNothingRuns) {
  frame.presetPanel = nullptr;
  NewPhoto(40, Box(100, 100, 200, 240));
  // The state goes straight to finished, so code waiting for it does not wait for a worker that
  // was never started.
  EXPECT_EQ(frame.thumbnailThreadState, 2);
  EXPECT_FALSE(frame.presetWorker.Running());
  EXPECT_TRUE(panel.events.empty());
}

}  // namespace
