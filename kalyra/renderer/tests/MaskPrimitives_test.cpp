/*
 * Pins down the pixel arithmetic of the mask operations on small, mostly flat-coloured bitmaps
 * whose results can be worked out by hand. Some operations change the alpha of the bitmap they are
 * given and may report whether anything visible is left; others leave their inputs alone and
 * return a new bitmap, or null when they refuse. The caller owns a returned bitmap, hence the Bmp
 * wrappers. Region and opening tests compute the expected alpha separately, from the region's
 * point test or a fine grid, and compare it pixel by pixel.
 */
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/RegionMask.h"

#include <gtest/gtest.h>

#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// The mask is the first argument and the layer, changed in place, the second. The result tells
// whether any alpha is left in the layer.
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
  // Each alpha must be read as mask and as layer before it is written: 128 * 128 / 255 = 64.25,
  // cut to 64.
  EXPECT_TRUE(MultiplyAlphaByMask(self.get(), self.get()));
  EXPECT_EQ(PixelAt(self.get(), 1, 1), (Px{1, 2, 3, 64}));
}

TEST(MaskPrimitivesTest, MultiplyAlphaRefusesMissingOrMismatchedBitmaps) {
  Bmp layer = MakeBitmap(3, 2, {10, 20, 30, 200});
  // Fully clear on purpose: had this mask been applied despite its width, the layer's alpha would
  // no longer be 200 at the end.
  Bmp wide = MakeBitmap(4, 2, {0, 0, 0, 0});
  EXPECT_FALSE(MultiplyAlphaByMask(wide.get(), layer.get()));
  EXPECT_FALSE(MultiplyAlphaByMask(nullptr, layer.get()));
  EXPECT_FALSE(MultiplyAlphaByMask(layer.get(), nullptr));
  EXPECT_EQ(PixelAt(layer.get(), 0, 0), (Px{10, 20, 30, 200}));
}

TEST(MaskPrimitivesTest, RegionMasks) {
  // Covers x 2 to 4 and y 1 to 2; the right and bottom edges, 5 and 3, lie outside.
  Gdiplus::Region box(Gdiplus::Rect(2, 1, 3, 2));
  Gdiplus::Region empty;
  empty.MakeEmpty();

  // The starting alpha 77 is neither 0 nor 255, so a pixel the mask failed to write, inside or
  // outside, would show.
  Bmp b = MakeBitmap(6, 4, {10, 20, 30, 77});
  EXPECT_TRUE(MaskFromRegion(b.get(), &box));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(PixelAt(b.get(), x, y), (Px{10, 20, 30, inside ? 255 : 0})) << x << "," << y;
    }
  // An empty region is still applied: the result is false, but the alpha left from the box is
  // wiped.
  EXPECT_FALSE(MaskFromRegion(b.get(), &empty));
  for (const Px& p : AllPixels(b.get())) EXPECT_EQ(p[3], 0);
  EXPECT_FALSE(MaskFromRegion(b.get(), nullptr));
  EXPECT_FALSE(MaskFromRegion(nullptr, &box));

  // Clearing: true only while something outside the region stays visible.
  Bmp c = MakeBitmap(6, 4, {10, 20, 30, 0});
  // The only visible pixel lies inside the box, so clearing the box leaves nothing and the result
  // is false.
  SetPixelAt(c.get(), 3, 2, {1, 1, 1, 90});
  EXPECT_FALSE(ClearAlphaInRegion(c.get(), &box));
  EXPECT_EQ(PixelAt(c.get(), 3, 2), (Px{1, 1, 1, 0}));
  // This one lies outside the box, at x 5, so it survives with alpha 90 and turns the result true.
  SetPixelAt(c.get(), 5, 3, {1, 1, 1, 90});
  EXPECT_TRUE(ClearAlphaInRegion(c.get(), &box));
  EXPECT_EQ(PixelAt(c.get(), 5, 3), (Px{1, 1, 1, 90}));
  EXPECT_FALSE(ClearAlphaInRegion(c.get(), nullptr));
}

