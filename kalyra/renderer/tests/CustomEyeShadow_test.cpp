#include "kalyra/renderer/CustomEyeShadow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;
using Pts = std::vector<std::pair<int, int>>;

Pts Of(const POINT* p, int n) {
  Pts out;
  for (int i = 0; i < n; ++i) out.emplace_back(p[i].x, p[i].y);
  return out;
}

// An eye whose outline is a lens from corner to corner; the lid point 15 (23) and the brow point
// 31 (39) are set by the caller.
void PlaceEye(ControlPointSet& cp, int first, POINT a, POINT b, int lidY) {
  const int mid = (a.x + b.x) / 2;
  const int lower = (a.y + b.y) / 2 + 8;
  // 0 and 4 the corners, 6 the lid middle, 2 the lower middle, the others between.
  cp[first + 0] = a;
  cp[first + 1] = {(a.x + mid) / 2, lower - 2};
  cp[first + 2] = {mid, lower};
  cp[first + 3] = {(mid + b.x) / 2, lower - 2};
  cp[first + 4] = b;
  cp[first + 5] = {(mid + b.x) / 2, lidY + 2};
  cp[first + 6] = {mid, lidY};
  cp[first + 7] = {(a.x + mid) / 2, lidY + 2};
}

// Left eye: P9 (100, 204), P13 (160, 200), P15 (130, 196), brow P31 (130, 156): d = 40.
// Right eye: P17 (240, 200), P21 (300, 204), P23 (270, 196), brow P39 (270, 156): d = 40.
ControlPointSet Face(int shiftX = 0, int shiftY = 0) {
  ControlPointSet cp{};
  PlaceEye(cp, 9, {100, 204}, {160, 200}, 196);
  PlaceEye(cp, 17, {240, 200}, {300, 204}, 196);
  cp[31] = {130, 156};
  cp[39] = {270, 156};
  for (POINT& p : cp) {
    p.x += shiftX;
    p.y += shiftY;
  }
  return cp;
}

TEST(CustomEyeShadowTest, LeftOutlinesForDistance40) {
  const ControlPointSet cp = Face();
  ASSERT_EQ(cp[15].y - cp[31].y, 40);
  ShadowOutlines o;
  ASSERT_TRUE(ComputeLeftShadowOutlines(cp, 0, o));
  // u = 0.5: six units are 12 pixels, d / 3 = 13, d / 2 = 20, d / 4 = 10.
  EXPECT_EQ(Of(o.area1, 8),
            (Pts{{100, 204}, {115, 188}, {145, 186}, {160, 200}, {153, 173}, {130, 176}, {107, 174}, {84, 191}}));
  EXPECT_EQ(Of(o.area2, 8),
            (Pts{{84, 191}, {107, 174}, {130, 176}, {153, 173}, {160, 180}, {141, 164}, {107, 164}, {76, 181}}));
  EXPECT_EQ(Of(o.area3, 5), (Pts{{76, 181}, {107, 164}, {141, 164}, {107, 154}, {64, 171}}));
}

TEST(CustomEyeShadowTest, RightOutlinesAreMirroredWithTheirOwnUnit) {
  const ControlPointSet cp = Face();
  ShadowOutlines o;
  ASSERT_TRUE(ComputeRightShadowOutlines(cp, 0, o));
  // u = 22 / 40 = 0.55: six units are 10.9 pixels (mid-point 198 gives 187, the left eye's rule
  // would give 186), four 7.27, eight 14.5; the outer corner is P21 on the image's right.
  EXPECT_EQ(Of(o.area1, 8),
            (Pts{{240, 200}, {255, 187}, {285, 189}, {300, 204}, {314, 191}, {292, 175}, {270, 176}, {247, 174}}));
  EXPECT_EQ(Of(o.area2, 8),
            (Pts{{240, 180}, {247, 174}, {270, 176}, {292, 175}, {314, 191}, {321, 181}, {292, 165}, {258, 165}}));
  EXPECT_EQ(Of(o.area3, 5), (Pts{{258, 165}, {292, 165}, {321, 181}, {331, 171}, {292, 155}}));
}

TEST(CustomEyeShadowTest, StyleThreeDropsTheLowerEdgeBelowTheLid) {
  const ControlPointSet cp = Face();
  ShadowOutlines plain, low;
  ASSERT_TRUE(ComputeLeftShadowOutlines(cp, 2, plain));
  ASSERT_TRUE(ComputeLeftShadowOutlines(cp, 3, low));
  // 16 units = 32 pixels below the mid-points 200 and 198.
  EXPECT_EQ(low.area1[1].y, 232);
  EXPECT_EQ(low.area1[2].y, 230);
  EXPECT_EQ(low.area1[1].x, plain.area1[1].x);
  // Everything else keeps the raised points' values.
  for (int i : {0, 3, 4, 5, 6, 7}) EXPECT_EQ(Of(&low.area1[i], 1), Of(&plain.area1[i], 1)) << i;
  EXPECT_EQ(Of(low.area2, 8), Of(plain.area2, 8));
  EXPECT_EQ(Of(low.area3, 5), Of(plain.area3, 5));

  ShadowOutlines right;
  ASSERT_TRUE(ComputeRightShadowOutlines(cp, 3, right));
  EXPECT_EQ(right.area1[1].y, 227);  // trunc(198 + 29.09)
  EXPECT_EQ(right.area1[2].y, 229);  // trunc(200 + 29.09)
  EXPECT_EQ(Of(&right.area1[5], 1), (Pts{{292, 175}}));
}

