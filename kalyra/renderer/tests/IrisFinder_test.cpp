// The iris inside a drawn eye: a white opening between two lids with a dark disc that need not
// lie in the middle of the eye's points; reflections of the light, a lid over the iris's top,
// small and large photos; and a lens kept inside the eye's opening.
#include "kalyra/renderer/IrisFinder.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

struct DrawnEye {
  double scale = 1.0;           // the whole eye, photo and points, scaled
  double irisX = 100, irisY = 60, irisR = 22;
  int skin = 170, white = 222, iris = 80;
  bool highlight = false;       // a bright spot of light on the pupil's edge
  bool lowLid = false;          // the upper lid hangs over the top of the iris
  bool closed = false;          // lid skin between the corners, with a dark lash line across
  int shade = 0;                // a shade this grey round the iris out to shadeR (0 none)
  double shadeR = 0;
};

// The eye's points in control-point order (corner, lower lid, corner, upper lid), unscaled: an
// eye 120 wide whose middle is (100, 60).
std::vector<POINT> EyeOutline(bool lowLid) {
  const int top = lowLid ? 46 : 40;
  return {{40, 60}, {70, 74}, {100, 80}, {130, 74}, {160, 60}, {130, top + 6}, {100, top}, {70, top + 6}};
}

bool Inside(const std::vector<POINT>& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / double(p[j].y - p[i].y) + p[i].x)
      in = !in;
  return in;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> grey;
  POINT eye[8];
};

Picture Draw(const DrawnEye& e) {
  Picture pic;
  pic.w = static_cast<int>(200 * e.scale), pic.h = static_cast<int>(120 * e.scale);
  pic.grey.assign(static_cast<size_t>(pic.w) * pic.h, 0);
  const std::vector<POINT> outline = EyeOutline(e.lowLid);
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      const double ux = (x + 0.5) / e.scale, uy = (y + 0.5) / e.scale;
      int v = e.skin;
      if (Inside(outline, ux, uy)) {
        const double d = std::hypot(ux - e.irisX, uy - e.irisY);
        v = d < 8 ? 20 : d < e.irisR ? e.iris : e.shade > 0 && d < e.shadeR ? e.shade : e.white;
        if (e.highlight && std::hypot(ux - (e.irisX + 6), uy - (e.irisY - 5)) < 3.5) v = 255;
        if (e.closed) v = std::fabs(uy - 62) < 1 ? 100 : e.skin;
      }
      pic.grey[static_cast<size_t>(y) * pic.w + x] = static_cast<std::uint8_t>(v);
    }
  for (int i = 0; i < 8; ++i)
    pic.eye[i] = POINT{static_cast<LONG>(std::lround(outline[i].x * e.scale)),
                       static_cast<LONG>(std::lround(outline[i].y * e.scale))};
  return pic;
}

IrisDisc Find(const Picture& p) { return FindIris(GreyView{p.grey.data(), p.w, p.h, p.w}, p.eye); }

TEST(IrisFinderTest, TheDarkDiscIsFoundWhereverItSitsBetweenTheLids) {
  struct Case {
    const char* what;
    DrawnEye eye;
  } cases[] = {
      {"in the middle", {}},
      {"looking to the image's left", {1.0, 72, 62}},
      {"looking to the image's right", {1.0, 130, 60}},
      {"a little up and aside", {1.0, 112, 56}},
      {"a smaller iris", {1.0, 92, 60, 18}},
      {"with the light's reflection", {1.0, 86, 60, 22, 170, 222, 80, true}},
      {"under a low upper lid", {1.0, 108, 58, 22, 170, 222, 80, false, true}},
      {"a dark photo", {1.0, 90, 61, 22, 70, 120, 35}},
      {"a small eye", {0.3, 80, 60}},
      {"a large photo", {3.0, 116, 60}},
  };
  for (const Case& c : cases) {
    const IrisDisc d = Find(Draw(c.eye));
    ASSERT_TRUE(d.found) << c.what;
    // The eye is 120 units wide, about half the eye distance: 5 units are about 0.02 of it.
    const double s = c.eye.scale;
    EXPECT_NEAR(d.x / s, c.eye.irisX, 5.0) << c.what;
    EXPECT_NEAR(d.y / s, c.eye.irisY, 5.0) << c.what;
    EXPECT_NEAR(d.radius / s, c.eye.irisR, 0.15 * c.eye.irisR) << c.what;
  }
}

