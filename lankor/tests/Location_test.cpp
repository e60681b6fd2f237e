// The landmark location: the frame each detector works in, the choice of key points, what is
// imposed on the shape, and whole locations on a drawn portrait.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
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

// Eyes 72 pixels apart, the nose tip 0.33 eye distances aside (a turned head) or under their middle,
// the near corner found at (232, 266); the far corner's answers vary.
TEST(LocationTest, MouthCornersOfATurnedHeadThatMakeNoPairGiveWayToAnswersThatDo) {
  struct Case {
    const char* name;
    int noseX;
    IntPoint higher;                   // the higher mouth detector's answer for the far corner
    double score;                      // and its score
    std::vector<IntPoint> higherOthers;
    IntPoint lower;                    // the lower detector's answer
    IntPoint kept;
  };
  const Case cases[] = {
      {"on the chin: the higher detector's other answer level with the near corner", 176, {170, 320}, 10,
       {{150, 340}, {175, 268}}, {120, 262}, {175, 268}},
      {"on the face's edge: the lower detector's answer", 176, {120, 262}, 10, {}, {172, 264}, {172, 264}},
      {"its own answer before the lower detector's", 176, {170, 320}, 10, {{168, 270}}, {172, 264}, {168, 270}},
      {"a level pair stays", 176, {172, 276}, 10, {{175, 268}}, {170, 266}, {172, 276}},
      {"no answer makes a pair", 176, {170, 320}, 10, {{120, 262}}, {170, 330}, {170, 320}},
      {"a frontal face is left to the plausibility check", 200, {170, 320}, 10, {{175, 268}}, {172, 264},
       {170, 320}},
      {"a corner found only in the fall-back pass too", 176, {170, 320}, 8, {{175, 268}}, {172, 264}, {170, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<DetectorResult, 6> results;
    const std::array<IntPoint, 5> points = {{{164, 190}, {236, 190}, {c.noseX, 232}, {170, 266}, {232, 266}}};
    for (int k = 0; k < 6; ++k) {
      results[k].sectionFlags = k < 2 ? 1 : k < 4 ? 2 : 4;
      for (int i = 0; i < 5; ++i) {
        results[k].points[i] = points[i];
        results[k].scores[i] = 10;
      }
    }
    results[5].points[3] = c.higher;
    results[5].scores[3] = c.score;
    results[5].others[3] = c.higherOthers;
    results[4].points[3] = c.lower;
    const auto keys = ChooseKeyPoints(results);
    EXPECT_EQ(keys[3].x, c.kept.x);
    EXPECT_EQ(keys[3].y, c.kept.y);
    EXPECT_EQ(keys[3].score, c.score);
    EXPECT_EQ(keys[4].x, 232);
    EXPECT_EQ(keys[4].y, 266);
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

// A head turned to the side: the detectors find its nose and mouth corners well off where the mean
// shape seeded on the eyes has them, further than the first searches reach. Before any search the
// shape is fitted to them, so the points beside them (the nose bottom, the lips) follow; a frontal
// face keeps the mean.
// The synthetic mean face whose only mode moves the nose and the mouth sideways, as a turn does.
ShapeModelData TurningShape() {
  ShapeBlockData block = fixtures::SyntheticShapeBlock();
  std::vector<float> turn(kShapeLength, 0.0f);
  std::vector<int> moving;
  for (int p = 61; p <= 95; ++p) moving.push_back(p);
  for (int p : {98, 99, 102}) moving.push_back(p);
  for (int p : moving) turn[static_cast<size_t>(2 * p)] = 1.0f / std::sqrt(static_cast<float>(moving.size()));
  block.SetMode(0, turn);
  block.Eigenvalue(0) = 2500.0f;
  for (int j = 1; j < kModeCount; ++j) block.Eigenvalue(j) = 0.0f;
  return fixtures::ShapeDataOf(block);
}

// A shape with the given data on a flat 400 x 420 image.
struct FlatShape {
  explicit FlatShape(const ShapeModelData& data) {
    shape->SetData(data);
    shape->SetImage(image.data(), 400, 420);
  }
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(400 * 420, 128);
  std::unique_ptr<ActiveShapeModel> shape = std::make_unique<ActiveShapeModel>();
};

TEST(LocationTest, TheShapeFollowsTheKeyPointsOfATurnedHeadBeforeTheSearch) {
  const ShapeModelData data = TurningShape();

  struct Case {
    const char* name;
    int shift;  // of the nose tip and the mouth corners found, pixels to the right
  };
  for (const Case c : {Case{"turned", 14}, Case{"turned the other way", -14}, Case{"frontal", 0}}) {
    SCOPED_TRACE(c.name);
    auto shape = std::make_unique<ActiveShapeModel>();
    shape->SetData(data);
    std::vector<std::uint8_t> flat(400 * 420, 128);
    shape->SetImage(flat.data(), 400, 420);
    shape->InitShape(164, 190, 236, 190);
    const std::array<KeyPoint, 5> keys = {
        {{164, 190, 10.0}, {236, 190, 10.0}, {200 + c.shift, 232, 10.0}, {170 + c.shift, 266, 10.0},
         {230 + c.shift, 266, 10.0}}};
    FitToKeyPoints(*shape, keys, kKeyPointFitRounds);
    // The nose bottom's middle and the upper lip's middle, 200 on the mean, follow the found
    // points at least a third of the way, and not beyond them.
    for (int p : {67, 77}) {
      const float moved = shape->Point(p).x - 200.0f;
      if (c.shift == 0) {
        EXPECT_NEAR(moved, 0.0f, 1.0f) << p;
      } else {
        EXPECT_GE(moved / c.shift, 1.0f / 3) << p;
        EXPECT_LE(moved / c.shift, 1.05f) << p;
      }
    }
    // The eyes stay where they were found, give or take what the unmoved brows hold of the pose.
    EXPECT_NEAR(shape->Point(96).x, 164, 2.5);
    EXPECT_NEAR(shape->Point(97).x, 236, 2.5);
  }
}

// The whole fit on a flat image, where the search moves nothing: what the key points bring before
// it is what stays. On a turned head (nose tip 0.19 eye distances aside) the imposed points, 5 of
// 103, hold the shape's modes, so the nose bottom and the lips go all the way to its nose and mouth,
// and the eyes stay on the eyes.
TEST(LocationTest, TheFitCarriesTheNoseAndLipsToTheKeyPointsOfATurnedHead) {
  LandmarkLibrary lib;
  ModelFileWriter w = fixtures::SyntheticModel();
  ASSERT_TRUE(lib.LoadModel({w.Bytes().data(), w.Bytes().size()}));
  lib.ShapeModel().SetData(TurningShape());
  const std::vector<std::uint8_t> flat(400 * 420, 128);
  const FACEINFO face{100, 110, 200, 200, 1};
  for (const int shift : {14, -14, 0}) {
    SCOPED_TRACE(shift);
    const std::array<KeyPoint, 5> keys = {
        {{164, 190, 10.0}, {236, 190, 10.0}, {200 + shift, 232, 10.0}, {170 + shift, 266, 10.0},
         {230 + shift, 266, 10.0}}};
    lib.FitShapeToKeyPoints(flat.data(), 400, 420, face, keys);
    const ActiveShapeModel& shape = lib.ShapeModel();
    for (int p : {67, 77, 102, 74}) EXPECT_NEAR(shape.Point(p).x - (p == 74 ? 170 : 200), shift, 2.0) << p;
    EXPECT_NEAR(shape.Point(96).x, 164, 1);
    EXPECT_NEAR(shape.Point(97).x, 236, 1);
  }
}

// Which mode turns the head follows the model: in one fold it is the first, in another the second.
TEST(LocationTest, TheTurningModeIsTheOneThatMovesTheNoseAcrossTheEyes) {
  ShapeBlockData block = fixtures::SyntheticShapeBlock();
  std::vector<float> down(kShapeLength, 0.0f), across(kShapeLength, 0.0f);
  down[2 * 102 + 1] = 1.0f;  // the nose tip up and down: a nod
  across[2 * 102] = 1.0f;
  block.SetMode(0, down);
  block.Eigenvalue(0) = 400.0f;
  block.SetMode(2, across);
  ActiveShapeModel shape;
  shape.SetData(fixtures::ShapeDataOf(block));
  EXPECT_EQ(shape.TurningMode(), 2);
  shape.SetData(TurningShape());
  EXPECT_EQ(shape.TurningMode(), 0);
}

// A head turned further than the turning mode reaches on a frontal face (2 sd, here 100): the search
// found its nose, lips and cheeks 2.6 sd along that mode. Limited for a frontal face, the fit pulls
// them back to 2 sd, about 3 px short; with the turned head's limit it keeps them.
TEST(LocationTest, TheFitOfATurnedHeadKeepsAShapeBeyondAFrontalFacesModes) {
  const ShapeModelData data = TurningShape();
  struct Case {
    const char* name;
    double limit;
    float shortest, longest;  // how far the nose bottom's middle ends short of where it was found, px
  };
  const float found = 130.0f / std::sqrt(38.0f);  // the synthetic mode moves 38 points
  for (const Case c : {Case{"frontal limits", ActiveShapeModel::kFirstModesLimit, 2.0f, 4.0f},
                       Case{"turned head", kTurnedModeLimit, -1.0f, 1.0f}}) {
    SCOPED_TRACE(c.name);
    for (const float side : {1.0f, -1.0f}) {
      FlatShape f(data);
      f.shape->InitShape(164, 190, 236, 190);
      for (int n = 0; n < 10; ++n) {
        // Where the search found the points: the mean moved 2.6 sd along the mode.
        for (int p = 0; p < kPointCount; ++p)
          f.shape->Point(p) = {static_cast<float>(data.mean[p][0]) + side * 130.0f * data.modes[2 * p * kMatrixDim],
                               static_cast<float>(data.mean[p][1])};
        f.shape->FitShape({}, c.limit);
      }
      const float shortOf = found - side * (f.shape->Point(67).x - 200.0f);
      EXPECT_GE(shortOf, c.shortest);
      EXPECT_LE(shortOf, c.longest);
      EXPECT_NEAR(f.shape->Point(96).x, 164.0f, 1.0f);
      EXPECT_NEAR(f.shape->Point(97).x, 236.0f, 1.0f);
    }
  }
}

// A head turned further than its key points show (the detectors' nose lags behind a turn): the
// found nose and mouth sit where a frontal face has them, while the outline, drawn as a bright line,
// lies 3 sd along the turning mode, 21 px aside, beyond what the search reaches from the key points'
// fit and beyond a frontal face's limit of the mode. The located outline follows the drawn one, and
// the eyes stay on theirs; a frontal outline stays.
TEST(LocationTest, TheOutlineOfAHeadTurnedBeyondItsKeyPointsFollowsTheImage) {
  ShapeBlockData block = fixtures::SyntheticShapeBlock();
  std::vector<float> turn(kShapeLength, 0.0f);
  for (int p = 0; p < kOutlinePointCount; ++p) turn[static_cast<size_t>(2 * p)] = 1.0f;
  std::vector<int> inner;
  for (int p = 61; p <= 95; ++p) inner.push_back(p);
  for (int p : {98, 99, 102}) inner.push_back(p);
  for (int p : inner) turn[static_cast<size_t>(2 * p)] = 0.4f;
  const float norm = std::sqrt(kOutlinePointCount + 0.16f * static_cast<float>(inner.size()));
  for (float& v : turn) v /= norm;
  block.SetMode(0, turn);
  constexpr float kShiftPerSd = 7.0f;
  block.Eigenvalue(0) = (kShiftPerSd * norm) * (kShiftPerSd * norm);
  for (int j = 1; j < kModeCount; ++j) block.Eigenvalue(j) = 0.0f;
  // The outline's profiles look for a bright line; the others find only flat ground.
  for (int p = 0; p < kOutlinePointCount; ++p) {
    block.Profile(p, 5) = 0.5f;
    block.Profile(p, 6) = -0.5f;
  }
  const ShapeModelData data = fixtures::ShapeDataOf(block);

  LandmarkLibrary lib;
  ModelFileWriter w = fixtures::SyntheticModel();
  ASSERT_TRUE(lib.LoadModel({w.Bytes().data(), w.Bytes().size()}));
  lib.ShapeModel().SetData(data);
  const FACEINFO face{100, 110, 200, 200, 1};
  const std::array<KeyPoint, 5> keys = {
      {{164, 190, 10.0}, {236, 190, 10.0}, {200, 232, 10.0}, {170, 266, 10.0}, {230, 266, 10.0}}};
  for (const float sds : {3.0f, -3.0f, 0.0f}) {
    SCOPED_TRACE(sds);
    const float shift = sds * kShiftPerSd;
    std::vector<std::uint8_t> image(400 * 420, 128);
    for (int k = 0; k <= 2000; ++k) {
      const double a = std::numbers::pi * k / 2000;
      const int x = static_cast<int>(std::lround(200 + shift - 78 * std::cos(a)));
      const int y = static_cast<int>(std::lround(190 + 112 * std::sin(a)));
      image[static_cast<size_t>(y) * 400 + x] = 250;
    }
    lib.FitShapeToKeyPoints(image.data(), 400, 420, face, keys);
    const ActiveShapeModel& shape = lib.ShapeModel();
    // Within a quarter of the turn's shift; held to the key points' fit, the outline stopped 7 to
    // 11 px short.
    for (int p = 0; p < kOutlinePointCount; ++p)
      EXPECT_NEAR(shape.Point(p).x - data.mean[p][0], shift, 5.0) << p;
    EXPECT_NEAR(shape.Point(96).x, 164, 1.5);
    EXPECT_NEAR(shape.Point(97).x, 236, 1.5);
  }
}

// Once the search has settled, the inner points search once more and the shape follows them onto
// their edges; the outline and the eyes stay exactly where the search left them.
TEST(LocationTest, TheInnerPointsSettleOnTheirEdgesWhileTheOutlineAndEyesStay) {
  // Every point on the row y = 100; the brows' heights are free modes, and every profile looks for
  // a bright line, drawn so that it is sampled three pixels below the points.
  ShapeBlockData block = fixtures::RowShapeBlock();
  for (int j = 0; j < 16; ++j) {
    std::vector<float> mode(kShapeLength, 0.0f);
    mode[static_cast<size_t>(2 * (25 + j) + 1)] = 1.0f;
    block.SetMode(j, mode);
    block.Eigenvalue(j) = 100.0f;
  }
  ModelFileWriter w;
  w.AddShapeBlock(block);
  std::int64_t offset = 0;
  ShapeModelData data;
  ASSERT_TRUE(ReadShapeBlock({w.Bytes().data(), w.Bytes().size()}, offset, data));
  std::vector<std::uint8_t> image(300 * 200, 50);
  for (int x = 0; x < 300; ++x) image[102 * 300 + x] = 250;
  ActiveShapeModel shape;
  shape.SetData(data);
  shape.SetImage(image.data(), 300, 200);
  shape.InitShape(40 + 2 * 96, 100, 40 + 2 * 97, 100);
  // The search leaves fractions, which a fit would move.
  for (int p : {0, 12, 24, 41, 50, 60, 96, 97}) shape.Point(p).x += 0.25f;
  std::array<FloatPoint, kPointCount> before;
  for (int p = 0; p < kPointCount; ++p) before[static_cast<size_t>(p)] = shape.Point(p);
  const std::array<KeyPoint, 5> keys = {
      {{232, 100, 10.0}, {234, 100, 10.0}, {244, 100, 0.0}, {188, 100, 0.0}, {200, 100, 0.0}}};

  RefineInnerPoints(shape, keys);

  for (int p = 0; p < kPointCount; ++p) {
    const bool eye = (p >= kFirstEyePoint && p <= kLastEyePoint) || p == 96 || p == 97;
    if (p >= kOutlinePointCount && !eye) continue;
    EXPECT_EQ(shape.Point(p).x, before[static_cast<size_t>(p)].x) << p;
    EXPECT_EQ(shape.Point(p).y, before[static_cast<size_t>(p)].y) << p;
  }
  // The brows' points whose neighbours are not all on one side of them: the others have no normal here.
  for (int p : {26, 27, 28, 29, 30, 31, 34, 35, 36, 37, 38, 39})
    EXPECT_NEAR(shape.Point(p).y, 103.0f, 0.5f) << p;
}

// The mean shape on eyes 72 pixels apart in the face box (100, 110)-(300, 310), then moved as a
// search may leave it.
TEST(LocationTest, AShapeWhoseEyesLeftTheFaceOrWhoseOutlineCollapsedHasGoneAstray) {
  const ShapeModelData data = TurningShape();
  const FACEINFO face{100, 110, 200, 200, 1};
  const std::array<KeyPoint, 5> keys = {
      {{164, 190, 10.0}, {236, 190, 10.0}, {200, 232, 10.0}, {170, 266, 10.0}, {230, 266, 10.0}}};
  auto outlineAcross = [](ActiveShapeModel& s, float from, float to) {
    for (int i = 0; i < kOutlinePointCount; ++i) s.Point(i).x = from + (to - from) * static_cast<float>(i) / 24;
  };
  struct Case {
    const char* name;
    std::function<void(ActiveShapeModel&)> move;
    bool astray;
  };
  const Case cases[] = {
      {"settled", [](ActiveShapeModel&) {}, false},
      {"an eye left of the face box", [](ActiveShapeModel& s) { s.Point(96) = {99.0f, 190.0f}; }, true},
      {"an eye below the face box", [](ActiveShapeModel& s) { s.Point(97) = {236.0f, 311.0f}; }, true},
      {"an eye on the face box's edge", [](ActiveShapeModel& s) { s.Point(96) = {100.5f, 310.5f}; }, false},
      // A search that swung off the image holds every point but the imposed ones at a corner.
      {"the outline at the image's corner, the eyes held",
       [](ActiveShapeModel& s) {
         for (int i = 0; i < kPointCount; ++i)
           if (i != 96 && i != 97) s.Point(i) = {1.0f, 418.0f};
       },
       true},
      {"the outline narrower than the eyes", [&](ActiveShapeModel& s) { outlineAcross(s, 170.0f, 230.0f); }, true},
      {"the outline as wide as the eyes", [&](ActiveShapeModel& s) { outlineAcross(s, 164.0f, 236.0f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatShape f(data);
    f.shape->InitShape(164, 190, 236, 190);
    c.move(*f.shape);
    EXPECT_EQ(ShapeWentAstray(*f.shape, face, keys), c.astray);
  }
}

// The eyes lie at (164, 190) and (236, 190), 72 pixels apart; the mean has the nose tip at (200, 232)
// and the mouth corners at (170, 266) and (230, 266).
TEST(LocationTest, ANoseOrMouthAnswerFarFromTheOtherKeyPointsIsNotImposed) {
  const ShapeModelData data = TurningShape();
  struct Case {
    const char* name;
    std::array<KeyPoint, 5> keys;
    std::array<bool, 5> imposed;
  };
  const Case cases[] = {
      {"frontal", {{{164, 190, 10}, {236, 190, 10}, {200, 232, 10}, {170, 266, 10}, {230, 266, 10}}},
       {true, true, true, true, true}},
      {"turned: nose and mouth together well aside",
       {{{164, 190, 10}, {236, 190, 10}, {214, 232, 10}, {184, 266, 10}, {244, 266, 10}}},
       {true, true, true, true, true}},
      {"a mouth corner on the chin, 0.83 eye distances below",
       {{{164, 190, 10}, {236, 190, 10}, {200, 232, 10}, {170, 326, 10}, {230, 266, 10}}},
       {true, true, true, false, true}},
      {"a mouth corner on the other cheek",
       {{{164, 190, 10}, {236, 190, 10}, {200, 232, 10}, {170, 266, 10}, {280, 230, 10}}},
       {true, true, true, true, false}},
      {"a nose tip on the eye",
       {{{164, 190, 10}, {236, 190, 10}, {240, 180, 10}, {170, 266, 10}, {230, 266, 10}}},
       {true, true, false, true, true}},
      {"a far corner not found in the normal pass stays as it was",
       {{{164, 190, 10}, {236, 190, 10}, {200, 232, 10}, {170, 326, 9}, {230, 266, 10}}},
       {true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatShape f(data);
    const auto kept = PlausibleKeyPoints(*f.shape, c.keys);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(kept[i].x, c.keys[i].x) << i;
      EXPECT_EQ(kept[i].score > 9, c.imposed[i]) << i;
    }
    EXPECT_EQ(f.shape->Point(96).x, 164.0f);
  }

  // On the whole fit, the false corner no longer pulls the mouth down off the other key points.
  LandmarkLibrary lib;
  ModelFileWriter w = fixtures::SyntheticModel();
  ASSERT_TRUE(lib.LoadModel({w.Bytes().data(), w.Bytes().size()}));
  lib.ShapeModel().SetData(data);
  const std::vector<std::uint8_t> flat(400 * 420, 128);
  const FACEINFO face{100, 110, 200, 200, 1};
  lib.FitShapeToKeyPoints(flat.data(), 400, 420, face, cases[2].keys);
  EXPECT_NEAR(lib.ShapeModel().Point(74).y, 266, 3);
  EXPECT_NEAR(lib.ShapeModel().Point(77).y, 254, 3);
}

// The same face: a doubtful answer gives way to a much nearer other answer of its detector.
TEST(LocationTest, AFarAnswerGivesWayToANearerOtherAnswerOfItsDetector) {
  const ShapeModelData data = TurningShape();
  const std::array<KeyPoint, 5> frontal = {
      {{164, 190, 10}, {236, 190, 10}, {200, 232, 10}, {170, 266, 10}, {230, 266, 10}}};
  struct Case {
    const char* name;
    int key;
    IntPoint answer;
    std::vector<IntPoint> others;
    IntPoint kept;
    bool imposed;
  };
  const Case cases[] = {
      {"a corner on the chin, the true corner second", 3, {170, 326}, {{150, 330}, {171, 267}}, {171, 267}, true},
      {"a corner 0.33 eye distances low, within the far bound", 3, {170, 290}, {{170, 267}}, {170, 267}, true},
      {"a nose tip on the eye", 2, {240, 180}, {{202, 233}}, {202, 233}, true},
      {"the other answer is hardly nearer", 3, {170, 290}, {{170, 282}}, {170, 290}, true},
      {"the other answer is itself too far", 3, {170, 326}, {{170, 300}}, {170, 326}, false},
      {"an answer near its place stays", 4, {230, 272}, {{230, 266}}, {230, 272}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatShape f(data);
    std::array<KeyPoint, 5> keys = frontal;
    keys[c.key] = {c.answer.x, c.answer.y, 10};
    OtherAnswers others;
    others[c.key] = c.others;
    const auto kept = PlausibleKeyPoints(*f.shape, keys, others);
    EXPECT_EQ(kept[c.key].x, c.kept.x);
    EXPECT_EQ(kept[c.key].y, c.kept.y);
    EXPECT_EQ(kept[c.key].score > 9, c.imposed);
    for (int i = 0; i < 5; ++i) {
      if (i != c.key) {
        EXPECT_EQ(kept[i].x, keys[i].x) << i;
      }
    }
  }
}

// The same face, from the detectors' tables: on a beard the higher mouth detector may find a corner
// only in its fall-back pass, low on the beard, while the lower one's normal pass has the corner.
// A head turned well aside (nose and mouth 0.36 eye distances beside a frontal face's): its true
// corners are judged from where the location's own held fit puts them, so another answer where a
// frontal face has its corner does not take their place.
TEST(LocationTest, TheFarEyeIsTheOneTheNoseStandsAsideTowards) {
  // Eyes 72 pixels apart along a line tilted by `tilt` degrees; the nose `aside` eye distances along
  // that line from the eyes' middle and 0.6 below it. A head is turned aside from 0.15 on.
  auto keys = [](double tilt, double aside, double noseScore) {
    const double a = tilt * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    auto at = [&](double u, double v) { return std::pair{static_cast<int>(std::lround(200 + 72 * (u * c - v * s))),
                                                          static_cast<int>(std::lround(190 + 72 * (u * s + v * c)))}; };
    const auto [lx, ly] = at(-0.5, 0);
    const auto [rx, ry] = at(0.5, 0);
    const auto [nx, ny] = at(aside, 0.6);
    return std::array<KeyPoint, kKeyPointCount>{
        {{lx, ly, 10}, {rx, ry, 10}, {nx, ny, noseScore}, {170, 240, 10}, {230, 240, 10}}};
  };
  const struct {
    double tilt, aside, noseScore;
    int far;
  } cases[] = {
      {0, 0.0, 10, -1},    // frontal
      {0, 0.12, 10, -1},   // slightly turned: the first look stands
      {0, -0.25, 10, 0},   // the nose towards the image's left eye
      {0, 0.25, 10, 1},
      {20, 0.25, 10, 1},   // tilted in the picture: aside is along the eye line
      {-20, -0.25, 10, 0},
      {20, 0.05, 10, -1},  // a tilt alone moves the nose across the image's columns, not along the eyes
      {0, 0.25, 1, -1},    // a nose found only in the fall-back pass tells nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << " aside " << c.aside << " score " << c.noseScore);
    EXPECT_EQ(FarEyeOf(keys(c.tilt, c.aside, c.noseScore)), c.far);
  }
}

TEST(LocationTest, TheCornersOfAHeadTurnedWellAsideKeepTheirPlace) {
  const ShapeModelData data = TurningShape();
  const std::array<KeyPoint, 5> turned = {
      {{164, 190, 10}, {236, 190, 10}, {226, 232, 10}, {196, 266, 10}, {256, 266, 10}}};
  for (const auto& [key, frontalAnswer] : {std::pair{3, IntPoint{176, 270}}, std::pair{4, IntPoint{235, 260}}}) {
    SCOPED_TRACE(key);
    FlatShape f(data);
    OtherAnswers others;
    others[key] = {frontalAnswer};
    const auto kept = PlausibleKeyPoints(*f.shape, turned, others);
    EXPECT_EQ(kept[key].x, turned[key].x);
    EXPECT_EQ(kept[key].y, turned[key].y);
    EXPECT_GT(kept[key].score, 9);
  }
}

TEST(LocationTest, AMouthCornerFoundOnlyInTheFallBackPassTakesTheOtherDetectorsNearAnswer) {
  const ShapeModelData data = TurningShape();
  const std::array<IntPoint, 5> frontal = {{{164, 190}, {236, 190}, {200, 232}, {170, 266}, {230, 266}}};
  struct Case {
    const char* name;
    int key;
    IntPoint answer;  // of the higher detector of the key's pair
    double score;
    std::vector<IntPoint> lower;  // the lower detector's answer, then its other clusters
    double lowerScore;
    IntPoint kept;
    bool imposed;
  };
  const Case cases[] = {
      {"the lower detector has the corner", 3, {170, 300}, 8, {{171, 268}}, 10, {171, 268}, true},
      {"the right corner, fully fallen back", 4, {230, 300}, 1, {{229, 271}}, 10, {229, 271}, true},
      {"its nearest cluster", 3, {170, 300}, 8, {{150, 330}, {172, 262}}, 10, {172, 262}, true},
      {"the lower detector's answer 0.25 eye distances off", 3, {170, 300}, 8, {{170, 284}}, 10, {170, 300}, false},
      {"the lower detector fell back too", 3, {170, 300}, 8, {{171, 268}}, 8, {170, 300}, false},
      {"a doubtful corner of the normal pass keeps its own answer", 3, {170, 288}, 10, {{170, 266}}, 10,
       {170, 288}, true},
      {"a nose tip found only in the fall-back pass", 2, {200, 262}, 8, {{200, 233}}, 10, {200, 262}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<DetectorResult, 6> results;
    for (int k = 0; k < 6; ++k) {
      results[k].sectionFlags = k < 2 ? 1 : k < 4 ? 2 : 4;
      for (int i = 0; i < 5; ++i) {
        results[k].points[i] = frontal[i];
        results[k].scores[i] = 10;
      }
    }
    DetectorResult& higher = results[c.key < 3 ? 3 : 5];
    DetectorResult& lower = results[c.key < 3 ? 2 : 4];
    higher.points[c.key] = c.answer;
    higher.scores[c.key] = c.score;
    lower.points[c.key] = c.lower.front();
    lower.others[c.key].assign(c.lower.begin() + 1, c.lower.end());
    lower.scores[c.key] = c.lowerScore;

    FlatShape f(data);
    const auto keys = ChooseKeyPoints(results);
    const auto kept = PlausibleKeyPoints(*f.shape, keys, OtherKeyPointAnswers(results, keys));
    EXPECT_EQ(kept[c.key].x, c.kept.x);
    EXPECT_EQ(kept[c.key].y, c.kept.y);
    EXPECT_EQ(kept[c.key].score > 9, c.imposed);
    for (int i = 0; i < 5; ++i) {
      if (i == c.key) continue;
      EXPECT_EQ(kept[i].x, frontal[i].x) << i;
      EXPECT_EQ(kept[i].y, frontal[i].y) << i;
      EXPECT_GT(kept[i].score, 9) << i;
    }
  }
}

TEST(LocationTest, OtherAnswersComeFromTheDetectorTheKeyPointWasChosenFrom) {
  std::array<DetectorResult, 6> results;
  for (int k = 0; k < 6; ++k) results[k].sectionFlags = k < 2 ? 1 : k < 4 ? 2 : 4;
  results[3].points[2] = {200, 230};
  results[3].scores[2] = 10;
  results[3].others[2] = {{180, 250}, {200, 230}, {180, 250}, {210, 260}};
  results[2].points[2] = {100, 100};
  results[2].scores[2] = 10;
  results[2].others[2] = {{90, 90}};
  // The higher mouth detector fell back: the lower one's answers count.
  results[5].scores[3] = 8;
  results[5].others[3] = {{1, 1}};
  results[4].points[3] = {170, 266};
  results[4].scores[3] = 10;
  results[4].others[3] = {{170, 300}};
  std::array<KeyPoint, 5> keys{};
  keys[2] = {200, 230, 10};
  keys[3] = {170, 266, 10};
  const OtherAnswers others = OtherKeyPointAnswers(results, keys);
  EXPECT_EQ(others[2], (std::vector<IntPoint>{{180, 250}, {210, 260}}));
  EXPECT_EQ(others[3], (std::vector<IntPoint>{{170, 300}}));
  EXPECT_TRUE(others[4].empty());
}

TEST(LocationTest, ALocationOfTheMirrorImageIsAveragedInOnlyWhenTheTwoAgree) {
  constexpr int kWidth = 400;
  std::array<FloatPoint, kPointCount> first;
  for (int i = 0; i < kPointCount; ++i) first[i] = {100.0f + i, 200.0f + static_cast<float>(i % 7)};
  first[96] = {150, 200};
  first[97] = {250, 200};  // eyes 100 pixels apart
  const std::array<int, kPointCount>& to = MirroredPoints();
  struct Case {
    float shift;  // of every point of the mirror's location, once flipped back
    bool averaged;
  };
  for (const Case c : {Case{0.0f, true}, Case{4.0f, true}, Case{-7.9f, true}, Case{8.1f, false}, Case{30.0f, false}}) {
    std::array<FloatPoint, kPointCount> mirrored;
    for (int i = 0; i < kPointCount; ++i) mirrored[to[i]] = {kWidth - 1 - (first[i].x + c.shift), first[i].y};
    std::array<FloatPoint, kPointCount> result = first;
    EXPECT_EQ(AverageWithMirror(result, mirrored, kWidth), c.averaged) << c.shift;
    for (int i = 0; i < kPointCount; ++i) {
      EXPECT_FLOAT_EQ(result[i].x, first[i].x + (c.averaged ? c.shift / 2 : 0.0f)) << c.shift << " " << i;
      EXPECT_FLOAT_EQ(result[i].y, first[i].y) << c.shift << " " << i;
    }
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
