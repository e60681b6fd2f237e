#include "kalyra/renderer/MaskPrimitives.h"

#include <gtest/gtest.h>

#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

TEST(MaskPrimitivesTest, MultiplyAlphaByMask) {
  Bmp layer = MakeBitmap(3, 2, {10, 20, 30, 200});
  Bmp mask = MakeBitmap(3, 2, {0, 0, 0, 128});
  EXPECT_TRUE(MultiplyAlphaByMask(mask.get(), layer.get()));
  EXPECT_EQ(PixelAt(layer.get(), 2, 1), (Px{10, 20, 30, 100}));  // 25600 / 255 truncated

  Bmp clear = MakeBitmap(3, 2, {255, 255, 255, 0});
  EXPECT_FALSE(MultiplyAlphaByMask(clear.get(), layer.get()));
  for (const Px& p : AllPixels(layer.get())) EXPECT_EQ(p[3], 0);

  // The mask may be the layer itself: alpha is squared.
  Bmp self = MakeBitmap(2, 2, {1, 2, 3, 128});
  EXPECT_TRUE(MultiplyAlphaByMask(self.get(), self.get()));
  EXPECT_EQ(PixelAt(self.get(), 1, 1), (Px{1, 2, 3, 64}));
}

TEST(MaskPrimitivesTest, MultiplyAlphaRefusesMissingOrMismatchedBitmaps) {
  Bmp layer = MakeBitmap(3, 2, {10, 20, 30, 200});
  Bmp wide = MakeBitmap(4, 2, {0, 0, 0, 0});
  EXPECT_FALSE(MultiplyAlphaByMask(wide.get(), layer.get()));
  EXPECT_FALSE(MultiplyAlphaByMask(nullptr, layer.get()));
  EXPECT_FALSE(MultiplyAlphaByMask(layer.get(), nullptr));
  EXPECT_EQ(PixelAt(layer.get(), 0, 0), (Px{10, 20, 30, 200}));
}

TEST(MaskPrimitivesTest, RegionMasks) {
  Gdiplus::Region box(Gdiplus::Rect(2, 1, 3, 2));
  Gdiplus::Region empty;
  empty.MakeEmpty();

  Bmp b = MakeBitmap(6, 4, {10, 20, 30, 77});
  EXPECT_TRUE(MaskFromRegion(b.get(), &box));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(PixelAt(b.get(), x, y), (Px{10, 20, 30, inside ? 255 : 0})) << x << "," << y;
    }
  EXPECT_FALSE(MaskFromRegion(b.get(), &empty));
  for (const Px& p : AllPixels(b.get())) EXPECT_EQ(p[3], 0);
  EXPECT_FALSE(MaskFromRegion(b.get(), nullptr));
  EXPECT_FALSE(MaskFromRegion(nullptr, &box));

  // Clearing: true only while something outside the region stays visible.
  Bmp c = MakeBitmap(6, 4, {10, 20, 30, 0});
  SetPixelAt(c.get(), 3, 2, {1, 1, 1, 90});
  EXPECT_FALSE(ClearAlphaInRegion(c.get(), &box));
  EXPECT_EQ(PixelAt(c.get(), 3, 2), (Px{1, 1, 1, 0}));
  SetPixelAt(c.get(), 5, 3, {1, 1, 1, 90});
  EXPECT_TRUE(ClearAlphaInRegion(c.get(), &box));
  EXPECT_EQ(PixelAt(c.get(), 5, 3), (Px{1, 1, 1, 90}));
  EXPECT_FALSE(ClearAlphaInRegion(c.get(), nullptr));
}

// Containment is the region's own point test at whole coordinates, also for curved edges.
TEST(MaskPrimitivesTest, MaskFollowsThePointTestOfACurvedRegion) {
  Gdiplus::GraphicsPath path;
  path.AddEllipse(3.0f, 2.5f, 20.0f, 13.0f);
  Gdiplus::Region ellipse(&path);
  Bmp b = MakeBitmap(30, 20, {0, 0, 0, 0});
  EXPECT_TRUE(MaskFromRegion(b.get(), &ellipse));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(PixelAt(b.get(), x, y)[3], ellipse.IsVisible(x, y) ? 255 : 0) << x << "," << y;

  // An infinite region covers everything.
  Gdiplus::Region all;
  EXPECT_TRUE(MaskFromRegion(b.get(), &all));
  for (const Px& p : AllPixels(b.get())) EXPECT_EQ(p[3], 255);
}

