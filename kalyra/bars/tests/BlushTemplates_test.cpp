// The blush template rules on a made-up face whose outline narrows towards the chin, so that each
// edge search's row shows in its result; template 0's ellipse from the worked examples; the
// bounded edge searches and the flat face that would divide by zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kalyra/bars/BlushTemplates.h"

namespace {

// Eyes, nose and mouth with slightly different heights on each side, so a swapped side shows.
const POINT kFace[56] = {{40, 150}, {45, 230}, {90, 330}, {210, 330}, {255, 232}, {260, 152}, {230, 60}, {150, 30}, {70, 60}, {80, 160}, {92, 166}, {104, 168}, {116, 165}, {128, 161}, {116, 154}, {104, 152}, {92, 154}, {172, 160}, {184, 167}, {196, 169}, {208, 165}, {220, 158}, {208, 154}, {196, 152}, {184, 154}, {160, 130}, {164, 130}, {168, 130}, {172, 130}, {176, 130}, {180, 130}, {184, 130}, {188, 130}, {192, 130}, {196, 130}, {200, 130}, {204, 130}, {208, 130}, {212, 130}, {216, 130}, {220, 130}, {140, 170}, {132, 214}, {138, 233}, {150, 240}, {162, 231}, {168, 216}, {160, 170}, {118, 285}, {134, 276}, {150, 278}, {166, 276}, {182, 285}, {166, 296}, {150, 300}, {134, 296}};

// Inside the face: |x - 150| within 110 pixels down to row 200, then half a pixel less per row.
bool Inside(int x, int y) {
  const double half = 110 - std::max(0, y - 200) / 2.0;
  return std::abs(x - 150) <= half;
}

TEST(BlushTemplates, PointRulesOfEveryTemplate) {
  struct Row {
    int n, k;
    POINT left, right;
  };
  const Row rows[] = {
      {1, 0, {40, 214}, {260, 216}},
      {1, 1, {80, 221}, {220, 221}},
      {1, 2, {104, 228}, {196, 227}},
      {1, 3, {93, 256}, {207, 256}},
      {1, 4, {82, 285}, {218, 285}},
      {2, 0, {42, 219}, {262, 221}},
      {2, 1, {80, 219}, {220, 221}},
      {2, 2, {110, 227}, {190, 226}},
      {2, 3, {80, 240}, {220, 240}},
      {2, 4, {64, 246}, {236, 246}},
      {3, 0, {40, 170}, {260, 168}},
      {3, 1, {75, 199}, {220, 197}},
      {3, 2, {104, 228}, {196, 227}},
      {3, 3, {102, 256}, {198, 246}},
      {3, 4, {82, 285}, {218, 285}},
      {4, 0, {40, 170}, {260, 168}},
      {4, 1, {65, 189}, {235, 187}},
      {4, 2, {80, 228}, {220, 227}},
      {4, 3, {80, 267}, {220, 267}},
      {4, 4, {82, 285}, {218, 285}},
      {5, 0, {40, 170}, {260, 168}},
      {5, 1, {80, 171}, {220, 177}},
      {5, 2, {123, 171}, {184, 177}},
      {5, 3, {87, 210}, {215, 213}},
      {5, 4, {64, 250}, {236, 250}},
      {6, 0, {40, 208}, {260, 211}},
      {6, 1, {60, 218}, {234, 217}},
      {6, 2, {80, 223}, {208, 221}},
      {6, 3, {104, 233}, {196, 233}},
      {6, 4, {82, 285}, {213, 295}},
      {7, 0, {45, 233}, {255, 231}},
      {7, 1, {62, 218}, {237, 216}},
      {7, 2, {80, 223}, {220, 221}},
      {7, 3, {104, 233}, {196, 233}},
      {7, 4, {71, 250}, {228, 250}},
      {8, 0, {55, 240}, {245, 240}},
      {8, 1, {55, 219}, {245, 221}},
      {8, 2, {80, 214}, {230, 216}},
      {8, 3, {92, 233}, {220, 231}},
      {8, 4, {80, 285}, {230, 285}},
      {9, 0, {47, 233}, {255, 216}},
      {9, 1, {52, 209}, {228, 221}},
      {9, 2, {92, 225}, {210, 231}},
      {9, 3, {102, 273}, {208, 285}},
      {9, 4, {72, 259}, {244, 231}},
      {10, 0, {47, 231}, {253, 231}},
      {10, 1, {75, 227}, {224, 227}},
      {10, 2, {104, 223}, {196, 223}},
      {10, 3, {75, 259}, {224, 259}},
      {10, 4, {82, 285}, {218, 285}},
  };
  for (const Row& r : rows) {
    std::vector<POINT> left, right;
    ComputeBlushTemplate(r.n, kFace, Inside, left, right, nullptr);
    ASSERT_EQ(left.size(), 5u);
    ASSERT_EQ(right.size(), 5u);
    EXPECT_EQ(left[r.k].x, r.left.x) << "template " << r.n << " point " << r.k << " left";
    EXPECT_EQ(left[r.k].y, r.left.y) << "template " << r.n << " point " << r.k << " left";
    EXPECT_EQ(right[r.k].x, r.right.x) << "template " << r.n << " point " << r.k << " right";
    EXPECT_EQ(right[r.k].y, r.right.y) << "template " << r.n << " point " << r.k << " right";
  }
}

TEST(BlushTemplates, UnknownTemplateGivesFivePointsAtOrigin) {
  for (int n : {-1, 11, 99}) {
    std::vector<POINT> left, right;
    ComputeBlushTemplate(n, kFace, Inside, left, right, nullptr);
    ASSERT_EQ(left.size(), 5u);
    ASSERT_EQ(right.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(left[k].x, 0);
      EXPECT_EQ(left[k].y, 0);
      EXPECT_EQ(right[k].x, 0);
      EXPECT_EQ(right[k].y, 0);
    }
  }
}

// A face with the temples 0 and 5 dx apart and the jaw point 2 dy below point 0.
std::vector<POINT> Outline(int dx, int dy) {
  std::vector<POINT> c(kFace, kFace + 56);
  c[0] = {100, 200};
  c[5] = {100 + dx, 200};
  c[2] = {130, 200 + dy};
  return c;
}

TEST(BlushTemplates, EllipseCentresAndAnglesFromTheWorkedExamples) {
  struct Case {
    int dx, dy;
    POINT left, right;
    int angleLeft;
  };
  const Case cases[] = {
      {180, 150, {140, 237}, {240, 237}, 70},  // (3*150)/2 = 225, 25*180/225 = 20
      {181, 150, {140, 237}, {241, 237}, 70},  // 2*181/9 = 40 right of point 0
      {160, 120, {135, 230}, {225, 230}, 68},
      {180, -150, {140, 163}, {240, 163}, 110},  // jaw above the temples: the slope turns over
  };
  for (const Case& c : cases) {
    const std::vector<POINT> face = Outline(c.dx, c.dy);
    const BlushEllipse e = BlushEllipseFrame(face.data());
    EXPECT_EQ(e.centre[0].x, c.left.x) << c.dx << " " << c.dy;
    EXPECT_EQ(e.centre[0].y, c.left.y) << c.dx << " " << c.dy;
    EXPECT_EQ(e.centre[1].x, c.right.x) << c.dx << " " << c.dy;
    EXPECT_EQ(e.centre[1].y, c.right.y) << c.dx << " " << c.dy;
    EXPECT_EQ(e.angleLeft, c.angleLeft) << c.dx << " " << c.dy;
    EXPECT_EQ(e.angleRight, 180 - c.angleLeft) << c.dx << " " << c.dy;
    // Template 0 puts exactly these ellipses on the cheeks.
    std::vector<POINT> left, right;
    BlushEllipse seen;
    ComputeBlushTemplate(0, face.data(), Inside, left, right, &seen);
    EXPECT_EQ(seen.angleLeft, c.angleLeft);
    const std::vector<POINT> expectLeft = BlushEllipsePoints(face.data(), e.centre[0], e.angleLeft);
    const std::vector<POINT> expectRight = BlushEllipsePoints(face.data(), e.centre[1], 180 - e.angleLeft);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(left[k].x, expectLeft[k].x);
      EXPECT_EQ(left[k].y, expectLeft[k].y);
      EXPECT_EQ(right[k].x, expectRight[k].x);
      EXPECT_EQ(right[k].y, expectRight[k].y);
    }
  }
}

