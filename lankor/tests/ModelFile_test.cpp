// Reading the model file: the block chain, the split of stages and features, and refusing bad
// files without a crash while keeping the tables read before.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>
#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

using fixtures::DarkSpotBlock;
using fixtures::SyntheticShapeBlock;

// GoogleTest builds a new fixture for each test, so lib_ starts without tables and paths_ holds
// only the files that one test has saved.
class ModelFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }
  // The path is recorded before the write, so TearDown also removes a file whose write failed. The
  // write is checked with EXPECT_TRUE because an ASSERT macro cannot be used in a function that
  // returns a value.
  std::string Save(const ModelFileWriter& w) {
    paths_.push_back(fixtures::TempPath("model.dat"));
    EXPECT_TRUE(w.Save(paths_.back()));
    return paths_.back();
  }
  // Swaps the writer's buffer for the given bytes, so a file cut at an arbitrary point reaches the
  // disk exactly as it is.
  std::string SaveBytes(const std::vector<std::uint8_t>& bytes) {
    ModelFileWriter w;
    w.MutableBytes() = bytes;
    return Save(w);
  }
  // A full model whose detectors carry reference distance `d` and whose mean face lies `shift`
  // pixels further right (to tell two files apart).
  static ModelFileWriter Model(double d, size_t padding = 0, int shift = 0) {
    ModelFileWriter w;
    // The order is part of the format: detector k takes block k and expects section k / 2, and the
    // shape block comes last as block 6. Padding follows each detector block, the sixth included,
    // so the shape block is displaced too.
    for (int section : {0, 0, 1, 1, 2, 2}) {
      w.AddDetectorBlock(DarkSpotBlock(section, d));
      if (padding) w.AddPadding(padding);
    }
    ShapeBlockData shape = SyntheticShapeBlock();
    for (auto& p : shape.meanShape) p[0] += shift;
    w.AddShapeBlock(shape);
    return w;
  }
  // The 103 points a location on the synthetic portrait gives.
  static std::vector<std::pair<int, int>> Locate(LandmarkLibrary& lib) {
    const fixtures::Portrait p = fixtures::SyntheticPortrait();
    int count = 0;
    // A failed location gives an empty list, which a caller can tell from a result by its size.
    if (lib.LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count) != 1) return {};
    LANDMARKINFO out[kPointCount];
    lib.GetLandmarks(out, count);
    std::vector<std::pair<int, int>> points;
    for (const LANDMARKINFO& l : out) points.emplace_back(l.x, l.y);
    return points;
  }
  std::unique_ptr<LandmarkLibrary> lib_ = std::make_unique<LandmarkLibrary>();
  std::vector<std::string> paths_;
};

TEST_F(ModelFileTest, PaddedChainLoadsEveryBlock) {
  // A block takes 32 bytes of header, 2 stages of 12 and 4 features of 68, 328 in all. With 17
  // bytes of padding the next one starts 345 bytes on, an odd distance, so a reader that expected
  // blocks to touch or to be aligned would fail here.
  ModelFileWriter w = Model(30.0, 17);
  ASSERT_EQ(w.BlockOffset(1), w.BlockOffset(0) + 32 + 2 * 12 + 4 * 68 + 17);
  ASSERT_EQ(lib_->Initialize(Save(w).c_str(), 1), 1);
  EXPECT_TRUE(lib_->Ready());
  // Each flag is 1 shifted left by the section index k / 2, so the two detectors of a pair share
  // one.
  const int flags[6] = {1, 1, 2, 2, 4, 4};
  for (int k = 0; k < 6; ++k) {
    PointDetector& d = lib_->Detector(k);
    EXPECT_EQ(d.SectionFlags(), flags[k]);
    EXPECT_DOUBLE_EQ(d.ReferenceDistance(), 30.0);
    // The float constant is widened to double, as the double literal 0.36 differs from it by more
    // than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(d.Ratio(), static_cast<double>(0.36f) / 30.0);
    EXPECT_EQ(d.ScanStepFactor(), 0.0);
    EXPECT_EQ(d.Section(k / 2).windowWidth, 20);
  }
  EXPECT_EQ(lib_->ShapeModel().Data().mean[96][0], 164);
  EXPECT_EQ(lib_->ShapeModel().Data().eigenvalues[0], 9.0f);
}

TEST_F(ModelFileTest, MarkerZeroFailsTheLoadAndKeepsNoDetectorTables) {
  ModelFileWriter w;
  for (int section : {0, 0, 1, 1, 2, 2}) w.AddDetectorBlock(DarkSpotBlock(section));
  ShapeBlockData shape = SyntheticShapeBlock();
  shape.marker = 0;
  w.AddShapeBlock(shape);
  EXPECT_EQ(lib_->Initialize(Save(w).c_str(), 1), 0);
  // The six detector blocks were sound, but a refused file installs none of them.
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(lib_->Detector(k).HasTables()) << k;
  EXPECT_FALSE(lib_->ShapeModel().HasData());
  EXPECT_FALSE(lib_->Ready());
}

