// The active shape model: seeding, smoothing, normals and search lines, the search ranges,
// profile distances, the fit's convergence and the matrix helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>
#include "lankor/src/engine/ActiveShapeModel.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

constexpr int D = kMatrixDim;

std::unique_ptr<ActiveShapeModel> Model(const ShapeBlockData& block) {
  auto m = std::make_unique<ActiveShapeModel>();
  m->SetData(fixtures::ShapeDataOf(block));
  return m;
}

TEST(ActiveShapeModelTest, SeedingPlacesTheMeanOnTheEyes) {
  ShapeBlockData b;
  b.meanShape[96] = {10, 5};
  b.meanShape[97] = {40, 5};
  b.meanShape[0] = {0, 0};
  b.meanShape[1] = {10, 20};
  auto m = Model(b);
  m->InitShape(100, 120, 160, 120);
  EXPECT_FLOAT_EQ(m->Scale(), 2.0f);
  EXPECT_FLOAT_EQ(m->Angle(), 0.0f);
  EXPECT_FLOAT_EQ(m->Point(96).x, 100.0f);
  EXPECT_FLOAT_EQ(m->Point(96).y, 120.0f);
  EXPECT_FLOAT_EQ(m->Point(97).x, 160.0f);
  EXPECT_FLOAT_EQ(m->Point(1).x, 100.0f);
  EXPECT_FLOAT_EQ(m->Point(1).y, 150.0f);
  EXPECT_FLOAT_EQ(m->ShiftX(), 80.0f);
  EXPECT_EQ(m->Seeds(), (std::array<int, 4>{100, 120, 160, 120}));
  // Tilted seeds turn the shape; the scale is still a ratio of x distances only.
  m->InitShape(100, 120, 160, 180);
  EXPECT_NEAR(m->Angle(), std::numbers::pi / 4, 1e-6);
  EXPECT_FLOAT_EQ(m->Scale(), 2.0f);
  // Coinciding seeds neither divide by zero nor leave NaNs.
  m->InitShape(50, 50, 50, 50);
  EXPECT_TRUE(std::isfinite(m->Point(1).x));
  EXPECT_FLOAT_EQ(m->Point(96).x, 50.0f);
}

TEST(ActiveShapeModelTest, SmoothingKeepsTheBorderAndTruncates) {
  std::uint8_t img[9] = {10, 20, 30, 40, 50, 60, 70, 80, 91};
  ActiveShapeModel::SmoothImage(img, 3, 3, 3, 1);
  // (10 + 30 + 70 + 91 + 2 * (20 + 40 + 60 + 80) + 4 * 50) / 16 = 801 / 16
  EXPECT_EQ(img[4], 50);
  EXPECT_EQ(img[0], 10);
  EXPECT_EQ(img[3], 40);
  EXPECT_EQ(img[8], 91);
  std::uint8_t spike[25] = {};
  spike[12] = 160;
  ActiveShapeModel::SmoothImage(spike, 5, 5, 5, 1);
  EXPECT_EQ(spike[12], 40);
  EXPECT_EQ(spike[7], 20);
  EXPECT_EQ(spike[6], 10);
  EXPECT_EQ(spike[0], 0);
}

// The smoothing's rows are worked many pixels at a time: on a noisy image wider than those
// steps, with a stride past the width, several passes give the rule's bytes and leave the
// border and the bytes past the width alone.
TEST(ActiveShapeModelTest, SmoothingOfAWideImageIsTheRuleByPixel) {
  const int W = 75, H = 9, S = 80, passes = 3;
  std::mt19937 rng(3);
  std::vector<std::uint8_t> img(static_cast<size_t>(S) * H);
  for (auto& v : img) v = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> want = img;
  for (int pass = 0; pass < passes; ++pass) {
    const std::vector<std::uint8_t> p = want;
    auto at = [&](int r, int c) { return static_cast<int>(p[static_cast<size_t>(r) * S + c]); };
    for (int r = 1; r < H - 1; ++r)
      for (int c = 1; c < W - 1; ++c)
        want[static_cast<size_t>(r) * S + c] = static_cast<std::uint8_t>(
            (at(r - 1, c - 1) + at(r - 1, c + 1) + at(r + 1, c - 1) + at(r + 1, c + 1) +
             2 * (at(r - 1, c) + at(r + 1, c) + at(r, c - 1) + at(r, c + 1)) + 4 * at(r, c)) / 16);
  }
  ActiveShapeModel::SmoothImage(img.data(), S, W, H, passes);
  EXPECT_EQ(img, want);
}

