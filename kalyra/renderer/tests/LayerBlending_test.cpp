#include "kalyra/renderer/LayerBlending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <vector>

#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/core/VectorUnits.h"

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
    const auto area = ClipBlendArea({c.layerW, c.layerH}, {c.baseW, c.baseH}, {c.lx, c.ly, c.bx, c.by, c.w, c.h});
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
  Bmp block(BlendLayer(layer.get(), base.get(), {0, 0, -5, 0, 20, 4}, BlendMode::Normal, true, &out));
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
  Bmp whole(BlendLayer(layer.get(), base.get(), {0, 0, 2, 2, 4, 4}, BlendMode::Normal, false, &out));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->GetWidth(), 10u);
  EXPECT_EQ(PixelAt(whole.get(), 2, 2), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(whole.get(), 3, 3), (Px{10, 20, 30, 0}));    // transparent base stays as it was
  EXPECT_EQ(PixelAt(whole.get(), 1, 1), (Px{10, 20, 30, 255}));  // outside the block
  EXPECT_EQ(PixelAt(whole.get(), 5, 5), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(base.get(), 2, 2), (Px{10, 20, 30, 255}));  // inputs unchanged
  EXPECT_EQ(PixelAt(layer.get(), 1, 1), (Px{0, 0, 255, 0}));

  // In the block alone the transparent layer pixel clears alpha but keeps the base colour.
  Bmp block(BlendLayer(layer.get(), base.get(), {0, 0, 2, 2, 4, 4}, BlendMode::Normal, true, nullptr));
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
    Bmp block(BlendLayer(layer.get(), base.get(), {0, 0, 0, 0, 3, 3}, c.mode, true, nullptr));
    Bmp whole(BlendLayer(layer.get(), base.get(), {0, 0, 0, 0, 3, 3}, c.mode, false, nullptr));
    ASSERT_TRUE(block && whole);
    EXPECT_EQ(PixelAt(block.get(), 1, 1)[3], c.blockAlpha) << static_cast<int>(c.mode);
    EXPECT_EQ(PixelAt(whole.get(), 1, 1)[3], 255) << static_cast<int>(c.mode);
  }
}

TEST(LayerBlendingTest, UnknownModeCopiesAndMissingAreaGivesNothing) {
  Bmp layer = MakeBitmap(4, 4, {0, 0, 255, 0});
  Bmp base = NumberedColumns(8, 8);
  Bmp block(BlendLayer(layer.get(), base.get(), {0, 0, 2, 2, 4, 4}, static_cast<BlendMode>(7), true, nullptr));
  ASSERT_TRUE(block);
  EXPECT_EQ(PixelAt(block.get(), 0, 0), (Px{2, 0, 0, 255}));
  Bmp whole(BlendLayer(layer.get(), base.get(), {0, 0, 2, 2, 4, 4}, static_cast<BlendMode>(7), false, nullptr));
  ASSERT_TRUE(whole);
  EXPECT_EQ(AllPixels(whole.get()), AllPixels(base.get()));

  RECT out{7, 7, 7, 7};
  EXPECT_EQ(BlendLayer(layer.get(), base.get(), {0, 0, 8, 0, 4, 4}, BlendMode::Normal, true, &out), nullptr);
  EXPECT_EQ(BlendLayer(layer.get(), base.get(), {0, 0, -9, 0, 4, 4}, BlendMode::Normal, false, &out), nullptr);
  EXPECT_EQ(out.left, 7);
  EXPECT_EQ(BlendLayer(nullptr, base.get(), {0, 0, 0, 0, 4, 4}, BlendMode::Normal, true, &out), nullptr);
}

// Pixels with every alpha rule in play: 0, 255 and in-between alphas on either side, greys,
// and random colours.
std::vector<BYTE> MixedPixels(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<BYTE> v(static_cast<size_t>(count) * 4);
  for (int i = 0; i < count; ++i) {
    BYTE* p = &v[static_cast<size_t>(i) * 4];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>(rng());
    if (i % 7 == 0) p[1] = p[2] = p[0];
    const int kind = static_cast<int>(rng() % 4);
    p[3] = static_cast<BYTE>(kind == 0 ? 0 : kind == 1 ? 255 : rng());
  }
  return v;
}

