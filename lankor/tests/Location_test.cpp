// The landmark location: the frame each detector works in, the choice of key points, what is
// imposed on the shape, and whole locations on a drawn portrait.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

TEST(LocationTest, FrameIsEnlargedOnlyForSmallFaces) {
  const double ratio = static_cast<double>(0.36f) / 36.0;
  DetectorFrame f = FrameForDetector(FACEINFO{80, 120, 200, 200, 1}, 400, 500, ratio);
  EXPECT_EQ(f.scale, 1.0);
  EXPECT_EQ(f.width, 400);
  EXPECT_EQ(f.right, 280);
  f = FrameForDetector(FACEINFO{80, 120, 120, 120, 1}, 400, 500, ratio);
  EXPECT_NEAR(f.scale, 1.3020833, 1e-6);
  EXPECT_EQ(f.width, 520);
  EXPECT_EQ(f.height, 651);
  EXPECT_EQ(f.left, 104);
  EXPECT_EQ(f.top, 156);
  EXPECT_EQ(f.right, 260);
  EXPECT_EQ(f.bottom, 312);
}

DetectorResult Result(int flags, std::array<double, 5> scores, int base) {
  DetectorResult r;
  r.sectionFlags = flags;
  r.scores = scores;
  for (int i = 0; i < 5; ++i) r.points[i] = {base + i, base};
  return r;
}

