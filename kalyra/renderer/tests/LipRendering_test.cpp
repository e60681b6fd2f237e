// The lip renderer's blocks, highlight cut and open-mouth layers, and the row spans of the lip regions.
#include "kalyra/renderer/LipRendering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/LipHighlightFiles.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// A 240 x 200 photo drawn by a rule per pixel.
template <class PixelRule>
Bmp PhotoByRule(PixelRule rule) {
  PackedPixels pixels;
  pixels.width = 240;
  pixels.height = 200;
  pixels.bytes.resize(pixels.Count() * 4);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 240; ++x) {
      const Px v = rule(x, y);
      for (int c = 0; c < 4; ++c) pixels.At(x, y)[c] = static_cast<BYTE>(v[c]);
    }
  return Bmp(NewBitmapFromPixels(pixels));
}

// The lip kinds that colour the lips: each keeps to the same pixels.
struct LipKindCase {
  const char* name;
  int kind, style;
};
const std::vector<LipKindCase> kColourKinds = {
    {"gloss", 0, 0}, {"flat", 0, 1}, {"colour replace", 0, 2}, {"normal", 0, 3}, {"lipstick", 2, 0}};

std::vector<LipKindCase> ColourKindsAnd(LipKindCase extra) {
  std::vector<LipKindCase> kinds = kColourKinds;
  kinds.push_back(extra);
  return kinds;
}

// Closed lips 80 wide and 25 high: corners (60, 80) and (140, 80).
const std::vector<POINT> kOuter = {{60, 80}, {80, 70}, {100, 72}, {120, 70}, {140, 80}, {120, 92}, {100, 95}, {80, 92}};

