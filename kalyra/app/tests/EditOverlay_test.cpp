/*
 * Draws the edit overlay into a 200 x 200 bitmap and reads alpha at chosen pixels, where zero
 * means nothing was drawn. One fixture owns the shapes and the input holds pointers to them, so a
 * test changes a shape, mode or mouse point and draws again to see the effect. The cases cover
 * mode and tab pairs, hover squares, empty lists, the selected eyelid point and custom eye shadow.
 * The hover test also calls HandleHovered directly, so the hit rule and the drawn ring are checked
 * against each other.
 */
#include "kalyra/app/EditOverlay.h"

#include <gtest/gtest.h>

#include <memory>

#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// The input points at this object's own members, so a copied or moved fixture would still draw the
// old object's shapes. Tests build it in place and change the members directly.
struct OverlayFixture {
  ControlPointSet cp{};
  std::vector<POINT> contour = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
  std::vector<POINT> cheek = {{40, 40}, {80, 40}, {60, 80}};
  POINT eyelids[10] = {{20, 50}, {40, 50}, {60, 50}, {-1, -1}, {-1, -1},
                       {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  EditOverlayInput in;

  OverlayFixture() {
    for (int i = 0; i < kControlPointCount; ++i) cp[i] = {20 + (i % 8) * 20, 20 + (i / 8) * 20};
    in.controlPoints = &cp;
    in.contour = &contour;
    in.blush[0] = &cheek;
    in.eyelidPoints = eyelids;
    in.editHandlesShown = 1;
    // Far from every shape point, so no handle counts as hovered until a test moves the mouse.
    in.mousePoint = {-100, -100};
  }
  Bmp Draw() { return Bmp(DrawEditOverlay(in, 200, 200)); }
};

TEST(EditOverlayTest, ModesWithoutHandlesAndWrongTabsLeaveItTransparent) {
  const struct {
    int mode, kind;
  } cases[] = {{0, 0}, {40, 1}, {41, 1}, {50, 0}, {80, 0}, {81, 0}, {82, 0}, {10, 8}, {70, 0}, {90, 4}, {20, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.kind);
    OverlayFixture f;
    f.in.editMode = static_cast<EditMode>(c.mode);
    f.in.featureKind = static_cast<FeatureKind>(c.kind);
    Bmp b = f.Draw();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 200u);
    EXPECT_EQ(CountAlpha(b.get()), 0);
  }
  OverlayFixture f;
  f.in.editMode = EditMode::Eyes;
  f.in.featureKind = FeatureKind::EyeShadow;
  Bmp eyes = f.Draw();
  EXPECT_GT(PixelAt(eyes.get(), 40, 40)[3], 0);  // the dot on eye point 0 (control point 9)
}

TEST(EditOverlayTest, HoverSquaresAreHalfOpenInViewPixels) {
  OverlayFixture f;
  f.in.editMode = EditMode::Contour;
  f.in.featureKind = FeatureKind::Foundation;
  // Point (150, 50); the ring of side 8 passes through (154, 50), outside the dot.
  const struct {
    // The square round (150, 50) takes x 145 to 154 and y 45 to 54, so (154, 54) is in while (155,
    // 50) and (150, 55) are out.
    POINT mouse;
    bool ring;
  } cases[] = {{{145, 45}, true}, {{154, 54}, true}, {{155, 50}, false}, {{150, 55}, false}, {{144, 50}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mouse.x * 1000 + c.mouse.y);
    f.in.mousePoint = c.mouse;
    EXPECT_EQ(HandleHovered(f.in, {150, 50}), c.ring);
    Bmp b = f.Draw();
    EXPECT_EQ(PixelAt(b.get(), 154, 46)[3] > 0, c.ring);
  }
  // At 200 % the square stays 10 view pixels: the point shows at (10 + 300, 20 + 100).
  f.in.zoomPercent = 200;
  f.in.displayOrigin = {10, 20};
  // The square round (310, 120) starts at exactly (305, 115), and its first excluded x is 315.
  f.in.mousePoint = {305, 115};
  EXPECT_TRUE(HandleHovered(f.in, {150, 50}));
  f.in.mousePoint = {315, 120};
  EXPECT_FALSE(HandleHovered(f.in, {150, 50}));
}

TEST(EditOverlayTest, EmptyListsDrawNothingOfTheirOwn) {
  OverlayFixture f;
  f.in.editMode = EditMode::Blush;
  f.in.featureKind = FeatureKind::Blush;
  std::vector<POINT> none;
  f.in.blush[1] = &none;
  Bmp b = f.Draw();
  EXPECT_GT(PixelAt(b.get(), 80, 40)[3], 0);
  f.contour.clear();
  f.in.editMode = EditMode::Contour;
  f.in.featureKind = FeatureKind::HairDye;
  EXPECT_EQ(CountAlpha(f.Draw().get()), 0);
}

TEST(EditOverlayTest, SelectedEyelidPointIsRingedAndItsSquareExcluded) {
  OverlayFixture f;
  f.in.editMode = EditMode::Eyelid;
  f.in.featureKind = FeatureKind::DoubleEyelid;
  f.in.eyelidSelected[0] = 1;  // (40, 50), in the middle of the curve
  Bmp ringed = f.Draw();
  EXPECT_EQ(PixelAt(ringed.get(), 40, 50)[3], 0);  // the curve stops at the square
  EXPECT_GT(PixelAt(ringed.get(), 30, 50)[3], 0);  // and runs on outside it
  EXPECT_GT(PixelAt(ringed.get(), 43, 50)[3], 0);  // the ring
  f.in.eyelidSelected[0] = -1;
  Bmp dotted = f.Draw();
  EXPECT_GT(PixelAt(dotted.get(), 40, 50)[3], 0);
  // Hidden handles draw nothing for the eyelid.
  f.in.editHandlesShown = 0;
  EXPECT_EQ(CountAlpha(f.Draw().get()), 0);
  // One point on an eye: its dot, no curve.
  f.eyelids[1] = {-1, -1};
  f.in.editHandlesShown = 1;
  Bmp single = f.Draw();
  EXPECT_GT(PixelAt(single.get(), 20, 50)[3], 0);
  EXPECT_EQ(PixelAt(single.get(), 30, 50)[3], 0);
}

TEST(EditOverlayTest, CustomEyeShadowRingsOnlyTheFirstHoveredPoint) {
  OverlayFixture f;
  std::vector<POINT> left = {{30, 100}, {50, 90}, {70, 100}, {70, 120}, {50, 130}, {32, 120}, {30, 110}, {30, 105}};
  std::vector<POINT> right = left;
  for (POINT& p : right) p.x += 100;
  f.in.customPoints[0] = &left;
  f.in.customPoints[1] = &right;
  f.in.editMode = EditMode::CustomEyeShadow;
  f.in.customStyle = 2;
  f.in.mousePoint = {30, 110};  // left point 6, beyond the five of style 2
  Bmp b = f.Draw();
  // A ring of side 12 round (30, 110) would have its lower edge at 110 + 6 = 116.
  EXPECT_EQ(PixelAt(b.get(), 30, 116)[3], 0);
  f.in.mousePoint = {50, 90};
  b = f.Draw();
  EXPECT_GT(PixelAt(b.get(), 50, 84)[3], 0);  // the ring of side 12
  f.in.customStyle = 3;
  EXPECT_EQ(CountAlpha(f.Draw().get()), 0);
}

}  // namespace
