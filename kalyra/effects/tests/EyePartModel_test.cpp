/*
 * Pins the eye part model to numbers worked out by hand: slider and zoom conversions, boxes and
 * outline curves derived from an eye's reference points, brow strokes and colour records. The
 * geometry results build on each other: BuildPartCurves gives the outlines, PartAt and
 * PaintPartImage answer for points inside them, and PartImageFrame fits an image around them.
 * Points are whole numbers, so several expected values rest on truncation. The colour test is one
 * sequence of calls on a single object, so their order matters.
 */
#include "kalyra/effects/EyePartModel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace eyepart;

// Each 25 slider steps add a layer, and the rest times 4 is the last layer's percentage: 74 gives
// 1 + 74 / 25 = 3 layers and 24 x 4 = 96. Position 100 stays at 4 layers with 100 % instead of
// opening a fifth at 0. Positions beyond either end act as that end.
TEST(EyePartStrength, LayerCountAndLastAlpha) {
  struct Case {
    int position, layers, percent;
  } cases[] = {{0, 1, 0},   {24, 1, 96}, {25, 2, 0},   {50, 3, 0},     {74, 3, 96},
               {75, 4, 0},  {99, 4, 96}, {100, 4, 100}, {-3, 1, 0},   {130, 4, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const StyleStrength s = StrengthFromSlider(c.position);
    EXPECT_EQ(s.layerCount, c.layers);
    EXPECT_EQ(s.lastAlphaPercent, c.percent);
  }
}

TEST(EyePartZoom, StepsStayInRange) {
  EXPECT_EQ(ZoomOut(20), 20);
  EXPECT_EQ(ZoomOut(22), 20);
  EXPECT_EQ(ZoomOut(100), 95);
  EXPECT_EQ(ZoomIn(200), 200);
  EXPECT_EQ(ZoomIn(198), 200);
  EXPECT_EQ(ZoomIn(100), 105);
}

// Zoom 100 sits in the middle, at 472, and each half has its own scale: 80 zoom points over the
// left 88 pixels, 100 over the right 88. So 60 lies at 384 + 88 x 40 / 80 = 428 and 150 at 472 +
// 88 x 50 / 100 = 516.
TEST(EyePartZoom, ThumbMappingBothWays) {
  const ZoomTrack track;  // 384 to 560
  struct Case {
    int zoom, centre;
  } cases[] = {{20, 384}, {60, 428}, {100, 472}, {150, 516}, {200, 560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(ThumbCentreForZoom(track, c.zoom), c.centre);
    // At the exact middle the zoom passed in comes back instead of 100, so that row passes 37 and
    // expects 37.
    EXPECT_EQ(ZoomFromThumb(track, c.centre, c.zoom == 100 ? 37 : 100), c.zoom == 100 ? 37 : c.zoom);
  }
  EXPECT_EQ(ZoomFromThumb(track, 385, 100), 20);  // 0.9 % of the half track truncates away
  EXPECT_EQ(ClampThumbCentre(track, 300), 384);
  EXPECT_EQ(ClampThumbCentre(track, 900), 560);
  EXPECT_EQ(ZoomFromThumb(track, ClampThumbCentre(track, 900), 100), 200);
}

// The corners are 72 apart and the lids 32, so the box scales are 72 / 36 and 32 / 16, both 2. The
// last point lies 34 above the upper lid, the h of the curve test.
const EyeRefs kEye{{100, 200}, {136, 216}, {172, 200}, {136, 184}, {136, 150}};

TEST(EyePartGeometry, EyeBoxes) {
  const EyeBox first = ComputeEyeBox(kEye, false);
  EXPECT_DOUBLE_EQ(first.u, 2.0);
  EXPECT_DOUBLE_EQ(first.v, 2.0);
  EXPECT_EQ(first.origin, (Pt{50, 146}));
  EXPECT_EQ(ComputeEyeBox(kEye, true).origin, (Pt{92, 146}));
  const EyeBox odd = ComputeEyeBox({{10, 50}, {0, 57}, {45, 50}, {0, 49}, {0, 20}}, false);
  EXPECT_EQ(odd.origin, (Pt{-14, 39}));  // 10 - 25 * 35/36 and 49 - 19 * 8/16, truncated toward zero
}

TEST(EyePartGeometry, PartCurvesOfBothEyes) {
  // h = 34: h/3 = 11, h/2 = 17, h/4 = 8.
  const PartCurves f = BuildPartCurves(kEye, false);
  // Neighbouring outlines share points, so no gap opens between parts: the last four of a return
  // reversed in b, and the last three of b, reversed, open c.
  EXPECT_EQ(f.a, (std::array<Pt, 8>{{{100, 200}, {118, 186}, {154, 186}, {172, 200},
                                      {158, 175}, {136, 167}, {114, 174}, {92, 189}}}));
  EXPECT_EQ(f.b, (std::array<Pt, 8>{{{92, 189}, {114, 174}, {136, 167}, {158, 175},
                                      {172, 183}, {147, 163}, {114, 166}, {88, 181}}}));
  EXPECT_EQ(f.c, (std::array<Pt, 5>{{{88, 181}, {114, 166}, {147, 163}, {114, 158}, {82, 173}}}));
  const PartCurves s = BuildPartCurves(kEye, true);
  EXPECT_EQ(s.a, (std::array<Pt, 8>{{{100, 200}, {118, 186}, {154, 186}, {172, 200},
                                      {180, 189}, {158, 174}, {136, 167}, {114, 175}}}));
  EXPECT_EQ(s.b, (std::array<Pt, 8>{{{100, 183}, {114, 175}, {136, 167}, {158, 174},
                                      {180, 189}, {184, 181}, {158, 166}, {125, 163}}}));
  EXPECT_EQ(s.c, (std::array<Pt, 5>{{{125, 163}, {158, 166}, {184, 181}, {190, 173}, {158, 158}}}));

  // The frame is twice the span of the points, 90 x 42, and centred on it.
  const PartFrame frame = PartImageFrame(f);  // points span 82..172 by 158..200
  EXPECT_EQ(frame.width, 180);
  EXPECT_EQ(frame.height, 84);
  EXPECT_EQ(frame.origin, (Pt{82 - 45, 158 - 21}));
}

TEST(EyePartGeometry, EarlierPartWinsAndCOnlyWithThreeParts) {
  // Nested around (50, 50): A inside B inside C, so the middle lies in all three.
  auto square = [](int r) {
    return std::array<Pt, 8>{{{50 - r, 50 - r}, {50, 50 - r}, {50 + r, 50 - r}, {50 + r, 50},
                              {50 + r, 50 + r}, {50, 50 + r}, {50 - r, 50 + r}, {50 - r, 50}}};
  };
  PartCurves k;
  k.a = square(10);
  k.b = square(20);
  k.c = {{{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 50}}};
  EXPECT_EQ(PartAt(k, true, 50, 50), 0);
  EXPECT_EQ(PartAt(k, true, 50, 35), 1);
  EXPECT_EQ(PartAt(k, true, 50, 20), 2);
  EXPECT_EQ(PartAt(k, false, 50, 20), -1);
  EXPECT_EQ(PartAt(k, true, 5, 5), -1);

  const PartFrame frame{{0, 0}, 100, 100};
  const std::array<std::uint32_t, 3> colours{0x00112233u, 0x00445566u, 0x00778899u};
  const auto two = PaintPartImage(k, frame, false, colours);
  const auto three = PaintPartImage(k, frame, true, colours);
  EXPECT_EQ(three[50 * 100 + 50], 0xFF112233u);
  EXPECT_EQ(three[35 * 100 + 50], 0xFF445566u);
  EXPECT_EQ(three[20 * 100 + 50], 0xFF778899u);
  EXPECT_EQ(two[20 * 100 + 50], 0u);
  EXPECT_EQ(two[5 * 100 + 5], 0u);
}

TEST(EyePartGeometry, RealLidPartsAreColoured) {
  const PartCurves f = BuildPartCurves(kEye, false);
  EXPECT_EQ(PartAt(f, true, 136, 178), 0);  // just above the upper lid
  EXPECT_EQ(PartAt(f, true, 136, 164), 1);  // higher up towards the brow
  EXPECT_EQ(PartAt(f, true, 100, 168), 2);  // over the first corner, under the brow
  EXPECT_EQ(PartAt(f, true, 136, 205), -1);  // on the eye itself
}

TEST(EyePartBrow, StrokeLengths) {
  const Pt m{40, 60};
  for (int c : {-5, 0, 5}) {
    SCOPED_TRACE(c);
    const auto s = BrowStrokes(m, c);
    for (const BrowStroke& k : s) {
      EXPECT_EQ(k.from.x, 40);
      EXPECT_EQ(k.to.x, 40);
      EXPECT_EQ(std::abs(k.to.y - k.from.y), 2 * std::abs(c));
    }
  }
  EXPECT_EQ(BrowStrokes(m, 5)[0].from, m);
  EXPECT_EQ(BrowStrokes(m, -5)[0].to, m);
  // A negative c turns the stroke round: it starts 2 x 5 below m and ends on it.
  EXPECT_EQ(BrowStrokes(m, -5)[0].from, (Pt{40, 70}));
}

TEST(EyePartColours, SharedRecordAndCustomColour) {
  ColourRecords c;
  c.ChooseSwatch(1, 3);  // eyeliner: white
  EXPECT_EQ(c.Record(2), 0xFFFFFFFFu);  // the lashes paint with it too
  EXPECT_EQ(c.Record(0), 0xFFF7BBC3u);  // eye shadow keeps its own
  // A custom colour clears the swatch selection, gains full alpha and lands in the record that 1
  // and 2 share.
  c.ChooseCustom(2, 0x00123456u);
  EXPECT_EQ(c.SelectedSwatch(), -1);
  EXPECT_EQ(c.Record(1), 0xFF123456u);
  EXPECT_EQ(c.CustomSwatchColour(1), 0xFF123456u);
  c.ChooseSwatch(3, 11);
  EXPECT_EQ(c.CustomSwatchColour(3), 0xFFECD899u);
  EXPECT_EQ(c.Record(1), 0xFF123456u);
  c.ChooseSwatch(3, 12);  // out of the table: nothing changes
  EXPECT_EQ(c.SelectedSwatch(), 11);
}

}  // namespace