TEST_F(ModelFileTest, StagesTakeTheFeaturesInFileOrder) {
  DetectorBlockData b = DarkSpotBlock(0);
  b.features.clear();
  for (int i = 0; i < 8; ++i) {
    FeatureData f;
    // 258 is 256 + 2, so it must load as kind 2, both in block 0 and in block 11 below.
    f.record.kind = i == 5 ? 258 : 2;  // only the low byte of the kind counts
    f.record.x1 = i;
    f.record.w = 2;
    f.record.h = 2;
    f.weight = 100.0 + i;
    b.features.push_back(f);
  }
  // The counts add up to the 8 features: stage 0 takes features 0 to 2 and stage 1 takes 3 to 7,
  // hence the first indices 0 and 3 expected below.
  b.stages = {{3, 0.5}, {5, 1.5}};
  ModelFileWriter w;
  w.AddDetectorBlock(b);
  const std::vector<std::uint8_t>& bytes = w.Bytes();
  std::int64_t offset = 0;
  SectionModel s;
  ASSERT_TRUE(ReadDetectorBlock({bytes.data(), bytes.size()}, offset, 0, s));
  // The reader moves the offset on to where the next block would begin, which for a single block
  // without padding is the end of the data.
  EXPECT_EQ(offset, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(s.stageCount, 2);
  EXPECT_EQ(s.featureCount, 8);
  EXPECT_EQ(s.stageFirstFeature, (std::vector<int>{0, 3}));
  EXPECT_EQ(s.stageFeatureCounts, (std::vector<int>{3, 5}));
  EXPECT_EQ(s.stageThresholds, (std::vector<double>{0.5, 1.5}));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.weights[static_cast<size_t>(i)], 100.0 + i);
    EXPECT_EQ(s.Block(0)[i].x1, i);
  }
  EXPECT_EQ(s.Block(0)[5].kind, 2);
  EXPECT_EQ(s.Block(11)[5].kind, 2);
  // The features are stored once for each scale, one block of 8 after another.
  EXPECT_EQ(s.features.size(), 8u * kScaleCount);
}

// Each case patches one field of detector block 1 (the second block) of a good file.
struct BadField {
  const char* name;
  size_t at;  // offset within the block
  bool isDouble;
  // A double holds every 32-bit integer exactly, so one member serves both kinds of field;
  // isDouble decides whether 8 or 4 bytes are overwritten.
  double value;
};

TEST_F(ModelFileTest, BadCountsAndSizesFailTheLoadAndKeepTheEarlierTables) {
  // NaN needs a case of its own because every ordered comparison with it is false, so a check such
  // as "value <= 0" would let it pass. The stage count of 5 asks for one feature more than the
  // block's 4.
  const BadField cases[] = {
      {"section index", 4, false, 1},     {"window width 0", 8, false, 0},   {"window height", 12, false, 513},
      {"reference 0", 16, true, 0.0},     {"reference NaN", 16, true, NAN},  {"no stages", 24, false, 0},
      {"52 stages", 24, false, 52},       {"3334 features", 28, false, 3334}, {"negative features", 28, false, -1},
      {"stage count past F", 32, false, 5}, {"negative stage count", 32, false, -1},
      {"next offset negative", 0, false, -8}, {"next offset past end", 0, false, 1 << 30},
  };
  for (const BadField& c : cases) {
    SCOPED_TRACE(c.name);
    auto lib = std::make_unique<LandmarkLibrary>();
    // Reference distance 30 marks the tables in use and 50 those of the refused file, so the
    // distance read afterwards tells which were kept.
    ASSERT_EQ(lib->Initialize(Save(Model(30.0)).c_str(), 1), 1);
    ModelFileWriter w = Model(50.0);
    const size_t at = w.BlockOffset(1) + c.at;
    if (c.isDouble) w.PutDouble(at, c.value);
    else w.PutInt32(at, static_cast<std::int32_t>(c.value));
    EXPECT_EQ(lib->Initialize(Save(w).c_str(), 1), 0);
    // Detector 0 read a sound block of the refused file, but none of it was installed.
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(lib->Detector(k).ReferenceDistance(), 30.0) << k;
    // Detector 1 is the one whose block was patched; a header copied before its checks would show
    // here as a width of 0 or a stage count of 0 or 52.
    EXPECT_EQ(lib->Detector(1).Section(0).windowWidth, 20);
    EXPECT_EQ(lib->Detector(1).Section(0).stageCount, 2);
    EXPECT_TRUE(lib->Ready());
  }
}

