/*
 * Checks how a face box on a photo becomes a crop and how a background worker turns that crop and
 * the whole photo into preset thumbnails. The worker tests start a PresetThumbnailWorker on a fake
 * panel, and its results travel through a UiQueue that runs them on the test thread only when a
 * test drains it. So the tests can stop, restart or destroy the worker while results still wait.
 * The red value of a photo shows up in its results and tells which run they came from.
 */
#include "kalyra/app/PresetThumbnailWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "kalyra/app/tests/workers/FakePresetPanel.h"
#include "kalyra/app/tests/workers/UiQueue.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using namespace fake;

// The face box grows by an eighth of its size on each side, is cut to the photo and is scaled down
// to 120 pixels in height if it is taller. A 200 x 240 box at (100, 100) gains 25 and 30 pixels,
// which gives 250 x 300 from (75, 70) and, at 0.4, 100 x 120. Fractions are dropped: in the last
// case 190 / 8 gives 23, the right edge 1013 is cut to 1000, and 223 * 120 / 335 gives 79.
TEST(PresetCrop, BoxWidenedCutAndScaledToThumbnailHeight) {
  const struct {
    const char* name;
    ControlPointSet points;
    int photoW, photoH;
    PresetCropBox want;
  } cases[] = {
      {"face in the middle", Box(100, 100, 200, 240), 1000, 900, {75, 70, 250, 300, 100, 120, 0.4}},
      {"box at the left edge", Box(0, 100, 200, 240), 1000, 900, {0, 70, 225, 300, 90, 120, 0.4}},
      {"exactly thumbnail height", Box(100, 100, 80, 96), 1000, 900, {90, 88, 100, 120, 100, 120, 1.0}},
      {"small face keeps its size", Box(10, 10, 40, 40), 100, 100, {5, 5, 50, 50, 50, 50, 1.0}},
      {"cut at the right and bottom", Box(800, 600, 190, 280), 1000, 900, {777, 565, 223, 335, 79, 120, 120.0 / 335}},
  };
  for (const auto& c : cases) {
    const PresetCropBox b = ComputePresetCrop(c.points, c.photoW, c.photoH);
    EXPECT_EQ(b.left, c.want.left) << c.name;
    EXPECT_EQ(b.top, c.want.top) << c.name;
    EXPECT_EQ(b.width, c.want.width) << c.name;
    EXPECT_EQ(b.height, c.want.height) << c.name;
    EXPECT_EQ(b.scaledWidth, c.want.scaledWidth) << c.name;
    EXPECT_EQ(b.scaledHeight, c.want.scaledHeight) << c.name;
    EXPECT_DOUBLE_EQ(b.scale, c.want.scale) << c.name;
  }
}

// A box without width or height, or one wholly outside the 1000 x 900 photo, has to give an
// Empty() crop, and CutPresetCrop() has to answer that with null.
TEST(PresetCrop, PointsWithoutAreaOrOutsideThePhotoGiveNoCrop) {
  const struct {
    const char* name;
    ControlPointSet points;
  } cases[] = {
      {"one point", Box(50, 50, 0, 0)},
      {"a vertical line", Box(50, 50, 0, 80)},
      {"a horizontal line", Box(50, 50, 80, 0)},
      {"right of the photo", Box(1200, 100, 100, 100)},
      {"below the photo", Box(100, 1000, 100, 100)},
      {"left of the photo", Box(-500, 100, 100, 100)},
  };
  BitmapPtr photo = Photo(200, 200, 10);
  for (const auto& c : cases) {
    const PresetCropBox b = ComputePresetCrop(c.points, 1000, 900);
    EXPECT_TRUE(b.Empty()) << c.name;
    EXPECT_EQ(CutPresetCrop(*photo, b), nullptr) << c.name;
  }
}

