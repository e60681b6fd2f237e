#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedModel, LoadsWholeAndIsInTheProgramFolder) {
  const std::string model = std::string(KALYRA_SOURCE_DIR) + "/lankor/model/lankor.dat";
  lankor::LandmarkLibrary lib;
  ASSERT_EQ(lib.Initialize(model.c_str(), 1), 1);
  ASSERT_TRUE(lib.Ready());
  // Each detector pair shares its section: eye, nose, mouth corner.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(lib.Detector(k).SectionFlags(), 1 << (k / 2)) << k;
  EXPECT_EQ(Bytes(std::string(KALYRA_RUNTIME_DIR) + "/lankor.dat"), Bytes(model));

  // A location on a drawn face keeps every point on the image.
  const lankor::fixtures::Portrait p = lankor::fixtures::SyntheticPortrait();
  int count = 0;
  ASSERT_EQ(lib.LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 1);
  LANDMARKINFO points[LANKOR_POINT_COUNT];
  ASSERT_EQ(lib.GetLandmarks(points, count), 1);
  for (const LANDMARKINFO& q : points) {
    EXPECT_GE(q.x, 0);
    EXPECT_LT(q.x, p.width);
    EXPECT_GE(q.y, 0);
    EXPECT_LT(q.y, p.height);
  }

  // Each location averages the image's and its mirror image's, so a location of the mirror image
  // is the mirror of the location (but for the rounding to whole pixels).
  std::vector<std::uint8_t> flipped(p.pixels.size());
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) flipped[y * p.width + x] = p.pixels[y * p.width + p.width - 1 - x];
  const FACEINFO face{p.width - p.face.x - p.face.width, p.face.y, p.face.width, p.face.height, 1};
  ASSERT_EQ(lib.LocateLandmarks(flipped.data(), p.width, p.height, 8, face, count), 1);
  LANDMARKINFO mirrored[LANKOR_POINT_COUNT];
  ASSERT_EQ(lib.GetLandmarks(mirrored, count), 1);
  const auto& to = lankor::MirroredPoints();
  for (int i = 0; i < LANKOR_POINT_COUNT; ++i) {
    EXPECT_NEAR(points[i].x, p.width - 1 - mirrored[to[i]].x, 1) << i;
    EXPECT_EQ(points[i].y, mirrored[to[i]].y) << i;
  }
}

}  // namespace
