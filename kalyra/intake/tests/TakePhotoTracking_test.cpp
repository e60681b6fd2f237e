/*
 * These tests cover the number work of live face tracking: averaging landmarks over frames while
 * the face holds still, checking and scaling them, and mapping slider positions to device values.
 * The averager is the only part with state; each Add compares the new face box with the last one
 * and then either averages or restarts. Its fields are open, so some tests set the count and
 * average directly instead of feeding thousands of frames.
 */
#include "kalyra/intake/TakePhotoTracking.h"

#include <gtest/gtest.h>

namespace {

// Gives every landmark the same position, so checking a single index is enough to follow the
// average.
LandmarkSet Filled(int x, int y) {
  LandmarkSet s;
  for (POINT& p : s) p = POINT{x, y};
  return s;
}

TEST(LandmarkAverage, AStillFaceAveragesAndAMoveRestarts) {
  LandmarkAverager a;
  // The first frame is a move from the empty box: nothing is averaged yet.
  a.Add(Filled(10, 10), FaceBox{100, 80, 50, 50});
  EXPECT_EQ(a.averageCount, 0);
  EXPECT_EQ(a.averageLandmarks[0].x, -1);
  // The first still frame is copied exactly.
  a.Add(Filled(21, 31), FaceBox{104, 84, 50, 50});
  EXPECT_EQ(a.averageCount, 1);
  EXPECT_EQ(a.averageLandmarks[84].x, 21);
  EXPECT_EQ(a.averageLandmarks[84].y, 31);
  // 4 pixels in x and in y still averages: (1 * 21 + 26) / 2 = 23.5 -> 23.
  a.Add(Filled(26, 34), FaceBox{108, 88, 50, 50});
  EXPECT_EQ(a.averageCount, 2);
  EXPECT_EQ(a.averageLandmarks[0].x, 23);
  EXPECT_EQ(a.averageLandmarks[0].y, 32);
  // 5 pixels in one direction restarts; the average stays for this frame.
  a.Add(Filled(90, 90), FaceBox{113, 88, 50, 50});
  EXPECT_EQ(a.averageCount, 0);
  EXPECT_EQ(a.averageLandmarks[0].x, 23);
  // The box was updated by the restarting frame, so this one counts as still. With a count of 0
  // the old average of 23 has no weight, and 90 is taken as it is.
  a.Add(Filled(90, 90), FaceBox{113, 88, 50, 50});
  EXPECT_EQ(a.averageCount, 1);
  EXPECT_EQ(a.averageLandmarks[0].x, 90);
}

TEST(LandmarkAverage, TruncatesTowardZeroOnNegativeAverages) {
  LandmarkAverager a;
  a.averageCount = 1;
  a.averageLandmarks = Filled(-1, -1);
  // An empty box equals that of a new averager, so the frame counts as still and the preset count
  // of 1 is used: (-1 + 0) / 2 and (-1 - 2) / 2.
  a.Add(Filled(0, -2), FaceBox{});
  EXPECT_EQ(a.averageLandmarks[0].x, 0);   // -0.5 -> 0
  EXPECT_EQ(a.averageLandmarks[0].y, -1);  // -1.5 -> -1
}

TEST(LandmarkAverage, TheCountWrapsAt4000) {
  LandmarkAverager a;
  a.averageCount = 3999;
  a.averageLandmarks = Filled(50, 50);
  a.Add(Filled(50, 50), FaceBox{});
  EXPECT_EQ(a.averageCount, 4000);
  // At 4000 the next frame only resets the count. Its landmarks are not mixed in, so the average
  // stays 50 despite the 70.
  a.Add(Filled(70, 70), FaceBox{});
  EXPECT_EQ(a.averageCount, 0);
  EXPECT_EQ(a.averageLandmarks[0].x, 50);
}

TEST(LandmarkValidation, TheHalfFrameEdgesAreInside) {
  struct Case {
    POINT p;
    bool valid;
  } cases[] = {{{0, 0}, true},    {{320, 240}, true}, {{321, 100}, false},
               {{100, 241}, false}, {{-1, 100}, false}, {{100, -1}, false}};
  for (const Case& c : cases) {
    LandmarkSet s = Filled(100, 100);
    // One bad point among otherwise valid ones is enough to reject the set.
    s[42] = c.p;
    EXPECT_EQ(ValidateLandmarks(s, 640, 480), c.valid) << c.p.x << "," << c.p.y;
  }
  // Odd frame sizes halve by integer division.
  LandmarkSet s = Filled(0, 0);
  // 641 / 2 is 320, so x = 320 still lies on the inclusive edge.
  s[0] = POINT{320, 0};
  EXPECT_TRUE(ValidateLandmarks(s, 641, 481));
}

TEST(LandmarkValidation, DisplayPointsAreTwiceTheHalfSizePoints) {
  LandmarkSet s = Filled(7, 9);
  // Negative coordinates are scaled like any others, so -1 does not survive as a marker.
  s[3] = POINT{-1, -1};
  const LandmarkSet d = ScaleLandmarks(s, 2.0f, 2.0f);
  EXPECT_EQ(d[0].x, 14);
  EXPECT_EQ(d[0].y, 18);
  EXPECT_EQ(d[3].x, -2);
}

TEST(AmplifierMapping, SliderEndsMapOntoTheDeviceRange) {
  struct Case {
    int index, position;
    // Positions are twentieths of the range. Index 0 starts from the minimum, while index 1 takes
    // maximum * position / 20 alone: 100 / 20 = 5 even with a minimum of 10. Fractions are cut
    // toward zero, also for negative results.
    long minimum, maximum, expected;
  } cases[] = {
      {0, 20, -64, 64, 64},  {0, 1, -64, 64, -57},  // -64 + 128 / 20 = -57.6 -> -57
      {1, 20, 0, 64, 64},    {1, 1, 0, 64, 3},      // 3.2 -> 3
      {2, 20, 0, 128, 128},  {2, 1, 0, 128, 6},     // 6.4 -> 6
      {1, 1, 10, 100, 5},                           // contrast ignores the minimum
      {0, 10, 0, 255, 127},                         // 127.5 -> 127
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmplifierValue(c.index, c.position, c.minimum, c.maximum), c.expected)
        << c.index << " at " << c.position;
}

}  // namespace