const BlendMode kModes[] = {BlendMode::Normal, BlendMode::Color, BlendMode::ColorReplace, BlendMode::SoftLight,
                            static_cast<BlendMode>(7)};

TEST(LayerBlendingTest, RowFormGivesThePixelRuleBytes) {
  for (BlendMode mode : kModes)
    for (int count : {0, 1, 2, 7, 255, 256, 257, 1000}) {
      const std::vector<BYTE> layer = MixedPixels(count, 1 + count);
      const std::vector<BYTE> base = MixedPixels(count, 100 + count);
      std::vector<BYTE> fast = base, slow = base;
      BlendRow(mode, layer.data(), fast.data(), count);
      for (int i = 0; i < count; ++i) blend::BlendPixel(mode, &layer[i * 4], &slow[i * 4]);
      ASSERT_EQ(fast, slow) << "mode " << static_cast<int>(mode) << ", " << count << " pixels";
    }
}

// The row forms take shortcuts (vector lanes, table gathers, reciprocals with a second exact
// pass where a result is near a whole number): every layer colour, over bases whose lightness
// and alpha vary with it, must still give the pixel rule's bytes.
TEST(LayerBlendingTest, RowFormGivesThePixelRuleBytesForEveryLayerColour) {
  constexpr int kChunk = 1 << 14;
  std::vector<BYTE> layer(kChunk * 4), base(kChunk * 4), fast, slow;
  for (BlendMode mode : {BlendMode::Normal, BlendMode::Color, BlendMode::ColorReplace, BlendMode::SoftLight})
    for (unsigned start = 0; start < (1u << 24); start += kChunk) {
      for (unsigned i = 0; i < kChunk; ++i) {
        const unsigned c = start + i, h = c * 2654435761u;
        BYTE* p = &layer[i * 4];
        BYTE* q = &base[i * 4];
        p[0] = static_cast<BYTE>(c), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c >> 16);
        p[3] = static_cast<BYTE>(i % 5 == 0 ? 255 : h >> 24);
        q[0] = static_cast<BYTE>(h >> 5), q[1] = static_cast<BYTE>(h >> 13), q[2] = static_cast<BYTE>(h >> 21);
        q[3] = static_cast<BYTE>(i % 3 == 0 ? 255 : h >> 8);
      }
      fast = base, slow = base;
      BlendRow(mode, layer.data(), fast.data(), kChunk);
      for (int i = 0; i < kChunk; ++i) blend::BlendPixel(mode, &layer[i * 4], &slow[i * 4]);
      ASSERT_EQ(fast, slow) << "mode " << static_cast<int>(mode) << ", colours from " << start;
    }
}

// The whole-photo blend of one row of pixels (each pixel keeping the base's alpha, its colour
// written where the base is opaque), by BlendLayer; the row bitmaps are made once and refilled.
struct WholeRow {
  Bmp layer, base;
  std::vector<BYTE> Blend(BlendMode mode, const std::vector<BYTE>& layerBytes, const std::vector<BYTE>& baseBytes) {
    const int count = static_cast<int>(baseBytes.size() / 4);
    if (!layer) layer.reset(NewBitmapFromPixels({count, 1, layerBytes}));
    if (!base) base.reset(NewBitmapFromPixels({count, 1, baseBytes}));
    for (auto [bitmap, bytes] : {std::pair{layer.get(), &layerBytes}, std::pair{base.get(), &baseBytes}}) {
      const LockedPixels pixels(bitmap);
      if (!pixels.ok()) return {};
      std::copy(bytes->begin(), bytes->end(), pixels.Bytes());
    }
    Bmp out(BlendLayer(layer.get(), base.get(), {.width = count, .height = 1}, mode, false, nullptr));
    if (!out) return {};
    const LockedPixels pixels(out.get());
    return pixels.ok() ? std::vector<BYTE>(pixels.Bytes(), pixels.Bytes() + 4 * pixels.Count()) : std::vector<BYTE>{};
  }
};

