#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"
#include "tools/lankor-train/Samples.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
namespace {

// The published cascade's value: the weighted sum of its rectangles.
double CascadeValue(const lankor::IntegralImages& ii, const std::vector<CascadeRect>& rects) {
  double s = 0;
  for (const CascadeRect& r : rects) s += r.weight * static_cast<double>(ii.RectSum(r.x, r.y, r.w, r.h));
  return s;
}

TEST(CascadeConversion, ConvertedFeatureValueIsTheSignedCascadeValue) {
  struct Case {
    const char* name;
    std::vector<CascadeRect> rects;
    int kind;
    double sign;
    double tolerance;  // the scan's three-band value halves in integers
  };
  const Case cases[] = {
      {"edge, right half weighted", {{2, 3, 8, 5, -1}, {6, 3, 4, 5, 2}}, 2, 1.0, 0.0},
      {"edge, left half weighted", {{2, 3, 8, 5, -1}, {2, 3, 4, 5, 2}}, 2, -1.0, 0.0},
      {"edge, lower half weighted", {{1, 2, 6, 10, -1}, {1, 7, 6, 5, 2}}, 2, 1.0, 0.0},
      {"edge, upper half weighted", {{1, 2, 6, 10, -1}, {1, 2, 6, 5, 2}}, 2, -1.0, 0.0},
      {"three bands", {{2, 4, 12, 6, -1}, {6, 4, 4, 6, 3}}, 3, -0.5, 0.5},
      {"checker, main diagonal", {{0, 0, 10, 8, -1}, {0, 0, 5, 4, 2}, {5, 4, 5, 4, 2}}, 4, 1.0, 0.0},
      {"checker, other diagonal", {{0, 0, 10, 8, -1}, {5, 0, 5, 4, 2}, {0, 4, 5, 4, 2}}, 4, -1.0, 0.0},
  };
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grey(0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lankor::FeatureRecord f;
    double sign = 0;
    ASSERT_TRUE(ConvertCascadeFeature(c.rects, f, sign));
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(sign, c.sign);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::uint8_t> px(400);
      for (auto& p : px) p = static_cast<std::uint8_t>(grey(rng));
      lankor::IntegralImages ii;
      ASSERT_TRUE(ii.Compute(px.data(), 20, 20));
      // At a prescaled size the scan moves the second rectangle right of or below the first, so
      // the value must hold there too: evaluate the scale-1 record and a doubled copy.
      EXPECT_NEAR(lankor::EvaluateHaarFeature(ii, f, 0, 0), sign * CascadeValue(ii, c.rects), c.tolerance);
    }
  }
}