TEST(ActiveShapeModelTest, ImageIsStoredBottomUpAndSmoothed) {
  auto m = Model(fixtures::RowShapeBlock());
  std::vector<std::uint8_t> img(30 * 20, 0);
  img[5 * 30 + 7] = 255;
  m->SetImage(img.data(), 30, 20);
  EXPECT_EQ(m->ImageWidth(), 30);
  EXPECT_GT(m->Pixel(7, 5), m->Pixel(7, 8));
  EXPECT_EQ(m->Pixel(0, 0), 0);
}

TEST(ActiveShapeModelTest, CollinearNeighboursGiveThePerpendicularLine) {
  auto m = Model(fixtures::RowShapeBlock());
  std::vector<std::uint8_t> img(300 * 200, 50);
  m->SetImage(img.data(), 300, 200);
  m->InitShape(40 + 2 * 96, 100, 40 + 2 * 97, 100);
  const auto line = m->ComputeSearchLine(5);
  ASSERT_TRUE(line.defined);
  EXPECT_TRUE(std::isinf(line.slope));
  EXPECT_EQ(line.nx, 0.0);
  EXPECT_EQ(std::fabs(line.ny), 2.0);  // (d1.y, d1.x) with d1 = (-2, 0)
  for (const auto& p : line.positions) EXPECT_EQ(p[0], 50);
  EXPECT_EQ(line.positions[30][1], 100);
  EXPECT_EQ(std::abs(line.positions[0][1] - line.positions[60][1]), 60);
  // Point 0's neighbours (37 and 1) lie on the same side: no normal, the point keeps its place.
  EXPECT_FALSE(m->ComputeSearchLine(0).defined);
}

TEST(ActiveShapeModelTest, LinePositionsAreClampedToTheImage) {
  auto m = Model(fixtures::RowShapeBlock());
  std::vector<std::uint8_t> img(300 * 200, 50);
  m->SetImage(img.data(), 300, 200);
  m->InitShape(40 + 2 * 96, 100, 40 + 2 * 97, 100);
  // Turn the row vertical near the left edge: the line of point 5 runs horizontally.
  for (int p = 0; p < kPointCount; ++p) m->Point(p) = {2.0f, static_cast<float>(10 + p)};
  const auto line = m->ComputeSearchLine(5);
  ASSERT_TRUE(line.defined);
  int atZero = 0;
  for (const auto& p : line.positions) {
    EXPECT_GE(p[0], 0);
    EXPECT_EQ(p[1], 15);
    atZero += p[0] == 0;
  }
  EXPECT_EQ(atZero, 29);  // x = 2 - 30 .. 0 all land on column 0
  // Samples one row above the top row read the top row instead.
  for (int p = 0; p < kPointCount; ++p) m->Point(p) = {static_cast<float>(40 + 2 * p), 0.0f};
  EXPECT_TRUE(std::isinf(m->ProfileDistance(5, m->ComputeSearchLine(5), 30)));
}

// The search takes its distances several positions side by side: each is the distance of its
// position alone, bit for bit, a flat profile's too, in batches of any length.
TEST(ActiveShapeModelTest, DistancesSideBySideAreThoseOfEachPosition) {
  ShapeBlockData b = fixtures::RowShapeBlock();
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (float& v : b.meanProfiles) v = u(rng);
  for (float& v : b.inverseCovariances) v = u(rng);
  auto m = Model(b);
  std::vector<std::uint8_t> img(300 * 200);
  for (auto& v : img) v = static_cast<std::uint8_t>(rng());
  for (int y = 60; y < 140; ++y)
    for (int x = 100; x < 140; ++x) img[static_cast<size_t>(y) * 300 + x] = 90;  // flat profiles here
  m->SetImage(img.data(), 300, 200);
  m->InitShape(40 + 2 * 96, 100, 40 + 2 * 97, 100);
  int flat = 0, lines = 0;
  for (int point = 0; point < kPointCount; point += 3) {
    const auto line = m->ComputeSearchLine(point);
    if (!line.defined) continue;
    ++lines;
    for (int count = 1; count <= ActiveShapeModel::kDistanceBatch; ++count)
      for (int first = kProfileLength / 2; first + count <= kSearchLength - kProfileLength / 2; first += count) {
        double d[ActiveShapeModel::kDistanceBatch];
        m->ProfileDistances(point, line, first, count, d);
        for (int k = 0; k < count; ++k) {
          const double one = m->ProfileDistance(point, line, first + k);
          flat += std::isinf(one);
          ASSERT_EQ(std::memcmp(&d[k], &one, sizeof one), 0) << point << " at " << first + k << ": " << d[k] << " " << one;
        }
      }
  }
  EXPECT_GT(lines, 10);
  EXPECT_GT(flat, 0);
}