// The shade of the lids round a small iris (out to 0.117 of the eye distance, within the sizes an
// iris can have by the eye's width) is no part of it: its outer edge, the stronger, is no rim.
TEST(IrisFinderTest, TheShadeRoundASmallIrisIsNoPartOfIt) {
  DrawnEye e;
  e.irisR = 18, e.shade = 120, e.shadeR = 30;
  const Picture p = Draw(e);
  const IrisDisc d = FindIris(GreyView{p.grey.data(), p.w, p.h, p.w}, p.eye, 257.0);
  ASSERT_TRUE(d.found);
  EXPECT_NEAR(d.radius, e.irisR, 0.15 * e.irisR);
  EXPECT_NEAR(d.x, e.irisX, 5.0);
  EXPECT_NEAR(d.y, e.irisY, 5.0);
}

// The lids' points lie a pixel or two off the real lids, and another fit of the same photo puts
// them a pixel elsewhere: the disc follows the photo's iris, not the points. A light iris taller
// than the opening in an eye of a common photo size (40 pixels wide), where only the rim's sides
// show between the lids.
TEST(IrisFinderTest, ThePointsMovedAPixelLeaveTheDiscWhereItWas) {
  struct Case {
    const char* what;
    DrawnEye eye;
  } cases[] = {
      {"towards the left corner", {1.0 / 3, 82, 60, 27, 170, 212, 140}},
      {"towards the right corner", {1.0 / 3, 118, 60, 27, 170, 212, 140}},
      {"low and aside", {1.0 / 3, 76, 64, 27, 170, 212, 140}},
  };
  // Points 5..7 are the upper lid, 1..3 the lower one, 0 and 4 the corners.
  const struct {
    const char* what;
    int first, last, dx, dy;
  } moves[] = {{"upper lid up", 5, 7, 0, -1},    {"upper lid down", 5, 7, 0, 1},  {"lower lid up", 1, 3, 0, -1},
               {"lower lid down", 1, 3, 0, 1},   {"corners apart", 0, 0, -1, 0},  {"corners closer", 0, 0, 1, 0},
               {"lid's middle up", 6, 6, 0, -1}, {"lid's middle down", 6, 6, 0, 1}, {"a lid point down", 5, 5, 0, 1},
               {"the other down", 7, 7, 0, 1}};
  for (const Case& c : cases) {
    const Picture p = Draw(c.eye);
    const IrisDisc d = Find(p);
    ASSERT_TRUE(d.found) << c.what;
    for (const auto& m : moves) {
      Picture moved = p;
      for (int i = m.first; i <= m.last; ++i) moved.eye[i].x += m.dx, moved.eye[i].y += m.dy;
      if (m.first == 0) moved.eye[4].x -= m.dx;
      const IrisDisc e = Find(moved);
      ASSERT_TRUE(e.found) << c.what << ", " << m.what;
      EXPECT_LT(std::hypot(e.x - d.x, e.y - d.y), 1.0) << c.what << ", " << m.what;
    }
  }
}

TEST(IrisFinderTest, NoDiscWithoutAnEyeToSearch) {
  Picture flat = Draw({});
  std::fill(flat.grey.begin(), flat.grey.end(), 150);
  EXPECT_FALSE(Find(flat).found);  // nothing dark and round
  EXPECT_FALSE(Find(flat).hidden);

  Picture p = Draw({});
  for (POINT& q : p.eye) q = POINT{100, 60};
  EXPECT_FALSE(Find(p).found);  // an eye without width

  p = Draw({});
  for (POINT& q : p.eye) q.x += 1000;
  EXPECT_FALSE(Find(p).found);  // wholly off the picture

  EXPECT_FALSE(FindIris(GreyView{}, Draw({}).eye).found);
  EXPECT_FALSE(FindIrisInPhoto(nullptr, Draw({}).eye).found);
}

// Behind dark glasses or on a closed lid the best disc is faint: the finder sees no iris there,
// which a lens placement tells from a picture without any disc.
TEST(IrisFinderTest, AFaintDiscIsNoIrisSeen) {
  struct Case {
    const char* what;
    DrawnEye eye;
  } cases[] = {
      {"behind dark glasses", {1.0, 100, 60, 22, 34, 44, 36}},
      {"a closed lid with its lash line", {1.0, 100, 60, 22, 170, 222, 80, false, false, true}},
  };
  for (const Case& c : cases) {
    const IrisDisc d = Find(Draw(c.eye));
    EXPECT_FALSE(d.found) << c.what;
    EXPECT_TRUE(d.hidden) << c.what;
  }
}

