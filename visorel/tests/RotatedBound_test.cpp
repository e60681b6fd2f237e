// The rotated detection merges up to three lists into the caller's array: it never writes more
// records than the array holds.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "visorel.h"
#include "visorel/src/Rotation.h"

using namespace visorel;
using namespace visorel_test;

namespace {

TEST(RotatedBound, MergedListsStopAtTheCapacity) {
  std::unique_ptr<void, AlignedDeleter> mem(cv1::AlignedAlloc(VISOREL_FRONTAL_CASCADE_BYTES));
  auto* cascade = static_cast<CvHidHaarClassifierCascade*>(mem.get());
  AdaBoostFaceDector(true, cascade);

  // Three faces side by side, as a 3-channel picture.
  Image grey(cvCreateImage(cvSize(480, 160), IPL_DEPTH_8U, 1));
  for (int k = 0; k < 3; ++k) {
    Image face = SyntheticFace(160, 160, 80, 80, 80);
    cvSetImageROI(grey.get(), cvRect(160 * k, 0, 160, 160));
    cvCopy(face.get(), grey.get());
  }
  cvResetImageROI(grey.get());
  Image colour(cvCreateImage(cvSize(480, 160), IPL_DEPTH_8U, 3));
  cvCvtColor(grey.get(), colour.get(), CV_GRAY2BGR);

  // Angle 360 makes the third pass an upright one, which finds the three faces.
  FACERECTANGLE all[VISOREL_MAX_FACES];
  int count = -1;
  bool found[3] = {false, false, false};
  ASSERT_TRUE(DetectFacesRotated(colour.get(), 1, 10000, cascade, count, all, VISOREL_MAX_FACES, true, 360, 90, found));
  ASSERT_TRUE(found[1]);
  ASSERT_GE(count, 3);

  const FACERECTANGLE guard = {-7, -7, -7, -7};
  struct Case {
    int capacity;
  } cases[] = {{0}, {1}, {2}};
  for (const Case& c : cases) {
    FACERECTANGLE out[4] = {guard, guard, guard, guard};
    int n = -1;
    bool again[3] = {false, false, false};
    ASSERT_TRUE(DetectFacesRotated(colour.get(), 1, 10000, cascade, n, out, c.capacity, true, 360, 90, again));
    EXPECT_EQ(n, c.capacity);
    EXPECT_TRUE(again[1]);  // found flags still tell what each pass saw
    for (int k = 0; k < c.capacity; ++k) EXPECT_EQ(out[k].x, all[k].x) << c.capacity << " " << k;
    for (int k = c.capacity; k < 4; ++k) EXPECT_EQ(out[k].x, -7) << c.capacity << " " << k;
  }
}

}  // namespace