TEST(ActiveShapeModelTest, FlatProfilesAreInfinitelyFarAndMoveNothing) {
  auto m = Model(fixtures::RowShapeBlock());
  std::vector<std::uint8_t> img(300 * 200, 77);
  m->SetImage(img.data(), 300, 200);
  m->InitShape(40 + 2 * 96, 100, 40 + 2 * 97, 100);
  EXPECT_EQ(m->ProfileDistance(5, m->ComputeSearchLine(5), 30), INFINITY);
  m->SearchProfiles(0);
  for (int p = 0; p < kPointCount; ++p) {
    EXPECT_EQ(m->Point(p).x, 40 + 2 * p);
    EXPECT_EQ(m->Point(p).y, 100);
  }
}

TEST(ActiveShapeModelTest, SearchRangeShrinksFromIterationSix) {
  // A bright line at row 104 is sampled at position y = 105, five pixels below the points.
  std::vector<std::uint8_t> img(300 * 200, 50);
  for (int x = 0; x < 300; ++x) img[104 * 300 + x] = 250;
  struct Case {
    int iteration, point, expectedY;
  };
  const Case cases[] = {
      {0, 5, 105},   // outline: +-9
      {5, 5, 105},
      {0, 30, 104},  // brow: +-4, the nearest the range allows
      {6, 5, 102},   // every point +-2 from iteration 6
      {9, 30, 102},
  };
  for (const Case& c : cases) {
    auto m = Model(fixtures::RowShapeBlock());
    m->SetImage(img.data(), 300, 200);
    m->InitShape(40 + 2 * 96, 100, 40 + 2 * 97, 100);
    m->SearchProfiles(c.iteration);
    EXPECT_EQ(m->Point(c.point).y, c.expectedY) << "iteration " << c.iteration << " point " << c.point;
    EXPECT_EQ(m->Point(c.point).x, 40 + 2 * c.point);
  }
  EXPECT_EQ(ActiveShapeModel::SearchHalfRange(74, 0), 5);
  EXPECT_EQ(ActiveShapeModel::SearchHalfRange(80, 5), 5);
}

// Every searched point weighs 0.2 in the fit, the brows as much as the outline: brows found 6
// pixels high and an outline found 6 pixels low (25 points against 16) move the shape down.
TEST(ActiveShapeModelTest, TheBrowsWeighInTheFitAsTheOtherSearchedPoints) {
  ShapeBlockData block = fixtures::SyntheticShapeBlock();
  for (int j = 0; j < kModeCount; ++j) block.Eigenvalue(j) = 0.0f;  // the pose alone
  auto m = Model(block);
  std::vector<std::uint8_t> img(400 * 420, 128);
  m->SetImage(img.data(), 400, 420);
  m->InitShape(164, 190, 236, 190);
  const float seeded = m->Point(99).y;
  for (int p = 0; p <= 24; ++p) m->Point(p).y += 6.0f;
  for (int p = 25; p <= 40; ++p) m->Point(p).y -= 6.0f;
  m->FitShape();
  // The nose, neither searched nor moved, follows the shape; the brows and outline alone would
  // move it (25 - 16) * 6 / 41 = 1.3 pixels, the eyes and mouth corners hold most of that back.
  EXPECT_GT(m->Point(99).y, seeded + 0.05f);
  EXPECT_LT(m->Point(99).y, seeded + 1.4f);
  // The diagonal the fit uses: mouth corners 2, eye centres 4, nose point 1, every other 0.2.
  const struct {
    int element;
    float weight;
  } diagonal[] = {{0, 0.2f}, {50, 0.2f}, {81, 0.2f}, {147, 0.2f}, {148, 2.0f}, {161, 2.0f},
                  {192, 4.0f}, {195, 4.0f}, {196, 0.2f}, {204, 1.0f}, {205, 1.0f}};
  for (const auto& d : diagonal) EXPECT_EQ(m->Data().weights[d.element * (D + 1)], d.weight) << d.element;
}