TEST(IrisFinderTest, APhotoIsReadAroundTheEyeOnly) {
  // The same eye in a colour photo, far from its top-left corner: the disc comes back in the
  // photo's own pixels.
  const DrawnEye e{1.0, 120, 62};
  const Picture p = Draw(e);
  auto photo = MakeBitmap(600, 400, Px{170, 170, 170, 255});
  PackedPixels px;
  ASSERT_TRUE(ReadPixels(photo.get(), px));
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      BYTE* q = px.At(x + 300, y + 200);
      q[0] = q[1] = q[2] = p.grey[static_cast<size_t>(y) * p.w + x];
    }
  ASSERT_TRUE(WritePixels(photo.get(), px));
  POINT eye[8];
  for (int i = 0; i < 8; ++i) eye[i] = POINT{p.eye[i].x + 300, p.eye[i].y + 200};
  const IrisDisc d = FindIrisInPhoto(photo.get(), eye);
  ASSERT_TRUE(d.found);
  EXPECT_NEAR(d.x, 420, 3.0);
  EXPECT_NEAR(d.y, 262, 3.0);
}

// Searches repeated on one photo object (a lens slider drag) answer for what the photo and the
// points are now: an iris painted elsewhere in the same bitmap, or the eye's points moved, are
// found where they are, and going back gives the first disc again.
TEST(IrisFinderTest, ASearchAgainFollowsThePhotosPixelsAndThePoints) {
  auto photo = MakeBitmap(600, 400, Px{170, 170, 170, 255});
  auto paint = [&](const DrawnEye& e, int dx, int dy) {
    const Picture p = Draw(e);
    PackedPixels px;
    EXPECT_TRUE(ReadPixels(photo.get(), px));
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        BYTE* q = px.At(x + dx, y + dy);
        q[0] = q[1] = q[2] = p.grey[static_cast<size_t>(y) * p.w + x];
      }
    EXPECT_TRUE(WritePixels(photo.get(), px));
    std::array<POINT, 8> eye;
    for (int i = 0; i < 8; ++i) eye[i] = POINT{p.eye[i].x + dx, p.eye[i].y + dy};
    return eye;
  };
  const std::array<POINT, 8> eye = paint(DrawnEye{1.0, 80, 60}, 100, 100);
  const IrisDisc first = FindIrisInPhoto(photo.get(), eye.data());
  ASSERT_TRUE(first.found);
  EXPECT_NEAR(first.x, 180, 3.0);
  for (int again = 0; again < 2; ++again) {
    const IrisDisc same = FindIrisInPhoto(photo.get(), eye.data());
    EXPECT_EQ(same.x, first.x);
    EXPECT_EQ(same.radius, first.radius);
  }
  paint(DrawnEye{1.0, 122, 60}, 100, 100);
  const IrisDisc moved = FindIrisInPhoto(photo.get(), eye.data());
  ASSERT_TRUE(moved.found);
  EXPECT_NEAR(moved.x, 222, 3.0) << "the iris painted elsewhere in the same bitmap";
  // The same eye painted again 40 pixels lower, its points with it.
  const std::array<POINT, 8> lower = paint(DrawnEye{1.0, 122, 60}, 100, 140);
  const IrisDisc followed = FindIrisInPhoto(photo.get(), lower.data());
  ASSERT_TRUE(followed.found);
  EXPECT_NEAR(followed.y, moved.y + 40, 1.0);
  EXPECT_NEAR(followed.x, moved.x, 1.0);
  paint(DrawnEye{1.0, 80, 60}, 100, 100);
  const IrisDisc back = FindIrisInPhoto(photo.get(), eye.data());
  EXPECT_EQ(back.x, first.x);
  EXPECT_EQ(back.y, first.y);
}

}  // namespace