TEST(PresetCrop, CutCopiesTheRegionAndScalesOpaque) {
  // Photo() stores x and y in green and blue, so a crop shifted by a single pixel fails the
  // comparison. Those bytes wrap at 256, but the region spans only x 90 to 189 and y 88 to 207.
  BitmapPtr photo = Photo(300, 300, 40);
  // Not taller than a thumbnail: the region's own pixels.
  const PresetCropBox small = ComputePresetCrop(Box(100, 100, 80, 96), 300, 300);
  BitmapPtr cut = CutPresetCrop(*photo, small);
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->GetWidth(), 100u);
  ASSERT_EQ(cut->GetHeight(), 120u);
  for (int y = 0; y < 120; y += 17)
    for (int x = 0; x < 100; x += 13) {
      Gdiplus::Color got, want;
      cut->GetPixel(x, y, &got);
      photo->GetPixel(small.left + x, small.top + y, &want);
      EXPECT_EQ(got.GetValue(), want.GetValue()) << x << "," << y;
    }
  // Taller: scaled, opaque, transparent pixels white.
  BitmapPtr clear(new Gdiplus::Bitmap(300, 300, PixelFormat32bppARGB));
  // The 160 x 192 box grows to 200 x 240 and is halved to 100 x 120. The source is fully
  // transparent, so an opaque white middle pixel shows that white was laid under it.
  const PresetCropBox tall = ComputePresetCrop(Box(50, 50, 160, 192), 300, 300);
  ASSERT_EQ(tall.scaledHeight, 120);
  BitmapPtr scaled = CutPresetCrop(*clear, tall);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(static_cast<int>(scaled->GetWidth()), tall.scaledWidth);
  EXPECT_EQ(scaled->GetHeight(), 120u);
  Gdiplus::Color c;
  scaled->GetPixel(tall.scaledWidth / 2, 60, &c);
  EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu);
}

class ThumbnailWorker : public ::testing::Test {
 protected:
  ThumbnailWorker() {
    worker.onCrop = [this](BitmapPtr c, const PresetCropBox& b) {
      crop = std::move(c);
      box = b;
      ++crops;
    };
    worker.onFinished = [this] { ++finished; };
  }
  // False if the run has not ended after ten seconds. The tests read the panel right after this
  // returns, so they rely on Running() staying true until the last posted result has been
  // delivered.
  bool RunToEnd() { return ui.RunUntil([&] { return !worker.Running(); }); }
  std::vector<Result> Expected(BYTE red, bool whole) const {
    std::vector<Result> r;
    for (int i = 0; i < panel.count; ++i) r.push_back({i, red, whole});
    return r;
  }

  // The worker is declared after the queue and the panel and so is destroyed before them; a
  // rendering still going on at that point can post to the queue and use the panel.
  UiQueue ui;
  FakePanel panel{8};
  PresetThumbnailWorker worker{[this](std::function<void()> call) { ui.Post(std::move(call)); }};
  BitmapPtr crop;
  PresetCropBox box;
  int crops = 0, finished = 0;
};

TEST_F(ThumbnailWorker, RendersEveryPresetOnTheCropAndTheWholePhoto) {
  BitmapPtr photo = Photo(1000, 900, 70);
  worker.Start(&panel, *photo, Box(100, 100, 200, 240));
  EXPECT_TRUE(worker.Running());
  ASSERT_TRUE(RunToEnd());

  std::vector<std::string> events = {"timer", "begin"};
  for (int i = 0; i < 8; ++i) events.push_back("add" + std::to_string(i));
  events.push_back("finish");
  EXPECT_EQ(panel.events, events);
  EXPECT_EQ(panel.thumbnails, Expected(70, false));
  EXPECT_EQ(panel.wholePhotos, Expected(70, true));
  EXPECT_EQ(panel.pending, std::vector<bool>(8, false));
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(crops, 1);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->GetWidth(), 100u);
  EXPECT_EQ(crop->GetHeight(), 120u);
  EXPECT_EQ(box.left, 75);
  EXPECT_EQ(box.top, 70);
  EXPECT_DOUBLE_EQ(box.scale, 0.4);
  // Thumbnails on the 100 x 120 crop at its scale and corner; whole renderings at full size.
  ASSERT_EQ(panel.jobs.size(), 1u);
  ASSERT_EQ(panel.jobs[0]->calls.size(), 16u);
  for (const RenderCall& c : panel.jobs[0]->calls) {
    if (c.whole) {
      EXPECT_EQ(std::tie(c.width, c.height, c.dx, c.dy), std::make_tuple(1000, 900, 0, 0));
      EXPECT_EQ(c.scale, 1.0);
    } else {
      EXPECT_EQ(std::tie(c.width, c.height, c.dx, c.dy), std::make_tuple(100, 120, 75, 70));
      EXPECT_DOUBLE_EQ(c.scale, 0.4);
    }
  }
  // The job, with the layers its whole renderings kept, went back to the panel.
  ASSERT_EQ(panel.finishedJobs.size(), 1u);
  EXPECT_EQ(panel.finishedJobs[0].get(), panel.jobs[0]);
}

