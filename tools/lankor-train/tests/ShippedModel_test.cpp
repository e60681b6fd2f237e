/*
 * Loads the model file from the source tree through the real library, compares it with the copy in
 * the runtime folder, then locates landmarks on a synthetic portrait with it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace {

// A file that does not open comes back empty, so a missing runtime copy shows up as a mismatch
// with the loaded model.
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
  // The array holds nothing meaningful until this call succeeds, so a failure must end the test
  // before the loop reads it.
  ASSERT_EQ(lib.GetLandmarks(points, count), 1);
  for (const LANDMARKINFO& q : points) {
    EXPECT_GE(q.x, 0);
    EXPECT_LT(q.x, p.width);
    EXPECT_GE(q.y, 0);
    EXPECT_LT(q.y, p.height);
  }
}

}  // namespace