// The refined face edge: opaque well inside the face, clear well outside, a ramp across the edge;
// the photo's colours and the photo itself stay.
TEST(MaskPrimitivesTest, SoftFaceMaskRampsAcrossTheFaceEdge) {
  Bmp photo = MakeBitmap(40, 30, {10, 20, 30, 255});
  Gdiplus::Region face(Gdiplus::Rect(10, 5, 20, 20));
  Bmp mask(SoftFaceMask(photo.get(), &face));
  ASSERT_TRUE(mask);
  ASSERT_EQ(mask->GetWidth(), 40u);
  ASSERT_EQ(mask->GetHeight(), 30u);
  EXPECT_EQ(PixelAt(mask.get(), 20, 15), (Px{10, 20, 30, 255}));
  EXPECT_EQ(PixelAt(mask.get(), 1, 15), (Px{10, 20, 30, 0}));
  int previous = -1;
  for (int x = 2; x <= 18; ++x) {
    const int a = PixelAt(mask.get(), x, 15)[3];
    EXPECT_GE(a, previous) << x;
    previous = a;
  }
  const int atEdge = PixelAt(mask.get(), 10, 15)[3];
  EXPECT_GT(atEdge, 0);
  EXPECT_LT(atEdge, 255);
  for (const Px& p : AllPixels(photo.get())) ASSERT_EQ(p, (Px{10, 20, 30, 255}));

  EXPECT_EQ(SoftFaceMask(photo.get(), nullptr), nullptr);
  EXPECT_EQ(SoftFaceMask(nullptr, &face), nullptr);
}

TEST(MaskPrimitivesTest, SubtractAndUnionMasks) {
  struct Case {
    int maskAlpha, layerAlpha, subtracted, united;
  };
  const Case cases[] = {
      {0, 0, 0, 0}, {0, 90, 90, 90}, {40, 0, 0, 40}, {40, 90, 0, 90}, {255, 10, 0, 10},
  };
  for (const Case& c : cases) {
    Bmp mask = MakeBitmap(2, 2, {5, 5, 5, c.maskAlpha});
    Bmp layer = MakeBitmap(2, 2, {10, 20, 30, c.layerAlpha});
    Bmp sub(SubtractMask(mask.get(), layer.get()));
    Bmp uni(UnionMask(mask.get(), layer.get()));
    ASSERT_TRUE(sub && uni);
    EXPECT_EQ(PixelAt(sub.get(), 1, 1), (Px{10, 20, 30, c.subtracted})) << c.maskAlpha << "/" << c.layerAlpha;
    EXPECT_EQ(PixelAt(uni.get(), 1, 1), (Px{10, 20, 30, c.united})) << c.maskAlpha << "/" << c.layerAlpha;
    EXPECT_EQ(PixelAt(layer.get(), 1, 1)[3], c.layerAlpha);  // the input stays
  }
  Bmp a = MakeBitmap(2, 2, {0, 0, 0, 1});
  Bmp b = MakeBitmap(2, 3, {0, 0, 0, 1});
  EXPECT_EQ(SubtractMask(a.get(), b.get()), nullptr);
  EXPECT_EQ(UnionMask(a.get(), b.get()), nullptr);
  EXPECT_EQ(UnionMask(nullptr, b.get()), nullptr);
}

