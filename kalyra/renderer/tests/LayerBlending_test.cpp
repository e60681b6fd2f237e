#include "kalyra/renderer/LayerBlending.h"

#include <gtest/gtest.h>

#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

TEST(LayerBlendingTest, ClippingKeepsTheOriginsAligned) {
  struct Case {
    const char* name;
    int layerW, layerH, baseW, baseH, lx, ly, bx, by, w, h;
    bool empty;
    BlendArea expected;
  };
  const Case cases[] = {
      {"inside both", 50, 50, 100, 100, 0, 0, 10, 20, 50, 50, false, {0, 0, 10, 20, 50, 50}},
      {"base starts left of the photo", 20, 10, 100, 100, 0, 0, -5, 0, 20, 10, false, {5, 0, 0, 0, 15, 10}},
      {"both left, layer nearer", 40, 10, 100, 100, -3, 0, -8, 0, 40, 10, false, {5, 0, 0, 0, 32, 10}},
      {"both left, base nearer", 40, 10, 100, 100, -8, 0, -3, 0, 40, 10, false, {0, 0, 5, 0, 32, 10}},
      {"layer above its own origin", 10, 10, 100, 100, 0, -4, 30, 30, 10, 10, false, {0, 0, 30, 34, 10, 6}},
      {"cut by the base's far edges", 40, 40, 100, 60, 0, 0, 80, 50, 40, 40, false, {0, 0, 80, 50, 20, 10}},
      {"cut by the layer's size", 10, 10, 100, 100, 0, 0, 0, 0, 40, 40, false, {0, 0, 0, 0, 10, 10}},
      {"right of the base", 10, 10, 100, 100, 0, 0, 100, 0, 10, 10, true, {}},
      {"below the base", 10, 10, 100, 100, 0, 0, 0, 150, 10, 10, true, {}},
      // Wholly before the photo's origin: no block rather than a wrap to the photo's size.
      {"wholly left of the base", 10, 10, 100, 100, 0, 0, -30, 0, 10, 10, true, {}},
      {"wholly above the layer", 10, 10, 100, 100, 0, -12, 0, 0, 10, 10, true, {}},
      {"zero width", 10, 10, 100, 100, 0, 0, 0, 0, 0, 10, true, {}},
      {"negative height", 10, 10, 100, 100, 0, 0, 0, 0, 10, -4, true, {}},
  };
  for (const Case& c : cases) {
    const auto area = ClipBlendArea(c.layerW, c.layerH, c.baseW, c.baseH, c.lx, c.ly, c.bx, c.by, c.w, c.h);
    ASSERT_EQ(!area, c.empty) << c.name;
    if (!area) continue;
    const BlendArea& e = c.expected;
    EXPECT_EQ((std::array<int, 6>{area->layerX, area->layerY, area->baseX, area->baseY, area->width, area->height}),
              (std::array<int, 6>{e.layerX, e.layerY, e.baseX, e.baseY, e.width, e.height}))
        << c.name;
  }
}

// A layer whose columns are told apart by their blue byte.
Bmp NumberedColumns(int w, int h) {
  Bmp b = MakeBitmap(w, h, {0, 0, 0, 255});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelAt(b.get(), x, y, {x, 0, 0, 255});
  return b;
}

TEST(LayerBlendingTest, BlockStartsWhereBothBitmapsExist) {
  Bmp layer = NumberedColumns(20, 4);
  Bmp base = MakeBitmap(30, 10, {100, 100, 100, 255});
  RECT out{-1, -1, -1, -1};
  Bmp block(BlendLayer(layer.get(), 0, 0, base.get(), -5, 0, 20, 4, BlendMode::Normal, true, &out));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetWidth(), 15u);
  EXPECT_EQ(block->GetHeight(), 4u);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.top, 0);
  EXPECT_EQ(out.right, 20);
  EXPECT_EQ(out.bottom, 4);
  EXPECT_EQ(PixelAt(block.get(), 0, 0), (Px{5, 0, 0, 255}));  // layer column 5 on base column 0
  EXPECT_EQ(PixelAt(block.get(), 14, 3), (Px{19, 0, 0, 255}));
}

