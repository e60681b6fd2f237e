// Reading the model file: the block chain, the split of stages and features, and refusing bad
// files without a crash while keeping the tables read before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

using fixtures::DarkSpotBlock;
using fixtures::SyntheticShapeBlock;

class ModelFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }
  std::string Save(const ModelFileWriter& w) {
    paths_.push_back(fixtures::TempPath("model.dat"));
    EXPECT_TRUE(w.Save(paths_.back()));
    return paths_.back();
  }
  std::string SaveBytes(const std::vector<std::uint8_t>& bytes) {
    ModelFileWriter w;
    w.MutableBytes() = bytes;
    return Save(w);
  }
  // A full model whose detectors carry reference distance `d` (to tell two files apart).
  static ModelFileWriter Model(double d, size_t padding = 0) {
    ModelFileWriter w;
    for (int section : {0, 0, 1, 1, 2, 2}) {
      w.AddDetectorBlock(DarkSpotBlock(section, d));
      if (padding) w.AddPadding(padding);
    }
    w.AddShapeBlock(SyntheticShapeBlock());
    return w;
  }
  std::unique_ptr<LandmarkLibrary> lib_ = std::make_unique<LandmarkLibrary>();
  std::vector<std::string> paths_;
};

TEST_F(ModelFileTest, PaddedChainLoadsEveryBlock) {
  ModelFileWriter w = Model(30.0, 17);
  ASSERT_EQ(w.BlockOffset(1), w.BlockOffset(0) + 32 + 2 * 12 + 4 * 68 + 17);
  ASSERT_EQ(lib_->Initialize(Save(w).c_str(), 1), 1);
  EXPECT_TRUE(lib_->Ready());
  const int flags[6] = {1, 1, 2, 2, 4, 4};
  for (int k = 0; k < 6; ++k) {
    PointDetector& d = lib_->Detector(k);
    EXPECT_EQ(d.SectionFlags(), flags[k]);
    EXPECT_DOUBLE_EQ(d.ReferenceDistance(), 30.0);
    EXPECT_DOUBLE_EQ(d.Ratio(), static_cast<double>(0.36f) / 30.0);
    EXPECT_EQ(d.ScanStepFactor(), 0.0);
    EXPECT_EQ(d.Section(k / 2).windowWidth, 20);
  }
  EXPECT_EQ(lib_->ShapeModel().Data().mean[96][0], 164);
  EXPECT_EQ(lib_->ShapeModel().Data().eigenvalues[0], 9.0f);
}

TEST_F(ModelFileTest, MarkerZeroFailsAfterTheSixDetectors) {
  ModelFileWriter w;
  for (int section : {0, 0, 1, 1, 2, 2}) w.AddDetectorBlock(DarkSpotBlock(section));
  ShapeBlockData shape = SyntheticShapeBlock();
  shape.marker = 0;
  w.AddShapeBlock(shape);
  EXPECT_EQ(lib_->Initialize(Save(w).c_str(), 1), 0);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(lib_->Detector(k).HasTables()) << k;
  EXPECT_FALSE(lib_->ShapeModel().HasData());
  EXPECT_FALSE(lib_->Ready());
}

TEST_F(ModelFileTest, StagesTakeTheFeaturesInFileOrder) {
  DetectorBlockData b = DarkSpotBlock(0);
  b.features.clear();
  for (int i = 0; i < 8; ++i) {
    FeatureData f;
    f.record.kind = i == 5 ? 258 : 2;  // only the low byte of the kind counts
    f.record.x1 = i;
    f.record.w = 2;
    f.record.h = 2;
    f.weight = 100.0 + i;
    b.features.push_back(f);
  }
  b.stages = {{3, 0.5}, {5, 1.5}};
  ModelFileWriter w;
  w.AddDetectorBlock(b);
  const std::vector<std::uint8_t>& bytes = w.Bytes();
  std::int64_t offset = 0;
  SectionModel s;
  ASSERT_TRUE(ReadDetectorBlock({bytes.data(), bytes.size()}, offset, 0, s));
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
  EXPECT_EQ(s.features.size(), 8u * kScaleCount);
}

// Each case patches one field of detector block 1 (the second block) of a good file.
struct BadField {
  const char* name;
  size_t at;  // offset within the block
  bool isDouble;
  double value;
};

TEST_F(ModelFileTest, BadCountsAndSizesFailTheLoadAndKeepTheEarlierTables) {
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
    ASSERT_EQ(lib->Initialize(Save(Model(30.0)).c_str(), 1), 1);
    ModelFileWriter w = Model(50.0);
    const size_t at = w.BlockOffset(1) + c.at;
    if (c.isDouble) w.PutDouble(at, c.value);
    else w.PutInt32(at, static_cast<std::int32_t>(c.value));
    EXPECT_EQ(lib->Initialize(Save(w).c_str(), 1), 0);
    // Detector 0 read the new file; the refused block did not touch detector 1.
    const bool nextOffsetCase = c.at == 0;
    EXPECT_DOUBLE_EQ(lib->Detector(0).ReferenceDistance(), 50.0);
    EXPECT_DOUBLE_EQ(lib->Detector(1).ReferenceDistance(), nextOffsetCase ? 50.0 : 30.0);
    EXPECT_EQ(lib->Detector(1).Section(0).windowWidth, 20);
    EXPECT_EQ(lib->Detector(1).Section(0).stageCount, 2);
    EXPECT_TRUE(lib->Ready());
  }
}

TEST_F(ModelFileTest, TruncatedFilesAreRefusedWithoutACrash) {
  const std::vector<std::uint8_t> whole = Model(30.0).Bytes();
  ModelFileWriter layout = Model(30.0);
  const size_t cuts[] = {0, 3, 20, layout.BlockOffset(2) + 40, layout.BlockOffset(5) + 100, layout.BlockOffset(6) + 10,
                         whole.size() - 1};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    auto lib = std::make_unique<LandmarkLibrary>();
    std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(lib->Initialize(SaveBytes(part).c_str(), 1), 0);
    EXPECT_FALSE(lib->Ready());
    int count = -7;
    std::vector<std::uint8_t> image(100 * 100, 128);
    EXPECT_EQ(lib->LocateLandmarks(image.data(), 100, 100, 8, FACEINFO{10, 10, 80, 80, 1.0}, count), 0);
    EXPECT_EQ(count, -7);
  }
}

TEST_F(ModelFileTest, MissingFileAndNullNameFail) {
  EXPECT_EQ(lib_->Initialize(nullptr, 1), 0);
  EXPECT_EQ(lib_->Initialize("/nonexistent/lankor.dat", 1), 0);
  EXPECT_EQ(lib_->GetLastError(), 0);
}

TEST_F(ModelFileTest, RepeatedInitializeReplacesTheTablesAndResetsTheStep) {
  ASSERT_EQ(lib_->Initialize(Save(Model(30.0)).c_str(), 1), 1);
  double applied = 0;
  lib_->SetAccuracy(0.95, applied);
  ASSERT_EQ(lib_->Initialize(Save(Model(44.0)).c_str(), 1), 1);
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(lib_->Detector(k).ReferenceDistance(), 44.0);
    EXPECT_EQ(lib_->Detector(k).ScanStepFactor(), 0.0);
  }
}

}  // namespace
}  // namespace lankor