// One value patched into a good file (reference distance 50, mean face moved): block 1 is the
// second detector block, block 6 the shape block.
struct PatchedValue {
  const char* name;
  size_t block;
  size_t at;  // offset within the block
  enum { Int, Float, Double } type;
  double value;
};

void Patch(ModelFileWriter& w, const PatchedValue& v) {
  const size_t at = w.BlockOffset(v.block) + v.at;
  if (v.type == PatchedValue::Double) {
    w.PutDouble(at, v.value);
  } else if (v.type == PatchedValue::Float) {
    // The float's bit pattern is copied into an integer to be written as 4 bytes. Converting the
    // value instead would lose it, and for NaN or infinity the conversion is undefined.
    const float f = static_cast<float>(v.value);
    std::int32_t bits;
    std::memcpy(&bits, &f, 4);
    w.PutInt32(at, bits);
  } else {
    w.PutInt32(at, static_cast<std::int32_t>(v.value));
  }
}

// Offsets in a dark-spot block (two stages, then 68-byte features) and in the shape block.
constexpr size_t kFeature0 = 32 + 2 * 12;
constexpr size_t kFeature1 = kFeature0 + 68;
// Matrices are stored row by row with a stride of kMatrixDim floats, even where only some of the
// rows and columns are used. The row is widened to size_t before the multiplication.
size_t MatrixAt(size_t matrix, int row, int col) { return matrix + 4 * (static_cast<size_t>(row) * kMatrixDim + col); }

TEST_F(ModelFileTest, NonFiniteOrUnusableValuesAreRefusedAndTheTablesInUseStayWhole) {
  using V = PatchedValue;
  // Finite values such as 1e30 and 1e300 are here because a test for NaN and infinity alone would
  // accept them. Several cases sit on the last cell in use: transposed mode 24 at coordinate 205
  // (2 * 103 - 1), and element 143 of the 144 inverse covariance values of point 102.
  const V cases[] = {
      {"stage threshold NaN", 1, 32 + 4, V::Double, NAN},
      {"stage threshold infinite", 1, 32 + 12 + 4, V::Double, INFINITY},
      {"feature threshold NaN", 1, kFeature0 + 36, V::Float, NAN},
      {"feature threshold 1e30 (flipped exponent)", 1, kFeature1 + 36, V::Float, 1e30},
      {"weight NaN", 1, kFeature0 + 60, V::Double, NAN},
      {"weight 1e300", 1, kFeature1 + 60, V::Double, 1e300},
      {"x1 of 2^30", 1, kFeature0, V::Int, 1 << 30},
      {"y1 negative", 1, kFeature0 + 4, V::Int, -1},
      {"second rectangle past the window", 1, kFeature1 + 8, V::Int, 15},
      {"width 2^30", 1, kFeature1 + 16, V::Int, 1 << 30},
      {"negative height", 1, kFeature0 + 20, V::Int, -6},
      {"mean point of 2^30", 6, kShapeMeanOffset + 96 * 8, V::Int, 1 << 30},
      {"mean point of -2^31", 6, kShapeMeanOffset + 97 * 8, V::Int, INT32_MIN},
      {"mean profile NaN", 6, kShapeProfileOffset + 4 * 7, V::Float, NAN},
      {"eigenvalue infinite", 6, MatrixAt(kShapeEigenOffset, 3, 3), V::Float, INFINITY},
      {"mode NaN", 6, MatrixAt(kShapeModesOffset, 10, 2), V::Float, NAN},
      {"transposed mode 1e20", 6, MatrixAt(kShapeModesTOffset, 24, 205), V::Float, 1e20},
      {"weight off the diagonal NaN", 6, MatrixAt(kShapeWeightsOffset, 5, 6), V::Float, NAN},
      {"inverse covariance NaN", 6, kShapeCovarianceOffset + 4 * (102 * 144 + 143), V::Float, NAN},
  };
  // One library goes through all the cases, so damage done by one refused file would also show in
  // those after it.
  auto lib = std::make_unique<LandmarkLibrary>();
  ASSERT_EQ(lib->Initialize(Save(Model(30.0)).c_str(), 1), 1);
  const auto before = Locate(*lib);
  ASSERT_EQ(before.size(), static_cast<size_t>(kPointCount));
  const int meanX = lib->ShapeModel().Data().mean[0][0];
  for (const V& c : cases) {
    SCOPED_TRACE(c.name);
    // The shift of 7 makes an installed shape block visible as meanX + 7.
    ModelFileWriter w = Model(50.0, 0, 7);
    Patch(w, c);
    EXPECT_EQ(lib->Initialize(Save(w).c_str(), 1), 0);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(lib->Detector(k).ReferenceDistance(), 30.0) << k;
    EXPECT_EQ(lib->ShapeModel().Data().mean[0][0], meanX);
    // Comparing whole locations also covers tables that the two checks above do not look at, such
    // as modes and inverse covariances.
    EXPECT_EQ(Locate(*lib), before);
  }
}

