// The facial-point detectors: expected points of a face box, the small-box and crop fall-backs,
// the mirrored search, the different handling of missed points per section, and GetPoints.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>
#include "lankor/src/engine/PointDetector.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

SectionModel DarkSpot(int section, double d = 36.0) {
  ModelFileWriter w;
  w.AddDetectorBlock(fixtures::DarkSpotBlock(section, d));
  std::int64_t offset = 0;
  SectionModel s;
  EXPECT_TRUE(ReadDetectorBlock({w.Bytes().data(), w.Bytes().size()}, offset, section, s));
  return s;
}

// An eye section that answers only on a dark band as wide as its 20 x 20 window: the band must
// lie darker than the light above and below it at the window's left, middle and right.
SectionModel WideSpot(float t = 2.0f) {
  DetectorBlockData b;
  b.section = 0;
  b.referenceDistance = 36.0;
  for (int x : {7, 1, 13}) {
    b.features.push_back(fixtures::Pair(x, 1, x, 7, -t, 0));   // middle - top < -t sigma
    b.features.push_back(fixtures::Pair(x, 7, x, 13, t, 1));   // bottom - middle > t sigma
  }
  b.stages = {{2, 1.5}, {4, 3.5}};
  ModelFileWriter w;
  w.AddDetectorBlock(b);
  std::int64_t offset = 0;
  SectionModel s;
  EXPECT_TRUE(ReadDetectorBlock({w.Bytes().data(), w.Bytes().size()}, offset, 0, s));
  return s;
}

PointDetector Detector(int section, double d = 36.0) {
  PointDetector p;
  p.SetSection(section, DarkSpot(section, d));
  p.SetScanStepFactor(1.0 - 0.95);
  return p;
}

// A light image with dark spots at the given points, `width` times as wide as high.
std::vector<std::uint8_t> Spots(int W, int H, const std::vector<IntPoint>& spots, int radius = 6, double width = 1.0) {
  std::vector<std::uint8_t> img(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      int v = 200 + ((x * 7 + y * 13) % 5) - 2;
      for (const IntPoint& s : spots) {
        const double dx = (x - s.x) / width, dy = y - s.y;
        if (dx * dx + dy * dy <= radius * radius) v = 40;
      }
      img[static_cast<size_t>(y) * W + x] = static_cast<std::uint8_t>(v);
    }
  return img;
}

const std::vector<IntPoint> kExpected100 = {{230, 88}, {266, 87}, {243, 106}, {254, 106}, {230, 133}, {269, 133}};

TEST(PointDetectorTest, ExpectedPointsOfA100PixelBox) {
  // The mouth section sends any miss to the fall-back, which places every slot where expected.
  PointDetector p = Detector(2);
  const std::vector<std::uint8_t> flat(400 * 300, 128);
  p.DetectInFaceBox(PlainImage(flat.data(), 400, 300), 200, 50, 299, 149);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(p.Found(i), kExpected100[i]) << i;
    EXPECT_EQ(p.Score(i), 1.0);
  }
}

TEST(PointDetectorTest, ScaleRangeAroundTheWindowScale) {
  int smin = 0, smax = 0;
  PointDetector::ScaleRange(1.5625, smin, smax);  // L = 2.5: scales 1, 2, 3 (smax is excluded)
  EXPECT_EQ(smin, 1);
  EXPECT_EQ(smax, 4);
  EXPECT_NEAR(PointDetector::WindowScale(201, 36.0), 2.01, 1e-6);
  PointDetector::ScaleRange(0.5, smin, smax);  // L = -2.6: truncation toward zero
  EXPECT_EQ(smin, -3);
  EXPECT_EQ(smax, 0);
}