// Containment is the region's own point test at whole coordinates, also for curved edges.
TEST(MaskPrimitivesTest, MaskFollowsThePointTestOfACurvedRegion) {
  Gdiplus::GraphicsPath path;
  // The curve, with its top at 2.5, runs between whole coordinates, so many edge pixels depend on
  // the exact containment rule.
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
  // The face covers x 10 to 29 and y 5 to 24. Row 15 runs through its middle, so the samples there
  // meet only the left edge and not the top or bottom one.
  Gdiplus::Region face(Gdiplus::Rect(10, 5, 20, 20));
  Bmp mask(SoftFaceMask(photo.get(), &face));
  ASSERT_TRUE(mask);
  ASSERT_EQ(mask->GetWidth(), 40u);
  ASSERT_EQ(mask->GetHeight(), 30u);
  EXPECT_EQ(PixelAt(mask.get(), 20, 15), (Px{10, 20, 30, 255}));
  EXPECT_EQ(PixelAt(mask.get(), 1, 15), (Px{10, 20, 30, 0}));
  // Starts below any alpha so that the first sample always passes. The loop then asks only that
  // alpha never falls on the way in, leaving the width and shape of the ramp open.
  int previous = -1;
  for (int x = 2; x <= 18; ++x) {
    const int a = PixelAt(mask.get(), x, 15)[3];
    EXPECT_GE(a, previous) << x;
    previous = a;
  }
  // The first column inside the face must be partly transparent; a hard mask would give 255 here.
  const int atEdge = PixelAt(mask.get(), 10, 15)[3];
  EXPECT_GT(atEdge, 0);
  EXPECT_LT(atEdge, 255);
  for (const Px& p : AllPixels(photo.get())) ASSERT_EQ(p, (Px{10, 20, 30, 255}));

  EXPECT_EQ(SoftFaceMask(photo.get(), nullptr), nullptr);
  EXPECT_EQ(SoftFaceMask(nullptr, &face), nullptr);
}

TEST(MaskPrimitivesTest, SubtractAndUnionMasks) {
  // Subtracting clears the layer wherever the mask has any alpha: 40 against 90 gives 0, not 50.
  // The union keeps the layer's own alpha where it has some and takes the mask's only where the
  // layer is clear, so 255 with 10 gives 10 and not the larger value.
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
  // The widths agree and only the heights differ, so a check of the width alone wouldn't refuse
  // this pair.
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
  // The layer's weight is 128 of 255. Its 200 gives 200 * 128 / 255 = 100.4, cut to 100, and the
  // base's 200 gives 200 * 127 / 255 = 99.6, cut to 99. Alpha is weighted alike: 64.25 + 127 =
  // 191.25, cut to 191, so the opaque base doesn't stay opaque.
  EXPECT_EQ(PixelAt(out.get(), 1, 1), (Px{99, 0, 100, 191}));
  // Where the layer's alpha is 0 the base shows through unchanged, and the layer's colour 7 leaves
  // no trace.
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
  // A block may end exactly on an edge, as 90 + 10 = 100 does in the source and 25 + 5 = 30 in the
  // target. One step beyond is refused whole rather than clipped: 26 + 5 = 31. An empty block
  // isn't an error and still returns a bitmap.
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
  // The block's last pixel, at 40 + 10 - 1 and 25 + 5 - 1. The next two checks look just left of
  // and just above the block.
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
    // Kept as a plain number and cast at the call, so the table can pair any mode value with a
    // target.
    int mode;
  };
  const Case cases[] = {{clear.get(), 3}, {clear.get(), 4}, {opaque.get(), 9}, {opaque.get(), 0}};
  for (const Case& c : cases) {
    Bmp out(CopyBitmapBlock(source.get(), c.target, {0, 0, 0, 0, 10, 10}, static_cast<BlockCopyMode>(c.mode)));
    // Leaving the target's pixels alone isn't a refusal: the caller still gets a bitmap, equal to
    // the target in every pixel.
    ASSERT_TRUE(out);
    EXPECT_EQ(AllPixels(out.get()), AllPixels(c.target)) << "mode " << c.mode;
  }
  // A bitmap copied onto itself, shifted.
  SetPixelAt(opaque.get(), 0, 0, {50, 60, 70, 80});
  // The 9 x 9 block just fits, as 1 + 9 = 10. Pixel 0, 0 lands on 1, 1 with its colours, but its
  // alpha 80 isn't carried over: the result has 255, as the target had.
  Bmp self(CopyBitmapBlock(opaque.get(), opaque.get(), {0, 0, 1, 1, 9, 9}, BlockCopyMode::Color));
  ASSERT_TRUE(self);
  EXPECT_EQ(PixelAt(self.get(), 1, 1), (Px{50, 60, 70, 255}));
}

