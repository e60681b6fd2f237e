// The mask steps every painted feature shares.
#include "kalyra/renderer/PaintedLayerSet.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

TEST(PaintedMaskStepsTest, BinariseAndBound) {
  struct Case {
    std::vector<std::array<int, 3>> pixels;  // x, y, alpha
    painting::MaskBox box;
    bool empty;
  };
  const Case cases[] = {
      {{{3, 2, 7}, {5, 4, 200}}, {3, 2, 5, 4}, false},
      {{{0, 1, 9}, {0, 3, 1}}, {0, 1, 0, 3}, true},  // column 0 alone counts as empty
      {{{1, 0, 5}}, {1, 0, 1, 0}, false},
      {{}, {8, 8, 0, 0}, true},
  };
  for (const Case& c : cases) {
    auto mask = MakeBitmap(8, 6, {1, 2, 3, 0});
    for (const auto& p : c.pixels) SetPixelAt(mask.get(), p[0], p[1], {1, 2, 3, p[2]});
    painting::MaskBox box;
    ASSERT_TRUE(painting::BinariseAndBound(mask.get(), box));
    EXPECT_EQ(box.minX, c.box.minX);
    EXPECT_EQ(box.minY, c.box.minY);
    EXPECT_EQ(box.maxX, c.box.maxX);
    EXPECT_EQ(box.maxY, c.box.maxY);
    EXPECT_EQ(box.Empty(), c.empty);
    for (const auto& p : c.pixels) EXPECT_EQ(PixelAt(mask.get(), p[0], p[1])[3], 255);
    EXPECT_EQ(CountAlpha(mask.get()), static_cast<int>(c.pixels.size()));
  }
}

// The blur stays inside the box grown by the radius and clipped to the mask, wherever the box lies.
TEST(PaintedMaskStepsTest, BlurredBlockIsClippedToTheMask) {
  struct Case {
    int x0, y0, x1, y1;  // painted [x0, x1) x [y0, y1)
  };
  const int radius = 20, w = 60, h = 50;
  for (const Case& c : {Case{0, 0, 3, 3}, Case{55, 44, 60, 50}, Case{25, 20, 30, 26}}) {
    auto mask = MakeBitmap(w, h, {0, 0, 0, 0});
    for (int y = c.y0; y < c.y1; ++y)
      for (int x = c.x0; x < c.x1; ++x) SetPixelAt(mask.get(), x, y, {0, 0, 0, 255});
    painting::MaskBox box;
    ASSERT_TRUE(painting::BinariseAndBound(mask.get(), box));
    std::unique_ptr<Gdiplus::Bitmap> blurred(painting::BlurredBlock(mask.get(), box, radius));
    ASSERT_NE(blurred, nullptr);
    EXPECT_GT(CountAlpha(blurred.get()), (c.x1 - c.x0) * (c.y1 - c.y0)) << c.x0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x < box.minX - radius || y < box.minY - radius || x >= box.maxX + radius || y >= box.maxY + radius) {
          ASSERT_EQ(PixelAt(blurred.get(), x, y)[3], 0) << x << "," << y;
        }
  }
}

TEST(DiffAlphaMaskTest, MarksWherePixelsDiffer) {
  auto a = MakeBitmap(4, 3, {10, 20, 30, 255});
  auto b = MakeBitmap(4, 3, {10, 20, 30, 255});
  SetPixelAt(b.get(), 1, 1, {10, 20, 31, 255});
  SetPixelAt(b.get(), 3, 2, {10, 20, 30, 7});  // alpha alone is no difference
  for (int polarity : {1, 0}) {
    int changed = 0;
    std::unique_ptr<Gdiplus::Bitmap> m(BuildDiffAlphaMask(a.get(), b.get(), {0, 0, 0, 0, 4, 3}, &changed, polarity));
    EXPECT_EQ(changed, 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool differs = x == 1 && y == 1;
        EXPECT_EQ(PixelAt(m.get(), x, y)[3], differs == (polarity == 1) ? 255 : 0);
      }
    EXPECT_EQ(PixelAt(m.get(), 1, 1)[2], 31);  // b's colours are kept
  }
  int changed = 5;  // untouched when nothing differs
  std::unique_ptr<Gdiplus::Bitmap> same(BuildDiffAlphaMask(a.get(), a.get(), {0, 0, 0, 0, 4, 3}, &changed, 1));
  EXPECT_EQ(changed, 5);
  EXPECT_EQ(CountAlpha(same.get()), 0);
  EXPECT_EQ(BuildDiffAlphaMask(a.get(), nullptr, {0, 0, 0, 0, 4, 3}, &changed, 1), nullptr);
}

