#include "kalyra/app/ViewZoom.h"

#include <gtest/gtest.h>

#include <array>

#include "foundation/imaging/ViewGeometry.h"

namespace {

// Where a photo point lands in the view for a display rectangle of a W-pixel-wide photo.
double ViewX(const CRect& display, int photoWidth, int x) {
  return display.left + static_cast<double>(x) * display.Width() / photoWidth;
}
double ViewY(const CRect& display, int photoHeight, int y) {
  return display.top + static_cast<double>(y) * display.Height() / photoHeight;
}

TEST(ZoomToRegionTest, TheRegionFillsTheClientAboutItsCentre) {
  struct Case {
    const char* name;
    int x, y, w, h, photoW, photoH;
    CRect client;
    int percent;
  };
  const Case cases[] = {
      // 210 x 40 fits 1:1, so the zoom is the smaller client/fit ratio: 800 * 100 / 210.
      {"lips of a 900 x 1200 photo", 245, 500, 210, 40, 900, 1200, CRect(0, 0, 800, 600), 380},
      // 300 x 400 fits 1:1, the height ratio is the smaller.
      {"face box", 120, 180, 300, 400, 600, 800, CRect(0, 0, 800, 600), 150},
      // 300 x 700 is taller than 600 allows: fitted to 96 % (246 x 576), zoom 600 * 100 / 576.
      {"tall region", 120, 180, 300, 700, 900, 1200, CRect(0, 0, 800, 600), 104},
      {"region as large as the photo", 0, 0, 400, 300, 400, 300, CRect(0, 0, 400, 300), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto z = ZoomToRegion({c.x, c.y, c.w, c.h}, {c.photoW, c.photoH}, c.client);
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(z->percent, c.percent);
    EXPECT_EQ(z->display.Width(), c.photoW * c.percent / 100);
    EXPECT_EQ(z->display.Height(), c.photoH * c.percent / 100);
    // The region's centre stays in the middle of the client, give or take the truncations.
    EXPECT_NEAR(ViewX(z->display, c.photoW, c.x + c.w / 2), c.client.Width() / 2.0, 3.0);
    EXPECT_NEAR(ViewY(z->display, c.photoH, c.y + c.h / 2), c.client.Height() / 2.0, 3.0);
  }
}

TEST(ZoomToRegionTest, EmptyRegionPhotoOrClientIsRefused) {
  const CRect client(0, 0, 800, 600);
  EXPECT_FALSE(ZoomToRegion({10, 10, 0, 40}, {900, 1200}, client));
  EXPECT_FALSE(ZoomToRegion({10, 10, 40, 0}, {900, 1200}, client));
  EXPECT_FALSE(ZoomToRegion({10, 10, -5, 40}, {900, 1200}, client));
  EXPECT_FALSE(ZoomToRegion({10, 10, 40, 40}, {0, 1200}, client));
  EXPECT_FALSE(ZoomToRegion({10, 10, 40, 40}, {900, 0}, client));
  EXPECT_FALSE(ZoomToRegion({10, 10, 40, 40}, {900, 1200}, CRect(0, 0, 0, 600)));
  EXPECT_FALSE(ZoomToRegion({10, 10, 40, 40}, {900, 1200}, CRect(0, 0, 800, 0)));
  EXPECT_FALSE(FitWholePhoto(0, 10, client));
  EXPECT_FALSE(FitWholePhoto(10, 10, CRect()));
  EXPECT_FALSE(ZoomAboutFace(CRect(0, 0, 90, 120), {800, 600}, {0, 1200}, std::array<int, 4>{1, 2, 3, 4}.data(), 100));
  EXPECT_FALSE(ZoomAboutFace(CRect(0, 0, 90, 120), {800, 600}, {900, 1200}, std::array<int, 4>{1, 2, 3, 4}.data(), 0));
}

// Control points with each group spanning a known box: face 0..8 x 100..500, y 200..700; eyes
// 9..24 x 150..450, y 300..340; mouth 48..55 x 300..400, y 500..540.
std::array<POINT, 56> FeaturePoints() {
  std::array<POINT, 56> cp{};
  auto span = [&cp](int first, int last, int x0, int x1, int y0, int y1) {
    for (int i = first; i <= last; ++i) cp[i] = POINT{x0 + (x1 - x0) * (i - first) / (last - first), (y0 + y1) / 2};
    cp[first].y = y0;
    cp[last].y = y1;
  };
  span(0, 8, 100, 500, 200, 700);
  span(9, 24, 150, 450, 300, 340);
  span(25, 47, 250, 350, 260, 280);  // brows and nose: inside everything else, never read
  span(48, 55, 300, 400, 500, 540);
  return cp;
}

TEST(FeatureRegionTest, EachTabGetsItsBoxAndMargin) {
  const std::array<POINT, 56> cp = FeaturePoints();
  const int face[4] = {120, 180, 360, 520};
  struct Case {
    int kind;
    int x, y, w, h;
  };
  const Case cases[] = {
      {0, 120, 180, 360, 520}, {1, 120, 180, 360, 520},                         // the face box
      {2, 100, 100, 400, 700},                                                  // face, 0.2 x height up and down
      {3, 90, 300, 420, 40},   {4, 90, 300, 420, 40},   {5, 90, 300, 420, 40},  // eyes, 0.2 x width each side
      {6, 90, 300, 420, 40},   {7, 90, 300, 420, 40},   {10, 90, 300, 420, 40},
      {8, 245, 500, 210, 40},   // a 100-pixel mouth gets 210
      {9, 100, 150, 400, 600},  // face, 0.1 x height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto r = FeatureRegion(static_cast<FeatureKind>(c.kind), cp.data(), face, 900, 1200);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::array<int, 4>{r->x, r->y, r->width, r->height}), (std::array<int, 4>{c.x, c.y, c.w, c.h}));
  }
  EXPECT_FALSE(FeatureRegion(static_cast<FeatureKind>(11), cp.data(), face, 900, 1200));
  EXPECT_FALSE(FeatureRegion(static_cast<FeatureKind>(-1), cp.data(), face, 900, 1200));
}

TEST(ViewPlacesTest, PaletteButtonSitsInTheBottomRightCorner) {
  EXPECT_EQ(PaletteButtonRect(800, 600), CRect(726, 570, 798, 600));
  EXPECT_EQ(PaletteButtonRect(1920, 1080), CRect(1846, 1050, 1918, 1080));
}

TEST(ViewPlacesTest, ResizingKeepsTheDisplayedSizeAndCentresIt) {
  struct Case {
    CRect display;
    int cx, cy;
  };
  const Case cases[] = {
      {CRect(-300, -500, 600, 700), 800, 600},  // larger than the client
      {CRect(10, 20, 410, 320), 1024, 768},     // smaller
      {CRect(0, 0, 3200, 2400), 800, 600},      // exactly four times the client
  };
  for (const Case& c : cases) {
    const auto r = ResizedDisplayRect(c.display, c.cx, c.cy);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->Width(), c.display.Width());
    EXPECT_EQ(r->Height(), c.display.Height());
    EXPECT_NEAR((r->left + r->right) / 2.0, c.cx / 2.0, 1.0);
    EXPECT_NEAR((r->top + r->bottom) / 2.0, c.cy / 2.0, 1.0);
  }
  EXPECT_FALSE(ResizedDisplayRect(CRect(), 800, 600));
  EXPECT_FALSE(ResizedDisplayRect(CRect(0, 0, 100, 100), 0, 600));
}

// A face framed at 144 % on a tall photo (the photo reaches far below the client): maximising and
// restoring keeps the framed point at the centre and brings the rectangle back where it was,
// instead of centring the whole photo and pushing the face off the top.
TEST(ViewPlacesTest, AMaximiseAndRestoreKeepsTheFramedFaceWhereItWas) {
  const CRect framed(-200, -150, 1096, 2154);
  const SIZE normal{852, 600}, maximised{1265, 731};
  const auto big = FollowClientResize(framed, normal, maximised.cx, maximised.cy);
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->Width(), framed.Width());
  EXPECT_EQ(big->Height(), framed.Height());
  // The photo point at the centre of the client stays at its centre (within a pixel).
  EXPECT_NEAR(normal.cx / 2.0 - framed.left, maximised.cx / 2.0 - big->left, 1.0);
  EXPECT_NEAR(normal.cy / 2.0 - framed.top, maximised.cy / 2.0 - big->top, 1.0);
  const auto back = FollowClientResize(*big, maximised, normal.cx, normal.cy);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, framed);
  // The first size centres as before; nothing to place without a client or a photo.
  EXPECT_EQ(FollowClientResize(CRect(0, 0, 400, 300), SIZE{0, 0}, 800, 600), ResizedDisplayRect(CRect(0, 0, 400, 300), 800, 600));
  EXPECT_FALSE(FollowClientResize(CRect(), normal, 800, 600));
  EXPECT_FALSE(FollowClientResize(framed, normal, 0, 600));
}