TEST(PointDetectorTest, BoxUnder64PixelsFallsBackWithoutScanning) {
  PointDetector p = Detector(0);
  // Dark spots right at the expected eyes would be found by a scan.
  const std::vector<std::uint8_t> img = Spots(300, 300, {{118, 124}, {141, 123}});
  p.DetectInFaceBox(PlainImage(img.data(), 300, 300), 100, 100, 162, 162);
  EXPECT_EQ(p.Found(0), (IntPoint{100 + 18, 100 + 24}));
  EXPECT_EQ(p.Found(5), (IntPoint{100 + 44, 100 + 52}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.Score(i), 1.0);
}

TEST(PointDetectorTest, EyesAreFoundOnBothSidesTheRightOneMirrored) {
  PointDetector p = Detector(0);
  // Box 201 wide at (100, 80): the spots sit a few pixels off the expected eye points.
  const IntPoint left{155, 162}, right{236, 158};
  const std::vector<std::uint8_t> img = Spots(400, 400, {left, right});
  p.DetectInFaceBox(PlainImage(img.data(), 400, 400), 100, 80, 300, 280);
  EXPECT_NEAR(p.Found(0).x, left.x, 2);
  EXPECT_NEAR(p.Found(0).y, left.y, 2);
  EXPECT_NEAR(p.Found(1).x, right.x, 2);
  EXPECT_NEAR(p.Found(1).y, right.y, 2);
  EXPECT_EQ(p.Score(0), 10.0);
  EXPECT_EQ(p.Score(1), 10.0);
  EXPECT_EQ(p.Found(2), (IntPoint{-1, -1}));  // not this detector's section
  EXPECT_EQ(p.Score(2), -1.0);
}

TEST(PointDetectorTest, MissedEyeTakesItsExpectedPosition) {
  PointDetector p = Detector(0);
  const std::vector<std::uint8_t> img = Spots(400, 400, {{155, 162}});
  p.DetectInFaceBox(PlainImage(img.data(), 400, 400), 100, 80, 300, 280);
  EXPECT_NEAR(p.Found(0).x, 155, 2);
  EXPECT_EQ(p.Found(1), (IntPoint{100 + 132, 80 + 76}));
  EXPECT_LT(p.Score(1), 10.0);
}

TEST(PointDetectorTest, AnEyeNarrowerThanTheWindowsIsLeftToTheCascadesFallBack) {
  // The far eye of a turned head, too narrow for the windows: no window passes every stage, so the
  // eye takes the fall-back pass's answer and its score, and its box is not looked at again.
  const IntPoint left{151, 160}, right{241, 157};
  const std::vector<std::uint8_t> narrow = Spots(400, 400, {left, right}, 4, 2.0);
  PointDetector p;
  p.SetSection(0, WideSpot(40.0f));
  p.SetScanStepFactor(1.0 - 0.95);
  p.DetectInFaceBox(PlainImage(narrow.data(), 400, 400), 100, 80, 300, 280);
  // Slot 0's box (80 x 80 at (120, 118)) scanned on its own gives the same answer and score.
  std::vector<std::uint8_t> crop;
  ASSERT_TRUE(PlainImage(narrow.data(), 400, 400).Crop(120, 118, 199, 197, crop));
  PointDetector alone;
  alone.SetSection(0, WideSpot(40.0f));
  alone.SetScanStepFactor(1.0 - 0.95);
  IntPoint found;
  int smin = 0, smax = 0;
  PointDetector::ScaleRange(PointDetector::WindowScale(201, 36.0), smin, smax);
  const bool scanned = alone.ScanRegion(crop.data(), 80, 80, kEyeFlag, 0, smin, smax, found);
  EXPECT_LT(alone.Score(0), 10.0);
  EXPECT_EQ(p.Score(0), alone.Score(0));
  const IntPoint expected = scanned ? IntPoint{120 + found.x, 118 + found.y} : IntPoint{100 + 60, 80 + 78};
  EXPECT_EQ(p.Found(0), expected);
  EXPECT_LT(p.Score(1), 10.0);
}

TEST(PointDetectorTest, NoseMissOnTheLeftFallsBackOnTheRightKeepsTheLeft) {
  // Box 201 wide at (100, 80): nose slot 2 searches x 150..225, slot 3 x 170..245.
  const int spotY = 80 + 114;
  {
    PointDetector p = Detector(1);
    const std::vector<std::uint8_t> img = Spots(400, 400, {{172, spotY}});  // only slot 2's box holds it whole
    p.DetectInFaceBox(PlainImage(img.data(), 400, 400), 100, 80, 300, 280);
    EXPECT_NEAR(p.Found(2).x, 172, 2);
    EXPECT_EQ(p.Score(2), 10.0);
    EXPECT_EQ(p.Found(3), (IntPoint{100 + 108, 80 + 114}));
  }
  {
    PointDetector p = Detector(1);
    const std::vector<std::uint8_t> img = Spots(400, 400, {{238, spotY}});  // only in slot 3's box
    p.DetectInFaceBox(PlainImage(img.data(), 400, 400), 100, 80, 300, 280);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.Score(i), 1.0);
    EXPECT_EQ(p.Found(3), (IntPoint{100 + 108, 80 + 114}));
  }
}