// An opaque base with every fifth pixel made clear: pixels whose lanes the doubles may decide
// but which keep the base's colour.
std::vector<BYTE> WithClearPixels(std::vector<BYTE> base) {
  for (size_t i = 4 * 4; i < base.size(); i += 5 * 4) base[i + 3] = 0;
  return base;
}
// The whole-photo result over that base, from the pixel rule's bytes over the opaque one: its
// colour where the base is opaque, and the base's alpha.
std::vector<BYTE> WholeRowByTheRule(const std::vector<BYTE>& ruleOverOpaque, const std::vector<BYTE>& clear) {
  std::vector<BYTE> out = clear;
  for (size_t i = 0; i < out.size(); i += 4)
    if (clear[i + 3] != 0) std::copy(&ruleOverOpaque[i], &ruleOverOpaque[i] + 3, &out[i]);
  return out;
}

// The rows mix in whole numbers and leave to Mix's doubles the pixels where the division is
// exact (where the doubles may fall one short): every base byte under every layer byte and
// alpha, three pairs to a pixel, rows long enough for several blocks and a tail; in place, and
// for the whole photo (the base's alpha kept, some of it clear).
TEST(LayerBlendingTest, NormalRowGivesMixForEveryBaseLayerAndAlpha) {
  constexpr int kPairs = 256 * 256, kCount = (kPairs + 2) / 3;
  std::vector<BYTE> layer(kCount * 4), base(kCount * 4), fast, slow;
  WholeRow whole;
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (int t = 0; t < kCount * 3; ++t) {
      const int pair = t < kPairs ? t : 0, pixel = t / 3, channel = t % 3;
      base[pixel * 4 + channel] = static_cast<BYTE>(pair >> 8);
      layer[pixel * 4 + channel] = static_cast<BYTE>(pair);
    }
    for (int i = 0; i < kCount; ++i) base[i * 4 + 3] = 255, layer[i * 4 + 3] = static_cast<BYTE>(alpha);
    fast = base, slow = base;
    BlendRow(BlendMode::Normal, layer.data(), fast.data(), kCount);
    for (int i = 0; i < kCount; ++i) blend::BlendPixel(BlendMode::Normal, &layer[i * 4], &slow[i * 4]);
    ASSERT_EQ(fast, slow) << "alpha " << alpha;
    const std::vector<BYTE> clear = WithClearPixels(base);
    ASSERT_EQ(whole.Blend(BlendMode::Normal, layer, clear), WholeRowByTheRule(slow, clear))
        << "whole photo, alpha " << alpha;
  }
}

// The colour mode mixes its colour into the base in whole numbers and leaves to Mix's doubles
// the lanes that divide exactly. A grey layer's colour is the base's lightness, so bases
// (x, c, 2c - x), of lightness c, put every base byte beside every colour byte it can meet, and
// c beside itself (a byte mixed with itself), under every alpha: each path the processor has,
// on a row of odd length, in place and for the whole photo (the base's alpha kept, some of it
// clear).
TEST(LayerBlendingTest, ColourModeMixGivesMixForEveryBaseAndColourByteAndAlpha) {
  std::vector<BYTE> layer, base;
  for (int x = 0; x < 256; ++x)
    for (int c = 0; c < 256; ++c) {
      const int z = 2 * c - x;
      if (z < 0 || z > 255) continue;
      const BYTE grey = static_cast<BYTE>(x ^ c);
      base.insert(base.end(), {static_cast<BYTE>(x), static_cast<BYTE>(c), static_cast<BYTE>(z), 255});
      layer.insert(layer.end(), {grey, grey, grey, 0});
    }
  if (base.size() / 4 % 2 == 0) base.resize(base.size() - 4), layer.resize(layer.size() - 4);
  const int count = static_cast<int>(base.size() / 4);
  const std::vector<BYTE> clear = WithClearPixels(base);
  WholeRow whole;
  if (!platform::VectorUnitAllowed(platform::VectorUnit::kAvx512))
    std::cout << "[   NOTE   ] no AVX-512 on this processor: only the portable rows are checked\n";
  std::vector<BYTE> slow, fast;
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (int i = 0; i < count; ++i) layer[i * 4 + 3] = static_cast<BYTE>(alpha);
    slow = base;
    for (int i = 0; i < count; ++i) blend::BlendPixel(BlendMode::Color, &layer[i * 4], &slow[i * 4]);
    const std::vector<BYTE> wholeSlow = WholeRowByTheRule(slow, clear);
    for (platform::VectorUnit unit : {platform::VectorUnit::kAvx512, platform::VectorUnit::kPortable}) {
      const platform::ScopedVectorCeiling ceiling(unit);
      fast = base;
      BlendRow(BlendMode::Color, layer.data(), fast.data(), count);
      ASSERT_EQ(fast, slow) << "alpha " << alpha << ", vector unit " << static_cast<int>(unit);
      // (The portable whole-photo rows are the rows above with the alpha put back.)
      if (unit == platform::VectorUnit::kAvx512) {
        ASSERT_EQ(whole.Blend(BlendMode::Color, layer, clear), wholeSlow) << "whole photo, alpha " << alpha;
      }
    }
  }
}