TEST(CustomEyeShadowTest, LidAtOrAboveTheBrowGivesNoShadow) {
  for (int browY : {196, 210}) {
    ControlPointSet cp = Face();
    cp[31].y = browY;
    cp[39].y = browY;
    ShadowOutlines left, right;
    EXPECT_FALSE(ComputeLeftShadowOutlines(cp, 2, left)) << browY;
    EXPECT_FALSE(ComputeRightShadowOutlines(cp, 2, right)) << browY;
    // The outlines collapse onto the lid line instead of holding garbage.
    for (const POINT& p : left.area3) EXPECT_TRUE(p.y >= cp[15].y - 1 && p.y <= cp[9].y) << browY << " " << p.y;
  }
}

TEST(CustomEyeShadowTest, WindowIsTheGrownBoxCutToThePhoto) {
  struct Case {
    int shiftX, shiftY, photoW, photoH;
    RECT expected;
    bool ok;
  };
  // Left eye box: x 64..160 (96 wide), y 154..204 (50 high); grown by 144 and 75 before it.
  const Case cases[] = {
      {0, 0, 1000, 1000, {0, 79, 384, 279}, true},         // left raised to 0, width stays 4 x 96
      {200, 200, 1000, 1000, {120, 279, 504, 479}, true},  // wholly inside
      {200, 200, 300, 400, {120, 279, 300, 400}, true},    // cut at the right and bottom borders
      {0, -150, 1000, 1000, {0, 0, 384, 200}, true},       // top raised to 0
      {2000, 0, 1000, 1000, {0, 0, 0, 0}, false},          // beyond the photo: nothing
  };
  for (const Case& c : cases) {
    ShadowOutlines o;
    ComputeLeftShadowOutlines(Face(c.shiftX, c.shiftY), 2, o);
    RECT w;
    EXPECT_EQ(ShadowLayerWindow(o, c.photoW, c.photoH, w), c.ok) << c.shiftX << "," << c.shiftY;
    EXPECT_EQ((std::vector<LONG>{w.left, w.top, w.right, w.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.shiftX << "," << c.shiftY;
  }
}

// A photo with a gentle gradient so that the tint keeps some texture.
Bmp Photo(int w, int h) {
  Bmp b = MakeBitmap(w, h, {150, 170, 200, 255});
  PackedPixels p;
  ReadPixels(b.get(), p);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.At(x, y);
      q[0] = static_cast<BYTE>(100 + (x * 7 + y * 3) % 90);
      q[1] = static_cast<BYTE>(120 + (x * 5) % 70);
      q[2] = static_cast<BYTE>(160 + (y * 11) % 80);
    }
  WritePixels(b.get(), p);
  return b;
}

// The composition tested pixel by pixel against the regions, then blurred: what the build must
// give with its masks.
Bmp ReferenceLayer(Gdiplus::Bitmap* photo, const RECT& win, const ShadowOutlines& o, const POINT eye[8], int style,
                   const ShadowColor colors[3]) {
  const int w = win.right - win.left, h = win.bottom - win.top;
  Bmp piece(photo->Clone(win.left, win.top, w, h, PixelFormat32bppARGB));
  Bmp tinted[3];
  for (int i = 0; i < 3; ++i) tinted[i].reset(TintBitmapToColor(piece.get(), colors[i].red, colors[i].green, colors[i].blue));
  auto region = [&](const POINT* pts, int n) {
    std::unique_ptr<Gdiplus::Region> r(ClosedCurveRegion(pts, n));
    r->Translate(-win.left, -win.top);
    return r;
  };
  auto a1 = region(o.area1, 8), a2 = region(o.area2, 8), a3 = region(o.area3, 5), e = region(eye, 8);
  PackedPixels t[3], out;
  for (int i = 0; i < 3; ++i) ReadPixels(tinted[i].get(), t[i]);
  out = t[0];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = out.At(x, y);
      q[3] = 0;
      if (e->IsVisible(x, y)) continue;
      const BYTE* from = nullptr;
      if (a1->IsVisible(x, y)) from = t[0].At(x, y);
      if (style > 0 && a2->IsVisible(x, y)) from = t[1].At(x, y);
      if (style > 1 && a3->IsVisible(x, y)) from = t[2].At(x, y);
      if (from) std::copy(from, from + 4, q);
    }
  Bmp composed(NewBitmapFromPixels(out));
  return Bmp(GaussianBlur(composed.get(), 3.0));
}

TEST(CustomEyeShadowTest, LayerMatchesThePointTestedCompositionForEveryStyle) {
  const ControlPointSet cp = Face(40, 60);
  Bmp photo = Photo(420, 360);
  const ShadowColor colors[3] = {{163, 81, 72}, {196, 143, 55}, {236, 216, 153}};
  for (int style = 0; style < kShadowStyleCount; ++style) {
    for (int eye = 0; eye < 2; ++eye) {
      ShadowOutlines o;
      eye == 0 ? ComputeLeftShadowOutlines(cp, style, o) : ComputeRightShadowOutlines(cp, style, o);
      RECT win;
      ASSERT_TRUE(ShadowLayerWindow(o, 420, 360, win));
      const POINT* eyePoints = &cp[eye == 0 ? 9 : 17];
      Bmp layer(BuildShadowLayerImage(photo.get(), win, o, eyePoints, style, colors));
      ASSERT_TRUE(layer) << style;
      EXPECT_EQ(static_cast<int>(layer->GetWidth()), win.right - win.left);
      Bmp expected = ReferenceLayer(photo.get(), win, o, eyePoints, style, colors);
      EXPECT_EQ(AllPixels(layer.get()), AllPixels(expected.get())) << "style " << style << " eye " << eye;
    }
  }
}

TEST(CustomEyeShadowTest, AreasShowByStyleAndTheEyeStaysClear) {
  const ControlPointSet cp = Face(40, 60);
  Bmp photo = Photo(420, 360);
  const ShadowColor colors[3] = {{60, 3, 77}, {27, 57, 99}, {155, 88, 129}};
  auto alphaAt = [&](int style, POINT p) {
    ShadowOutlines o;
    ComputeLeftShadowOutlines(cp, style, o);
    RECT win;
    ShadowLayerWindow(o, 420, 360, win);
    Bmp layer(BuildShadowLayerImage(photo.get(), win, o, &cp[9], style, colors));
    return PixelAt(layer.get(), p.x - win.left, p.y - win.top)[3];
  };
  const POINT lid{170, 242};      // middle of area 1, above the lid
  const POINT band{160, 228};     // inside area 2
  const POINT eyeCentre{170, 261};  // inside the eye
  EXPECT_GT(alphaAt(0, lid), 200);
  EXPECT_LT(alphaAt(0, band), 20);
  EXPECT_GT(alphaAt(1, band), 200);
  EXPECT_LT(alphaAt(3, eyeCentre), 20);  // style 3 reaches below the lid, the eye is still cut out
  EXPECT_GT(alphaAt(3, lid), 200);
}

TEST(CustomEyeShadowTest, BuildRefusesAWindowOutsideThePhoto) {
  const ControlPointSet cp = Face();
  Bmp photo = Photo(100, 100);
  ShadowOutlines o;
  ComputeLeftShadowOutlines(cp, 0, o);
  const ShadowColor colors[3] = {};
  EXPECT_EQ(BuildShadowLayerImage(photo.get(), RECT{50, 50, 150, 90}, o, &cp[9], 0, colors), nullptr);
  EXPECT_EQ(BuildShadowLayerImage(photo.get(), RECT{10, 10, 10, 40}, o, &cp[9], 0, colors), nullptr);
  EXPECT_EQ(BuildShadowLayerImage(nullptr, RECT{0, 0, 10, 10}, o, &cp[9], 0, colors), nullptr);
}

TEST(CustomEyeShadowTest, PaintRegionIsTheWidenedEyeLessTheEye) {
  const ControlPointSet cp = Face();
  // Centre (130, 202) from the eight points; lid point 6 px above it, brow 46 px: f = 46 / 6.
  std::unique_ptr<Gdiplus::Region> band(EyePaintRegion(&cp[9], cp[31], cp[15]));
  ASSERT_TRUE(band);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {
      {130, 202, false},  // the eye itself is cut out
      {130, 185, true},   // between the lid and the brow
      {130, 160, true},   // just below the brow: the widened lid reaches it
      {130, 150, false},  // above the brow point
      {70, 202, true},    // beyond the outer corner
      {130, 230, true},   // below the lower lid
      {400, 202, false},
  };
  for (const Case& c : cases) EXPECT_EQ(band->IsVisible(c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;

  ControlPointSet flat = cp;
  for (int i = 9; i <= 16; ++i) flat[i] = {130, 202};
  EXPECT_EQ(EyePaintRegion(&flat[9], flat[31], flat[15]), nullptr);
}

}  // namespace