TEST(PointDetectorTest, SearchBoxBelowTheImageFallsBack) {
  PointDetector p = Detector(2);
  // Mouth boxes reach below row 0.84 * 201 + half their height: cut the image just above that.
  const std::vector<std::uint8_t> img = Spots(400, 280, {{160, 248}, {240, 248}});
  p.DetectInFaceBox(PlainImage(img.data(), 400, 280), 100, 80, 300, 280);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.Score(i), 1.0);
  const std::vector<std::uint8_t> taller = Spots(400, 320, {{160, 248}, {240, 248}});
  p.DetectInFaceBox(PlainImage(taller.data(), 400, 320), 100, 80, 300, 280);
  EXPECT_EQ(p.Score(4), 10.0);
  EXPECT_NEAR(p.Found(5).x, 240, 2);
}

TEST(PointDetectorTest, EnlargedImageEqualsTheWholeResampledImage) {
  const int sw = 37, sh = 23, dw = 91, dh = 50;
  std::vector<std::uint8_t> src(sw * sh);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>((i * 37) % 251);
  std::vector<std::uint8_t> whole(dw * dh);
  ASSERT_TRUE(ResizeBilinear(src.data(), whole.data(), sw, sh, dw, dh));
  EnlargedImage lazy(src.data(), sw, sh, dw, dh);
  std::vector<std::uint8_t> crop;
  ASSERT_TRUE(lazy.Crop(60, 30, 90, 49, crop));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 31; ++x) ASSERT_EQ(crop[y * 31 + x], whole[(30 + y) * dw + 60 + x]) << x << "," << y;
  EXPECT_FALSE(lazy.Crop(60, 30, 91, 49, crop));
  EXPECT_FALSE(lazy.Crop(-1, 0, 5, 5, crop));
  EXPECT_FALSE(lazy.Crop(5, 5, 4, 9, crop));
}

TEST(PointDetectorTest, ResizeTakesTheLastColumnAsRightNeighbour) {
  const std::uint8_t src[4] = {0, 100, 200, 40};
  std::uint8_t out[16];
  ASSERT_TRUE(ResizeBilinear(src, out, 2, 2, 4, 4));
  const std::uint8_t expected[16] = {0, 50, 100, 100, 100, 85, 70, 70, 200, 120, 40, 40, 200, 120, 40, 40};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(PointDetectorTest, GetPointsPrefersTheRightNoseSideOnATie) {
  PointDetector p = Detector(1);
  const std::vector<std::uint8_t> img = Spots(400, 400, {{190, 194}});  // in both nose boxes
  p.DetectInFaceBox(PlainImage(img.data(), 400, 400), 100, 80, 300, 280);
  ASSERT_EQ(p.Score(2), 10.0);
  ASSERT_EQ(p.Score(3), 10.0);
  IntPoint points[5];
  double scores[5];
  p.GetPoints(points, scores);
  EXPECT_EQ(points[2], p.Found(3));
  EXPECT_EQ(scores[2], 10.0);
  EXPECT_EQ(points[0], p.Found(0));
  EXPECT_EQ(points[4], p.Found(5));
}

TEST(PointDetectorTest, TheNoseIsTheRightSideWheneverItScoresAsWell) {
  // Box 201 wide at (100, 80), windows about 40 wide: slot 2's windows centre on x 170..205, slot
  // 3's on 190..225. Both sides find a spot in the normal pass, so key point 2 is slot 3's answer,
  // even where slot 2 alone sees one spot and slot 3 answers on another at the end of its reach.
  struct Case {
    const char* what;
    std::vector<IntPoint> spots;
    int noseX;
  };
  const int y = 80 + 114;
  const Case cases[] = {
      {"a spot seen only by slot 2, slot 3 on a spot at the end of its reach", {{180, y}, {225, y}}, 225},
      {"slot 2 on a spot at the end of its reach, a spot seen only by slot 3", {{170, y}, {215, y}}, 215},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> img = Spots(400, 400, c.spots);
    PointDetector p = Detector(1);
    p.DetectInFaceBox(PlainImage(img.data(), 400, 400), 100, 80, 300, 280);
    ASSERT_EQ(p.Score(2), 10.0) << c.what;
    ASSERT_EQ(p.Score(3), 10.0) << c.what;
    IntPoint points[5];
    double scores[5];
    p.GetPoints(points, scores);
    EXPECT_EQ(points[2], p.Found(3)) << c.what;
    EXPECT_NEAR(points[2].x, c.noseX, 2) << c.what;
    EXPECT_NEAR(points[2].y, y, 2) << c.what;
  }
}

}  // namespace
}  // namespace lankor
