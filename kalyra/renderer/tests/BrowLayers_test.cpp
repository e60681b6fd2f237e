// The brow layers' geometry and the arithmetic of brow removal.
#include "kalyra/renderer/BrowLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/imaging/PixelOps.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/BrowFixtures.h"
#include "kalyra/renderer/tests/FaceScene.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

std::array<LONG, 4> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

TEST(BrowGeometry, RectangleIsTheBoxWithAnEightPixelMargin) {
  struct Case {
    const char* name;
    std::array<POINT, 8> points;
    std::array<LONG, 4> rect;
  };
  const Case cases[] = {
      {"a brow", BrowAt(50, 40), {42, 31, 98, 59}},
      {"one point repeated", {POINT{5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}}, {-3, -1, 13, 15}},
      {"at the photo's corner", BrowAt(0, 1), {-8, -8, 48, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeupLayer layer;
    SetBrowGeometry(layer, c.points.data());
    EXPECT_EQ(Edges(layer.rect), c.rect);
    ASSERT_NE(layer.image, nullptr);
    EXPECT_EQ(static_cast<LONG>(layer.image->GetWidth()), c.rect[2] - c.rect[0]);
    EXPECT_EQ(static_cast<LONG>(layer.image->GetHeight()), c.rect[3] - c.rect[1]);
    for (const Px& p : AllPixels(layer.image.get())) ASSERT_EQ(p, (Px{0, 0, 0, 0}));
    ASSERT_NE(layer.region, nullptr);
  }
}

TEST(BrowRemovalArithmetic, CoverMixesSkinAndBrowAndPatchesLieAboveTheBrow) {
  struct Mix {
    int brow, skin, expected;
  };
  const Mix mixes[] = {{50, 200, 155}, {200, 200, 200}, {255, 0, 75}, {0, 255, 180}, {120, 121, 120}};
  for (const Mix& m : mixes)
    EXPECT_EQ(BrowCoverByte(static_cast<BYTE>(m.brow), static_cast<BYTE>(m.skin)), m.expected)
        << m.brow << " over " << m.skin;

  // A patch pixel darker than the brow pixel (hair, a hat) leaves it as it is.
  struct Cover {
    Px brow, skin, expected;
  };
  const Cover covers[] = {{{50, 50, 50, 255}, {200, 200, 200, 255}, {155, 155, 155, 255}},
                          {{165, 189, 243, 255}, {40, 50, 60, 255}, {165, 189, 243, 255}},
                          {{30, 40, 50, 255}, {20, 30, 40, 255}, {30, 40, 50, 255}},
                          {{30, 40, 50, 255}, {30, 40, 50, 255}, {30, 40, 50, 255}}};
  for (const Cover& c : covers) {
    BYTE brow[4], skin[4];
    for (int i = 0; i < 4; ++i) brow[i] = static_cast<BYTE>(c.brow[i]), skin[i] = static_cast<BYTE>(c.skin[i]);
    CoverBrowPixel(brow, skin);
    EXPECT_EQ((Px{brow[0], brow[1], brow[2], brow[3]}), c.expected) << c.brow[2] << " under " << c.skin[2];
  }

  const RECT r{100, 80, 151, 100};  // 51 x 20
  EXPECT_EQ(Edges(BrowSamplePatch(r, true)), (std::array<LONG, 4>{126, 60, 177, 80})) << "left: half a width inward";
  EXPECT_EQ(Edges(BrowSamplePatch(r, false)), (std::array<LONG, 4>{49, 60, 100, 80})) << "right: a width inward";
  EXPECT_EQ(Edges(ClampToPhoto(RECT{-8, 5, 60, 30}, 50, 100)), (std::array<LONG, 4>{0, 5, 50, 30}));
  EXPECT_EQ(Edges(ClampToPhoto(RECT{60, 5, 80, 30}, 50, 100)), (std::array<LONG, 4>{60, 5, 60, 30})) << "wholly outside: empty";
}

// A 200 x 120 photo of even skin (200, 170, 150) with two dark brows (50, 40, 30).
class Brows : public ::testing::Test {
 protected:
  static constexpr Px kSkin = kBrowPhotoSkin;
  static constexpr Px kDark = kBrowPhotoDark;

  void SetUp() override {
    PlaceBrows(30, 60, 130, 60);  // left brow on the image's left, right brow on its right
    scene_.browShape = 9;         // no shape: the brows as placed
    scene_.workPhoto = PhotoWithBrows().release();
    scene_.originalPhoto = PhotoWithBrows().release();
  }

  void PlaceBrows(int leftX, int leftY, int rightX, int rightY) {
    ::PlaceBrows(scene_.landmarks, scene_.controlPoints, leftX, leftY, rightX, rightY);
  }
  Bmp PhotoWithBrows() { return ::PhotoWithBrows(scene_.landmarks); }

  void BuildRight() { BuildBrowRegion(scene_.browLayer[1], scene_.landmarks, scene_.browShape, true); }
  void BuildLeft() { BuildBrowRegion(scene_.browLayer[0], scene_.landmarks, scene_.browShape, false); }
  void CoverRight() { CoverBrow(scene_.browLayer[1], scene_.landmarks, scene_.workPhoto, true, browColour_); }
  void SetImageRight(Gdiplus::Bitmap* image) { SetBrowImage(scene_.browLayer[1], image); }
  void DrawRight() { DrawTemplate(true); }
  void DrawLeft() { DrawTemplate(false); }
  void DrawTemplate(bool right) {
    const BrowFace face{scene_.landmarks, scene_.controlPoints, scene_.browShape, scene_.workPhoto,
                        scene_.originalPhoto};
    DrawTemplateBrow(scene_.browLayer[right ? 1 : 0], face, &panel_, right);
  }
  void Shade(Gdiplus::Bitmap* photo) {
    ShadeBrows(scene_.browLayer, scene_.controlPoints, panel_.browMode == 1, photo);
  }

  Scene scene_;
  BrowOptions panel_;                      // the eyebrow panel's options
  COLORREF browColour_ = RGB(90, 60, 40);  // the colour bar's active colour in the program
};

TEST_F(Brows, BrowRegionsFollowTheLandmarksAndTheShape) {
  BuildRight();
  BuildLeft();
  EXPECT_EQ(Edges(scene_.browLayer[0].rect), (std::array<LONG, 4>{22, 51, 78, 79}));
  EXPECT_EQ(Edges(scene_.browLayer[1].rect), (std::array<LONG, 4>{122, 51, 178, 79}));
  ASSERT_NE(scene_.browLayer[1].region, nullptr);
  EXPECT_TRUE(scene_.browLayer[1].region->IsVisible(150, 65));

  // Shape 2 lifts the right brow's top points.
  scene_.browShape = 2;
  BuildRight();
  EXPECT_EQ(Edges(scene_.browLayer[1].rect), (std::array<LONG, 4>{122, 47, 178, 77}));

  // Without landmarks nothing changes.
  scene_.landmarks[kLeftBrowLandmark].x = -10;
  Gdiplus::Bitmap* before = scene_.browLayer[0].image.get();
  BuildLeft();
  EXPECT_EQ(scene_.browLayer[0].image.get(), before);
}

TEST_F(Brows, ComputedBrowPaintsSkinOnlyWhereTheNewBrowDoesNotCover) {
  struct Case {
    const char* name;
    int shape, strength;
    bool skinVisible, browVisible;
  };
  // Shape 9 leaves the brow as it is: the new brow covers the old one exactly.
  const Case cases[] = {{"same brow, no strength", 9, 0, false, false},
                        {"same brow, strength 200", 9, 200, false, true},
                        {"lifted brow", 2, 200, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.browShape = c.shape;
    scene_.browLayer[1].strength = c.strength;
    BuildRight();
    CoverRight();
    const MakeupLayer& layer = scene_.browLayer[1];
    ASSERT_NE(layer.image, nullptr);
    const auto pixels = AllPixels(layer.image.get());
    const bool skin = std::any_of(pixels.begin(), pixels.end(), [](const Px& p) {
      return p[3] > 100 && p[0] == kSkin[0] && p[1] == kSkin[1] && p[2] == kSkin[2];
    });
    EXPECT_EQ(skin, c.skinVisible);
    const Px centre = PixelAt(layer.image.get(), 150 - layer.rect.left, 63 - layer.rect.top);
    if (c.browVisible) {
      // The brow colour (90, 60, 40) is lighter than the dark brow under it: darkened to its brightness.
      ExpectColour(centre, Px{24, 37, 55, 0});
      EXPECT_NEAR(centre[3], 200, 12);
    } else {
      EXPECT_EQ(centre[3], 0);
    }
    // The brow mask is drawn one pixel narrower and lower: the last row gets no brow colour.
    const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
    for (int x = 0; x < w; ++x) ASSERT_EQ(PixelAt(layer.image.get(), x, h - 1)[3], 0);
  }
}

// The computed brow is the brow mask at the strength inside the new outline. A colour lighter than
// the photo under it (dark hairs) is darkened to the photo's brightness there, alpha kept, so no
// pixel laid on is lighter than the photo; a colour darker than the photo leaves the layer as the
// brow steps alone make it.
TEST_F(Brows, ComputedBrowIsNeverLighterThanThePhotoAndElsewhereItsOwnLayer) {
  auto luma = [](const Px& p) { return (p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8; };
  struct Case {
    const char* name;
    COLORREF colour;
    bool darkened;
  };
  const Case cases[] = {{"light brown over dark hairs", RGB(160, 120, 90), true},
                        {"near black", RGB(20, 12, 8), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browColour_ = c.colour;
    scene_.browShape = 9;  // the new brow on the old one: no skin cover, only the brow colour
    scene_.browLayer[1].strength = 200;
    BuildRight();
    CoverRight();
    const MakeupLayer& layer = scene_.browLayer[1];
    ASSERT_NE(layer.image, nullptr);
    // The brow steps alone: the same layer without a photo to compare with.
    const COLORREF skin = GetPixelColor(scene_.workPhoto, scene_.landmarks[kRightBrowLandmark].x + 6,
                                        scene_.landmarks[kRightBrowLandmark].y + 6);
    std::unique_ptr<Gdiplus::Region> old(ClosedCurveRegion(&scene_.landmarks[kRightBrowLandmark], 8));
    Bmp own(ComputedBrowImage(layer.rect, old.get(), layer.region.get(), &skin, c.colour, 200));
    ASSERT_NE(own, nullptr);
    const std::vector<Px> made = AllPixels(layer.image.get()), steps = AllPixels(own.get());
    ASSERT_EQ(made.size(), steps.size());
    if (!c.darkened) {
      EXPECT_EQ(made, steps);
      continue;
    }
    const int w = static_cast<int>(layer.image->GetWidth());
    int darker = 0;
    for (size_t i = 0; i < made.size(); ++i) {
      ASSERT_EQ(made[i][3], steps[i][3]) << i;
      const int x = static_cast<int>(i) % w + layer.rect.left, y = static_cast<int>(i) / w + layer.rect.top;
      const Px under = PixelAt(scene_.workPhoto, x, y);
      if (under != kDark || made[i][3] < 128) continue;
      Px laid;
      for (int k = 0; k < 3; ++k) laid[k] = under[k] + (made[i][k] - under[k]) * made[i][3] / 255;
      EXPECT_LE(luma(laid), luma(under) + 1) << x << "," << y;
      darker += luma(made[i]) < luma(steps[i]);
    }
    EXPECT_GT(darker, 20);
  }
}

TEST_F(Brows, BrowImagesAreScaledIntoTheLayerRectangle) {
  BuildRight();
  Bmp image = MakeBitmap(10, 5, {1, 2, 3, 255});
  SetImageRight(image.get());
  const MakeupLayer& layer = scene_.browLayer[1];
  ASSERT_NE(layer.image, nullptr);
  EXPECT_EQ(layer.image->GetWidth(), 56u);
  EXPECT_EQ(layer.image->GetHeight(), 28u);
  EXPECT_EQ(PixelAt(layer.image.get(), 28, 14), (Px{1, 2, 3, 255}));
  ASSERT_NE(layer.sourceImage, nullptr);
  EXPECT_EQ(AllPixels(layer.sourceImage.get()), AllPixels(layer.image.get()));
}

TEST_F(Brows, AutoModeRemovesEachBrowOncePerPhoto) {
  const auto work = AllPixels(scene_.workPhoto);
  const auto original = AllPixels(scene_.originalPhoto);
  for (int mode : {0, 2}) {
    panel_.browMode = mode;
    DrawRight();
    DrawLeft();
    EXPECT_EQ(AllPixels(scene_.workPhoto), work) << "mode " << mode;
    EXPECT_EQ(AllPixels(scene_.originalPhoto), original);
    EXPECT_EQ(panel_.rightBrowCovered, 0);
  }

  panel_.browMode = 1;
  DrawRight();
  EXPECT_EQ(panel_.rightBrowCovered, 1);
  EXPECT_EQ(panel_.rightBrowPoints.size(), 8u);
  EXPECT_NE(AllPixels(scene_.workPhoto), work);
  EXPECT_NE(AllPixels(scene_.originalPhoto), original);
  // The brow's middle is skin mixed with a little brow: 200 + (50 - 200) x 75 / 255 = 155 red and
  // 131 green before the blur, on the original photo at full cover.
  const Px middle = PixelAt(scene_.originalPhoto, 150, 66);
  EXPECT_NEAR(middle[2], 155, 3);
  EXPECT_NEAR(middle[1], 131, 3);
  // The working photo keeps a little more of the old brow (cover alpha 252).
  EXPECT_LT(PixelAt(scene_.workPhoto, 150, 66)[2], middle[2] + 1);
  EXPECT_GT(PixelAt(scene_.workPhoto, 150, 66)[2], 140);
  EXPECT_EQ(PixelAt(scene_.workPhoto, 50, 66), kDark) << "the left brow is not touched";

  // Again for the same photo: the geometry follows a new shape, the photos stay.
  const auto workAfter = AllPixels(scene_.workPhoto);
  const RECT before = scene_.browLayer[1].rect;
  scene_.browShape = 2;
  DrawRight();
  EXPECT_EQ(AllPixels(scene_.workPhoto), workAfter);
  EXPECT_NE(Edges(scene_.browLayer[1].rect), Edges(before));

  // Saved points win over control points for the rest of the photo.
  scene_.controlPoints[kRightBrowControl].x += 5;
  DrawRight();
  EXPECT_EQ(scene_.browLayer[1].points[0].x, 170);
}

TEST_F(Brows, ShadeBrowsStopsAtTheFirstPatchOutsideThePhoto) {
  struct Case {
    const char* name;
    int rightY, leftY;
    bool rightChanged, leftChanged;
  };
  // A brow near the top has its skin patch above the photo.
  const Case cases[] = {{"both patches inside", 60, 60, true, true},
                        {"left patch outside", 60, 12, false, false},
                        {"right patch outside", 12, 60, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceBrows(30, c.leftY, 130, c.rightY);
    panel_.browMode = 1;
    Bmp photo = PhotoWithBrows();
    const Bmp clean(CloneWholeBitmap(photo.get()));
    Shade(photo.get());
    EXPECT_EQ(PixelAt(photo.get(), 150, c.rightY + 6) != PixelAt(clean.get(), 150, c.rightY + 6), c.rightChanged);
    EXPECT_EQ(PixelAt(photo.get(), 50, c.leftY + 6) != PixelAt(clean.get(), 50, c.leftY + 6), c.leftChanged);
    EXPECT_EQ(panel_.leftBrowCovered, 0) << "the covered flags are not ShadeBrows'";
  }
}

TEST_F(Brows, HairAboveTheBrowPaintsNoDarkPatch) {
  // A fringe right above the brows: the skin patch is hair, darker than the skin around the brow.
  PlaceBrows(30, 60, 130, 60);
  Bmp photo = PhotoWithBrows();
  {
    PackedPixels p;
    ReadPixels(photo.get(), p);
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 200; ++x)
        for (int c = 0; c < 3; ++c) p.At(x, y)[c] = static_cast<BYTE>(kDark[c] - 20);
    WritePixels(photo.get(), p);
  }
  const Bmp clean(CloneWholeBitmap(photo.get()));
  panel_.browMode = 1;
  Shade(photo.get());
  // Below the brow, on the removal's 8-pixel band, the skin stays skin: only the blur's soft edge
  // of the old brow darkens it a little (with the hair as cover it came out about red 51 before the blur).
  for (int x : {50, 150}) {
    EXPECT_GE(PixelAt(photo.get(), x, 75)[2], kSkin[2] - 30) << x;
    EXPECT_GE(PixelAt(photo.get(), x, 73)[2], kSkin[2] - 50) << x;
    EXPECT_EQ(PixelAt(photo.get(), x, 80), PixelAt(clean.get(), x, 80)) << "below the brow's rectangle";
  }
}

TEST_F(Brows, BrowRectangleBeyondThePhotoIsClamped) {
  // The left brow starts 2 pixels from the left edge: its rectangle reaches 6 pixels beyond it.
  PlaceBrows(2, 60, 130, 60);
  delete scene_.workPhoto;
  scene_.workPhoto = PhotoWithBrows().release();
  delete scene_.originalPhoto;
  scene_.originalPhoto = PhotoWithBrows().release();
  panel_.browMode = 1;
  DrawLeft();
  EXPECT_EQ(scene_.browLayer[0].rect.left, -6);
  EXPECT_EQ(panel_.leftBrowCovered, 1);
  EXPECT_GT(PixelAt(scene_.workPhoto, 20, 66)[2], 120) << "the brow inside the photo is covered";
  EXPECT_GT(PixelAt(scene_.originalPhoto, 3, 66)[2], 120);
}

TEST_F(Brows, ComputedBrowSkinSampleOutsideThePhotoPaintsNoSkin) {
  // Only the new brow shows, in its colour: no black skin.
  browColour_ = RGB(1, 2, 3);
  scene_.browLayer[1].strength = 255;
  scene_.browShape = 2;
  PlaceBrows(30, 60, 158, 60);
  BuildRight();
  CoverRight();
  for (const Px& p : AllPixels(scene_.browLayer[1].image.get()))
    ASSERT_TRUE(p[3] == 0 || (p[0] < 6 && p[1] < 6 && p[2] < 6)) << p[0] << "," << p[1] << "," << p[2] << "," << p[3];
}

}  // namespace