TEST(LayerBlendingTest, WholeResultWritesColourWhereTheBaseIsOpaque) {
  Bmp layer = MakeBitmap(4, 4, {0, 0, 255, 255});
  Bmp base = MakeBitmap(10, 10, {10, 20, 30, 255});
  SetPixelAt(base.get(), 3, 3, {10, 20, 30, 0});
  SetPixelAt(layer.get(), 1, 1, {0, 0, 255, 0});
  RECT out{};
  Bmp whole(BlendLayer(layer.get(), 0, 0, base.get(), 2, 2, 4, 4, BlendMode::Normal, false, &out));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->GetWidth(), 10u);
  EXPECT_EQ(PixelAt(whole.get(), 2, 2), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(whole.get(), 3, 3), (Px{10, 20, 30, 0}));    // transparent base stays as it was
  EXPECT_EQ(PixelAt(whole.get(), 1, 1), (Px{10, 20, 30, 255}));  // outside the block
  EXPECT_EQ(PixelAt(whole.get(), 5, 5), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(base.get(), 2, 2), (Px{10, 20, 30, 255}));  // inputs unchanged
  EXPECT_EQ(PixelAt(layer.get(), 1, 1), (Px{0, 0, 255, 0}));

  // In the block alone the transparent layer pixel clears alpha but keeps the base colour.
  Bmp block(BlendLayer(layer.get(), 0, 0, base.get(), 2, 2, 4, 4, BlendMode::Normal, true, nullptr));
  ASSERT_TRUE(block);
  EXPECT_EQ(PixelAt(block.get(), 1, 1), (Px{10, 20, 30, 0}));
}

TEST(LayerBlendingTest, AlphaRulesSurviveOnlyInTheBlock) {
  Bmp layer = MakeBitmap(3, 3, {255, 255, 255, 100});
  Bmp base = MakeBitmap(3, 3, {64, 64, 64, 255});
  struct Case {
    BlendMode mode;
    int blockAlpha;
  };
  const Case cases[] = {{BlendMode::Normal, 255}, {BlendMode::Color, 255}, {BlendMode::ColorReplace, 100},
                        {BlendMode::SoftLight, 100}};
  for (const Case& c : cases) {
    Bmp block(BlendLayer(layer.get(), 0, 0, base.get(), 0, 0, 3, 3, c.mode, true, nullptr));
    Bmp whole(BlendLayer(layer.get(), 0, 0, base.get(), 0, 0, 3, 3, c.mode, false, nullptr));
    ASSERT_TRUE(block && whole);
    EXPECT_EQ(PixelAt(block.get(), 1, 1)[3], c.blockAlpha) << static_cast<int>(c.mode);
    EXPECT_EQ(PixelAt(whole.get(), 1, 1)[3], 255) << static_cast<int>(c.mode);
  }
}

TEST(LayerBlendingTest, UnknownModeCopiesAndMissingAreaGivesNothing) {
  Bmp layer = MakeBitmap(4, 4, {0, 0, 255, 0});
  Bmp base = NumberedColumns(8, 8);
  Bmp block(BlendLayer(layer.get(), 0, 0, base.get(), 2, 2, 4, 4, static_cast<BlendMode>(7), true, nullptr));
  ASSERT_TRUE(block);
  EXPECT_EQ(PixelAt(block.get(), 0, 0), (Px{2, 0, 0, 255}));
  Bmp whole(BlendLayer(layer.get(), 0, 0, base.get(), 2, 2, 4, 4, static_cast<BlendMode>(7), false, nullptr));
  ASSERT_TRUE(whole);
  EXPECT_EQ(AllPixels(whole.get()), AllPixels(base.get()));

  RECT out{7, 7, 7, 7};
  EXPECT_EQ(BlendLayer(layer.get(), 0, 0, base.get(), 8, 0, 4, 4, BlendMode::Normal, true, &out), nullptr);
  EXPECT_EQ(BlendLayer(layer.get(), 0, 0, base.get(), -9, 0, 4, 4, BlendMode::Normal, false, &out), nullptr);
  EXPECT_EQ(out.left, 7);
  EXPECT_EQ(BlendLayer(nullptr, 0, 0, base.get(), 0, 0, 4, 4, BlendMode::Normal, true, &out), nullptr);
}

}  // namespace