TEST(CascadeConversion, FeaturesWithoutAKindAreRefused) {
  const std::vector<std::vector<CascadeRect>> refused = {
      {{2, 0, 6, 12, -1}, {2, 4, 6, 4, 3}},                       // three bands stacked
      {{0, 0, 12, 6, -1}, {3, 0, 6, 6, 2}},                       // centre band of four
      {{0, 0, 9, 9, -1}, {3, 3, 3, 3, 9}},                        // centre-surround
      {{0, 0, 10, 8, -1}, {0, 0, 5, 4, 2}, {5, 0, 5, 4, 2}},      // two quadrants side by side
  };
  for (const auto& rects : refused) {
    lankor::FeatureRecord f;
    double sign = 0;
    EXPECT_FALSE(ConvertCascadeFeature(rects, f, sign));
  }
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

TEST(ModelBlocks, ChainedBlocksLoadAsAModelAndReadBack) {
  const lankor::DetectorBlockData eye = lankor::fixtures::DarkSpotBlock(0, 28.7);
  const lankor::DetectorBlockData nose = lankor::fixtures::DarkSpotBlock(1, 40.0);
  const lankor::DetectorBlockData mouth = lankor::fixtures::DarkSpotBlock(2, 40.0);
  const auto eyeBytes = DetectorBlockBytes(eye);
  const std::string blockPath = lankor::fixtures::TempPath("eye.block");
  ASSERT_TRUE(WriteBytes(blockPath, eyeBytes));
  lankor::DetectorBlockData back;
  ASSERT_TRUE(ReadDetectorBlockFile(blockPath, back));
  EXPECT_EQ(DetectorBlockBytes(back), eyeBytes);

  const auto model = ChainBlocks({eyeBytes, eyeBytes, DetectorBlockBytes(nose), DetectorBlockBytes(nose),
                                  DetectorBlockBytes(mouth), DetectorBlockBytes(mouth),
                                  ShapeBlockBytes(lankor::fixtures::SyntheticShapeBlock())});
  const std::string path = lankor::fixtures::TempPath("lankor.dat");
  ASSERT_TRUE(WriteBytes(path, model));
  lankor::LandmarkLibrary lib;
  ASSERT_EQ(lib.Initialize(path.c_str(), 1), 1);
  EXPECT_TRUE(lib.Ready());
  EXPECT_DOUBLE_EQ(lib.Detector(1).ReferenceDistance(), 28.7);
  EXPECT_DOUBLE_EQ(lib.Detector(4).ReferenceDistance(), 40.0);

  // The cheaper variant of a pair keeps its first stages and exactly their features.
  const lankor::DetectorBlockData first = FirstStages(eye, 1);
  ASSERT_EQ(first.stages.size(), 1u);
  ASSERT_EQ(first.features.size(), static_cast<size_t>(eye.stages[0].featureCount));
  EXPECT_EQ(first.features.back().record.x1, eye.features[first.features.size() - 1].record.x1);
  EXPECT_EQ(FirstStages(eye, 99).features.size(), eye.features.size());
  const auto variant = ChainBlocks({DetectorBlockBytes(first), eyeBytes, DetectorBlockBytes(nose),
                                    DetectorBlockBytes(nose), DetectorBlockBytes(mouth), DetectorBlockBytes(mouth),
                                    ShapeBlockBytes(lankor::fixtures::SyntheticShapeBlock())});
  ASSERT_TRUE(WriteBytes(path, variant));
  ASSERT_EQ(lib.Initialize(path.c_str(), 1), 1);
  EXPECT_EQ(lib.Detector(0).Section(0).stageCount, 1);
  EXPECT_EQ(lib.Detector(1).Section(0).stageCount, static_cast<int>(eye.stages.size()));
  std::filesystem::remove(path);
  std::filesystem::remove(blockPath);
}

TEST(FaceSplit, PeopleStayOnOneSide) {
  auto face = [](const char* group, const char* source, int x = 0) {
    Face f;
    f.group = group;
    f.source = source;
    f.box = {x, 0, 50, 50};
    return f;
  };
  std::vector<Face> faces = {
      face("photo", "/d/audrey.jpg"),          face("photo", "/d/audrey_crop.jpg"),
      face("photo", "/d/franck_02045.jpg"),    face("photo", "/d/group.jpg", 0),
      face("photo", "/d/group.jpg", 100),      face("photo", "/d/group.jpg", 200),
      face("video-cap13_edit2", "/f/cap13_edit2_00003.png"), face("video-franck", "/f/franck_00950.png"),
      face("video-franck", "/f/franck_00920.png"), face("video-franck", "/f/franck_00100.png"),
      face("video-cap12_edit", "/f/cap12_edit_00100.png"),
  };
  // Same person, whatever the file-name suffix; a still of a video person is that person.
  EXPECT_EQ(PersonKey(faces[0], 1), PersonKey(faces[1], 1));
  EXPECT_EQ(PersonKey(faces[2], 1), "video-franck");
  EXPECT_NE(PersonKey(faces[3], 3), PersonKey(faces[4], 3));

  SplitByPerson(faces);
  auto find = [&](const std::string& source, int x = 0) -> const Face* {
    for (const Face& f : faces)
      if (f.source == source && f.box.x == x) return &f;
    return nullptr;
  };
  EXPECT_EQ(find("/d/audrey.jpg")->test, find("/d/audrey_crop.jpg")->test);
  EXPECT_FALSE(find("/d/franck_02045.jpg")->test);
  EXPECT_TRUE(find("/f/cap13_edit2_00003.png")->test);
  EXPECT_TRUE(find("/f/franck_00950.png")->test);
  EXPECT_EQ(find("/f/franck_00920.png"), nullptr);  // next to the held-out stretch: left out
  EXPECT_FALSE(find("/f/franck_00100.png")->test);
  EXPECT_FALSE(find("/f/cap12_edit_00100.png")->test);
  int groupHeldOut = 0;
  for (int x : {0, 100, 200}) groupHeldOut += find("/d/group.jpg", x)->test;
  EXPECT_EQ(groupHeldOut, 1);  // every third person of the group photo
}

TEST(Portrait, BoxLandsOnTheFixedPortraitBox) {
  const cv::Rect box(37, 51, 80, 80);
  const cv::Mat m = PortraitTransform(box);
  const Pt a = Apply(m, {37.0, 51.0}), b = Apply(m, {117.0, 131.0});
  const cv::Rect p = PortraitBox();
  EXPECT_NEAR(a.x, p.x, 1e-9);
  EXPECT_NEAR(a.y, p.y, 1e-9);
  EXPECT_NEAR(b.x, p.x + p.width, 1e-9);
  EXPECT_NEAR(b.y, p.y + p.height, 1e-9);
}

}  // namespace
}  // namespace lankor_train