TEST(ActiveShapeModelTest, PolarAngleCoversTheFullTurn) {
  const double pi = std::numbers::pi;
  struct Case {
    double dx, dy, angle;
  } cases[] = {{1, 0, 0},  {0, 1, pi / 2}, {-1, 0, pi},       {0, -1, 3 * pi / 2}, {0, 0, 0},
               {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4}};
  for (const Case& c : cases) EXPECT_NEAR(ActiveShapeModel::PolarAngle(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
}

TEST(ActiveShapeModelTest, FitConvergesBelow90PixelsOfChange) {
  auto m = Model(fixtures::SyntheticShapeBlock());
  fixtures::Portrait p = fixtures::SyntheticPortrait();
  m->SetImage(p.pixels.data(), p.width, p.height);
  m->InitShape(164, 190, 236, 190);
  m->FitShape();
  std::array<FloatPoint, kPointCount> first;
  for (int i = 0; i < kPointCount; ++i) first[i] = m->Point(i);
  // The points where the model put them: the next fit changes nothing, so the change against
  // the previous shape is what we set it to.
  for (double shift : {0.8, 0.9}) {
    for (int i = 0; i < kPointCount; ++i) {
      m->Point(i) = first[i];
      m->PreviousShape()[i] = {first[i].x + static_cast<float>(shift), first[i].y};
    }
    const int converged = m->FitShape();
    for (int i = 0; i < kPointCount; ++i) {
      ASSERT_NEAR(m->Point(i).x, first[i].x, 1e-3);
      ASSERT_NEAR(m->Point(i).y, first[i].y, 1e-3);
    }
    if (shift == 0.8) {
      EXPECT_EQ(converged, 1);  // 103 * 0.8 = 82.4
      EXPECT_FLOAT_EQ(m->PreviousShape()[0].x, first[0].x + 0.8f);
    } else {
      EXPECT_EQ(converged, 0);  // 92.7
      EXPECT_NEAR(m->PreviousShape()[0].x, first[0].x, 1e-3);
    }
  }
}

TEST(ActiveShapeModelTest, FitFollowsAShiftedShapeAndClampsToTheImage) {
  auto m = Model(fixtures::SyntheticShapeBlock());
  fixtures::Portrait p = fixtures::SyntheticPortrait();
  m->SetImage(p.pixels.data(), p.width, p.height);
  m->InitShape(164, 190, 236, 190);
  for (int i = 0; i < kPointCount; ++i) m->Point(i) = {m->Point(i).x + 10, m->Point(i).y - 4};
  m->FitShape();
  EXPECT_NEAR(m->ShiftX(), 10.0f, 1e-3);
  EXPECT_NEAR(m->ShiftY(), -4.0f, 1e-3);
  EXPECT_NEAR(m->Scale(), 1.0f, 1e-5);
  EXPECT_NEAR(m->Point(96).x, 174.0f, 1e-3);
  // A shape pushed off the image is held one pixel inside it.
  for (int i = 0; i < kPointCount; ++i) m->Point(i) = {m->Point(i).x + 300, m->Point(i).y};
  m->FitShape();
  for (int i = 0; i < kPointCount; ++i) EXPECT_LE(m->Point(i).x, p.width - 2);
}

// The synthetic modes each move one coordinate (mode j the coordinate 37 j mod 206) with
// eigenvalue 9: the first four modes reach 2 standard deviations (6 pixels), the others 1 (3).
TEST(ActiveShapeModelTest, TheFirstFourModesReachTwoStandardDeviationsTheOthersOne) {
  auto m = Model(fixtures::SyntheticShapeBlock());
  fixtures::Portrait p = fixtures::SyntheticPortrait();
  m->SetImage(p.pixels.data(), p.width, p.height);
  m->InitShape(164, 190, 236, 190);  // scale 1, upright: model offsets are image offsets
  const struct {
    int mode, point;
    bool y;
    float moved, parameter;
  } cases[] = {
      {0, 0, false, 10.0f, 6.0f},   // x of point 0, held at 2 sd
      {1, 18, true, 2.0f, 2.0f},    // y of point 18, within reach
      {5, 92, true, 10.0f, 3.0f},   // y of point 92, held at 1 sd
      {6, 8, false, -10.0f, -3.0f}, // x of point 8
  };
  for (const auto& c : cases) (c.y ? m->Point(c.point).y : m->Point(c.point).x) += c.moved;
  m->FitShape();
  // The other points' pull on the pose moves each offset by under 0.05 pixels.
  for (const auto& c : cases) EXPECT_NEAR(m->ModeParameter(c.mode), c.parameter, 0.05) << "mode " << c.mode;
}

TEST(ActiveShapeModelTest, FitLandsOnTheSearchedPointsWhenTheyAreTurnedAndScaled) {
  // The searched points are the shape turned and scaled about its own middle, far from the image's
  // corner: one fit must put the shape on them, whatever the pose's shift.
  struct Case {
    double scale, angle;
  } cases[] = {{1.1, 0.0}, {0.9, 0.0}, {1.0, 0.08}, {1.05, -0.05}};
  for (const Case& c : cases) {
    auto m = Model(fixtures::SyntheticShapeBlock());
    fixtures::Portrait p = fixtures::SyntheticPortrait(560, 700);
    m->SetImage(p.pixels.data(), p.width, p.height);
    // Seeded away from where the mean shape lies, so that the pose has a shift.
    m->InitShape(294, 310, 366, 310);
    const double seeded = m->Scale();
    const double cx = 330.0, cy = 330.0, co = std::cos(c.angle), si = std::sin(c.angle);
    std::array<FloatPoint, kPointCount> target;
    for (int i = 0; i < kPointCount; ++i) {
      const double dx = m->Point(i).x - cx, dy = m->Point(i).y - cy;
      target[i] = {static_cast<float>(cx + c.scale * (co * dx - si * dy)),
                   static_cast<float>(cy + c.scale * (si * dx + co * dy))};
      m->Point(i) = target[i];
    }
    m->FitShape();
    EXPECT_NEAR(m->Scale(), seeded * c.scale, 1e-4 * seeded);
    for (int i : {0, 12, 24, 67, 96, 97}) {
      EXPECT_NEAR(m->Point(i).x, target[i].x, 0.05) << c.scale << " " << c.angle << " point " << i;
      EXPECT_NEAR(m->Point(i).y, target[i].y, 0.05) << c.scale << " " << c.angle << " point " << i;
    }
  }
}

TEST(ActiveShapeModelTest, SolverSwapsOnlyForAZeroPivot) {
  std::vector<float> a(3 * D, 0.0f);
  const float rows[3][3] = {{0, 2, 1}, {1, 1, 0}, {2, 0, 3}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r * D + c] = rows[r][c];
  const float b[3] = {5, 3, 13};  // the first pivot is 0: rows 0 and 1 change places
  float x[3];
  ASSERT_TRUE(ActiveShapeModel::SolveLinearSystem(3, a.data(), b, x));
  EXPECT_NEAR(x[0], 2.0f, 1e-5);
  EXPECT_NEAR(x[1], 1.0f, 1e-5);
  EXPECT_NEAR(x[2], 3.0f, 1e-5);
  // Input matrices stay as they were.
  EXPECT_EQ(a[0], 0.0f);
  std::vector<float> singular(2 * D, 0.0f);
  singular[0] = 1;
  singular[1] = 2;
  singular[D] = 2;
  singular[D + 1] = 4;
  EXPECT_FALSE(ActiveShapeModel::SolveLinearSystem(2, singular.data(), b, x));
}

TEST(ActiveShapeModelTest, InverseTimesMatrixIsTheIdentity) {
  std::vector<float> a(4 * D, 0.0f), inv(4 * D, 0.0f), prod(4 * D, 0.0f);
  const float rows[4][4] = {{4, 1, 0, 2}, {0, 3, 1, 0}, {1, 0, 2, 1}, {0, 1, 0, 5}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r * D + c] = rows[r][c];
  ASSERT_TRUE(ActiveShapeModel::InvertMatrix(4, a.data(), inv.data()));
  ActiveShapeModel::MultiplyMatrices(a.data(), 4, 4, inv.data(), 4, prod.data());
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(prod[r * D + c], r == c ? 1.0f : 0.0f, 1e-5) << r << "," << c;
  std::vector<float> t(4 * D, 0.0f);
  ActiveShapeModel::TransposeMatrix(a.data(), 4, 4, t.data());
  EXPECT_EQ(t[0 * D + 2], 1.0f);
  EXPECT_EQ(t[3 * D + 0], 2.0f);
  std::vector<float> zero(4 * D, 0.0f);
  EXPECT_FALSE(ActiveShapeModel::InvertMatrix(4, zero.data(), inv.data()));
}

// The sparse products must give MultiplyMatrices' floats bit for bit: mostly-zero right-hand
// matrices (their nonzero entries found at each product or once beforehand) and the same matrices
// on the left, negative zeros, and a dense row holding an infinity (whose zero products are NaN).
TEST(ActiveShapeModelTest, SparseProductIsTheDenseProductBitForBit) {
  struct Case {
    int rows, inner, cols;
    int density;  // one entry in `density` is nonzero
    bool infinite;
  };
  const Case cases[] = {{4, 206, 206, 20, false}, {4, 206, 206, 2, false}, {4, 30, 50, 1, false},
                        {3, 40, 40, 7, true},     {1, 1, 1, 1, false},     {4, 206, 206, 100000, false}};
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  for (const Case& c : cases) {
    std::vector<float> a(static_cast<size_t>(c.rows) * D, 0.0f), b(static_cast<size_t>(c.inner) * D, 0.0f);
    for (int r = 0; r < c.rows; ++r)
      for (int k = 0; k < c.inner; ++k) a[r * D + k] = rng() % 5 ? value(rng) : 0.0f;
    for (int k = 0; k < c.inner; ++k) {
      for (int col = 0; col < c.cols; ++col) b[k * D + col] = rng() % c.density == 0 ? value(rng) : 0.0f;
      b[k * D + k % c.cols] = k % 3 ? b[k * D + k % c.cols] : -0.0f;
    }
    if (c.infinite) a[1 * D + 5] = std::numeric_limits<float>::infinity();
    auto expectSame = [&](const std::vector<float>& dense, const std::vector<float>& sparse, int rows, int cols,
                          const char* product) {
      for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
          const float x = dense[r * D + col], y = sparse[r * D + col];
          ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << product << " " << c.rows << "x" << c.inner << "x" << c.cols
                                                      << " at " << r << "," << col << ": " << x << " vs " << y;
        }
    };
    const ActiveShapeModel::Sparsity nz = ActiveShapeModel::FindNonzero(b.data(), c.inner, c.cols);
    std::vector<float> dense(static_cast<size_t>(c.rows) * D, 1.0f), sparse(dense.size(), 2.0f);
    ActiveShapeModel::MultiplyMatrices(a.data(), c.rows, c.inner, b.data(), c.cols, dense.data());
    ActiveShapeModel::MultiplyBySparse(a.data(), c.rows, c.inner, b.data(), c.cols, sparse.data());
    expectSame(dense, sparse, c.rows, c.cols, "a b");
    std::fill(sparse.begin(), sparse.end(), 2.0f);
    ActiveShapeModel::MultiplyBySparse(a.data(), c.rows, c.inner, b.data(), c.cols, nz, sparse.data());
    expectSame(dense, sparse, c.rows, c.cols, "a b, found before");
    // b on the left of a dense cols x 4 matrix.
    std::vector<float> e(static_cast<size_t>(c.cols) * D, 0.0f);
    for (int k = 0; k < c.cols; ++k)
      for (int col = 0; col < 4; ++col) e[k * D + col] = value(rng);
    if (c.infinite) e[2 * D + 1] = std::numeric_limits<float>::infinity();
    std::vector<float> denseLeft(static_cast<size_t>(c.inner) * D, 1.0f), sparseLeft(denseLeft.size(), 2.0f);
    ActiveShapeModel::MultiplyMatrices(b.data(), c.inner, c.cols, e.data(), 4, denseLeft.data());
    ActiveShapeModel::MultiplySparseBy(b.data(), c.inner, nz, e.data(), 4, sparseLeft.data());
    expectSame(denseLeft, sparseLeft, c.inner, 4, "b e");
  }
}

}  // namespace
}  // namespace lankor