TEST_F(ThumbnailWorker, StopAndRestartLeaveNoOldThumbnail) {
  // The gate has to be in place before Start(), because MakeRenderJob() hands the panel's current
  // gate to the job. It holds only the crop rendering of preset 3, not the one on the whole photo.
  panel.gate = std::make_shared<Gate>();
  panel.gate->index = 3;
  BitmapPtr first = Photo(1000, 900, 11);
  worker.Start(&panel, *first, Box(100, 100, 200, 240));
  ASSERT_TRUE(ui.RunUntil([&] { return panel.gate->entered.load(); }));
  ui.Drain();
  // Presets 0 to 2 may have arrived; preset 3 finishes while the worker is being stopped, and
  // what it posts is never delivered.
  panel.gate->release = true;
  // The gate is open by now; a held rendering would otherwise sleep for 5000 steps of at least a
  // millisecond before going on.
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.Running());
  const size_t atStop = panel.events.size();
  ui.Drain();
  EXPECT_EQ(panel.events.size(), atStop);
  EXPECT_FALSE(worker.Stop());  // nothing left to stop
  panel.DiscardThumbnailRun();
  // With the marks set again, the all-false check at the end can only be met by the second run.
  panel.MarkAllPending();

  panel.gate.reset();
  BitmapPtr second = Photo(1000, 900, 22);
  worker.Start(&panel, *second, Box(100, 100, 200, 240));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(panel.thumbnails, Expected(22, false));
  EXPECT_EQ(panel.wholePhotos, Expected(22, true));
  EXPECT_EQ(panel.pending, std::vector<bool>(8, false));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(panel.finishedJobs.size(), 1u);
}

TEST_F(ThumbnailWorker, ANewPhotoDuringARunReplacesIt) {
  panel.gate = std::make_shared<Gate>();
  panel.gate->index = 2;
  BitmapPtr first = Photo(1000, 900, 33);
  worker.Start(&panel, *first, Box(100, 100, 200, 240));
  ASSERT_TRUE(ui.RunUntil([&] { return panel.gate->entered.load(); }));
  panel.gate->release = true;
  // Posted results of the first photo are still waiting when the second one starts.
  BitmapPtr second = Photo(800, 600, 44);
  // Starting again without Stop() has to drop the first run, including results it has already
  // posted. The margins of the new box are 100 / 8 = 12 and 120 / 8 = 15 pixels, so its crop
  // starts at (288, 185).
  worker.Start(&panel, *second, Box(300, 200, 100, 120));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(panel.thumbnails, Expected(44, false));
  EXPECT_EQ(panel.wholePhotos, Expected(44, true));
  EXPECT_EQ(std::count(panel.events.begin(), panel.events.end(), "finish"), 1);
  EXPECT_EQ(finished, 1);
  // The crop fields end with the second photo's box.
  EXPECT_EQ(box.left, 300 - 12);
  EXPECT_EQ(box.top, 200 - 15);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(static_cast<int>(crop->GetHeight()), box.scaledHeight);
}

TEST_F(ThumbnailWorker, PointsWithoutAreaRenderNothing) {
  BitmapPtr photo = Photo(400, 300, 55);
  worker.Start(&panel, *photo, Box(60, 60, 0, 0));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(panel.events, std::vector<std::string>{"timer"});
  EXPECT_EQ(panel.rendered, 0);
  // The crop is reported even when there is none, with a null bitmap. Only the count shows this,
  // since crop is null from the start.
  EXPECT_EQ(crops, 1);
  EXPECT_EQ(crop, nullptr);
  EXPECT_EQ(finished, 1);
}

TEST_F(ThumbnailWorker, WithoutAPanelOnlyTheCropIsMade) {
  BitmapPtr photo = Photo(1000, 900, 66);
  worker.Start(nullptr, *photo, Box(100, 100, 200, 240));
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(panel.events.empty());
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->GetWidth(), 100u);
  EXPECT_EQ(finished, 1);
}

TEST(ThumbnailWorkerLifetime, ResultsPostedBeforeTheWorkerWentAreDropped) {
  UiQueue ui;
  FakePanel panel(4);
  BitmapPtr photo = Photo(500, 500, 77);
  {
    PresetThumbnailWorker worker([&](std::function<void()> call) { ui.Post(std::move(call)); });
    int finished = 0;
    worker.onFinished = [&] { ++finished; };
    worker.Start(&panel, *photo, Box(100, 100, 200, 240));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Four presets give eight renderings. The loop sleeps instead of draining, so the results stay
    // queued until the worker is gone.
    while (panel.rendered < 8 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The worker's calls still wait in the queue; delivering them must not reach the gone worker.
  ui.Drain();
  // The timer event got here without the queue, which is drained for the first time only after the
  // worker's end.
  EXPECT_EQ(panel.events, std::vector<std::string>{"timer"});
}

}  // namespace
