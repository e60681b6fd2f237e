/*
 * Checks image drawing at the pixel level against three kinds of expectation: pixels worked out by
 * hand, a slow renderer in doubles, and the draw's own per-pixel loops. The random tests start two
 * or more bitmaps from the same pixels, draw the same image into each by a different route, and
 * compare the results. Hand-picked cases pin down edges, corners, clipping, compositing modes and
 * error codes. Target and source rectangles are half open throughout, so a draw of width w
 * starting at x touches columns x to x + w - 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/VectorUnits.h"
#include "platform/gdiplus/Compositing.h"
#include "platform/gdiplus/ImageDraw.h"
#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;
using gfxtest::Pixels;

namespace {

// Straight (not premultiplied) channels on the 0 to 255 scale. The order b, g, r, a matters
// because the values are built by position, lowest byte first.
struct Rgba { double b, g, r, a; };

// Takes 0xAARRGGBB apart from the low byte up, so 0x803264C8 gives b 200, g 100, r 50, a 128.
Rgba Unpack(std::uint32_t p) {
  return {double(p & 0xFF), double((p >> 8) & 0xFF), double((p >> 16) & 0xFF), double(p >> 24)};
}

// The slow, obvious reference of an image draw: for every target pixel centre solve the map back
// into the source in doubles, sample bilinearly in premultiplied doubles, composite in doubles.
struct Reference {
  double sx, sy, sw, sh;  // source rectangle
  PointF p[3];            // where its top-left, top-right and bottom-left corners land
  double offset = 0;      // 0.5 for the half pixel offset mode
  bool copy = false;
  bool nearest = false;

  void Draw(Bitmap& dst, Bitmap& src) const {
    const int w = dst.GetWidth(), h = dst.GetHeight(), iw = src.GetWidth();
    // (ax, ay) is the target step for one source pixel to the right and (bx, by) the step for one
    // source pixel down. A target point is therefore p[0] + du * a + dv * b, which the loop solves
    // for du and dv.
    const double ax = (p[1].X - p[0].X) / sw, ay = (p[1].Y - p[0].Y) / sw;
    const double bx = (p[2].X - p[0].X) / sh, by = (p[2].Y - p[0].Y) / sh;
    // Must not be zero, since the inverse divides by it; callers pass only parallelograms with an
    // area.
    const double det = ax * by - ay * bx;
    // First and last source column the rectangle touches. For sx = 4 and sw = 9 that is 4 to 12,
    // and samples are clamped to it so that pixels outside the chosen part never bleed in.
    const int cx0 = int(std::floor(sx)), cx1 = int(std::ceil(sx + sw)) - 1;
    const int cy0 = int(std::floor(sy)), cy1 = int(std::ceil(sy + sh)) - 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double tx = x + offset - p[0].X, ty = y + offset - p[0].Y;
        // Cramer's rule on the two target steps gives the position in source pixels, measured from
        // the rectangle's top-left corner.
        const double du = (tx * by - ty * bx) / det, dv = (ax * ty - ay * tx) / det;
        const double u = sx + du, v = sy + dv;
        // Left and top edges are in, right and bottom edges out. Both limits sit 1e-7 low, so a
        // centre that lies exactly on an edge falls on the same side even when the division rounds
        // it down slightly.
        if (u < sx - 1e-7 || u >= sx + sw - 1e-7 || v < sy - 1e-7 || v >= sy + sh - 1e-7) continue;
        // Moves to coordinates in which source pixel i sits at exactly i. In a 1:1 draw this gives
        // a whole number with or without the half pixel offset, so such a draw does not blur.
        const double su = u - offset, sv = v - offset;
        Rgba out{0, 0, 0, 0};
        if (nearest) {
          // Rounds to the closest pixel with halves going up: su = 2.5 picks column 3.
          int ix = std::clamp(int(std::floor(su + 0.5)), cx0, cx1), iy = std::clamp(int(std::floor(sv + 0.5)), cy0, cy1);
          out = Unpack(Pixels(src)[iy * iw + ix]);
        } else {
          // The fractions are the weights of the right and lower neighbours. At a whole position
          // they are 0 and the pixel itself comes through unchanged.
          double fx = su - std::floor(su), fy = sv - std::floor(sv);
          int x0 = int(std::floor(su)), y0 = int(std::floor(sv));
          double pa = 0, pc[3] = {0, 0, 0};
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
              const double wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
              // A neighbour beyond the rectangle is replaced by the edge pixel, so the border
              // repeats instead of fading out.
              const int xx = std::clamp(x0 + i, cx0, cx1), yy = std::clamp(y0 + j, cy0, cy1);
              const Rgba q = Unpack(Pixels(src)[yy * iw + xx]);
              pa += wgt * q.a;
              // Colour is weighted by alpha as well, which keeps the colour stored in a fully
              // transparent pixel out of the result.
              pc[0] += wgt * q.a * q.b;
              pc[1] += wgt * q.a * q.g;
              pc[2] += wgt * q.a * q.r;
            }
          // Divides the alpha weight out again. When the four neighbours are fully transparent the
          // sample stays all zero, and 0 / 0 is avoided.
          if (pa > 0) out = {pc[0] / pa, pc[1] / pa, pc[2] / pa, pa};
        }
        std::uint32_t& d = Pixels(dst)[y * w + x];
        const Rgba dd = Unpack(d);
        Rgba res;
        if (copy) {
          // Copy mode stores the sample even when it is transparent, so it can erase the target.
          res = out;
        } else {
          const double sa = out.a / 255, da = dd.a / 255;
          // Source over with straight alpha: the target counts only for the share the source
          // leaves open. The colours below are divided by ra because they are stored
          // unpremultiplied.
          const double ra = sa + da * (1 - sa);
          // Both pixels are fully transparent; the target keeps its value, and the division by ra
          // is skipped.
          if (ra <= 0) continue;
          res = {(out.b * sa + dd.b * da * (1 - sa)) / ra, (out.g * sa + dd.g * da * (1 - sa)) / ra,
                 (out.r * sa + dd.r * da * (1 - sa)) / ra, ra * 255};
        }
        // The limits are written as long because lround returns long and std::clamp needs one
        // common type.
        auto q = [](double c) { return std::uint32_t(std::clamp(std::lround(c), 0L, 255L)); };
        d = q(res.b) | (q(res.g) << 8) | (q(res.r) << 16) | (q(res.a) << 24);
      }
  }
};

// Compares premultiplied colour (so that colours of nearly transparent pixels do not count) and alpha.
void ExpectClose(Bitmap& a, Bitmap& b, int tolerance, const std::string& what) {
  // Counts pixels out of tolerance, of which only the first five are reported, so a broken draw
  // does not flood the log.
  int bad = 0;
  for (int y = 0; y < int(a.GetHeight()); ++y)
    for (int x = 0; x < int(a.GetWidth()); ++x) {
      const Rgba p = Unpack(At(a, x, y)), q = Unpack(At(b, x, y));
      // The largest of the four channel differences decides. With alpha 1 in both pixels, blue 255
      // against blue 0 counts as 1 * 255 / 255 = 1 and passes a tolerance of 2.
      const double d = std::max({std::fabs(p.a - q.a), std::fabs(p.b * p.a - q.b * q.a) / 255,
                                 std::fabs(p.g * p.a - q.g * q.a) / 255, std::fabs(p.r * p.a - q.r * q.a) / 255});
      if (d > tolerance && bad++ < 5)
        ADD_FAILURE() << what << ": pixel " << x << "," << y << std::hex << " got " << At(a, x, y) << " want "
                      << At(b, x, y);
    }
}

}  // namespace

TEST(Compositing, SourceOverStraightAlphaTable) {
  // In the case over an opaque target, red is (50 * 128 + 30 * 127 + 127) / 255 = 40 = 0x28. With
  // both partial, alpha is 128 + 100 * 127 / 255, about 177.8, stored as 0xB2, and red is (50 *
  // 128 + 30 * 49.8) / 177.8, about 44 = 0x2C.
  struct Case { std::uint32_t dst, src, want; };
  // Pixels as 0xAARRGGBB.
  const Case cases[] = {
      {0xC85A5A5A, 0x00FFFFFF, 0xC85A5A5A},  // source alpha 0: untouched
      {0x80102030, 0xFF405060, 0xFF405060},  // opaque source replaces
      {0x00FFFFFF, 0x4D0A0B0C, 0x4D0A0B0C},  // transparent destination takes the source exactly
      {0xFF1E140A, 0x803264C8, 0xFF283C69},  // over opaque: (s*a + d*(255-a) + 127) / 255
      {0x641E140A, 0x803264C8, 0xB22C4E93},  // both partial
      {0x01800FA, 0xFE0300FF, 0xFE0300FF},
  };
  for (const auto& c : cases) {
    std::uint32_t d = c.dst;
    // The target goes in as four bytes in memory and is changed in place, while the source is
    // passed as a packed value.
    compositing::BlendOver(reinterpret_cast<std::uint8_t*>(&d), c.src);
    EXPECT_EQ(d, c.want) << std::hex << c.dst << " " << c.src;
  }
}

TEST(DrawImage, OneToOneIsExactAndClippedToTheTarget) {
  std::unique_ptr<Bitmap> dst(gfxtest::RandomBitmap(40, 30, 10, 2));
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(25, 20, 11, 2));
  // Blending depends on what was there before, so the target is kept aside ahead of the draw.
  std::unique_ptr<Image> before(dst->Clone());
  Graphics g(dst.get());
  // Source columns 20 to 24 fall off the right side and source rows 0 to 4 off the top.
  ASSERT_EQ(g.DrawImage(src.get(), 20, -5), Ok);
  auto* orig = static_cast<Bitmap*>(before.get());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint32_t want = At(*orig, x, y);
      const int sx = x - 20, sy = y + 5;
      // Inside the overlap the wanted value comes from the same blend function, so the draw must
      // match its rounding exactly. Elsewhere the old pixel must survive.
      if (sx >= 0 && sx < 25 && sy >= 0 && sy < 20)
        compositing::BlendOver(reinterpret_cast<std::uint8_t*>(&want), At(*src, sx, sy));
      ASSERT_EQ(At(*dst, x, y), want) << x << "," << y;
    }
}

TEST(DrawImage, CopyModeReplacesIncludingAlpha) {
  Bitmap dst(6, 6);
  Graphics g(&dst);
  g.Clear(Color(255, 1, 2, 3));
  Bitmap src(2, 2);
  // The other three source pixels stay transparent, and copying them has to wipe the opaque
  // background at (2, 2).
  src.SetPixel(1, 1, Color(10, 200, 100, 50));
  g.SetCompositingMode(CompositingModeSourceCopy);
  g.DrawImage(&src, 2, 2);
  EXPECT_EQ(At(dst, 2, 2), 0u);
  EXPECT_EQ(At(dst, 3, 3), Color::MakeARGB(10, 200, 100, 50));
  // The 2 by 2 image ends at column and row 3, so this is the first pixel diagonally outside it.
  EXPECT_EQ(At(dst, 4, 4), Color::MakeARGB(255, 1, 2, 3));
}

TEST(DrawImage, ParallelogramPutsTheSourceCornersOnTheThreePoints) {
  const int w = 9, h = 5;
  Bitmap src(w, h);
  const std::uint32_t tl = 0xFF112233, tr = 0xFF445566, bl = 0xFF778899, br = 0xFFAABBCC;
  Pixels(src)[0] = tl;
  Pixels(src)[w - 1] = tr;
  Pixels(src)[(h - 1) * w] = bl;
  Pixels(src)[h * w - 1] = br;
  // The three points are the source corners in the order top-left, top-right, bottom-left; the
  // named points are where each coloured corner pixel must end up. In the quarter turn the last
  // source row is 4 steps left of x = 20, at 16, because x = 15 is the excluded edge.
  struct Case { Point p[3]; Point tl, tr, bl, br; };
  const Case cases[] = {
      // Axis-aligned: the same as drawing at P0.
      {{{3, 4}, {3 + w, 4}, {3, 4 + h}}, {3, 4}, {3 + w - 1, 4}, {3, 4 + h - 1}, {3 + w - 1, 4 + h - 1}},
      // A quarter turn clockwise: the top edge runs down, the left edge runs left.
      {{{20, 2}, {20, 2 + w}, {20 - h, 2}}, {20, 2}, {20, 2 + w - 1}, {20 - h + 1, 2}, {20 - h + 1, 2 + w - 1}},
      // Mirrored left to right.
      {{{15, 10}, {15 - w, 10}, {15, 10 + h}}, {15, 10}, {15 - w + 1, 10}, {15, 10 + h - 1}, {15 - w + 1, 10 + h - 1}},
  };
  for (const auto& c : cases) {
    Bitmap dst(30, 30);
    Graphics g(&dst);
    ASSERT_EQ(g.DrawImage(&src, c.p, 3), Ok);
    EXPECT_EQ(At(dst, c.tl.X, c.tl.Y), tl) << c.p[1].X;
    EXPECT_EQ(At(dst, c.tr.X, c.tr.Y), tr) << c.p[1].X;
    EXPECT_EQ(At(dst, c.bl.X, c.bl.Y), bl) << c.p[1].X;
    EXPECT_EQ(At(dst, c.br.X, c.br.Y), br) << c.p[1].X;
    int drawn = 0;
    // Only the four corner pixels of the source have colour. Any fifth nonzero pixel among the 30
    // * 30 would mean that a corner was smeared or drawn twice.
    for (int i = 0; i < 900; ++i) drawn += Pixels(dst)[i] != 0;
    EXPECT_EQ(drawn, 4);
  }
}

TEST(DrawImage, IntoOneLessThanTheSizeLeavesTheLastRowAndColumn) {
  const int W = 37, H = 23;
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(W, H, 12, 1));
  Bitmap dst(W, H);
  Graphics g(&dst);
  g.Clear(Color(0x12345678));
  // The rectangle is 36 by 22, so it ends before column 36 and row 22, which must keep the clear
  // colour although the source has pixels for them.
  ASSERT_EQ(g.DrawImage(src.get(), Rect(0, 0, W - 1, H - 1)), Ok);
  for (int x = 0; x < W; ++x) EXPECT_EQ(At(dst, x, H - 1), 0x12345678u) << x;
  for (int y = 0; y < H; ++y) EXPECT_EQ(At(dst, W - 1, y), 0x12345678u) << y;
  EXPECT_EQ(At(dst, 0, 0), At(*src, 0, 0));
  // The last pixel inside the rectangle, showing that the draw does not stop early.
  EXPECT_NE(At(dst, W - 2, H - 2), 0x12345678u);
}

TEST(DrawImage, FastPathsMatchTheSlowReference) {
  struct Case {
    const char* name;
    double sx, sy, sw, sh;
    PointF p[3];
    PixelOffsetMode offset;
    bool nearest;
    bool copy;
  };
  // Cosine and sine of 30 degrees (pi / 6). The rotated case maps 20 source columns to a length of
  // 30 and 16 rows to 24, a plain turn at 1.5 times the size.
  const double c30 = std::cos(0.5235987755982988), s30 = std::sin(0.5235987755982988);
  // The scale factors lie on both sides of 1: the enlarged case stretches by 50 / 20 = 2.5 and the
  // shrunk one by 7.3 / 20 = 0.365. Fractional corners make the sample positions fall between
  // pixels.
  const Case cases[] = {
      {"enlarge", 0, 0, 20, 16, {{3.5f, 2.25f}, {53.5f, 2.25f}, {3.5f, 42.25f}}, PixelOffsetModeDefault, false, false},
      {"shrink", 0, 0, 20, 16, {{1, 1}, {8.3f, 1}, {1, 7.1f}}, PixelOffsetModeDefault, false, false},
      {"part", 4, 3, 9, 7, {{5, 5}, {35, 5}, {5, 40}}, PixelOffsetModeDefault, false, false},
      {"rotated", 0, 0, 20, 16,
       {{30, 4}, {float(30 + 30 * c30), float(4 + 30 * s30)}, {float(30 - 24 * s30), float(4 + 24 * c30)}},
       PixelOffsetModeDefault, false, false},
      {"sheared", 2, 1, 15, 12, {{10, 10}, {50, 20}, {0, 45}}, PixelOffsetModeDefault, false, false},
      {"half offset", 0, 0, 20, 16, {{2, 3}, {47, 3}, {2, 41}}, PixelOffsetModeHalf, false, false},
      {"nearest", 0, 0, 20, 16, {{30, 4}, {55, 14}, {22, 30}}, PixelOffsetModeDefault, true, false},
      {"copy", 0, 0, 20, 16, {{3.5f, 2.25f}, {43.5f, 6.25f}, {3.5f, 32.25f}}, PixelOffsetModeDefault, false, true},
  };
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(20, 16, 20, 2));
  for (const auto& c : cases) {
    std::unique_ptr<Bitmap> fast(gfxtest::RandomBitmap(60, 50, 21, 2));
    // Both targets must start from identical pixels, because source over mixes them into the
    // result.
    std::unique_ptr<Image> refImage(fast->Clone());
    auto* ref = static_cast<Bitmap*>(refImage.get());
    Graphics g(fast.get());
    g.SetPixelOffsetMode(c.offset);
    if (c.nearest) g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    if (c.copy) g.SetCompositingMode(CompositingModeSourceCopy);
    ASSERT_EQ(g.DrawImage(src.get(), c.p, 3, REAL(c.sx), REAL(c.sy), REAL(c.sw), REAL(c.sh), UnitPixel), Ok);
    // Filled by position: the reference takes copy before nearest, the reverse of the order in the
    // case table.
    Reference r{c.sx, c.sy, c.sw, c.sh, {c.p[0], c.p[1], c.p[2]}, c.offset == PixelOffsetModeHalf ? 0.5 : 0.0, c.copy,
                c.nearest};
    r.Draw(*ref, *src);
    // A difference of up to 2 is allowed for rounding against the reference in doubles.
    ExpectClose(*fast, *ref, 2, c.name);
  }
}

TEST(DrawImage, TransformsMoveTheDraw) {
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(8, 6, 30, 1));
  Bitmap a(40, 40), b(40, 40);
  {
    Graphics g(&a);
    g.TranslateTransform(10, 12);
    g.RotateTransform(90);  // applied first: the image turns about the origin, then moves
    g.DrawImage(src.get(), 0, 0);
  }
  {
    Graphics g(&b);
    // The same placement written as points. The turn takes (x, y) to (-y, x), so the corner (8, 0)
    // goes to (0, 8) and then (10, 20), and (0, 6) goes to (-6, 0) and then (4, 12).
    const Point p[3] = {{10, 12}, {10, 20}, {4, 12}};
    g.DrawImage(src.get(), p, 3);
  }
  // Compares 4 bytes per pixel in one block, which counts on rows lying next to each other without
  // padding.
  EXPECT_EQ(std::memcmp(a.PixelBytes(), b.PixelBytes(), 40 * 40 * 4), 0);
  EXPECT_EQ(At(a, 10, 12), At(*src, 0, 0));
  Bitmap c(40, 40);
  {
    Graphics g(&c);
    g.ScaleTransform(2, 2);
    g.DrawImage(src.get(), 1, 1);
  }
  // Position and size are both doubled: the 8 by 6 image at (1, 1) covers columns 2 to 17 and rows
  // 2 to 13.
  EXPECT_EQ(At(c, 2, 2), At(*src, 0, 0));
  EXPECT_EQ(At(c, 17, 14), 0u);
  EXPECT_EQ(At(c, 18, 13), 0u);
  // This pixel maps to source (7.5, 5.5). The neighbours past the last column and row repeat the
  // edge, so the corner pixel comes out unmixed.
  EXPECT_EQ(At(c, 17, 13), At(*src, 7, 5));
}

TEST(DrawImage, ClipAndBadArguments) {
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(10, 10, 31, 1));
  Bitmap dst(10, 10);
  Graphics g(&dst);
  // Leaves columns and rows 2 to 6, from which the next call takes the single pixel (3, 3).
  g.SetClip(Rect(2, 2, 5, 5));
  g.ExcludeClip(Rect(3, 3, 1, 1));
  g.DrawImage(src.get(), 0, 0);
  EXPECT_EQ(At(dst, 1, 2), 0u);
  EXPECT_EQ(At(dst, 2, 2), At(*src, 2, 2));
  EXPECT_EQ(At(dst, 3, 3), 0u);
  EXPECT_EQ(At(dst, 6, 6), At(*src, 6, 6));
  EXPECT_EQ(At(dst, 7, 6), 0u);
  Bitmap empty(L"/nonexistent/file.png");
  EXPECT_EQ(g.DrawImage(&empty, 0, 0), InvalidParameter);
  EXPECT_EQ(g.DrawImage(nullptr, 0, 0), InvalidParameter);
  const Point two[2] = {{0, 0}, {1, 1}};
  EXPECT_EQ(g.DrawImage(src.get(), two, 2), InvalidParameter);
  // The three points lie on one line, so the map has no inverse. That counts as a valid call,
  // unlike a wrong number of points.
  const Point flat[3] = {{0, 0}, {5, 5}, {10, 10}};
  EXPECT_EQ(g.DrawImage(src.get(), flat, 3), Ok);  // degenerate: draws nothing
}

TEST(DrawImage, OntoAnOpaqueBitmapKeepsItOpaque) {
  Bitmap dst(4, 4, PixelFormat24bppRGB);
  Bitmap src(4, 4);
  src.SetPixel(1, 1, Color(100, 255, 0, 0));
  Graphics g(&dst);
  g.SetCompositingMode(CompositingModeSourceCopy);
  g.DrawImage(&src, 0, 0);
  // The target format has no alpha, so copying keeps the source colour unscaled and the pixel
  // reads back with alpha 255. A transparent source pixel therefore becomes opaque black.
  EXPECT_EQ(At(dst, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(dst, 0, 0), 0xFF000000u);
}

namespace {

// A layer of one of the kinds drawn: 0 noise, 1 one colour under varying alpha, 2 a mix of
// transparent, opaque and partial pixels, 3 patches from a small palette (whole neighbourhoods equal),
// 4 one colour but for a single varying channel.
void FillLayer(Bitmap& b, int kind, std::mt19937& rng) {
  const int w = int(b.GetWidth()), h = int(b.GetHeight());
  std::uint32_t palette[4];
  for (auto& c : palette) c = rng();
  // The palette is sure to hold one fully transparent and one fully opaque colour; the other two
  // keep whatever alpha was drawn.
  palette[0] &= 0x00FFFFFFu;
  palette[1] |= 0xFF000000u;
  const std::uint32_t tint = rng() & 0xFFFFFFu;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = rng();
      // About one pixel in four gets alpha 0 but still carries the common colour.
      if (kind == 1) v = tint | ((rng() % 4 == 0 ? 0u : v) & 0xFF000000u);
      if (kind == 2) {
        const unsigned k = rng() % 3;
        v = (v & 0xFFFFFFu) | (k == 0 ? 0u : k == 1 ? 0xFF000000u : (v & 0xFF000000u));
      }
      // Patches are 3 pixels wide and 2 high, and about one pixel in eight moves on to the next
      // palette entry to break them up. At x = 4, y = 2 the index is (1 + 7) % 4 = 0, or 1 when
      // moved.
      if (kind == 3) v = palette[((x / 3) + (y / 2) * 7 + (rng() % 8 == 0)) % 4];
      if (kind == 4) {
        // The tint chooses the varying channel: a shift of 0, 8 or 16 for blue, green or red. That
        // channel takes values 0 to 3, and alpha varies freely as well.
        const int shift = 8 * int(tint % 3);
        v = (v & 0xFF000000u) | (tint & ~(0xFFu << shift)) | (((v >> 3) & 0x3u) << shift);
      }
      Pixels(b)[y * w + x] = v;
    }
}

}  // namespace

// The vector loops against the per-pixel loops, bit for bit: random layers and targets (transparent,
// opaque, partial; an opaque format), sizes, parallelograms, source parts, offsets, clips and both
// compositing modes, the rectangle one pixel short of the size and 1:1 draws among them.
TEST(DrawImage, VectorLoopsMatchThePerPixelLoopsExactly) {
  // The fixed seed makes a failing case number repeatable. Each case depends on the draws before
  // it, so adding or reordering a random call changes the cases that follow.
  std::mt19937 rng(2024);
  auto real = [&](double a, double b) { return REAL(std::uniform_real_distribution<double>(a, b)(rng)); };
  int compared = 0;
  for (int iter = 0; iter < 400; ++iter) {
    // Every 50th case is large. As 50 is a multiple of 5, these use layer kind 0, the noise.
    const bool big = iter % 50 == 0;
    const int sw = 1 + int(rng() % (big ? 300 : 40)), sh = 1 + int(rng() % (big ? 200 : 40));
    Bitmap src(sw, sh);
    FillLayer(src, iter % 5, rng);
    const int dw = 1 + int(rng() % (big ? 340 : 70)), dh = 1 + int(rng() % (big ? 240 : 60));
    // The period 7 shares no factor with the 5 layer kinds, so each kind also meets the opaque
    // format.
    const bool opaqueTarget = iter % 7 == 3;
    const PixelFormat format = opaqueTarget ? PixelFormat24bppRGB : PixelFormat32bppARGB;
    Bitmap perPixel(dw, dh, format), vector(dw, dh, format), avx2(dw, dh, format);
    // Kind 0 keeps random alpha unless the format is opaque, 1 is opaque, and 2 mixes empty,
    // opaque and partial pixels.
    const unsigned targetKind = rng() % 3;
    for (int i = 0; i < dw * dh; ++i) {
      std::uint32_t v = rng();
      if (opaqueTarget || targetKind == 1) v |= 0xFF000000u;
      if (targetKind == 2) v = rng() % 3 == 0 ? 0u : (v & 0xFFFFFFu) | (rng() % 2 ? 0xFF000000u : v & 0xFF000000u);
      Pixels(perPixel)[i] = Pixels(vector)[i] = Pixels(avx2)[i] = v;
    }
    // Where the source's corners go.
    PointF p[3];
    // Starting as low as -10 makes some draws begin left of or above the target.
    const float x0 = real(-10, dw), y0 = real(-10, dh);
    // Shapes 3 and 4 both end in the free parallelogram, which is thus drawn about twice as often
    // as each other shape.
    const unsigned shape = rng() % 6;
    if (shape == 5) {  // 1:1 at a whole position
      p[0] = PointF(float(int(x0)), float(int(y0)));
      p[1] = PointF(p[0].X + sw, p[0].Y);
      p[2] = PointF(p[0].X, p[0].Y + sh);
    } else if (shape == 0) {  // the (W-1) x (H-1) rectangle at a whole position
      p[0] = PointF(float(int(x0)), float(int(y0)));
      // For a layer one pixel wide sw - 1 is 0, so the parallelogram has no area and the draw must
      // still return Ok.
      p[1] = PointF(p[0].X + sw - 1, p[0].Y);
      p[2] = PointF(p[0].X, p[0].Y + sh - 1);
    } else if (shape == 1) {  // scaled rectangle
      p[0] = PointF(x0, y0);
      p[1] = PointF(x0 + real(0.3, 2.5) * sw, y0);
      p[2] = PointF(x0, y0 + real(0.3, 2.5) * sh);
    } else if (shape == 2) {  // turned, as eye templates are placed
      const double a = real(-3.2, 3.2), k = real(0.5, 2.0);
      p[0] = PointF(x0, y0);
      p[1] = PointF(float(x0 + k * sw * std::cos(a)), float(y0 + k * sw * std::sin(a)));
      p[2] = PointF(float(x0 - k * sh * std::sin(a)), float(y0 + k * sh * std::cos(a)));
    } else {  // any parallelogram, mirrored ones included
      for (auto& q : p) q = PointF(real(-20, dw + 20), real(-20, dh + 20));
    }
    float sx = 0, sy = 0, sww = float(sw), shh = float(sh);
    // The 1:1 shape is left out because a smaller source part would stretch it. An offset of at
    // most half the size leaves at least 0.5 for the width, the lower limit used below, even when
    // sw is 1.
    if (rng() % 3 == 0 && shape != 5) {
      sx = real(0, sw / 2.0);
      sy = real(0, sh / 2.0);
      sww = real(0.5, sw - sx);
      shh = real(0.5, sh - sy);
      // Rounding down moves the part left, so it still ends inside the source.
      if (rng() % 4 == 0) sx = float(int(sx));
    }
    // The settings are drawn once, before the loop, so that the three targets receive the same
    // draw.
    const bool copy = rng() % 5 == 0, half = rng() % 4 == 0, clipped = rng() % 3 == 0;
    const Rect clip(int(rng() % dw), int(rng() % dh), 1 + int(rng() % dw), 1 + int(rng() % dh));
    const Rect hole(int(rng() % dw), int(rng() % dh), 1 + int(rng() % 9), 1 + int(rng() % 9));
    for (Bitmap* target : {&perPixel, &vector, &avx2}) {
      // Chooses how far the vector units may be used for this target. It has to stay alive until
      // DrawImage below has returned.
      const platform::ScopedVectorCeiling ceiling(target == &perPixel ? platform::VectorUnit::kPortable
                                                  : target == &avx2   ? platform::VectorUnit::kAvx2
                                                                      : platform::VectorUnit::kAvx512Vbmi);
      Graphics g(target);
      if (copy) g.SetCompositingMode(CompositingModeSourceCopy);
      if (half) g.SetPixelOffsetMode(PixelOffsetModeHalf);
      if (clipped) {
        g.SetClip(clip);
        g.ExcludeClip(hole);
      }
      ASSERT_EQ(g.DrawImage(&src, p, 3, sx, sy, sww, shh, UnitPixel), Ok);
    }
    for (int i = 0; i < dw * dh; ++i) {
      ASSERT_EQ(Pixels(vector)[i], Pixels(perPixel)[i])
          << "case " << iter << " pixel " << i % dw << "," << i / dw << " of " << dw << "x" << dh << " shape " << shape
          << (copy ? " copy" : " over");
      ASSERT_EQ(Pixels(avx2)[i], Pixels(perPixel)[i]) << "AVX2, case " << iter << " pixel " << i;
      // Counts pixels that are not zero, background included. The check after the loop keeps the
      // test from passing on mostly empty bitmaps.
      compared += Pixels(perPixel)[i] != 0;
    }
  }
  EXPECT_GT(compared, 100000);
}