TEST(LipBlocks, ColourAndPaintBlocksFromTheLipBox) {
  struct Case {
    const char* name;
    LipBox box;
    int photoW, photoH;
    RECT colour, paint;
  };
  const Case cases[] = {
      {"inside the photo", {60, 70, 140, 95}, 200, 160, {20, 20, 180, 145}, {20, 20, 180, 120}},
      // Two lip heights above the top edge: the colour block starts at row 0 and is shorter,
      // the paint block starts above the photo.
      {"at the top edge", {60, 10, 140, 35}, 200, 160, {20, 0, 180, 85}, {20, -40, 180, 60}},
      {"at the right edge", {120, 70, 190, 95}, 200, 160, {85, 20, 200, 145}, {85, 20, 225, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT colour = LipColorBlock(c.box, c.photoW, c.photoH);
    const RECT paint = LipPaintBlock(c.box);
    EXPECT_EQ((std::array<LONG, 4>{colour.left, colour.top, colour.right, colour.bottom}),
              (std::array<LONG, 4>{c.colour.left, c.colour.top, c.colour.right, c.colour.bottom}));
    EXPECT_EQ((std::array<LONG, 4>{paint.left, paint.top, paint.right, paint.bottom}),
              (std::array<LONG, 4>{c.paint.left, c.paint.top, c.paint.right, c.paint.bottom}));
  }
}

TEST(LipTexture, LevelsStretchIsPlainWhereNoChannelClipsAndKeepsTheHueWhereOneWould) {
  struct Case {
    const char* name;
    Px in;  // B, G, R, A
    int high;
    Px out;
  };
  const Case cases[] = {
      // Well within 50..high: each channel stretched, (v - 50) x 255 / (high - 50).
      {"in range", {80, 100, 150, 255}, 230, {42, 70, 141, 255}},
      {"in range, high 200", {120, 140, 180, 77}, 200, {119, 153, 221, 77}},
      // Within range however dark: the plain stretch, as the foundation's StretchLevels gives it.
      {"dark channel in range", {55, 60, 150, 255}, 230, {7, 14, 141, 255}},
      {"dim pixel in range", {52, 55, 60, 255}, 230, {2, 7, 14, 255}},
      // A channel under 50 would be cut to 0: the brightest is stretched (141), the others keep
      // their distances to it at the slope that holds the darkest at half of 45 x 141 / 150.
      {"dark channel", {45, 60, 150, 255}, 230, {21, 38, 141, 255}},
      {"dark channels, high 200", {45, 45, 150, 255}, 200, {25, 25, 170, 255}},
      // Above high: the brightest at 255, the others 255 less their stretched distances.
      {"teeth above high", {235, 240, 250, 255}, 230, {233, 240, 255, 255}},
      // Under 50: half the brightest channel stays, so a mouth corner is dark, not black.
      {"dark corner", {20, 25, 40, 255}, 230, {5, 8, 20, 255}},
      {"dark grey", {30, 30, 30, 255}, 230, {15, 15, 15, 255}},
      {"transparent black", {0, 0, 0, 0}, 230, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bmp b = MakeBitmap(1, 1, c.in);
    StretchLipLevels(b.get(), 50, c.high);
    EXPECT_EQ(PixelAt(b.get(), 0, 0), c.out) << c.name;
  }
  // A whole piece within range is byte for byte the foundation's stretch.
  Bmp plain = MakeBitmap(16, 16, {0, 0, 0, 255});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixelAt(plain.get(), x, y, {50 + 9 * x, 60 + 10 * y, 200 - 4 * x, 255});
  Bmp foundation(CloneWholeBitmap(plain.get()));
  StretchLipLevels(plain.get(), 50, 230);
  StretchLevels(foundation.get(), 50, 230);
  EXPECT_EQ(AllPixels(plain.get()), AllPixels(foundation.get()));
}

TEST(LipTexture, GlossOnRedLipsAndTeethClipsNoChannel) {
  // Lip rows over teeth rows; the gloss of a lip red keeps every channel off 0 and the teeth off white.
  Bmp photo = MakeBitmap(40, 20, {70, 80, 170, 255});
  for (int y = 10; y < 20; ++y)
    for (int x = 0; x < 40; ++x) SetPixelAt(photo.get(), x, y, {139, 155, 208, 255});
  const RECT rect{0, 0, 40, 20};
  for (int style : {0, 2, 3}) {
    for (bool open : {false, true}) {
      Bmp piece(LipTexturePiece(photo.get(), rect, nullptr, style, LipColor{190, 45, 75}, open));
      ASSERT_NE(piece, nullptr);
      for (int y : {5, 15}) {
        const Px p = PixelAt(piece.get(), 20, y);
        EXPECT_TRUE(p[0] > 0 && p[1] > 0) << "style " << style << " row " << y << ": " << p[2] << "," << p[1] << "," << p[0];
        EXPECT_FALSE(p[0] >= 254 && p[1] >= 254 && p[2] >= 254) << "style " << style << " row " << y;
        EXPECT_GT(p[2], p[1]) << "the lips stay red";
      }
    }
  }
}

TEST(LipTexture, TheMouthsDarkestPixelsStayDarkButNotBlack) {
  // A mouth corner (and the seam) much darker than the lips: soft light and the levels stretch
  // squared it to black. It keeps most of its brightness; the lips are coloured as before.
  Bmp photo = MakeBitmap(20, 10, {70, 80, 170, 255});
  for (int y = 3; y < 7; ++y)
    for (int x = 0; x < 4; ++x) SetPixelAt(photo.get(), x, y, {22, 20, 45, 255});
  const RECT rect{0, 0, 20, 10};
  for (int style : {0, 2, 3})
    for (bool open : {false, true}) {
      Bmp piece(LipTexturePiece(photo.get(), rect, nullptr, style, LipColor{185, 45, 75}, open));
      ASSERT_NE(piece, nullptr);
      const Px corner = PixelAt(piece.get(), 1, 5);
      EXPECT_GE(std::max({corner[0], corner[1], corner[2]}), 30) << "style " << style << " open " << open;
      EXPECT_LE(std::max({corner[0], corner[1], corner[2]}), 60) << "style " << style << " open " << open;
      const Px lips = PixelAt(piece.get(), 12, 5);
      EXPECT_GT(lips[2], lips[1] + 40) << "style " << style << " open " << open;
    }
}

TEST(LipTexture, DeepRedLipsAndABrownSeamKeepMostOfTheirBrightness) {
  // Lips already deep red and a brown seam: the tint takes its lightness from their low
  // luminance and the levels stretch darkened them further, to almost black. The piece keeps at
  // least seven tenths of each pixel's brightness, in the chosen colour's hue.
  Bmp photo = MakeBitmap(20, 10, {38, 40, 205, 255});
  for (int x = 0; x < 20; ++x) SetPixelAt(photo.get(), x, 5, {1, 29, 123, 255});
  const RECT rect{0, 0, 20, 10};
  for (int style : {0, 2, 3})
    for (bool open : {false, true}) {
      Bmp piece(LipTexturePiece(photo.get(), rect, nullptr, style, LipColor{185, 45, 75}, open));
      ASSERT_NE(piece, nullptr);
      struct {
        int y, was;
      } const at[] = {{2, 205}, {5, 123}};
      for (const auto& a : at) {
        const Px p = PixelAt(piece.get(), 10, a.y);
        EXPECT_GE(std::max({p[0], p[1], p[2]}), 0.7 * a.was - 1) << "style " << style << " open " << open << " y " << a.y;
        EXPECT_GT(p[2], p[1] + 40) << "style " << style << " open " << open << " y " << a.y;
      }
    }
}

TEST(LipTexture, TheBrownLipsOfADarkFaceDoNotTurnNearBlack) {
  // Thin brown lips (and a darker fold) of a dark face: a crimson as bright in red as the brown
  // was is far darker to the eye, so the coloured lips read as a near-black outline. The piece
  // keeps at least seven tenths of the luma of the darker of the photo's pixel and the colour;
  // lips lighter than the colour may darken to it.
  Bmp photo = MakeBitmap(20, 10, {43, 66, 105, 255});
  for (int x = 0; x < 20; ++x) SetPixelAt(photo.get(), x, 5, {33, 46, 82, 255});
  for (int x = 0; x < 20; ++x) SetPixelAt(photo.get(), x, 8, {150, 160, 230, 255});
  auto luma = [](const Px& p) { return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]; };
  const RECT rect{0, 0, 20, 10};
  const LipColor colour{190, 45, 75};
  const double colourLuma = 0.299 * 190 + 0.587 * 45 + 0.114 * 75;
  for (int style : {0, 2, 3})
    for (bool open : {false, true}) {
      Bmp piece(LipTexturePiece(photo.get(), rect, nullptr, style, colour, open));
      ASSERT_NE(piece, nullptr);
      for (int y : {2, 5, 8}) {
        const Px p = PixelAt(piece.get(), 10, y), was = PixelAt(photo.get(), 10, y);
        const std::string at = "style " + std::to_string(style) + " open " + std::to_string(open) + " y " + std::to_string(y);
        EXPECT_GE(luma(p), 0.7 * std::min(luma(was), colourLuma) - 1) << at;
        EXPECT_GT(p[2], p[1] + 40) << at << ": the lips stay red";
      }
    }
}

TEST(LipTexture, GlossTakesTheHueOfTheChosenColourNotOfTheLips) {
  // Orange-red lips: the soft light alone keeps their green above their blue, so a raspberry
  // came out coral. The gloss keeps its light and texture but shows the colour's own hue.
  Bmp photo = MakeBitmap(20, 10, {67, 107, 203, 255});
  SetPixelAt(photo.get(), 10, 5, {40, 70, 150, 255});  // a darker fold
  const RECT rect{0, 0, 20, 10};
  const LipColor colours[] = {{185, 45, 75}, {142, 69, 133}, {240, 110, 90}};
  for (const LipColor& c : colours) {
    RgbColor want{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1};
    HslColor target;
    ColorizeFilter::RgbToHsl(&want, &target);
    for (bool open : {false, true}) {
      Bmp piece(LipTexturePiece(photo.get(), rect, nullptr, 0, c, open));
      ASSERT_NE(piece, nullptr);
      for (int x : {3, 10}) {
        const Px p = PixelAt(piece.get(), x, 5);
        RgbColor got{p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, 1};
        HslColor hsl;
        ColorizeFilter::RgbToHsl(&got, &hsl);
        const double turn = std::abs(hsl.hue - target.hue);
        EXPECT_LT(std::min(turn, 1.0 - turn) * 360.0, 4.0)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue) << " open " << open << " x " << x << ": " << p[2]
            << "," << p[1] << "," << p[0];
      }
    }
  }
}

// The colour replace and normal textures are the tint blended onto the photo and stretched to
// the levels, byte for byte, on mid-tone lips whose every channel stays within the levels; only
// a seam dark enough for the stretch to cut a channel is held back from black. The gloss is left
// out: it also turns every pixel to the colour's hue.
TEST(LipTexture, MidToneLipsTakeTheBlendAndStretchAloneAndOnlyADarkSeamIsHeldBack) {
  constexpr int kSeamRow = 9;
  Bmp photo = MakeBitmap(24, 18, {0, 0, 0, 255});
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 24; ++x)
      SetPixelAt(photo.get(), x, y,
                 y == kSeamRow ? Px{24, 20, 46, 255} : Px{112 + (x * 3) % 16, 108 + y % 10, 148 + (x + y) % 18, 255});
  const RECT rect{0, 0, 24, 18};
  const LipColor colour{190, 45, 75};
  struct Case {
    const char* name;
    int style;
    bool open;
    BlendMode mode;
    int high;
  };
  const Case cases[] = {{"colour replace", 2, false, BlendMode::ColorReplace, 230},
                        {"colour replace, open mouth", 2, true, BlendMode::ColorReplace, 200},
                        {"normal", 3, false, BlendMode::Normal, 200},
                        {"normal, open mouth", 3, true, BlendMode::Normal, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bmp tinted(ColorizeBitmap(photo.get(), TintHueDegrees(colour.red, colour.green, colour.blue), 0, 50));
    Bmp steps(BlendLayer(tinted.get(), photo.get(), BlendArea{.width = 24, .height = 18}, c.mode, true, nullptr));
    ASSERT_NE(steps, nullptr);
    StretchLevels(steps.get(), 50, c.high);
    Bmp piece(LipTexturePiece(photo.get(), rect, nullptr, c.style, colour, c.open));
    ASSERT_NE(piece, nullptr);
    for (int y = 0; y < 18; ++y) {
      if (y == kSeamRow) continue;
      for (int x = 0; x < 24; ++x) ASSERT_EQ(PixelAt(piece.get(), x, y), PixelAt(steps.get(), x, y)) << x << "," << y;
    }
    // The stretch cuts the seam's darker channels to 0; the piece keeps it a dark red.
    const Px cut = PixelAt(steps.get(), 12, kSeamRow), kept = PixelAt(piece.get(), 12, kSeamRow);
    EXPECT_EQ(std::min(cut[0], cut[1]), 0);
    EXPECT_GE(std::max({kept[0], kept[1], kept[2]}), 30);
    EXPECT_GT(std::min(kept[0], kept[1]), 0);
  }
}

TEST(LipHighlights, GlossCountAndTopHighlightFromTheSlider) {
  struct Case {
    int v, count, percent;
  };
  const Case cases[] = {{0, 1, 0},   {24, 1, 96}, {25, 2, 0},   {49, 2, 96},  {50, 3, 0},
                        {60, 3, 40}, {74, 3, 96}, {75, 4, 0},   {100, 4, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(LipHighlightCountFor(c.v), c.count);
    EXPECT_EQ(LipTopHighlightPercent(c.v), c.percent);
  }
}

TEST(LipHighlights, CutHalvesInsideTheLipsAndClearsTheLinerBandAndOutside) {
  struct Case {
    int alpha;
    bool open;
    int expected;
  };
  const Case factors[] = {{200, false, 100}, {200, true, 60}, {255, false, 127}, {1, false, 0}, {0, true, 0}, {255, true, 76}};
  for (const Case& c : factors) EXPECT_EQ(CutHighlightAlpha(static_cast<BYTE>(c.alpha), c.open), c.expected);

  // A block of the lips: inside, on the 3-pixel band and outside.
  Gdiplus::GraphicsPath path;
  Gdiplus::Point p[9];
  for (int i = 0; i < 9; ++i) p[i] = Gdiplus::Point(kOuter[i % 8].x, kOuter[i % 8].y);
  path.AddCurve(p, 5);
  path.AddCurve(p + 4, 5);
  Gdiplus::Region area(&path);
  std::unique_ptr<Gdiplus::Region> band(WidenedPathRegion(path, 3.0f));
  const RECT block{20, 20, 180, 145};
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open mouth" : "closed mouth");
    std::unique_ptr<Gdiplus::Bitmap> h[4];
    for (int i = 0; i < 4; ++i) h[i] = MakeBitmap(160, 125, {10, 20, 30, 200});
    h[2] = nullptr;  // a missing highlight is skipped
    CutLipHighlights(h, &area, band.get(), block, open);
    for (int i : {0, 1, 3}) {
      EXPECT_EQ(PixelAt(h[i].get(), 100 - 20, 83 - 20)[3], open ? 60 : 100);
      EXPECT_EQ(PixelAt(h[i].get(), 60 - 20, 80 - 20)[3], open ? 60 : 0) << "on the corner, within the liner band";
      EXPECT_EQ(PixelAt(h[i].get(), 5, 5)[3], 0);
      EXPECT_EQ(PixelAt(h[i].get(), 100 - 20, 60 - 20)[3], 0);
    }
  }
}

// An open smile: lips 160 wide around an opening whose middle lies 30 pixels from the inner edge,
// further than the soft edge of the lip mask reaches.
const std::vector<POINT> kSmileOuter = {{40, 100}, {80, 50}, {120, 48}, {160, 50}, {200, 100}, {160, 150}, {120, 154}, {80, 150}};
const std::vector<POINT> kSmileInner = {{60, 100}, {90, 70}, {120, 68}, {150, 70}, {180, 100}, {150, 130}, {120, 132}, {90, 130}};

// The smile's lip area as the lips' layers take it: two curves through the outer points.
std::unique_ptr<Gdiplus::Region> SmileArea() {
  Gdiplus::GraphicsPath path;
  Gdiplus::Point p[9];
  for (int i = 0; i < 9; ++i) p[i] = Gdiplus::Point(kSmileOuter[i % 8].x, kSmileOuter[i % 8].y);
  path.AddCurve(p, 5);
  path.AddCurve(p + 4, 5);
  return std::make_unique<Gdiplus::Region>(&path);
}

// Lip red with some texture, teeth white in the opening of the smile (or warm white, lit by a
// warm light, as red as a third of the lips; or grey in the mouth's shade, darker than the lips);
// or pale pink lips around yellowish teeth, as saturated as the lips.
Bmp SmilePhoto(bool pale = false, bool warmTeeth = false, bool shadedTeeth = false) {
  return PhotoByRule([&](int x, int y) {
    const bool teeth = x > 70 && x < 170 && y > 80 && y < 120;
    return pale ? (teeth ? Px{150, 200, 220, 255} : Px{130 + x % 20, 140, 190 + y % 30, 255})
                : (teeth ? (warmTeeth     ? Px{175, 195, 235, 255}
                            : shadedTeeth ? Px{105, 110, 118, 255}
                                          : Px{220, 230, 235, 255})
                         : Px{75 + x % 20, 80, 150 + y % 40, 255});
  });
}

TEST(LipLayers, ClosedMouthColourLeavesTheTeethOfASmile) {
  const POINT teeth[] = {{120, 100}, {85, 90}, {155, 110}, {120, 84}};
  const POINT lips[] = {{120, 58}, {120, 143}, {60, 100}};
  // Highlight files all over the block: the gloss keeps off the teeth as the colour does.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("lips-teeth-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(WriteLipHighlights(folder, 30, 20, [](int) { return Px{255, 255, 255, 200}; }));
  for (int light : {0, 1, 2, 3})
  for (const LipKindCase& c : kColourKinds) {
    const bool pale = light == 1, warm = light == 2, shaded = light == 3;
    SCOPED_TRACE(std::string(c.name) + (pale ? ", pale lips" : warm ? ", warm teeth" : shaded ? ", shaded teeth" : ""));
    Bmp photo = SmilePhoto(pale, warm, shaded);
    MakeupLayer lip, open, liner;
    std::unique_ptr<Gdiplus::Bitmap> highlight;
    std::unique_ptr<Gdiplus::Bitmap> stack;
    lip.points = kSmileOuter;
    open.points = kSmileInner;
    lip.strength = open.strength = 200;
    LipOptions options;
    options.colorStyle = options.activeColorStyle = c.style;
    LipRenderSettings settings;
    settings.kind = static_cast<LipKind>(c.kind);
    settings.selectedColor = 190 | 45 << 8 | 75 << 16;
    settings.glossPosition = 100;
    settings.pearlStrength = 100;
    settings.programFolder = platform::Utf8ToWide(folder.string() + "/");
    RenderLipLayers(LipSlots{lip, open, liner, highlight, stack}, photo.get(), &options, settings);
    ASSERT_NE(lip.image, nullptr);
    auto at = [&](POINT p) { return PixelAt(lip.image.get(), p.x - lip.rect.left, p.y - lip.rect.top); };
    for (POINT p : teeth) EXPECT_EQ(at(p)[3], 0) << "colour on the teeth at " << p.x << "," << p.y;
    for (POINT p : lips) EXPECT_GT(at(p)[3], 40) << "no colour on the lips at " << p.x << "," << p.y;
    ASSERT_NE(highlight, nullptr);
    auto gloss = [&](POINT p) { return PixelAt(highlight.get(), p.x - lip.rect.left, p.y - lip.rect.top)[3]; };
    for (POINT p : teeth) EXPECT_EQ(gloss(p), 0) << "gloss on the teeth at " << p.x << "," << p.y;
    EXPECT_GT(gloss(lips[0]), 0) << "no gloss on the lips";
  }
  std::filesystem::remove_all(folder);
}

// The lip colour's edge is the lip area's mask softened by a blur of 5 pixels whatever the
// mouth's size: on a large photo the colour 6 pixels inside the lower edge is whole, and it fades
// at the edge itself.
TEST(LipLayers, LipEdgesFadeOverFivePixels) {
  std::vector<POINT> outer;
  for (POINT p : kSmileOuter) outer.push_back(POINT{4 * p.x, 4 * p.y});
  Bmp photo = MakeBitmap(960, 800, {75, 80, 160, 255});
  MakeupLayer lip, open, liner;
  std::unique_ptr<Gdiplus::Bitmap> highlight;
  std::unique_ptr<Gdiplus::Bitmap> stack;
  lip.points = outer;
  lip.strength = 200;
  LipOptions options;
  options.colorStyle = 3;
  LipRenderSettings settings;
  settings.selectedColor = 190 | 45 << 8 | 75 << 16;
  RenderLipLayers(LipSlots{lip, open, liner, highlight, stack}, photo.get(), &options, settings);
  ASSERT_NE(lip.image, nullptr);
  auto alpha = [&](int x, int y) { return PixelAt(lip.image.get(), x - lip.rect.left, y - lip.rect.top)[3]; };
  const int deep = alpha(480, 520), inside = alpha(480, 4 * 154 - 6), atEdge = alpha(480, 4 * 154);
  EXPECT_GT(deep, 150);
  EXPECT_EQ(inside, deep);
  EXPECT_LT(atEdge, 0.85 * deep);
  EXPECT_GT(atEdge, 0.15 * deep);
}

TEST(LipLayers, OpenMouthKeepsColourAndGlossOffTheOpening) {
  // Four highlight files of the program folder, alpha 200 all over; a folder per process, so
  // two test runs at once do not rewrite each other's files.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("lips-open-mouth-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(WriteLipHighlights(folder, 30, 20, [](int) { return Px{255, 255, 255, 200}; }));
  Bmp photo = SmilePhoto();

  const std::vector<LipKindCase> cases = ColourKindsAnd({"photo as it is", 0, 4});
  const POINT opening[] = {{120, 100}, {95, 100}, {145, 100}, {120, 85}, {120, 115}};
  const POINT lips[] = {{120, 58}, {120, 143}};
  for (const LipKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeupLayer lip, open, liner;
    std::unique_ptr<Gdiplus::Bitmap> highlight;
    std::unique_ptr<Gdiplus::Bitmap> stack;
    lip.points = kSmileOuter;
    open.points = kSmileInner;
    lip.strength = open.strength = 70;
    LipOptions options;
    options.useInnerOutline = 1;
    options.colorStyle = options.activeColorStyle = c.style;
    LipRenderSettings settings;
    settings.kind = static_cast<LipKind>(c.kind);
    settings.selectedColor = 190 | 45 << 8 | 75 << 16;
    settings.glossPosition = 100;
    settings.pearlStrength = 100;
    settings.programFolder = platform::Utf8ToWide(folder.string() + "/");
    RenderLipLayers(LipSlots{lip, open, liner, highlight, stack}, photo.get(), &options, settings);

    ASSERT_NE(open.image, nullptr);
    ASSERT_NE(lip.image, nullptr);
    EXPECT_EQ(CountAlpha(lip.image.get()), 0) << "the closed-mouth layer stays transparent";
    ASSERT_NE(highlight, nullptr);
    auto at = [&](Gdiplus::Bitmap* b, POINT p) { return PixelAt(b, p.x - open.rect.left, p.y - open.rect.top); };
    for (POINT p : opening) {
      EXPECT_EQ(at(open.image.get(), p)[3], 0) << "colour in the opening at " << p.x << "," << p.y;
      EXPECT_EQ(at(highlight.get(), p)[3], 0) << "gloss in the opening at " << p.x << "," << p.y;
    }
    for (POINT p : lips) {
      EXPECT_GT(at(open.image.get(), p)[3], 0) << "no colour on the lips at " << p.x << "," << p.y;
      EXPECT_GT(at(highlight.get(), p)[3], 0) << "no gloss on the lips at " << p.x << "," << p.y;
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(LipLayers, PointDragRedrawsTheLinerWithTheColour) {
  Bmp photo = MakeBitmap(240, 200, {70, 80, 170, 255});
  const COLORREF linerColour = 20 | 30 << 8 | 160 << 16, lipColour = 190 | 45 << 8 | 75 << 16;
  std::vector<POINT> moved = kOuter;
  for (POINT& p : moved) p.x += 30, p.y += 20;
  auto render = [&](MakeupLayer& lip, MakeupLayer& liner, int kind, COLORREF selected) {
    MakeupLayer open;
    std::unique_ptr<Gdiplus::Bitmap> highlight;
    std::unique_ptr<Gdiplus::Bitmap> stack;
    LipOptions options;
    options.colorStyle = 1;  // flat colour
    LipRenderSettings settings;
    settings.kind = static_cast<LipKind>(kind);
    settings.selectedColor = selected;
    RenderLipLayers(LipSlots{lip, open, liner, highlight, stack}, photo.get(), &options, settings);
  };
  // A lip colour and a liner of another colour, then the points dragged: the release passes 3
  // with the colour bar on the lip colour.
  MakeupLayer lip, liner;
  lip.points = kOuter;
  lip.strength = 70;
  render(lip, liner, 0, lipColour);
  render(lip, liner, 1, linerColour);
  liner.colors[0] = linerColour;
  ASSERT_NE(liner.image, nullptr);
  lip.points = moved;
  render(lip, liner, 3, lipColour);

  // The liner as a liner render on the moved points draws it.
  MakeupLayer freshLip, freshLiner;
  freshLip.points = moved;
  render(freshLip, freshLiner, 1, linerColour);
  ASSERT_NE(liner.image, nullptr);
  const RECT want = LipPaintBlock(LipBoxOf(moved));
  EXPECT_EQ((std::array<LONG, 4>{liner.rect.left, liner.rect.top, liner.rect.right, liner.rect.bottom}),
            (std::array<LONG, 4>{want.left, want.top, want.right, want.bottom}));
  EXPECT_EQ(AllPixels(liner.image.get()), AllPixels(freshLiner.image.get()));
  ASSERT_NE(liner.sourceImage, nullptr);
  EXPECT_EQ(AllPixels(liner.sourceImage.get()), AllPixels(liner.image.get()));
  ASSERT_NE(lip.image, nullptr);
  EXPECT_EQ(lip.rect.left, LipColorBlock(LipBoxOf(moved), 240, 200).left) << "the colour follows as before";
}

// The liner is a 3-pixel band centred on the outline: as strong a pixel outside it as a pixel
// inside, and gone a few pixels either side.
TEST(LipLayers, LinerIsCentredOnTheOutline) {
  Bmp photo = MakeBitmap(240, 200, {70, 80, 170, 255});
  MakeupLayer lip, open, liner;
  std::unique_ptr<Gdiplus::Bitmap> highlight;
  std::unique_ptr<Gdiplus::Bitmap> stack;
  lip.points = kOuter;
  LipOptions options;
  LipRenderSettings settings;
  settings.kind = LipKind::Liner;
  settings.selectedColor = 20 | 30 << 8 | 160 << 16;
  RenderLipLayers(LipSlots{lip, open, liner, highlight, stack}, photo.get(), &options, settings);
  ASSERT_NE(liner.image, nullptr);
  auto alpha = [&](int x, int y) { return PixelAt(liner.image.get(), x - liner.rect.left, y - liner.rect.top)[3]; };
  struct Case {
    const char* where;
    int x, y, inward;  // a point on the outline and the way into the lips
  };
  const Case cases[] = {{"top", 100, 72, 1}, {"bottom", 100, 95, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const int in = alpha(c.x, c.y + c.inward), out = alpha(c.x, c.y - c.inward);
    EXPECT_GT(in, 80);
    EXPECT_GT(out, 80);
    EXPECT_LE(std::abs(in - out), 30);
    EXPECT_LT(alpha(c.x, c.y + 5 * c.inward), 12);
    EXPECT_LT(alpha(c.x, c.y - 5 * c.inward), 12);
  }
}

// One rendering of the lip layers at full strength in the raspberry colour: the slots it fills.
struct LipRun {
  MakeupLayer lip, open, liner;
  std::unique_ptr<Gdiplus::Bitmap> highlight, stack;
  LipOptions options;
  LipRenderSettings settings;
  LipRun(const std::vector<POINT>& outer, int kind, int style) {
    lip.points = outer;
    lip.strength = 200;
    options.colorStyle = options.activeColorStyle = style;
    settings.kind = static_cast<LipKind>(kind);
    settings.selectedColor = 190 | 45 << 8 | 75 << 16;
  }
  void Render(Gdiplus::Bitmap* photo) {
    RenderLipLayers(LipSlots{lip, open, liner, highlight, stack}, photo, &options, settings);
  }
  // The liner's alpha at photo point p.
  BYTE LinerAlpha(POINT p) const { return PixelAt(liner.image.get(), p.x - liner.rect.left, p.y - liner.rect.top)[3]; }
};

// Lips located too high: the outline's upper half lies on a moustache (or on the skin above the
// lips). Lip colour and liner stay on the lips' own pixels; lips that look like the skin keep the
// colour where the outline puts it.
TEST(LipLayers, ColourAndLinerStayOnTheLipsWhereTheOutlineStrays) {
  // Located lips from y 58 to 120; the lips lie from y 88 down, the moustache above them.
  const std::vector<POINT> located = {{50, 90}, {85, 58}, {120, 60}, {155, 58}, {190, 90}, {155, 118}, {120, 120}, {85, 118}};
  auto photoOf = [](bool redLips) {
    return PhotoByRule([&](int x, int y) {
      const bool lips = y >= 88 && y <= 124 && x > 45 && x < 195, moustache = y >= 50 && y < 86 && x > 35 && x < 205;
      return !redLips    ? Px{150, 175, 215, 255}
             : lips      ? Px{80 + x % 10, 70, 180 + y % 20, 255}
             : moustache ? Px{70, 80, 95, 255}
                         : Px{150, 175, 215, 255};
    });
  };
  const std::vector<LipKindCase> cases = ColourKindsAnd({"liner", 1, 0});
  for (bool redLips : {true, false})
    for (const LipKindCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (redLips ? ", red lips under a moustache" : ", lips like the skin"));
      Bmp photo = photoOf(redLips);
      LipRun run(located, c.kind, c.style);
      run.Render(photo.get());
      const MakeupLayer& drawn = c.kind == 1 ? run.liner : run.lip;
      ASSERT_NE(drawn.image, nullptr);
      auto alpha = [&](POINT p) { return PixelAt(drawn.image.get(), p.x - drawn.rect.left, p.y - drawn.rect.top)[3]; };
      // The liner just inside the outline, the colour well inside it.
      const std::vector<POINT> high = c.kind == 1 ? std::vector<POINT>{{120, 62}} : std::vector<POINT>{{120, 70}, {95, 72}};
      const std::vector<POINT> onLips = c.kind == 1 ? std::vector<POINT>{{120, 118}} : std::vector<POINT>{{120, 104}, {90, 100}};
      for (POINT p : onLips) EXPECT_GT(alpha(p), c.kind == 1 ? 50 : 40) << "no paint on the lips at " << p.x << "," << p.y;
      for (POINT p : high) {
        if (redLips)
          EXPECT_LT(alpha(p), 8) << "paint on the moustache at " << p.x << "," << p.y;
        else
          EXPECT_GT(alpha(p), c.kind == 1 ? 50 : 40) << "no paint where the outline puts it at " << p.x << "," << p.y;
      }
    }
}

// A wide smile in shade on a face whose lips are no redder than its skin: beige teeth, darker
// than the lips and half as saturated, fill most of the lip area, so that the area's own
// middle saturation is the teeth's. Told from the lips' red pixels, the teeth keep their colour.
TEST(LipLayers, ClosedMouthColourLeavesTheShadedBeigeTeethOfAWideSmile) {
  Bmp photo = PhotoByRule([](int x, int y) {
    const bool teeth = x > 60 && x < 180 && y > 70 && y < 130;
    return teeth ? (x % 4 < 2 ? Px{108, 115, 130, 255} : Px{100, 113, 130, 255}) : Px{94, 110, 170, 255};
  });
  for (const LipKindCase& c : kColourKinds) {
    SCOPED_TRACE(c.name);
    LipRun run(kSmileOuter, c.kind, c.style);
    run.Render(photo.get());
    ASSERT_NE(run.lip.image, nullptr);
    auto alpha = [&](POINT p) { return PixelAt(run.lip.image.get(), p.x - run.lip.rect.left, p.y - run.lip.rect.top)[3]; };
    for (POINT p : {POINT{120, 100}, POINT{80, 90}, POINT{160, 110}, POINT{120, 75}})
      EXPECT_EQ(alpha(p), 0) << "colour on the teeth at " << p.x << "," << p.y;
    for (POINT p : {POINT{120, 58}, POINT{120, 145}}) EXPECT_GT(alpha(p), 40) << "no colour on the lips at " << p.x << "," << p.y;
  }
}

// The outline's upper line located a few pixels above the lips, on a moustache (or a beard's
// edge below the lower lip): the liner just inside it stays off the hair; along the lower line,
// which lies on the lips, it is drawn.
TEST(LipLayers, LinerStaysOffAMoustacheAFewPixelsFromTheLips) {
  const std::vector<POINT> located = {{50, 100}, {85, 83}, {120, 84}, {155, 83}, {190, 100}, {155, 122}, {120, 124}, {85, 122}};
  Bmp photo = PhotoByRule([](int x, int y) {
    const double ex = (x - 120) / 70.0, ey = (y - 106) / 18.0;
    return y >= 88 && ex * ex + ey * ey <= 1 ? Px{80 + x % 10, 70, 180 + y % 20, 255}
           : x > 45 && x < 195 && y >= 78 && y < 88 ? Px{70, 80, 95, 255}
                                                     : Px{150, 175, 215, 255};
  });
  LipRun run(located, 1, 0);
  run.Render(photo.get());
  ASSERT_NE(run.liner.image, nullptr);
  auto alpha = [&](POINT p) { return run.LinerAlpha(p); };
  for (POINT p : {POINT{120, 85}, POINT{100, 85}, POINT{140, 85}})
    EXPECT_LT(alpha(p), 8) << "liner on the moustache at " << p.x << "," << p.y;
  EXPECT_GT(alpha(POINT{120, 122}), 50) << "no liner on the lower lip";
}

// A smile's outline located high: its lower line runs across the teeth. Teeth are kept uncoloured
// only between the lips' inner edges, so the liner is drawn where the outline puts it, over them
// as along the upper lip.
TEST(LipLayers, LinerFollowsTheOutlineWhereItCrossesTheTeeth) {
  std::vector<POINT> located = kSmileOuter;
  for (POINT& p : located) p.y -= 35;
  for (bool pale : {false, true}) {
    SCOPED_TRACE(pale ? "pale lips" : "red lips");
    Bmp photo = SmilePhoto(pale);
    LipRun run(located, 1, 0);
    run.Render(photo.get());
    ASSERT_NE(run.liner.image, nullptr);
    auto alpha = [&](POINT p) { return run.LinerAlpha(p); };
    EXPECT_GT(alpha(POINT{120, 117}), 50) << "no liner over the teeth";
    EXPECT_GT(alpha(POINT{120, 15}), 50) << "no liner on the upper lip";
  }
}

// The located outline a lip's height above or below the lips: one half lies on a darker shade
// only a little redder than the skin (a moustache's lower edge, the crease under the lower lip).
// That half cannot be told from the skin by its own colour, but both halves together tell the
// lips apart: the shade keeps no colour.
TEST(LipLayers, ColourStaysOffAShadeBesideTheLipsWhereTheOutlineStrays) {
  struct Placement {
    const char* name;
    std::vector<POINT> located;
    int lipsFrom, lipsTo, shadeFrom, shadeTo;
    std::vector<POINT> onShade, onLips;
  };
  const Placement placements[] = {
      {"outline too high",
       {{50, 90}, {85, 58}, {120, 60}, {155, 58}, {190, 90}, {155, 118}, {120, 120}, {85, 118}},
       88, 124, 50, 86, {{120, 68}, {95, 72}}, {{120, 104}, {90, 100}}},
      {"outline too low",
       {{50, 70}, {85, 38}, {120, 40}, {155, 38}, {190, 70}, {155, 98}, {120, 100}, {85, 98}},
       34, 70, 72, 110, {{120, 92}, {95, 88}}, {{120, 52}, {90, 56}}},
  };
  for (const Placement& at : placements) {
    Bmp photo = PhotoByRule([&](int x, int y) {
      const bool across = x > 40 && x < 200;
      return across && y >= at.lipsFrom && y <= at.lipsTo   ? Px{80 + x % 10, 70, 180 + y % 20, 255}
             : across && y >= at.shadeFrom && y <= at.shadeTo ? Px{130, 146, 184, 255}
                                                                : Px{150, 175, 215, 255};
    });
    for (const LipKindCase& c : kColourKinds) {
      SCOPED_TRACE(std::string(at.name) + ", " + c.name);
      LipRun run(at.located, c.kind, c.style);
      run.Render(photo.get());
      ASSERT_NE(run.lip.image, nullptr);
      auto alpha = [&](POINT p) { return PixelAt(run.lip.image.get(), p.x - run.lip.rect.left, p.y - run.lip.rect.top)[3]; };
      for (POINT p : at.onLips) EXPECT_GT(alpha(p), 40) << "no paint on the lips at " << p.x << "," << p.y;
      for (POINT p : at.onShade) EXPECT_LT(alpha(p), 8) << "paint on the shade at " << p.x << "," << p.y;
    }
  }
}

// A lower lip in the light, far paler than the upper lip and a little redder than the warm skin,
// is a lip all the same: it keeps its colour; so does one brighter than the upper lip, which is
// no tooth either.
TEST(LipLayers, PaleLowerLipKeepsItsColour) {
  for (const Px lowerLip : {Px{121, 122, 185, 255}, Px{170, 175, 240, 255}}) {
    SCOPED_TRACE(lowerLip[2]);
    // The pale lips, and the same lips the colour of the skin, whose colour is left as it is.
    auto photoOf = [&](bool pale) {
      return PhotoByRule([&](int x, int y) {
        const double ex = (x - 100) / 42.0, upper = (y - 81) / 13.0, lower = (y - 81) / 16.0;
        return !pale                                      ? Px{140, 161, 215, 255}
               : y < 81 && ex * ex + upper * upper <= 1   ? Px{80 + x % 10, 70, 180 + y % 20, 255}
               : y >= 81 && ex * ex + lower * lower <= 1 ? lowerLip
                                                          : Px{140, 161, 215, 255};
      });
    };
    for (const LipKindCase& c : kColourKinds) {
      SCOPED_TRACE(c.name);
      auto render = [&](bool pale) {
        Bmp photo = photoOf(pale);
        LipRun run(kOuter, c.kind, c.style);
        run.Render(photo.get());
        const MakeupLayer& lip = run.lip;
        std::vector<int> alphas;
        if (lip.image)
          for (POINT p : {POINT{100, 88}, POINT{85, 86}, POINT{115, 87}})
            alphas.push_back(PixelAt(lip.image.get(), p.x - lip.rect.left, p.y - lip.rect.top)[3]);
        return alphas;
      };
      const std::vector<int> pale = render(true), plain = render(false);
      ASSERT_EQ(pale.size(), 3u);
      ASSERT_EQ(plain.size(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(plain[i], 20);
        EXPECT_GE(pale[i], plain[i] * 0.9) << "the lower lip loses its colour at point " << i;
      }
    }
  }
}

// A lit lower lip less red than the skin round it (within the skin's own spread), with only the
// dark line where the lips meet red: its middle is no redder than the skin, so nothing in it is
// known to be skin. Every lip pixel inside the outline keeps the alpha it has when the mend leaves
// the piece alone (lips the colour of the skin); the red upper lip keeps it away from the edge.
// Yellowish teeth there instead, paler than all but the skin's palest, still lose the colour.
TEST(LipLayers, LowerLipLessRedThanTheSkinKeepsTheOutlinesColour) {
  struct Face {
    const char* name;
    std::vector<Px> skin;  // in turn along the diagonals
    Px lowerLip;
    bool teeth;
  };
  // Redness of the skin and the lower lip: light face 0.15, 0.25, 0.35 and 0.19; dark face 0.27,
  // 0.37, 0.47 and 0.30.
  const Face faces[] = {
      {"light skin", {{140, 183, 215, 255}, {140, 161, 215, 255}, {140, 140, 215, 255}}, {175, 174, 215, 255}, false},
      {"dark skin", {{70, 110, 150, 255}, {70, 95, 150, 255}, {70, 80, 150, 255}}, {120, 105, 150, 255}, false},
      {"teeth, light skin", {{140, 183, 215, 255}, {140, 161, 215, 255}, {140, 140, 215, 255}}, {150, 200, 210, 255}, true}};
  for (const Face& face : faces) {
    auto photoOf = [&](bool lips) {
      return PhotoByRule([&](int x, int y) {
        const double ex = (x - 100) / 42.0, upper = (y - 81) / 13.0, lower = (y - 81) / 16.0;
        const Px skin = face.skin[(x + y) % 3];
        return !lips                                      ? skin
               : y < 81 && ex * ex + upper * upper <= 1   ? Px{50, 40, 130 + y % 10, 255}
               : y >= 81 && ex * ex + lower * lower <= 1 ? (y <= 85 ? Px{40, 35, 110, 255} : face.lowerLip)
                                                          : skin;
      });
    };
    for (const LipKindCase& c : kColourKinds) {
      SCOPED_TRACE(std::string(face.name) + ", " + c.name);
      LipRun lips(kOuter, c.kind, c.style), plain(kOuter, c.kind, c.style);
      Bmp lipPhoto = photoOf(true), plainPhoto = photoOf(false);
      lips.Render(lipPhoto.get());
      plain.Render(plainPhoto.get());
      ASSERT_NE(lips.lip.image, nullptr);
      ASSERT_NE(plain.lip.image, nullptr);
      ASSERT_EQ(lips.lip.rect.left, plain.lip.rect.left);
      ASSERT_EQ(lips.lip.rect.top, plain.lip.rect.top);
      const Gdiplus::Region& area = *plain.lip.region;
      auto alpha = [](const MakeupLayer& l, int x, int y) { return PixelAt(l.image.get(), x - l.rect.left, y - l.rect.top)[3]; };
      auto deepInside = [&](int x, int y) {
        for (int sy = y - 2; sy <= y + 2; ++sy)
          for (int sx = x - 2; sx <= x + 2; ++sx)
            if (!area.IsVisible(sx, sy)) return false;
        return true;
      };
      int lowerLip = 0, teeth = 0;
      for (int y = 60; y < 100; ++y)
        for (int x = 55; x < 146; ++x) {
          if (!area.IsVisible(x, y) || (y < 84 && !deepInside(x, y))) continue;
          if (y < 84 || !face.teeth) {
            lowerLip += y > 85;
            ASSERT_EQ(alpha(lips.lip, x, y), alpha(plain.lip, x, y)) << "the lip loses colour at " << x << "," << y;
          } else if (y > 87 && deepInside(x, y)) {
            ++teeth;
            ASSERT_LT(alpha(lips.lip, x, y), 8) << "colour on the teeth at " << x << "," << y;
          }
        }
      EXPECT_GT(face.teeth ? teeth : lowerLip, 100);
    }
  }
}

// An open smile whose lower lip is lit paler than the skin between the teeth and its red rim (the
// sample portraits' smiles). Judged with the teeth, that lip's palest quarter is paler than the
// skin's and it lost its colour; judged by its own pixels it is a pale lip: every pixel of it a few
// pixels clear of the teeth keeps the alpha it has where the mend leaves the piece alone (a photo
// all skin), and the teeth stay bare.
TEST(LipLayers, PaleLowerLipUnderTheTeethOfASmileKeepsItsColourAndTheTeethStayBare) {
  const std::vector<Px> skin = {{140, 183, 215, 255}, {140, 161, 215, 255}, {140, 140, 215, 255}};
  auto teeth = [](int x, int y) { return x > 70 && x < 170 && y > 86 && y < 118; };
  auto lit = [](int x, int y) { return x > 50 && x < 190 && y >= 118 && y < 140; };
  auto photoOf = [&](bool lips) {
    return PhotoByRule([&](int x, int y) {
      const double ex = (x - 120) / 84.0, ey = (y - 100) / 58.0;
      const Px s = skin[(x + y) % 3];
      if (!lips || ex * ex + ey * ey > 1) return s;
      if (teeth(x, y)) return Px{220, 230, 235, 255};
      if (lit(x, y)) return Px{172, 170, 215, 255};
      return Px{115 + x % 10, 129, 215, 255};
    });
  };
  for (const LipKindCase& c : kColourKinds) {
    SCOPED_TRACE(c.name);
    LipRun lips(kSmileOuter, c.kind, c.style), plain(kSmileOuter, c.kind, c.style);
    Bmp lipPhoto = photoOf(true), plainPhoto = photoOf(false);
    lips.Render(lipPhoto.get());
    plain.Render(plainPhoto.get());
    ASSERT_NE(lips.lip.image, nullptr);
    ASSERT_NE(plain.lip.image, nullptr);
    const std::vector<uint8_t> inside = RegionInsideMask(plain.lip.region.get(), 0, 0, 240, 200);
    PackedPixels coloured, bare;
    ASSERT_TRUE(ReadPixels(lips.lip.image.get(), coloured));
    ASSERT_TRUE(ReadPixels(plain.lip.image.get(), bare));
    auto alpha = [](const MakeupLayer& l, const PackedPixels& p, int x, int y) {
      return static_cast<int>(p.At(x - l.rect.left, y - l.rect.top)[3]);
    };
    auto clear = [&](int x, int y, int by, auto of) {
      for (int sy = y - by; sy <= y + by; ++sy)
        for (int sx = x - by; sx <= x + by; ++sx)
          if (!of(sx, sy)) return false;
      return true;
    };
    int litPixels = 0, teethPixels = 0;
    for (int y = 40; y < 160; ++y)
      for (int x = 40; x < 200; ++x) {
        if (!clear(x, y, 2, [&](int sx, int sy) { return inside[sy * 240 + sx] != 0; })) continue;
        if (clear(x, y, 6, [&](int sx, int sy) { return lit(sx, sy) || !teeth(sx, sy); }) && lit(x, y)) {
          ++litPixels;
          ASSERT_EQ(alpha(lips.lip, coloured, x, y), alpha(plain.lip, bare, x, y)) << "the lit lip loses colour at " << x << "," << y;
        } else if (clear(x, y, 1, teeth)) {
          ++teethPixels;
          ASSERT_LT(alpha(lips.lip, coloured, x, y), 8) << "colour on the teeth at " << x << "," << y;
        }
      }
    EXPECT_GT(litPixels, 1000);
    EXPECT_GT(teethPixels, 1000);
  }
}

// The outline's upper half on a moustache that fills the skin above the lips, with only a few rows
// of red lip at its lower edge: that half's middle is no redder than the skin, as a pale lip's is,
// but far darker, so the colour stays off the moustache and on the lips.
TEST(LipLayers, UpperLipRedOnlyAtItsEdgeUnderAMoustacheKeepsColourOffTheMoustache) {
  Bmp photo = PhotoByRule([](int x, int y) {
    const double ex = (x - 100) / 42.0, ey = (y - 80) / 16.0;
    return y >= 78 && ex * ex + ey * ey <= 1 ? Px{80 + x % 10, 70, 180 + y % 20, 255}
           : x > 50 && x < 150 && y >= 50 && y < 78 ? Px{70, 80, 95, 255}
                                                     : Px{140, 161, 215, 255};
  });
  for (const LipKindCase& c : kColourKinds) {
    SCOPED_TRACE(c.name);
    LipRun run(kOuter, c.kind, c.style);
    run.Render(photo.get());
    ASSERT_NE(run.lip.image, nullptr);
    auto alpha = [&](POINT p) { return PixelAt(run.lip.image.get(), p.x - run.lip.rect.left, p.y - run.lip.rect.top)[3]; };
    for (POINT p : {POINT{100, 73}, POINT{85, 73}, POINT{115, 73}}) EXPECT_LT(alpha(p), 10) << "on the moustache at " << p.x << "," << p.y;
    for (POINT p : {POINT{100, 88}, POINT{85, 86}}) EXPECT_GT(alpha(p), 40) << "off the lower lip at " << p.x << "," << p.y;
  }
}

// Teeth are left uncoloured only where the mouth is open: across the line between its corners,
// between the lips' inner edges, white or grey. A closed mouth whose lower lip is lit pale, with a
// white highlight in it, keeps every byte of the piece; an open mouth's teeth lose their alpha and
// no pixel off them changes.
TEST(LipLayers, TeethAreKeptUncolouredOnlyInAnOpenMouth) {
  const Px skin{112, 120, 170, 255}, lips{75, 80, 165, 255}, seam{30, 35, 70, 255};
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open mouth" : "closed mouth");
    auto teeth = [&](int x, int y) { return open && x > 70 && x < 170 && std::abs(y - 100) < 14; };
    Bmp photo = PhotoByRule([&](int x, int y) {
      const double ex = (x - 120) / 84.0, ey = (y - 100) / 58.0;
      if (ex * ex + ey * ey > 1) return skin;
      if (teeth(x, y)) return Px{215, 225, 232, 255};
      if (!open && std::abs(y - 100) < 2) return seam;
      if (!open && x > 70 && x < 170 && y > 102 && y < 130)  // the lit lower lip and its highlight
        return y > 112 && y < 118 && x > 100 && x < 140 ? Px{235, 240, 245, 255} : Px{150, 160, 215, 255};
      return lips;
    });
    const std::unique_ptr<Gdiplus::Region> lipArea = SmileArea();
    const RECT rect{20, 20, 220, 180};
    Bmp piece = MakeBitmap(200, 160, {75, 45, 190, 200});
    Bmp before(CloneWholeBitmap(piece.get()));
    KeepTeethUncoloured(piece.get(), photo.get(), rect, lipArea.get());
    if (!open) {
      EXPECT_EQ(AllPixels(piece.get()), AllPixels(before.get()));
      continue;
    }
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 200; ++x) {
        const int px = x + rect.left, py = y + rect.top;
        const bool tooth = teeth(px, py) && lipArea->IsVisible(px, py);
        const BYTE a = PixelAt(piece.get(), x, y)[3];
        if (!tooth) {
          ASSERT_EQ(a, 200) << "a lip or skin pixel lost alpha at " << px << "," << py;
        } else if (teeth(px - 1, py - 1) && teeth(px + 1, py + 1) && teeth(px - 1, py + 1) && teeth(px + 1, py - 1)) {
          ASSERT_EQ(a, 0) << "colour on the teeth at " << px << "," << py;
        }
      }
  }
}

// A row of teeth whose side teeth stand over a pale stretch of the lower lip (no redder than a
// lit lip, as at the side of a smile): the row lies between the lips over most of its width, so
// its side teeth are teeth too and lose their alpha, while the pale lip keeps every byte. Where
// the outline itself runs over the side teeth (nothing of the lips below them) they keep the
// piece's bytes, as does a closed mouth with the same pale stretch under its lit lower lip.
TEST(LipLayers, SideTeethOverAPaleStretchOfTheLowerLipStayBare) {
  const Px skin{112, 120, 170, 255}, lips{75, 80, 165, 255}, seam{30, 35, 70, 255}, pale{140, 160, 215, 255};
  enum Mouth { Closed, PaleUnderSideTeeth, OutlineOnSideTeeth };
  for (Mouth mouth : {Closed, PaleUnderSideTeeth, OutlineOnSideTeeth}) {
    SCOPED_TRACE(mouth == Closed ? "closed mouth" : mouth == PaleUnderSideTeeth ? "pale lip under the side teeth" : "outline on the side teeth");
    const bool open = mouth != Closed;
    auto side = [](int x) { return x > 145; };
    auto teeth = [&](int x, int y) {
      return open && x > 70 && x < 170 && (std::abs(y - 100) < 14 || (mouth == OutlineOnSideTeeth && side(x) && y > 86));
    };
    Bmp photo = PhotoByRule([&](int x, int y) {
      const double ex = (x - 120) / 84.0, ey = (y - 100) / 58.0;
      if (ex * ex + ey * ey > 1) return skin;
      if (teeth(x, y)) return Px{215, 225, 232, 255};
      if (!open && std::abs(y - 100) < 2) return seam;
      if (side(x) && y >= 114) return pale;
      if (!open && x > 70 && x < 170 && y > 102 && y < 130) return Px{150, 160, 215, 255};  // lit lower lip
      return lips;
    });
    const std::unique_ptr<Gdiplus::Region> lipArea = SmileArea();
    const RECT rect{20, 20, 220, 180};
    Bmp piece = MakeBitmap(200, 160, {75, 45, 190, 200});
    Bmp before(CloneWholeBitmap(piece.get()));
    KeepTeethUncoloured(piece.get(), photo.get(), rect, lipArea.get());
    if (!open) {
      EXPECT_EQ(AllPixels(piece.get()), AllPixels(before.get()));
      continue;
    }
    int sideTeeth = 0, otherTeeth = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 200; ++x) {
        const int px = x + rect.left, py = y + rect.top;
        const bool tooth = teeth(px, py) && lipArea->IsVisible(px, py);
        const BYTE a = PixelAt(piece.get(), x, y)[3];
        if (!tooth || (mouth == OutlineOnSideTeeth && side(px))) {
          ASSERT_EQ(a, 200) << "alpha lost off the teeth or where the outline lies on them at " << px << "," << py;
          sideTeeth += tooth;
        } else if (teeth(px - 1, py - 1) && teeth(px + 1, py + 1) && teeth(px - 1, py + 1) && teeth(px + 1, py - 1) &&
                   (mouth != OutlineOnSideTeeth || !side(px + 1))) {
          ASSERT_EQ(a, 0) << "colour on the teeth at " << px << "," << py;
          (side(px) ? sideTeeth : otherTeeth)++;
        }
      }
    EXPECT_GT(sideTeeth, 300);
    EXPECT_GT(otherTeeth, 1500);
  }
}

// Teeth in a warm light: yellowish, as saturated as the lips and a third as red, so not white or
// grey against them, yet markedly less red than the skin round the mouth and brighter than the
// lips. In an open mouth they lose their alpha and no other pixel changes. Measured against the
// photo: on a face whose skin is hardly redder than those teeth, nothing tells them from a pale
// lip, and the piece keeps every byte.
TEST(LipLayers, WarmLitTeethOfAnOpenMouthAreToldByThePhotosOwnSkin) {
  const Px lips{75, 80, 165, 255}, warmTeeth{150, 190, 235, 255};
  struct Case {
    const char* name;
    Px skin;
    bool kept;
  };
  const Case cases[] = {{"skin redder than the teeth", {112, 120, 170, 255}, true},
                        {"skin hardly redder than the teeth", {150, 170, 205, 255}, false}};
  const std::unique_ptr<Gdiplus::Region> lipArea = SmileArea();
  const RECT rect{20, 20, 220, 180};
  auto teeth = [&](int x, int y) { return x > 70 && x < 170 && std::abs(y - 100) < 14; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bmp photo = PhotoByRule([&](int x, int y) {
      return !lipArea->IsVisible(x, y) ? c.skin : teeth(x, y) ? warmTeeth : lips;
    });
    Bmp piece = MakeBitmap(200, 160, {75, 45, 190, 200});
    Bmp before(CloneWholeBitmap(piece.get()));
    KeepTeethUncoloured(piece.get(), photo.get(), rect, lipArea.get());
    if (!c.kept) {
      EXPECT_EQ(AllPixels(piece.get()), AllPixels(before.get()));
      continue;
    }
    int bare = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 200; ++x) {
        const int px = x + rect.left, py = y + rect.top;
        const BYTE a = PixelAt(piece.get(), x, y)[3];
        if (!teeth(px, py)) {
          ASSERT_EQ(a, 200) << "a lip or skin pixel lost alpha at " << px << "," << py;
        } else if (teeth(px - 1, py - 1) && teeth(px + 1, py + 1) && teeth(px - 1, py + 1) && teeth(px + 1, py - 1)) {
          ASSERT_EQ(a, 0) << "colour on the teeth at " << px << "," << py;
          ++bare;
        }
      }
    EXPECT_GT(bare, 2000);
  }
}

// A closed mouth in the same warm light: its lower lip is lit as pale and yellowish as those
// teeth, below the lip-red just under the seam, with a white highlight in it. Lying beyond the
// line between the corners it is a lip, and the piece keeps every byte.
TEST(LipLayers, WarmLitLowerLipOfAClosedMouthKeepsEveryByte) {
  const Px skin{112, 120, 170, 255}, lips{75, 80, 165, 255}, seam{30, 35, 70, 255}, lit{150, 190, 235, 255};
  const std::unique_ptr<Gdiplus::Region> lipArea = SmileArea();
  Bmp photo = PhotoByRule([&](int x, int y) {
    if (!lipArea->IsVisible(x, y)) return skin;
    if (std::abs(y - 100) < 2) return seam;
    if (x > 70 && x < 170 && y > 112 && y < 132)
      return y > 118 && y < 124 && x > 100 && x < 140 ? Px{235, 240, 245, 255} : lit;
    return lips;
  });
  const RECT rect{20, 20, 220, 180};
  Bmp piece = MakeBitmap(200, 160, {75, 45, 190, 200});
  Bmp before(CloneWholeBitmap(piece.get()));
  KeepTeethUncoloured(piece.get(), photo.get(), rect, lipArea.get());
  EXPECT_EQ(AllPixels(piece.get()), AllPixels(before.get()));
}

TEST(RegionMask, SpansAgreeWithThePointTest) {
  std::unique_ptr<Gdiplus::Region> r(ClosedCurveBandRegion(kOuter.data(), 8, 8.0f));
  const auto inside = RegionInsideMask(r.get(), -50, -60, 110, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 110; ++x)
      ASSERT_EQ(inside[y * 110 + x] != 0, r->IsVisible(x + 50, y + 60) != 0) << x << "," << y;
}

}  // namespace