// The colour modes read tables by the layer's hue and saturation and the base's lightness:
// layer colours spread over the cube, each over bases of every lightness (grey and coloured).
TEST(LayerBlendingTest, ColourModesGiveThePixelRuleBytesForEveryBaseLightness) {
  constexpr int kCount = 256 * 2;
  std::vector<BYTE> layer(kCount * 4), base(kCount * 4), fast, slow;
  for (BlendMode mode : {BlendMode::Color, BlendMode::ColorReplace})
    for (int colour = 0; colour < (1 << 12); ++colour) {
      for (int i = 0; i < kCount; ++i) {
        const int l = i % 256;
        BYTE* p = &layer[i * 4];
        BYTE* q = &base[i * 4];
        p[0] = static_cast<BYTE>((colour & 15) * 17), p[1] = static_cast<BYTE>((colour >> 4 & 15) * 17);
        p[2] = static_cast<BYTE>((colour >> 8) * 17 + (i & 1)), p[3] = static_cast<BYTE>(255 - (i + colour) % 7 * 36);
        // Grey, then a colour whose max and min average to the same lightness.
        q[0] = static_cast<BYTE>(l), q[1] = static_cast<BYTE>(i < 256 ? l : std::min(255, 2 * l)),
        q[2] = static_cast<BYTE>(i < 256 ? l : std::max(0, 2 * l - 255)), q[3] = 255;
      }
      fast = base, slow = base;
      BlendRow(mode, layer.data(), fast.data(), kCount);
      for (int i = 0; i < kCount; ++i) blend::BlendPixel(mode, &layer[i * 4], &slow[i * 4]);
      ASSERT_EQ(fast, slow) << "mode " << static_cast<int>(mode) << ", layer colour " << colour;
    }
}

// The colour modes take the layer's hue and saturation and the base's lightness in whole
// numbers: one layer colour of every hue and saturation the layer can have, each over greys of
// every lightness, with alpha varied for the mix.
TEST(LayerBlendingTest, ColourModesGiveThePixelRuleBytesForEveryHueSaturationAndLightness) {
  std::vector<unsigned> colours;
  std::vector<bool> seen(256 * 256);
  for (unsigned c = 0; c < (1u << 24); ++c) {
    int h = static_cast<int>(c >> 16), l = static_cast<int>(c >> 8 & 255), s = static_cast<int>(c & 255);
    RgbToHslInt(h, l, s);
    if (!seen[h * 256 + s]) seen[h * 256 + s] = true, colours.push_back(c);
  }
  constexpr int kCount = 256 * 64;
  std::vector<BYTE> layer(kCount * 4), base(kCount * 4), fast, slow;
  for (BlendMode mode : {BlendMode::Color, BlendMode::ColorReplace})
    for (size_t first = 0; first < colours.size(); first += 64) {
      for (int i = 0; i < kCount; ++i) {
        const unsigned c = colours[std::min(colours.size() - 1, first + i / 256)];
        BYTE* p = &layer[i * 4];
        BYTE* q = &base[i * 4];
        p[0] = static_cast<BYTE>(c), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c >> 16);
        p[3] = static_cast<BYTE>(1 + (i * 37 + first) % 255);
        q[0] = q[1] = q[2] = static_cast<BYTE>(i % 256), q[3] = 255;
      }
      fast = base, slow = base;
      BlendRow(mode, layer.data(), fast.data(), kCount);
      for (int i = 0; i < kCount; ++i) blend::BlendPixel(mode, &layer[i * 4], &slow[i * 4]);
      ASSERT_EQ(fast, slow) << "mode " << static_cast<int>(mode) << ", colours from " << first;
    }
}

