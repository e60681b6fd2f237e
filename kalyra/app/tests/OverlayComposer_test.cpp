#include "kalyra/app/OverlayComposer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;
using Corners = std::array<POINT, 3>;

// Eyes of known units: left 72 x 32 pixels (2.0 a unit), right 54 x 24 (1.5 a unit).
std::array<POINT, 56> EyePoints() {
  std::array<POINT, 56> cp{};
  cp[9] = {100, 200};
  cp[13] = {172, 200};
  cp[11] = {136, 216};
  cp[15] = {136, 184};
  cp[17] = {250, 200};
  cp[21] = {304, 200};
  cp[19] = {277, 212};
  cp[23] = {277, 188};
  // The corners between, on each eye's outline.
  cp[10] = {125, 212};
  cp[12] = {150, 212};
  cp[14] = {150, 188};
  cp[16] = {125, 188};
  cp[18] = {258, 209};
  cp[20] = {296, 209};
  cp[22] = {296, 191};
  cp[24] = {258, 191};
  return cp;
}

const POINT kPivots[2] = {{48, 28}, {23, 28}};

// The turn of the eye templates written out: d = p - c, then (d.x cos a + d.y sin a + c.x,
// -d.x sin a + d.y cos a + c.y), each truncated.
POINT TurnedByHand(POINT p, POINT c, double a) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  return POINT{static_cast<int>(dx * std::cos(a) + dy * std::sin(a) + c.x),
               static_cast<int>(-dx * std::sin(a) + dy * std::cos(a) + c.y)};
}

TEST(EyeGeometryTest, UnitsBoxesAndCentresFromTheControlPoints) {
  const std::array<POINT, 56> cp = EyePoints();
  const double angles[2] = {0.25, -0.5};
  const EyeGeometry e = ComputeEyeGeometry(cp.data(), kPivots, angles);
  EXPECT_DOUBLE_EQ(e.unit[0], 2.0);
  EXPECT_DOUBLE_EQ(e.unit[1], 2.0);
  EXPECT_DOUBLE_EQ(e.unit[2], 1.5);
  EXPECT_DOUBLE_EQ(e.unit[3], 1.5);
  EXPECT_EQ(e.box[0], (POINT{48, 146}));   // (100 - 26 x 2, 184 - 19 x 2)
  EXPECT_EQ(e.box[1], (POINT{244, 161}));  // (250 - 4 x 1.5, 188 - 18 x 1.5)
  EXPECT_EQ(e.centre[0], (POINT{144, 202}));
  EXPECT_EQ(e.centre[1], (POINT{278, 203}));  // 23 x 1.5 + 244 = 278.5, truncated
  EXPECT_DOUBLE_EQ(e.angle[0], 0.25);
  EXPECT_DOUBLE_EQ(e.angle[1], -0.5);
}

TEST(EyeGeometryTest, ParallelogramCornersWithTurnAndEyelinerWidth) {
  const std::array<POINT, 56> cp = EyePoints();
  struct Case {
    const char* name;
    int eye, t;  // t < 0: an eye template, else an eyeliner of width t
    Corners unturned;
  };
  const Case cases[] = {
      {"left template", 0, -1, {{{48, 146}, {190, 146}, {48, 240}}}},
      {"right template", 1, -1, {{{244, 161}, {350, 161}, {244, 231}}}},  // 71 x 1.5 = 106.5, 47 x 1.5 = 70.5
      // B = trunc(10 x 13 / 35) = 3, D = trunc(10 x 5 / 23) = 2.
      {"left eyeliner t 10", 0, 10, {{{35, 134}, {197, 134}, {35, 248}}}},
      // B = trunc(10 x -12 / 35) = -3, D = 2.
      {"right eyeliner t 10", 1, 10, {{{237, 149}, {363, 149}, {237, 239}}}},
      {"left eyeliner t 0 is the template", 0, 0, {{{48, 146}, {190, 146}, {48, 240}}}},
      {"right eyeliner t 0 is the template", 1, 0, {{{244, 161}, {350, 161}, {244, 231}}}},
  };
  for (double angle : {0.0, 0.3, -1.1}) {
    const double angles[2] = {angle, angle};
    const EyeGeometry e = ComputeEyeGeometry(cp.data(), kPivots, angles);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at angle " + std::to_string(angle));
      const Corners got = c.t < 0 ? EyeTemplatePoints(e, c.eye, 71, 47) : EyelinerPoints(e, c.eye, 71, 47, c.t);
      for (int k = 0; k < 3; ++k) {
        const POINT want = TurnedByHand(c.unturned[k], e.centre[c.eye], angle);
        EXPECT_EQ(got[k].x, want.x) << k;
        EXPECT_EQ(got[k].y, want.y) << k;
      }
    }
  }
}