// Each preparation commits what was painted since the last one; a brush tool opened again and
// again without painting commits nothing more.
TEST(PaintedLayerSetTest, OnlyALayerWithPaintIsCommitted) {
  auto photo = MakeBitmap(12, 10, {90, 120, 160, 255});
  PaintedLayerSet set;
  PreparePaintedLayerSet(set, photo.get());
  SetPixelAt(set.layer.get(), 3, 4, {10, 20, 200, 180});
  set.present = 1;
  for (int reopen = 0; reopen < 3; ++reopen) PreparePaintedLayerSet(set, photo.get());
  ASSERT_EQ(set.committedLayers.size(), 1u);
  ASSERT_EQ(set.committedCopies.size(), 1u);
  EXPECT_EQ(PixelAt(set.committedLayers[0].get(), 3, 4), (Px{10, 20, 200, 180}));
  EXPECT_EQ(PixelAt(set.committedCopies[0].get(), 3, 4), (Px{10, 20, 200, 180}));
  EXPECT_EQ(CountAlpha(set.layer.get()), 0);
  EXPECT_EQ(set.present, 1);
  // Paint after a reopening is committed at the next.
  SetPixelAt(set.layer.get(), 7, 2, {1, 2, 3, 255});
  PreparePaintedLayerSet(set, photo.get());
  ASSERT_EQ(set.committedLayers.size(), 2u);
  EXPECT_EQ(PixelAt(set.committedLayers[1].get(), 7, 2), (Px{1, 2, 3, 255}));
}

// A re-tint whose photo copies could not be made keeps the set's own: the next stroke is still
// measured against a canvas and painting goes on.
TEST(PaintedLayerSetTest, PhotoCopiesThatCouldNotBeMadeLeaveTheSetsOwn) {
  auto photo = MakeBitmap(12, 10, {90, 120, 160, 255});
  std::unique_ptr<Gdiplus::Bitmap> work(CloneWholeBitmap(photo.get()));
  PaintedLayerSet set;
  PreparePaintedLayerSet(set, work.get());
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) SetPixelAt(set.paintedMask.get(), x, y, {0, 0, 0, 255});
  Gdiplus::Bitmap* const canvas = set.strokeCanvas.get();
  Gdiplus::Bitmap* const base = set.basePhoto.get();
  painting::StrokeBuffers copies = painting::CopyStrokeBuffers(set);
  copies.strokeCanvas.reset();
  copies.basePhoto.reset();
  const int rgb[3] = {200, 40, 30};
  ASSERT_TRUE(painting::RetintPaintedLayer(&set, work, 2, rgb, std::move(copies)));
  EXPECT_EQ(set.strokeCanvas.get(), canvas);
  EXPECT_EQ(set.basePhoto.get(), base);
  EXPECT_GT(CountAlpha(set.layer), 0);

  for (int x = 7; x < 10; ++x) SetPixelAt(work.get(), x, 7, {250, 10, 10, 255});
  EXPECT_EQ(painting::AddPaintedStroke(&set, work, 2, rgb, painting::CopyStrokeBuffers(set)), 1);
  EXPECT_EQ(PixelAt(set.paintedMask, 8, 7)[3], 255);
}

}  // namespace