// The span fill agrees with the region's own point test at every pixel of a curved region with
// a hole, partly outside the bitmap.
TEST(MaskPrimitivesTest, RegionMasksAgreeWithThePointTest) {
  // The outline passes all four sides of the 40 x 30 bitmap, so spans have to be cut at each side,
  // while the hole splits rows into separate spans.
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
  // Of the 1200 pixels a good number must lie on either side. Without these bounds a region that
  // came out empty or covered everything could pass the loop without testing an edge.
  EXPECT_GT(inside, 300);
  EXPECT_LT(inside, 1100);
}

// Cutting by an eye opening weighs each pixel's alpha by the share of its 8 x 8 fine cells that
// the opening, drawn on the fine grid, covers (kept) or leaves (cleared): a pixel crossed by an
// edge, a sliver inside one pixel, runs starting and ending inside pixels, an opening wider than
// the picture.
TEST(MaskPrimitivesTest, OpeningCoverWeighsEachPixelByItsFineCellsInside) {
  // The scale isn't whole, 53 / 23 horizontally and 21 / 9 vertically, so rounding in the mapping
  // from photo to picture matters.
  const RECT rect{100, 100, 153, 121};  // 23 x 9 picture pixels over 53 x 21 photo pixels
  const int w = 23, h = 9, fine = 8;
  struct Case {
    std::vector<POINT> opening;
    bool edgesInside;  // some pixel partly covered
  };
  const std::vector<Case> cases = {
      {{{108, 104}, {121, 101}, {133, 105}, {131, 117}, {119, 119}, {109, 115}}, true},
      {{{120, 108}, {123, 108}, {122, 111}}, true},
      {{{90, 95}, {170, 97}, {160, 130}, {95, 125}}, false},
      {{{101, 103}, {152, 102}, {140, 119}, {104, 118}, {127, 110}}, true},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::vector<POINT>& opening = cases[k].opening;
    std::vector<POINT> cells;
    // Maps photo points to the 184 x 72 fine grid, multiplying before dividing so that only the
    // final result is truncated. Point 108, 104 gives 8 * 184 / 53 = 27 and 4 * 72 / 21 = 13,
    // which lies in picture pixel 3, 1. Points outside the rectangle give cells outside the grid:
    // x 90 becomes -34.
    for (const POINT& q : opening)
      cells.push_back({static_cast<LONG>((q.x - rect.left) * static_cast<long long>(w) * fine / (rect.right - rect.left)),
                       static_cast<LONG>((q.y - rect.top) * static_cast<long long>(h) * fine / (rect.bottom - rect.top))});
    std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(cells.data(), static_cast<int>(cells.size())));
    // One entry per fine cell, row after row, each 0 or 1 so that the sum below counts cells.
    const std::vector<uint8_t> inside = RegionInsideMask(region.get(), 0, 0, w * fine, h * fine);
    for (bool keep : {false, true}) {
      Bmp picture = MakeBitmap(w, h, {10, 20, 30, 255});
      // Alpha rises by 4 per column, from 155 to 243, so a result weighed with a neighbouring
      // column's alpha would differ.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixelAt(picture.get(), x, y, Px{10, 20, 30, static_cast<uint8_t>(155 + 4 * x)});
      (keep ? KeepOpeningCover : ClearOpeningCover)(picture.get(), rect, opening.data(), static_cast<int>(opening.size()));
      int partly = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int covered = 0;
          for (int fy = 0; fy < fine; ++fy)
            for (int fx = 0; fx < fine; ++fx) covered += inside[static_cast<size_t>(y * fine + fy) * w * fine + x * fine + fx];
          partly += covered > 0 && covered < fine * fine;
          // Keeping and clearing use complementary shares of the 64 cells, and each product is
          // truncated by itself. With alpha 155 and 32 cells covered, both give 155 * 32 / 64 =
          // 77, so the two results needn't add up to the original alpha.
          const int share = keep ? covered : fine * fine - covered;
          ASSERT_EQ(PixelAt(picture.get(), x, y)[3], (155 + 4 * x) * share / (fine * fine))
              << "opening " << k << (keep ? " kept" : " cleared") << " at " << x << "," << y;
        }
      // Confirms that the opening tests what it was chosen for: partly covered pixels in three
      // cases, and none where the opening reaches past the whole picture.
      EXPECT_EQ(partly > 0, cases[k].edgesInside) << "opening " << k;
    }
  }
}

}  // namespace