// Random alpha and colour everywhere, so that any pixel cleared or kept by mistake shows.
Bmp NoisyOverlay(int w, int h, unsigned seed) {
  Bmp b = MakeBitmap(w, h, {0, 0, 0, 0});
  std::mt19937 rng(seed);
  BYTE* p = b->PixelBytes();
  for (int i = 0; i < w * h * 4; ++i) p[i] = static_cast<BYTE>(1 + rng() % 255);
  return b;
}

std::unique_ptr<Gdiplus::Region> EllipseRegion(float x, float y, float w, float h) {
  Gdiplus::GraphicsPath path;
  path.AddEllipse(x, y, w, h);
  return std::make_unique<Gdiplus::Region>(&path);
}

TEST(FaceClipTest, RasterisedClipClearsExactlyThePixelsAPointTestFindsOutside) {
  const int w = 157, h = 123;
  const POINT face[9] = {{20, 30}, {60, 5}, {110, 12}, {150, 40}, {140, 90}, {100, 118}, {55, 121}, {15, 95}, {3, 60}};
  std::vector<std::pair<const char*, std::unique_ptr<Gdiplus::Region>>> regions;
  regions.emplace_back("face curve", ClosedCurveRegion(face, 9));
  regions.emplace_back("ellipse at fractional place", EllipseRegion(10.5f, 7.25f, 120.3f, 99.6f));
  regions.emplace_back("rectangle leaving the overlay",
                       std::make_unique<Gdiplus::Region>(Gdiplus::Rect(-20, 50, 100, 200)));
  auto ring = EllipseRegion(5, 5, 140, 110);
  const auto hole = EllipseRegion(50, 40, 40, 30);
  ring->Exclude(hole.get());
  regions.emplace_back("ring with a hole", std::move(ring));
  regions.emplace_back("outside the overlay", std::make_unique<Gdiplus::Region>(Gdiplus::Rect(400, 400, 10, 10)));
  for (const auto& [name, region] : regions) {
    SCOPED_TRACE(name);
    Bmp fast = NoisyOverlay(w, h, 7);
    Bmp reference = NoisyOverlay(w, h, 7);
    ClipAlphaToRegion(fast.get(), region.get());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!region->IsVisible(x, y)) reference->PixelBytes()[(y * w + x) * 4 + 3] = 0;
    EXPECT_EQ(AllPixels(fast.get()), AllPixels(reference.get()));
  }
}

TEST(OpacityTest, AlphaScaledByThePercentTruncated) {
  Bmp full = NoisyOverlay(31, 17, 3);
  for (int percent : {0, 1, 37, 99, 100}) {
    SCOPED_TRACE(percent);
    Bmp out = MakeBitmap(31, 17, {9, 9, 9, 9});
    ASSERT_TRUE(ApplyOverlayOpacity(out.get(), full.get(), percent));
    const std::vector<Px> in = AllPixels(full.get()), got = AllPixels(out.get());
    for (size_t i = 0; i < in.size(); ++i) {
      EXPECT_EQ(got[i][3], in[i][3] * percent / 100);
      EXPECT_EQ((Px{got[i][0], got[i][1], got[i][2], 0}), (Px{in[i][0], in[i][1], in[i][2], 0}));
    }
  }
  Bmp other = MakeBitmap(30, 17, {0, 0, 0, 0});
  EXPECT_FALSE(ApplyOverlayOpacity(other.get(), full.get(), 50));
}

// A small photo-sized scene: a 120 x 100 overlay with layers placed by rectangle.
class ComposeTest : public ::testing::Test {
 protected:
  static constexpr int kW = 120, kH = 100;
  ViewSlots slots;
  ComposePanels panels;
  EyeGeometry eyes = ComputeEyeGeometry(EyePoints().data(), kPivots, std::array<double, 2>{0, 0}.data());

  static void Put(MakeupLayer& layer, const Px& colour, RECT rect, int w = 4, int h = 4) {
    ReplaceBitmap(layer.image, MakeBitmap(w, h, colour).release());
    layer.rect = rect;
  }
  ComposedOverlay Compose(const FaceClip& clip = {}) { return ComposeOverlay(slots, {kW, kH}, eyes, panels, clip); }
};