namespace {

// A lens stays inside the eye: an opaque 20 x 10 picture stretched over the photo rectangle
// (100, 100)-(140, 120), 2 photo pixels a picture pixel, cut by an opening.
TEST(KeepOpeningCoverTest, OnlyWhatTheOpeningCoversKeepsItsAlpha) {
  const RECT rect{100, 100, 140, 120};
  struct Case {
    const char* what;
    std::vector<POINT> opening;
    int insideAlpha, outsideAlpha;  // picture pixels (10, 5) and (1, 1)
  } cases[] = {
      {"an eye inside the rectangle", {{108, 104}, {120, 101}, {132, 104}, {132, 116}, {120, 119}, {108, 116}}, 255, 0},
      {"an eye elsewhere", {{300, 300}, {320, 300}, {320, 320}, {300, 320}}, 0, 0},
      {"an eye without area", {{120, 110}, {120, 110}, {120, 110}}, 255, 255},
  };
  for (const Case& c : cases) {
    auto picture = MakeBitmap(20, 10, Px{10, 20, 30, 255});
    KeepOpeningCover(picture.get(), rect, c.opening.data(), static_cast<int>(c.opening.size()));
    EXPECT_EQ(PixelAt(picture.get(), 10, 5)[3], c.insideAlpha) << c.what;
    EXPECT_EQ(PixelAt(picture.get(), 1, 1)[3], c.outsideAlpha) << c.what;
    EXPECT_EQ(PixelAt(picture.get(), 10, 5)[0], 10) << c.what;  // colour kept
  }
}

// The row form decides every pixel as the point test does: eye-like outlines, level and repeated
// corners, corners on pixel rows, a bow-tie, and outlines of random corners.
TEST(PolygonRowTest, RowCrossingsDecideEveryPixelAsThePointTestDoes) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
  };
  std::vector<Case> cases = {
      {"an eye on whole pixels", {10, 20, 30, 40, 50, 40, 30, 20}, {30, 36, 38, 36, 30, 24, 22, 24}},
      {"an eye between pixels", {10.5, 20.25, 30.75, 40.5, 50.5, 40.25, 30.5, 20.75}, {30.5, 36.2, 38.9, 36.1, 30.5, 23.7, 21.1, 23.9}},
      {"level edges and a repeated corner", {5, 25, 25, 25, 45, 45, 5, 5}, {10, 10, 10, 30, 30, 50, 50, 30}},
      {"a bow-tie", {0, 40, 40, 0, 0, 20, 40, 20}, {0, 40, 0, 40, 20, 10, 20, 30}},
      {"all corners on one point", {20, 20, 20, 20, 20, 20, 20, 20}, {20, 20, 20, 20, 20, 20, 20, 20}},
  };
  std::uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 24) * range;
  };
  for (int k = 0; k < 40; ++k) {
    Case c{"random corners", {}, {}};
    for (int i = 0; i < 8; ++i) {
      // Every other outline on whole pixels, where rows meet corners exactly.
      c.x.push_back(k % 2 ? std::floor(next(60)) : next(60) - 5);
      c.y.push_back(k % 2 ? std::floor(next(60)) : next(60) - 5);
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    int differ = 0, inside = 0;
    for (int y = -8; y < 68; ++y) {
      double at[8];
      const int count = PolygonRowCrossings(c.x.data(), c.y.data(), 8, y, at);
      for (int half = -16; half < 136; ++half) {
        const double x = half * 0.5;
        const bool expected = InPolygon(c.x.data(), c.y.data(), 8, x, y);
        differ += InsideCrossings(at, count, x) != expected;
        inside += expected;
      }
    }
    EXPECT_EQ(differ, 0) << c.what;
    if (std::string(c.what) == "an eye on whole pixels") {
      EXPECT_GT(inside, 300);
    }
  }
}

}  // namespace

namespace {

TEST(RoundHalfAwayTest, RoundsEveryValueAsTheLibraryDoes) {
  // Halves either side of zero, the doubles just below a half, and where a sum's rounding would
  // carry a value just under a half over it.
  std::vector<double> values = {0.0,  -0.0, 0.5,  -0.5, 1.5,  -1.5, 2.5,  -2.5, 0.49999999999999994,
                                -0.49999999999999994, 1.4999999999999998, -1.4999999999999998, 399.5,
                                -399.5, 1e9 + 0.5, -1e9 - 0.5, 7.25, -7.75};
  std::uint32_t seed = 99;
  for (int k = 0; k < 2000; ++k) {
    seed = seed * 1664525u + 1013904223u;
    values.push_back((static_cast<double>(seed) / 4294967296.0 - 0.5) * 1000.0);
    values.push_back(std::nextafter(std::round(values.back()) + 0.5, 0.0));
  }
  for (double v : values) EXPECT_EQ(RoundHalfAway(v), static_cast<int>(std::lround(v))) << v;
}

}  // namespace