TEST(MaskPrimitivesTest, AlphaOverComposite) {
  Bmp layer = MakeBitmap(3, 3, {0, 0, 200, 128});
  SetPixelAt(layer.get(), 0, 0, {7, 7, 7, 0});
  Bmp base = MakeBitmap(3, 3, {200, 0, 0, 255});
  Bmp out(AlphaOverComposite(layer.get(), base.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(PixelAt(out.get(), 1, 1), (Px{99, 0, 100, 191}));
  EXPECT_EQ(PixelAt(out.get(), 0, 0), (Px{200, 0, 0, 255}));
  EXPECT_EQ(PixelAt(base.get(), 1, 1), (Px{200, 0, 0, 255}));
  Bmp small = MakeBitmap(2, 3, {0, 0, 0, 255});
  EXPECT_EQ(AlphaOverComposite(small.get(), base.get()), nullptr);
}

TEST(MaskPrimitivesTest, CopyBitmapBlockPlacesAndRefuses) {
  Bmp source = MakeBitmap(100, 20, {1, 2, 3, 4});
  Bmp target = MakeBitmap(50, 30, {9, 9, 9, 60});
  struct Case {
    const char* name;
    int sx, sy, tx, ty, w, h;
    bool refused;
  };
  const Case cases[] = {
      {"inside both", 5, 5, 40, 25, 10, 5, false},
      {"touching the far edges", 90, 15, 40, 25, 10, 5, false},
      {"past the source's right edge", 95, 0, 0, 0, 10, 5, true},
      {"past the target's bottom", 0, 0, 0, 26, 10, 5, true},
      {"negative source x", -1, 0, 0, 0, 10, 5, true},
      {"negative target y", 0, 0, 0, -2, 10, 5, true},
      {"negative width", 10, 0, 10, 0, -3, 5, true},
      {"empty block", 0, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    Bmp out(CopyBitmapBlock(source.get(), target.get(), {c.sx, c.sy, c.tx, c.ty, c.w, c.h}, BlockCopyMode::ColorAlpha));
    EXPECT_EQ(out == nullptr, c.refused) << c.name;
  }

  Bmp out(CopyBitmapBlock(source.get(), target.get(), {5, 5, 40, 25, 10, 5}, BlockCopyMode::ColorAlpha));
  EXPECT_EQ(PixelAt(out.get(), 40, 25), (Px{1, 2, 3, 4}));
  EXPECT_EQ(PixelAt(out.get(), 49, 29), (Px{1, 2, 3, 4}));
  EXPECT_EQ(PixelAt(out.get(), 39, 25), (Px{9, 9, 9, 60}));
  EXPECT_EQ(PixelAt(out.get(), 40, 24), (Px{9, 9, 9, 60}));
  EXPECT_EQ(PixelAt(target.get(), 40, 25), (Px{9, 9, 9, 60}));
}

TEST(MaskPrimitivesTest, CopyBitmapBlockModesThatLeaveTheTarget) {
  Bmp source = MakeBitmap(10, 10, {1, 2, 3, 4});
  Bmp clear = MakeBitmap(10, 10, {9, 8, 7, 0});
  Bmp opaque = MakeBitmap(10, 10, {9, 8, 7, 255});
  struct Case {
    Gdiplus::Bitmap* target;
    int mode;
  };
  const Case cases[] = {{clear.get(), 3}, {clear.get(), 4}, {opaque.get(), 9}, {opaque.get(), 0}};
  for (const Case& c : cases) {
    Bmp out(CopyBitmapBlock(source.get(), c.target, {0, 0, 0, 0, 10, 10}, static_cast<BlockCopyMode>(c.mode)));
    ASSERT_TRUE(out);
    EXPECT_EQ(AllPixels(out.get()), AllPixels(c.target)) << "mode " << c.mode;
  }
  // A bitmap copied onto itself, shifted.
  SetPixelAt(opaque.get(), 0, 0, {50, 60, 70, 80});
  Bmp self(CopyBitmapBlock(opaque.get(), opaque.get(), {0, 0, 1, 1, 9, 9}, BlockCopyMode::Color));
  ASSERT_TRUE(self);
  EXPECT_EQ(PixelAt(self.get(), 1, 1), (Px{50, 60, 70, 255}));
}

// The span fill agrees with the region's own point test at every pixel of a curved region with
// a hole, partly outside the bitmap.
TEST(MaskPrimitivesTest, RegionMasksAgreeWithThePointTest) {
  const Gdiplus::Point outline[] = {{-6, 10}, {20, -4}, {47, 12}, {35, 38}, {8, 33}};
  const Gdiplus::Point hole[] = {{15, 12}, {26, 10}, {24, 22}, {14, 20}};
  Gdiplus::GraphicsPath outer, inner;
  outer.AddClosedCurve(outline, 5);
  inner.AddClosedCurve(hole, 4);
  Gdiplus::Region region(&outer);
  region.Exclude(&inner);
  Bmp mask = MakeBitmap(40, 30, {9, 9, 9, 77});
  Bmp cleared = MakeBitmap(40, 30, {9, 9, 9, 77});
  MaskFromRegion(mask.get(), &region);
  ClearAlphaInRegion(cleared.get(), &region);
  int inside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool in = region.IsVisible(x, y);
      inside += in;
      ASSERT_EQ(PixelAt(mask.get(), x, y)[3], in ? 255 : 0) << x << "," << y;
      ASSERT_EQ(PixelAt(cleared.get(), x, y)[3], in ? 0 : 77) << x << "," << y;
    }
  EXPECT_GT(inside, 300);
  EXPECT_LT(inside, 1100);
}

}  // namespace