TEST_F(ModelFileTest, ValuesTheModelNeverReadsMayHoldAnything) {
  using V = PatchedValue;
  // Several of these cells lie just past the range in use: mode 25 after modes 0 to 24, profile
  // slot 103 after points 0 to 102, and weight row 206 after coordinates 0 to 205. Refusing them
  // would reject files that work.
  const V cases[] = {
      {"unused floats NaN", 6, kShapeUnusedOffset + 4 * 100, V::Float, NAN},
      {"weight diagonal NaN (replaced at every fit)", 6, MatrixAt(kShapeWeightsOffset, 5, 5), V::Float, NAN},
      {"mode 25 NaN", 6, MatrixAt(kShapeModesOffset, 0, 25), V::Float, NAN},
      {"profile of slot 103 NaN", 6, kShapeProfileOffset + 4 * 103 * 12, V::Float, INFINITY},
      {"weights beyond 206 NaN", 6, MatrixAt(kShapeWeightsOffset, 206, 0), V::Float, NAN},
      {"kind 9 feature (a constant)", 1, kFeature0 + 28, V::Int, 9},
  };
  auto clean = std::make_unique<LandmarkLibrary>();
  ASSERT_EQ(clean->Initialize(Save(Model(50.0)).c_str(), 1), 1);
  const auto expected = Locate(*clean);
  for (const V& c : cases) {
    SCOPED_TRACE(c.name);
    auto lib = std::make_unique<LandmarkLibrary>();
    ModelFileWriter w = Model(50.0);
    Patch(w, c);
    ASSERT_EQ(lib->Initialize(Save(w).c_str(), 1), 1);
    // Only shape patches must leave the location unchanged. The patched feature belongs to
    // detector 1, and a constant feature can change what that detector finds.
    if (c.block == 6) {
      EXPECT_EQ(Locate(*lib), expected);
    }
  }
}

TEST_F(ModelFileTest, ShippedModelPassesTheChecks) {
  const std::string model = std::string(KALYRA_SOURCE_DIR) + "/lankor/model/lankor.dat";
  // The other tests here load synthetic files; this one fails if a limit is made too tight for the
  // real model.
  ASSERT_EQ(lib_->Initialize(model.c_str(), 1), 1);
  EXPECT_TRUE(lib_->Ready());
}

TEST_F(ModelFileTest, TruncatedFilesAreRefusedWithoutACrash) {
  const std::vector<std::uint8_t> whole = Model(30.0).Bytes();
  ModelFileWriter layout = Model(30.0);
  // The cuts fall in an empty file, inside the first integer, in the first header's reference
  // distance, in block 2's stage table, in block 5's first feature, early in the shape block, and
  // one byte before the end.
  const size_t cuts[] = {0, 3, 20, layout.BlockOffset(2) + 40, layout.BlockOffset(5) + 100, layout.BlockOffset(6) + 10,
                         whole.size() - 1};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    auto lib = std::make_unique<LandmarkLibrary>();
    std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(lib->Initialize(SaveBytes(part).c_str(), 1), 0);
    EXPECT_FALSE(lib->Ready());
    // A value no location gives, to show that a refused call leaves the count untouched. The image
    // and face are valid, so only the lack of a model can cause the failure.
    int count = -7;
    std::vector<std::uint8_t> image(100 * 100, 128);
    EXPECT_EQ(lib->LocateLandmarks(image.data(), 100, 100, 8, FACEINFO{10, 10, 80, 80, 1.0}, count), 0);
    EXPECT_EQ(count, -7);
  }
}

TEST_F(ModelFileTest, MissingFileAndNullNameFail) {
  EXPECT_EQ(lib_->Initialize(nullptr, 1), 0);
  EXPECT_EQ(lib_->Initialize("/nonexistent/lankor.dat", 1), 0);
  // A failed load is reported by the return value alone; the error code stays 0.
  EXPECT_EQ(lib_->GetLastError(), 0);
}

TEST_F(ModelFileTest, RepeatedInitializeReplacesTheTablesAndResetsTheStep) {
  ASSERT_EQ(lib_->Initialize(Save(Model(30.0)).c_str(), 1), 1);
  double applied = 0;
  lib_->SetAccuracy(0.95, applied);
  // A successful load discards the accuracy set before it, so a caller has to call SetAccuracy
  // again after each Initialize.
  ASSERT_EQ(lib_->Initialize(Save(Model(44.0)).c_str(), 1), 1);
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(lib_->Detector(k).ReferenceDistance(), 44.0);
    EXPECT_EQ(lib_->Detector(k).ScanStepFactor(), 0.0);
  }
}

}  // namespace
}  // namespace lankor