TEST(LocationTest, KeyPointsComeOnlyFromTheDetectorsOwningThem) {
  const std::array<double, 5> found = {10, 10, 10, 10, 10}, fellBack = {1, 1, 1, 1, 1}, none = {-1, -1, -1, -1, -1};
  struct Case {
    const char* name;
    std::array<DetectorResult, 6> results;
    std::array<int, 5> fromDetector;
  };
  const Case cases[] = {
      {"all found: the higher detector of each pair",
       {Result(1, found, 0), Result(1, found, 100), Result(2, found, 200), Result(2, found, 300),
        Result(4, found, 400), Result(4, found, 500)},
       {1, 1, 3, 5, 5}},
      {"a failed mouth detector keeps the eyes the eye detectors found",
       {Result(1, none, 0), Result(1, found, 100), Result(2, none, 200), Result(2, found, 300),
        Result(4, none, 400), Result(4, fellBack, 500)},
       {1, 1, 3, 5, 5}},
      {"no owner scored: the first owner",
       {Result(1, none, 0), Result(1, none, 100), Result(2, none, 200), Result(2, none, 300),
        Result(4, none, 400), Result(4, none, 500)},
       {0, 0, 2, 4, 4}},
      {"a later owner that fell back still wins its own slot",
       {Result(1, found, 0), Result(1, fellBack, 100), Result(2, found, 200), Result(2, none, 300),
        Result(4, found, 400), Result(4, none, 500)},
       {1, 1, 2, 4, 4}},
      {"the higher owner's cascade fall-back (score 8) before the lower one's normal pass",
       {Result(1, found, 0), Result(1, found, 100), Result(2, found, 200), Result(2, {8, 8, 8, 8, 8}, 300),
        Result(4, found, 400), Result(4, {8, 8, 8, 8, 8}, 500)},
       {1, 1, 3, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keys = ChooseKeyPoints(c.results);
    for (int i = 0; i < 5; ++i) {
      const DetectorResult& from = c.results[c.fromDetector[i]];
      EXPECT_EQ(keys[i].x, from.points[i].x) << i;
      EXPECT_EQ(keys[i].score, from.scores[i]) << i;
    }
  }
}

TEST(LocationTest, OnlyKeyPointsFoundInTheNormalPassAreImposedBesidesTheEyes) {
  auto shape = std::make_unique<ActiveShapeModel>();
  for (int p = 0; p < kPointCount; ++p) shape->Point(p) = {1.0f, 1.0f};
  std::array<KeyPoint, 5> keys = {{{10, 11, 1.0}, {20, 21, 1.0}, {30, 31, 6.0}, {40, 41, 10.0}, {50, 51, 9.0}}};
  ImposeKeyPoints(*shape, keys);
  EXPECT_EQ(shape->Point(96).x, 10.0f);
  EXPECT_EQ(shape->Point(97).y, 21.0f);
  EXPECT_EQ(shape->Point(102).x, 1.0f);
  EXPECT_EQ(shape->Point(74).x, 40.0f);
  EXPECT_EQ(shape->Point(80).x, 1.0f);
}

// A shape model with the synthetic data, an image, and the key points of the synthetic face.
struct SeededShape {
  explicit SeededShape(const std::vector<std::uint8_t>& image, int width = 400, int height = 420) {
    shape->SetData(fixtures::ShapeDataOf(fixtures::SyntheticShapeBlock()));
    shape->SetImage(image.data(), width, height);
    shape->InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
  }
  std::unique_ptr<ActiveShapeModel> shape = std::make_unique<ActiveShapeModel>();
  std::array<KeyPoint, 5> keys = {
      {{164, 190, 10.0}, {236, 190, 10.0}, {200, 232, 10.0}, {170, 266, 6.0}, {230, 266, 1.0}}};
};

std::vector<std::uint8_t> Noise(int width, int height, unsigned seed) {
  std::vector<std::uint8_t> image(static_cast<size_t>(width) * height);
  std::mt19937 rng(seed);
  for (std::uint8_t& v : image) v = static_cast<std::uint8_t>(rng() & 0xFF);
  return image;
}

// A shape that never settles: every point but the eyes on one row, profiles without a preferred
// match (zero inverse covariances), so each search moves every point its whole range against its
// normal, most of them down; one free mode moves them all down together, so the fit follows and the
// row keeps going. No fit converges: the rounds stop after exactly 20, and the shape is the 20th
// fit's. A reference run of the rounds shows that the nose point (score 10) is put on its key
// point in every round, the mouth corners (6.0, 1.0) never.
TEST(LocationTest, AFitThatNeverConvergesRunsExactlyTwentyRoundsWithTheNoseImposedInEach) {
  ShapeBlockData block = fixtures::RowShapeBlock();
  for (int p = 0; p < kPointCount; ++p)
    for (int a = 0; a < kProfileLength; ++a) block.Covariance(p, a, a) = 0.0f;
  std::vector<float> down(kShapeLength, 0.0f);
  for (int p = 0; p < kPointCount; ++p)
    if (p != 96 && p != 97) down[static_cast<size_t>(2 * p + 1)] = 1.0f / std::sqrt(101.0f);
  block.SetMode(0, down);
  block.Eigenvalue(0) = 1e8f;
  const ShapeModelData data = fixtures::ShapeDataOf(block);
  const std::vector<std::uint8_t> noise = Noise(570, 752, 7);
  // Eyes 4 pixels apart place the row of 2-pixel steps at twice its size, x 96 to 504, on row 300.
  const std::array<KeyPoint, 5> keys = {
      {{420, 300, 10.0}, {424, 300, 10.0}, {444, 330, 10.0}, {400, 300, 6.0}, {410, 300, 1.0}}};
  auto seeded = [&] {
    auto shape = std::make_unique<ActiveShapeModel>();
    shape->SetData(data);
    shape->SetImage(noise.data(), 570, 752);
    shape->InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
    return shape;
  };
  auto located = seeded(), reference = seeded(), noseOnce = seeded();
  EXPECT_EQ(SearchAndFit(*located, keys), 20);
  for (int n = 0; n < 20; ++n) {
    for (ActiveShapeModel* s : {reference.get(), noseOnce.get()}) {
      s->SearchProfiles(n);
      s->Point(96) = {static_cast<float>(keys[0].x), static_cast<float>(keys[0].y)};
      s->Point(97) = {static_cast<float>(keys[1].x), static_cast<float>(keys[1].y)};
      if (s == reference.get() || n == 0) s->Point(102) = {static_cast<float>(keys[2].x), static_cast<float>(keys[2].y)};
    }
    ASSERT_EQ(reference->FitShape(), 0) << "round " << n;
    noseOnce->FitShape();
  }
  bool differsFromNoseOnce = false;
  for (int i = 0; i < kPointCount; ++i) {
    EXPECT_EQ(located->Point(i).x, reference->Point(i).x) << i;
    EXPECT_EQ(located->Point(i).y, reference->Point(i).y) << i;
    differsFromNoseOnce = differsFromNoseOnce || located->Point(i).x != noseOnce->Point(i).x ||
                          located->Point(i).y != noseOnce->Point(i).y;
  }
  EXPECT_TRUE(differsFromNoseOnce);
  // The row went on down in every round.
  EXPECT_GT(located->Point(12).y, 300.0f + 20 * 2 * 0.5f);
}

// On a flat image no point moves: the second fit lands where the first did and the rounds stop.
TEST(LocationTest, TheRoundsStopAtTheFirstConvergedFit) {
  const std::vector<std::uint8_t> flat(400 * 420, 128);
  SeededShape s(flat);
  EXPECT_EQ(SearchAndFit(*s.shape, s.keys), 2);
  // The previous shape now holds the first fit, so the same rounds again converge at once.
  s.shape->InitShape(s.keys[0].x, s.keys[0].y, s.keys[1].x, s.keys[1].y);
  EXPECT_EQ(SearchAndFit(*s.shape, s.keys), 1);
}

// The location's result stands only when both eye points lie inside the face rectangle, edges
// included; a collapsed outline or points off the face elsewhere do not matter.
TEST(LocationTest, TheResultStandsWhenBothEyesLieInsideTheFace) {
  const FACEINFO face{100, 110, 200, 200, 1};
  struct Case {
    const char* name;
    std::function<void(ActiveShapeModel&)> move;
    bool inside;
  };
  const Case cases[] = {
      {"seeded", [](ActiveShapeModel&) {}, true},
      {"an eye left of the face box", [](ActiveShapeModel& s) { s.Point(96) = {99.0f, 190.0f}; }, false},
      {"an eye below the face box", [](ActiveShapeModel& s) { s.Point(97) = {236.0f, 311.0f}; }, false},
      {"an eye on the face box's far corner, truncated", [](ActiveShapeModel& s) { s.Point(96) = {300.9f, 310.9f}; },
       true},
      {"an eye half a pixel left of the box", [](ActiveShapeModel& s) { s.Point(97) = {99.5f, 150.0f}; }, false},
      {"everything but the eyes at the image's corner",
       [](ActiveShapeModel& s) {
         for (int i = 0; i < kPointCount; ++i)
           if (i != 96 && i != 97) s.Point(i) = {1.0f, 418.0f};
       },
       true},
  };
  const std::vector<std::uint8_t> flat(400 * 420, 128);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeededShape s(flat);
    c.move(*s.shape);
    EXPECT_EQ(EyesInsideFace(*s.shape, face), c.inside);
  }
}

// The fit on noise leaves the points where the noise put them. With the eyes outside the face
// rectangle the result is the mean shape placed on the two eye key points instead.
TEST(LocationTest, EyesOutsideTheFaceFallBackToTheMeanShapeOnTheEyes) {
  LandmarkLibrary lib;
  ModelFileWriter w = fixtures::SyntheticModel();
  ASSERT_TRUE(lib.LoadModel({w.Bytes().data(), w.Bytes().size()}));
  const std::vector<std::uint8_t> noise = Noise(400, 420, 11);
  const SeededShape seeded(noise);
  for (const FACEINFO face : {FACEINFO{100, 110, 200, 200, 1}, FACEINFO{250, 250, 100, 100, 1}}) {
    const bool inside = face.x == 100;
    SCOPED_TRACE(inside ? "eyes inside" : "eyes outside");
    lib.FitShapeToKeyPoints(noise.data(), 400, 420, face, seeded.keys);
    ASSERT_EQ(EyesInsideFace(lib.ShapeModel(), face), inside);
    int atMean = 0;
    for (int i = 0; i < kPointCount; ++i)
      atMean += lib.ShapeModel().Point(i).x == seeded.shape->Point(i).x &&
                lib.ShapeModel().Point(i).y == seeded.shape->Point(i).y;
    if (inside) EXPECT_LT(atMean, kPointCount / 2);
    else EXPECT_EQ(atMean, kPointCount);
  }
}

class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fixtures::TempPath("lankor.dat");
    ASSERT_TRUE(fixtures::WriteSyntheticModel(path_));
    ASSERT_EQ(lib_->Initialize(path_.c_str(), 1), 1);
    double applied;
    lib_->SetAccuracy(0.95, applied);
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::unique_ptr<LandmarkLibrary> lib_ = std::make_unique<LandmarkLibrary>();
  std::string path_;
};

