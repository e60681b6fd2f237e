/*
 * Checks the arithmetic for single pixels: blending by mode, laying one pixel over another with
 * alpha, and copying chosen channels. Each test walks a table of B, G, R, A values, narrows them
 * to bytes, calls the function on a source and a target buffer, and compares the target with exact
 * numbers. The functions write their result into the second buffer, so that is the one read back.
 */
#include "kalyra/renderer/BlendModes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Px = std::array<int, 4>;  // B, G, R, A

// p is the layer and q the base. BlendPixel overwrites the base's bytes, and the result is widened
// to int again for comparison.
Px Blend(BlendMode mode, const Px& p, const Px& q) {
  BYTE pb[4], qb[4];
  for (int c = 0; c < 4; ++c) {
    pb[c] = static_cast<BYTE>(p[c]);
    qb[c] = static_cast<BYTE>(q[c]);
  }
  blend::BlendPixel(mode, pb, qb);
  return {qb[0], qb[1], qb[2], qb[3]};
}

struct BlendCase {
  const char* name;
  BlendMode mode;
  Px layer, base, expected;
};

TEST(BlendModesTest, ExactValuesOfEachMode) {
  // Mixed channels are summed first and truncated once. In "color half" the red is 200 x 128 / 255
  // + 100 x 127 / 255 = 150.2, giving 150, where truncating each part would give 149. In the rows
  // for ColorReplace the result's alpha is the lower of the two.
  const BlendCase cases[] = {
      {"normal opaque red", BlendMode::Normal, {0, 0, 255, 255}, {10, 20, 30, 255}, {0, 0, 255, 255}},
      {"normal half", BlendMode::Normal, {0, 0, 200, 128}, {200, 0, 0, 255}, {99, 0, 100, 255}},
      {"transparent layer clears base alpha", BlendMode::Normal, {0, 0, 255, 0}, {10, 20, 30, 255}, {10, 20, 30, 0}},
      {"transparent base stays", BlendMode::SoftLight, {50, 60, 70, 255}, {10, 20, 30, 0}, {10, 20, 30, 0}},
      // Hue and saturation of red on a grey of lightness 100.
      {"color opaque", BlendMode::Color, {0, 0, 255, 255}, {100, 100, 100, 255}, {0, 0, 200, 255}},
      {"color half", BlendMode::Color, {0, 0, 255, 128}, {100, 100, 100, 255}, {49, 49, 150, 255}},
      {"color of blue on tan", BlendMode::Color, {200, 120, 30, 255}, {90, 150, 200, 255}, {226, 148, 64, 255}},
      {"color quarter", BlendMode::Color, {200, 120, 30, 64}, {90, 150, 200, 255}, {124, 149, 165, 255}},
      {"color keeps base alpha", BlendMode::Color, {0, 0, 255, 100}, {100, 100, 100, 255}, {60, 60, 139, 255}},
      {"replace ignores layer alpha for colour", BlendMode::ColorReplace, {0, 0, 255, 128}, {100, 100, 100, 255},
       {0, 0, 200, 128}},
      {"replace blue on tan", BlendMode::ColorReplace, {200, 120, 30, 64}, {90, 150, 200, 200}, {226, 148, 64, 64}},
      {"replace keeps lower base alpha", BlendMode::ColorReplace, {0, 0, 255, 200}, {100, 100, 100, 90},
       {0, 0, 200, 90}},
      // 255 × sqrt(64 / 255) and 255 × (128 / 255)² truncated.
      {"soft light white on dark", BlendMode::SoftLight, {255, 255, 255, 255}, {64, 64, 64, 255}, {127, 127, 127, 255}},
      {"soft light black on mid", BlendMode::SoftLight, {0, 0, 0, 255}, {128, 128, 128, 255}, {64, 64, 64, 255}},
      {"soft light per channel", BlendMode::SoftLight, {128, 200, 64, 100}, {200, 30, 255, 255}, {200, 62, 255, 100}},
      {"normal keeps base alpha", BlendMode::Normal, {0, 0, 0, 100}, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {"unknown mode changes nothing", static_cast<BlendMode>(7), {0, 0, 0, 0}, {10, 20, 30, 255}, {10, 20, 30, 255}},
      {"negative mode changes nothing", static_cast<BlendMode>(-1), {1, 2, 3, 255}, {10, 20, 30, 40},
       {10, 20, 30, 40}},
  };
  for (const BlendCase& c : cases) EXPECT_EQ(Blend(c.mode, c.layer, c.base), c.expected) << c.name;
}

// Unlike BlendPixel in Normal mode, a fully transparent layer here leaves the base's alpha as it
// was instead of clearing it.
TEST(BlendModesTest, AlphaOverRules) {
  struct Case {
    Px layer, base, expected;
  };
  // In the first row the alpha is 128 x 128 / 255 + 255 x 127 / 255 = 191.25, stored as 191.
  const Case cases[] = {
      {{0, 0, 200, 128}, {200, 0, 0, 255}, {99, 0, 100, 191}},  // alpha mixed like a colour
      {{1, 2, 3, 0}, {9, 9, 9, 9}, {9, 9, 9, 9}},               // transparent layer: base stays
      {{1, 2, 3, 4}, {9, 9, 9, 0}, {1, 2, 3, 4}},               // transparent base: layer taken whole
      {{50, 60, 70, 255}, {9, 9, 9, 100}, {50, 60, 70, 255}},
  };
  for (const Case& c : cases) {
    BYTE p[4], q[4];
    for (int i = 0; i < 4; ++i) {
      p[i] = static_cast<BYTE>(c.layer[i]);
      q[i] = static_cast<BYTE>(c.base[i]);
    }
    blend::AlphaOverPixel(p, q);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Px{q[0], q[1], q[2], q[3]}), c.expected);
  }
}

// Mode 1 copies the colours and keeps the target's alpha, and mode 2 copies all four channels.
// Modes 3 and 4 do the same, but only where the target's alpha is not 0.
TEST(BlendModesTest, BlockCopyChannels) {
  struct Case {
    int mode;
    Px target, expected;
  };
  // All four values differ from each other and from the targets' 9, so a channel that is swapped
  // or left out shows up.
  const Px source{1, 2, 3, 4};
  // The last two rows, 0 and 9, are modes that must leave the target untouched.
  const Case cases[] = {
      {1, {9, 9, 9, 0}, {1, 2, 3, 0}},   {2, {9, 9, 9, 0}, {1, 2, 3, 4}},     {3, {9, 9, 9, 0}, {9, 9, 9, 0}},
      {3, {9, 9, 9, 50}, {1, 2, 3, 50}}, {4, {9, 9, 9, 0}, {9, 9, 9, 0}},     {4, {9, 9, 9, 50}, {1, 2, 3, 4}},
      {0, {9, 9, 9, 50}, {9, 9, 9, 50}}, {9, {9, 9, 9, 50}, {9, 9, 9, 50}},
  };
  for (const Case& c : cases) {
    BYTE s[4], t[4];
    for (int i = 0; i < 4; ++i) {
      s[i] = static_cast<BYTE>(source[i]);
      t[i] = static_cast<BYTE>(c.target[i]);
    }
    blend::CopyPixel(static_cast<BlockCopyMode>(c.mode), s, t);
    EXPECT_EQ((Px{t[0], t[1], t[2], t[3]}), c.expected) << "mode " << c.mode;
  }
}

}  // namespace