TEST(BlushTemplates, EllipsePointsTurnTheBasePoints) {
  // dx 160, dy 120: base point 1 is (6, 28) (6.18 and 28.53 truncated); at 0 degrees it stays,
  // at 90 degrees it turns to (28, -6), whose -5.99999... truncates to -5; point 0 is (20, 0).
  const std::vector<POINT> face = Outline(160, 120);
  const POINT c{300, 300};
  const std::vector<POINT> flat = BlushEllipsePoints(face.data(), c, 0);
  EXPECT_EQ(flat[1].x, 306);
  EXPECT_EQ(flat[1].y, 328);
  EXPECT_EQ(flat[0].x, 320);
  EXPECT_EQ(flat[0].y, 300);
  const std::vector<POINT> upright = BlushEllipsePoints(face.data(), c, 90);
  EXPECT_EQ(upright[1].x, 328);
  EXPECT_EQ(upright[1].y, 295);
  EXPECT_EQ(upright[0].x, 300);
  EXPECT_EQ(upright[0].y, 280);
}

TEST(BlushTemplates, RotationByFiveDegreesEachWay) {
  const std::vector<POINT> face = Outline(180, 150);
  const POINT c{140, 237};
  const std::vector<POINT> base = BlushEllipsePoints(face.data(), c, 70);
  const std::vector<POINT> plus = BlushEllipsePoints(face.data(), c, 75);
  const std::vector<POINT> minus = BlushEllipsePoints(face.data(), c, 65);
  // Point 0 lies 22 pixels from the centre (180 / 8 truncated) along the ellipse's long axis:
  // (22 cos a, -22 sin a) truncated.
  EXPECT_EQ(base[0].x, 147);
  EXPECT_EQ(base[0].y, 217);
  EXPECT_EQ(plus[0].x, 145);
  EXPECT_EQ(plus[0].y, 216);
  EXPECT_EQ(minus[0].x, 149);
  EXPECT_EQ(minus[0].y, 218);
}