TEST_F(LocateTest, FindsTheKeyPointsAndFitsTheShapeOnThePortrait) {
  const fixtures::Portrait p = fixtures::SyntheticPortrait();
  int count = 0;
  ASSERT_EQ(lib_->LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 1);
  EXPECT_EQ(count, 103);
  const auto& keys = lib_->KeyPoints();
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(keys[i].x, p.spots[i][0], 3) << i;
    EXPECT_NEAR(keys[i].y, p.spots[i][1], 3) << i;
    EXPECT_EQ(keys[i].score, 10.0) << i;
  }
  EXPECT_GE(lib_->LastIterations(), 1);
  EXPECT_LE(lib_->LastIterations(), 20);
  LANDMARKINFO out[103];
  ASSERT_EQ(lib_->GetLandmarks(out, count), 1);
  for (const LANDMARKINFO& l : out) {
    EXPECT_GE(l.x, 0);
    EXPECT_LT(l.x, p.width);
    EXPECT_GE(l.y, 0);
    EXPECT_LT(l.y, p.height);
  }
  EXPECT_NEAR(out[96].x, p.spots[0][0], 12);
  EXPECT_NEAR(out[97].x, p.spots[1][0], 12);
}

TEST_F(LocateTest, SmallFaceIsFoundInTheEnlargedImage) {
  const fixtures::Portrait p = fixtures::SyntheticPortrait(400, 420, 100);
  int count = 0;
  ASSERT_EQ(lib_->LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 1);
  EXPECT_GT(1.5625 / (p.face.width * lib_->Detector(0).Ratio()), 1.0);
  EXPECT_NEAR(lib_->KeyPoints()[0].x, p.spots[0][0], 3);
  EXPECT_NEAR(lib_->KeyPoints()[1].y, p.spots[1][1], 3);
}