TEST(ViewPlacesTest, BrushOutlineFollowsTabSliderAndZoom) {
  BrushSliders s;
  s.eyeShadow = 3;
  s.lips = 5;
  s.blush = 7;
  s.hair = 9;
  EXPECT_EQ(BrushRadius(FeatureKind::EyeShadow, s), 12);
  EXPECT_EQ(BrushCircleRect(100, 100, BrushRadius(FeatureKind::EyeShadow, s), 200).Width(),
            48);  // diameter 48 view pixels
  EXPECT_EQ(BrushCircleRect(100, 100, 12, 200), CRect(76, 76, 124, 124));
  EXPECT_EQ(BrushRadius(FeatureKind::Blush, s), 14);
  EXPECT_EQ(BrushRadius(FeatureKind::HairDye, s), 18);
  EXPECT_EQ(BrushRadius(FeatureKind::Lips, s), 0);  // the pointer is outside the lips' paint region
  s.pointerInLipsRegion = true;
  EXPECT_EQ(BrushRadius(FeatureKind::Lips, s), 15);
  EXPECT_EQ(BrushRadius(FeatureKind::Foundation, s), 0);
  EXPECT_FALSE(ViewPointToPhoto(POINT{10, 10}, CRect(0, 0, 10, 10), 0));
  const auto p = ViewPointToPhoto(POINT{250, 130}, CRect(50, 30, 450, 330), 200);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->x, 100);
  EXPECT_EQ(p->y, 50);
}

}  // namespace