struct Owned {
  explicit Owned(ComposedOverlay c) : overlay(c.overlay), full(c.overlayFull), content(c.hasContent) {}
  Bmp overlay, full;
  bool content;
};

TEST_F(ComposeTest, EmptySlotsGiveATransparentOverlayWithoutContent) {
  Owned o(Compose());
  ASSERT_TRUE(o.overlay && o.full);
  EXPECT_EQ(CountAlpha(o.overlay.get()), 0);
  EXPECT_EQ(CountAlpha(o.full.get()), 0);
  EXPECT_FALSE(o.content);
  Owned none(ComposeOverlay(slots, {0, 10}, eyes, panels, {}));
  EXPECT_FALSE(none.overlay);
}

TEST_F(ComposeTest, OpacityZeroHidesTheMakeupWhileTheFullOverlayKeepsIt) {
  Put(slots.blushLayer[0], {40, 60, 200, 200}, RECT{10, 10, 30, 30});
  panels.opacity = 0;
  Owned zero(Compose());
  EXPECT_EQ(CountAlpha(zero.overlay.get()), 0);
  EXPECT_EQ(CountAlpha(zero.full.get()), 400);
  EXPECT_TRUE(zero.content);
  panels.opacity = 100;
  Owned hundred(Compose());
  EXPECT_EQ(AllPixels(hundred.overlay.get()), AllPixels(hundred.full.get()));
  EXPECT_EQ(AllPixels(hundred.full.get()), AllPixels(zero.full.get()));
}

// The view hands its earlier overlays back to be written over: whatever they held, the result is
// the bytes of a fresh composition, in those same bitmaps; bitmaps of another size are not taken.
TEST_F(ComposeTest, EarlierOverlaysAreWrittenOverAsIfNew) {
  Put(slots.blushLayer[0], {40, 60, 200, 200}, RECT{10, 10, 30, 30});
  for (int opacity : {100, 40}) {
    panels.opacity = opacity;
    Owned fresh(Compose());
    Owned reused(Compose());
    SetPixelAt(reused.overlay.get(), 60, 50, {1, 2, 3, 4});
    SetPixelAt(reused.full.get(), 61, 50, {5, 6, 7, 8});
    const ComposedOverlay again =
        ComposeOverlay(slots, {kW, kH}, eyes, panels, {},
                       ComposedOverlay{reused.overlay.get(), reused.full.get(), false, {}});
    EXPECT_EQ(again.overlay, reused.overlay.get());
    EXPECT_EQ(again.overlayFull, reused.full.get());
    EXPECT_EQ(AllPixels(reused.overlay.get()), AllPixels(fresh.overlay.get())) << opacity;
    EXPECT_EQ(AllPixels(reused.full.get()), AllPixels(fresh.full.get())) << opacity;
  }
  Bmp small = MakeBitmap(30, 20, {9, 9, 9, 9});
  Owned other(ComposeOverlay(slots, {kW, kH}, eyes, panels, {}, ComposedOverlay{small.get(), small.get(), false, {}}));
  EXPECT_NE(other.overlay.get(), small.get());
  EXPECT_NE(other.full.get(), small.get());
  EXPECT_EQ(PixelAt(small.get(), 0, 0), (Px{9, 9, 9, 9}));
}