TEST(BlushTemplates, FlatFaceDoesNotDivideByZero) {
  // Point 2 level with point 0 (dy 0) or one pixel below ((3*1)/2 = 1 is fine, 0 is not).
  for (int dy : {0, 1, -1}) {
    const std::vector<POINT> face = Outline(180, dy);
    const BlushEllipse e = BlushEllipseFrame(face.data());
    if ((3 * dy) / 2 == 0) {
      EXPECT_EQ(e.angleLeft, 90) << dy;
      EXPECT_EQ(e.angleRight, 90) << dy;
    }
    std::vector<POINT> left, right;
    ComputeBlushTemplate(0, face.data(), Inside, left, right, nullptr);
    EXPECT_EQ(left.size(), 5u);
  }
}

TEST(BlushTemplates, EdgeSearchesAreBounded) {
  // Row 285 of the made-up face: inside from 83 to 217.
  EXPECT_EQ(BlushLeftEdge(Inside, 100, 285), 82);
  EXPECT_EQ(BlushLeftEdge(Inside, 20, 285), 82);  // from outside: in, then out again
  EXPECT_EQ(BlushRightEdge(Inside, 200, 285), 218);
  EXPECT_EQ(BlushRightEdge(Inside, 280, 285), 218);
  EXPECT_EQ(BlushLeftInnerEdge(Inside, 100, 285), 84);
  EXPECT_EQ(BlushRightInnerEdge(Inside, 200, 285), 216);
  // A row below the chin never meets the face, a face without edges never ends: the start comes back.
  const FaceInsideTest nowhere = [](int, int) { return false; };
  const FaceInsideTest everywhere = [](int, int) { return true; };
  for (const FaceInsideTest* test : {&nowhere, &everywhere}) {
    EXPECT_EQ(BlushLeftEdge(*test, 77, 900), 77);
    EXPECT_EQ(BlushRightEdge(*test, 77, 900), 77);
    EXPECT_EQ(BlushLeftInnerEdge(*test, 77, 900), 77);
    EXPECT_EQ(BlushRightInnerEdge(*test, 77, 900), 77);
  }
  // Templates that search still give five points per cheek on such a face.
  std::vector<POINT> left, right;
  ComputeBlushTemplate(1, kFace, nowhere, left, right, nullptr);
  EXPECT_EQ(left[4].x, 60);   // the search's start: half way from point 0 to point 9
  EXPECT_EQ(right[4].x, 240);
}

}  // namespace