TEST_F(LocateTest, ASecondLocationUsesNothingOfTheFirst) {
  const fixtures::Portrait p = fixtures::SyntheticPortrait();
  int count = 0;
  ASSERT_EQ(lib_->LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 1);
  ASSERT_EQ(lib_->KeyPoints()[0].score, 10.0);
  // A flat image: the eye detectors miss (expected positions), nose and mouth fall back.
  const std::vector<std::uint8_t> flat(p.pixels.size(), 128);
  ASSERT_EQ(lib_->LocateLandmarks(flat.data(), p.width, p.height, 8, p.face, count), 1);
  const int box = p.face.width + 1;
  const auto& keys = lib_->KeyPoints();
  EXPECT_EQ(keys[0].x, p.face.x + static_cast<int>(0.30f * box));
  EXPECT_EQ(keys[0].y, p.face.y + static_cast<int>(static_cast<double>(0.39f) * box));
  // The eyes come from the eye detectors' cascade fall-back (score 9), not from the nose
  // detectors' fall-back (score 1 for every slot).
  EXPECT_EQ(keys[0].score, 9.0);
  EXPECT_EQ(lib_->LocationTables()[3].scores[0], 1.0);
  EXPECT_EQ(keys[3].score, 1.0);
  // Without informative profiles the result is the mean shape placed on the eyes.
  auto seeded = std::make_unique<ActiveShapeModel>();
  seeded->SetData(lib_->ShapeModel().Data());
  seeded->InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
  EXPECT_NEAR(lib_->ShapeModel().Point(96).x, seeded->Point(96).x, 1.0);
}

TEST_F(LocateTest, FaceOffTheImageFallsBackWithoutACrash) {
  const fixtures::Portrait p = fixtures::SyntheticPortrait();
  int count = 0;
  for (const FACEINFO face : {FACEINFO{-150, -150, 200, 200, 1}, FACEINFO{380, 400, 300, 300, 1},
                              FACEINFO{10, 10, 2, 2, 1}, FACEINFO{0, 0, 65535, 65535, 1}}) {
    ASSERT_EQ(lib_->LocateLandmarks(p.pixels.data(), p.width, p.height, 8, face, count), 1);
    LANDMARKINFO out[103];
    ASSERT_EQ(lib_->GetLandmarks(out, count), 1);
  }
}

}  // namespace
}  // namespace lankor