TEST_F(ComposeTest, TabsAndOptionsChooseWhatIsDrawn) {
  Put(slots.eyeShadowLayer[0], {255, 0, 0, 255}, RECT{});
  Put(slots.eyeShadowMaskLayer[0], {0, 255, 0, 255}, RECT{0, 0, 10, 10});
  slots.eyeShadowMaskLayer[0].visible = 0;  // custom shapes are drawn whatever their flag says
  Put(slots.lipLayer, {0, 0, 255, 255}, RECT{50, 80, 60, 90});
  Put(slots.lipLayer2, {0, 128, 255, 255}, RECT{70, 80, 80, 90});

  panels.eyeShadowTab = 1;
  panels.lipsSecondOutline = 1;
  Owned custom(Compose());
  EXPECT_EQ(PixelAt(custom.overlay.get(), 5, 5), (Px{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(custom.overlay.get(), 55, 85)[3], 0);  // lipLayer skipped
  EXPECT_EQ(PixelAt(custom.overlay.get(), 75, 85), (Px{0, 128, 255, 255}));
  // The eye box of the left eye starts at (48, 146): below this overlay, so a template there
  // would not show anyway; the custom tab must not draw it in any case.
  panels.eyeShadowTab = 0;
  panels.lipsSecondOutline = 0;
  Owned templates(Compose());
  EXPECT_EQ(PixelAt(templates.overlay.get(), 5, 5)[3], 0);
  EXPECT_EQ(PixelAt(templates.overlay.get(), 55, 85), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(templates.overlay.get(), 75, 85)[3], 0);
}

TEST_F(ComposeTest, BrowLiftStretchesUpAndDown) {
  Put(slots.browLayer[0], {10, 20, 30, 255}, RECT{20, 40, 40, 50});
  panels.browLift = 5;
  Owned o(Compose());
  EXPECT_EQ(PixelAt(o.overlay.get(), 30, 36)[3], 255);
  EXPECT_EQ(PixelAt(o.overlay.get(), 30, 54)[3], 255);
  EXPECT_EQ(PixelAt(o.overlay.get(), 30, 34)[3], 0);
  EXPECT_EQ(PixelAt(o.overlay.get(), 30, 56)[3], 0);
  panels.browTab = 2;  // brows only on tabs 0 and 1
  Owned hidden(Compose());
  EXPECT_EQ(CountAlpha(hidden.overlay.get()), 0);
}

TEST_F(ComposeTest, FaceClipCutsTheMakeupButNotTheHairDrawnAfterIt) {
  Put(slots.lipLayer, {0, 0, 255, 255}, RECT{0, 0, kW, kH});
  Bmp hair = MakeBitmap(kW, kH, {0, 0, 0, 0});
  SetPixelAt(hair.get(), 110, 5, {1, 2, 3, 200});
  slots.hairPaint.layer = std::move(hair);
  slots.hairPaint.present = 1;
  Gdiplus::Region face(Gdiplus::Rect(20, 20, 40, 30));
  Owned clipped(Compose(FaceClip{&face, nullptr, false}));
  EXPECT_EQ(CountAlpha(clipped.overlay.get()), 40 * 30 + 1);
  EXPECT_EQ(PixelAt(clipped.overlay.get(), 20, 20)[3], 255);
  EXPECT_EQ(PixelAt(clipped.overlay.get(), 60, 20)[3], 0);
  EXPECT_EQ(PixelAt(clipped.overlay.get(), 110, 5), (Px{1, 2, 3, 200}));

  // With the mask in use the alpha is multiplied by the mask's instead.
  Bmp mask = MakeBitmap(kW, kH, {0, 0, 0, 51});
  Owned masked(Compose(FaceClip{&face, mask.get(), true}));
  EXPECT_EQ(PixelAt(masked.overlay.get(), 100, 90)[3], 51);
  // Without a region nothing is clipped.
  Owned open(Compose(FaceClip{nullptr, mask.get(), true}));
  EXPECT_EQ(PixelAt(open.overlay.get(), 100, 90)[3], 255);
}

TEST(ComposeEyesTest, TurningAnEyeMovesItsTemplatesButNeverItsLens) {
  ViewSlots slots;
  for (MakeupLayer* l :
       {&slots.lensLayer[0], &slots.eyeShadowLayer[0], &slots.eyelinerLayer[0], &slots.eyelashLayer[0]})
    ReplaceBitmap(l->image, MakeBitmap(71, 47, {200, 100, 50, 255}).release());
  auto compose = [&](double angle) {
    const double angles[2] = {angle, 0};
    return Owned(
        ComposeOverlay(slots, {400, 300}, ComputeEyeGeometry(EyePoints().data(), kPivots, angles), ComposePanels{},
                       {}));
  };
  std::array<Bmp, 2> alone;  // each layer by itself at angles 0 and 0.5
  for (MakeupLayer* l :
       {&slots.lensLayer[0], &slots.eyeShadowLayer[0], &slots.eyelinerLayer[0], &slots.eyelashLayer[0]})
    l->visible = 0;
  for (MakeupLayer* l :
       {&slots.lensLayer[0], &slots.eyeShadowLayer[0], &slots.eyelinerLayer[0], &slots.eyelashLayer[0]}) {
    l->visible = 1;
    Owned straight = compose(0.0), turned = compose(0.5);
    ASSERT_GT(CountAlpha(straight.full.get()), 1000);
    if (l == &slots.lensLayer[0]) {
      EXPECT_EQ(AllPixels(turned.full.get()), AllPixels(straight.full.get()));
    } else {
      EXPECT_NE(AllPixels(turned.full.get()), AllPixels(straight.full.get()));
      // The three templates share one picture and one turn: they cover the same pixels.
      if (!alone[0]) {
        alone[0] = std::move(straight.full);
        alone[1] = std::move(turned.full);
      } else {
        EXPECT_EQ(AllPixels(straight.full.get()), AllPixels(alone[0].get()));
        EXPECT_EQ(AllPixels(turned.full.get()), AllPixels(alone[1].get()));
      }
    }
    l->visible = 0;
  }
}

TEST_F(ComposeTest, EyeTemplatesCollapsedToALineDrawNothing) {
  // Control points all at one place: every eye unit is 0.
  const std::array<POINT, 56> flat{};
  eyes = ComputeEyeGeometry(flat.data(), kPivots, std::array<double, 2>{0.4, 0}.data());
  Put(slots.eyeShadowLayer[0], {255, 0, 0, 255}, RECT{});
  Put(slots.eyelinerLayer[1], {255, 0, 0, 255}, RECT{});
  Put(slots.lensLayer[0], {255, 0, 0, 255}, RECT{});
  Owned o(Compose());
  EXPECT_EQ(CountAlpha(o.overlay.get()), 0);
}

// Eye shadow, eyeliner and lashes cover the lid, never the eye itself (its white and iris keep their
// colours), and the shadow does not lighten the photo's dark lashes. The left eye's opening spans
// x 100..172, y 184..216; its templates cover x 48..190, y 146..240.
TEST(ComposeEyesTest, EyeMakeupStaysOutOfTheOpeningAndOffDarkLashes) {
  const std::array<POINT, 56> cp = EyePoints();
  const EyeGeometry eyes = ComputeEyeGeometry(cp.data(), kPivots, std::array<double, 2>{0, 0}.data());
  Bmp photo = MakeBitmap(400, 300, {170, 190, 220, 255});
  for (int y = 178; y < 183; ++y)
    for (int x = 110; x < 165; ++x) SetPixelAt(photo.get(), x, y, {20, 22, 25, 255});
  ComposePanels panels;
  panels.photo = photo.get();
  ViewSlots slots;
  ReplaceBitmap(slots.eyeShadowLayer[0].image, MakeBitmap(71, 47, {180, 120, 200, 255}).release());
  Owned shadow(ComposeOverlay(slots, {400, 300}, eyes, panels, {}));
  EXPECT_EQ(PixelAt(shadow.full.get(), 136, 200)[3], 0);    // the eye's middle
  EXPECT_EQ(PixelAt(shadow.full.get(), 105, 200)[3], 0);    // near its inner corner
  EXPECT_GT(PixelAt(shadow.full.get(), 136, 165)[3], 240);  // the lid
  EXPECT_GT(PixelAt(shadow.full.get(), 136, 225)[3], 240);  // below the eye
  EXPECT_LT(PixelAt(shadow.full.get(), 136, 180)[3], 20);   // the lashes
  // Without the photo the lashes are not known; the opening stays clear all the same.
  panels.photo = nullptr;
  Owned blind(ComposeOverlay(slots, {400, 300}, eyes, panels, {}));
  EXPECT_GT(PixelAt(blind.full.get(), 136, 180)[3], 240);
  EXPECT_EQ(PixelAt(blind.full.get(), 136, 200)[3], 0);
  // Eyeliner and lashes are meant to be dark: drawn over the lashes, still out of the opening.
  slots.eyeShadowLayer[0].visible = 0;
  ReplaceBitmap(slots.eyelinerLayer[0].image, MakeBitmap(71, 47, {10, 10, 10, 255}).release());
  ReplaceBitmap(slots.eyelashLayer[1].image, MakeBitmap(71, 47, {10, 10, 10, 255}).release());
  panels.photo = photo.get();
  Owned lines(ComposeOverlay(slots, {400, 300}, eyes, panels, {}));
  EXPECT_GT(PixelAt(lines.full.get(), 136, 180)[3], 240);
  EXPECT_EQ(PixelAt(lines.full.get(), 136, 200)[3], 0);
  EXPECT_EQ(PixelAt(lines.full.get(), 277, 200)[3], 0);  // the right eye's middle
  EXPECT_GT(PixelAt(lines.full.get(), 277, 180)[3], 240);
}

}  // namespace