Bmp FromBytes(int w, int h, const std::vector<BYTE>& bytes) {
  Bmp b = MakeBitmap(w, h, {0, 0, 0, 0});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
      SetPixelAt(b.get(), x, y, {p[0], p[1], p[2], p[3]});
    }
  return b;
}

// The blend written the slow way: the pixel rule on each pixel of the clipped block, then the
// block's colour copied into a copy of the base where the base is opaque.
std::vector<Px> SlowBlend(Gdiplus::Bitmap* layer, const BlendArea& a, Gdiplus::Bitmap* base, BlendMode mode,
                          bool blockOnly) {
  std::vector<Px> block;
  for (int j = 0; j < a.height; ++j)
    for (int i = 0; i < a.width; ++i) {
      const Px lp = PixelAt(layer, a.layerX + i, a.layerY + j), bp = PixelAt(base, a.baseX + i, a.baseY + j);
      BYTE p[4], q[4];
      for (int c = 0; c < 4; ++c) p[c] = static_cast<BYTE>(lp[c]), q[c] = static_cast<BYTE>(bp[c]);
      blend::BlendPixel(mode, p, q);
      block.push_back({q[0], q[1], q[2], q[3]});
    }
  if (blockOnly) return block;
  std::vector<Px> whole = AllPixels(base);
  const int bw = static_cast<int>(base->GetWidth());
  for (int j = 0; j < a.height; ++j)
    for (int i = 0; i < a.width; ++i) {
      Px& t = whole[static_cast<size_t>(a.baseY + j) * bw + a.baseX + i];
      const Px& b = block[static_cast<size_t>(j) * a.width + i];
      if (t[3] != 0) t = {b[0], b[1], b[2], t[3]};
    }
  return whole;
}

TEST(LayerBlendingTest, BlendMatchesThePixelRuleOnEveryPixel) {
  struct Case {
    int lw, lh, bw, bh, lx, ly, bx, by, w, h;
  };
  const Case cases[] = {
      {30, 20, 30, 20, 0, 0, 0, 0, 30, 20},      // the whole photo
      {12, 9, 40, 30, 0, 0, 5, 7, 12, 9},        // a layer inside the base
      {12, 9, 40, 30, 3, 2, 35, 25, 12, 9},      // clipped by the base's edges
      {40, 30, 12, 9, -4, -3, 0, 0, 100, 100},   // clipped by both
      {1, 1, 3, 3, 0, 0, 2, 2, 1, 1},
  };
  int n = 0;
  // The vector rows and the portable ones (the whole photo blends each row in place).
  for (platform::VectorUnit unit : {platform::VectorUnit::kAvx512Vbmi, platform::VectorUnit::kPortable})
    for (const Case& c : cases)
      for (BlendMode mode : kModes)
        for (bool blockOnly : {true, false}) {
          const platform::ScopedVectorCeiling ceiling(unit);
          Bmp layer = FromBytes(c.lw, c.lh, MixedPixels(c.lw * c.lh, 7 + n));
          Bmp base = FromBytes(c.bw, c.bh, MixedPixels(c.bw * c.bh, 70 + n++));
          const auto area = ClipBlendArea({c.lw, c.lh}, {c.bw, c.bh}, {c.lx, c.ly, c.bx, c.by, c.w, c.h});
          ASSERT_TRUE(area);
          Bmp fast(BlendLayer(layer.get(), base.get(), {c.lx, c.ly, c.bx, c.by, c.w, c.h}, mode, blockOnly, nullptr));
          ASSERT_TRUE(fast);
          EXPECT_EQ(AllPixels(fast.get()), SlowBlend(layer.get(), *area, base.get(), mode, blockOnly))
              << "case " << n << " mode " << static_cast<int>(mode) << (blockOnly ? " block" : " whole");
        }
  // One bitmap as both layer and base.
  Bmp photo = FromBytes(20, 10, MixedPixels(200, 5));
  const auto area = ClipBlendArea({20, 10}, {20, 10}, {0, 0, 3, 2, 20, 10});
  Bmp self(BlendLayer(photo.get(), photo.get(), {0, 0, 3, 2, 20, 10}, BlendMode::Color, false, nullptr));
  ASSERT_TRUE(self && area);
  EXPECT_EQ(AllPixels(self.get()), SlowBlend(photo.get(), *area, photo.get(), BlendMode::Color, false));
}

}  // namespace
