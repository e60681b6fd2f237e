#include "kalyra/renderer/FaceBridge.h"

#include <gtest/gtest.h>
#include <opencv2/core/core_c.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

TEST(FaceBridgeTest, KeepsTheTallerOrWiderFaceAndTheEarlierOfEqualOnes) {
  struct Case { std::vector<FACEINFO> faces; int wantX; } cases[] = {
      // 100 x 100, then taller 90 x 120, then wider 110 x 80: the last wins.
      {{{1, 0, 100, 100, 1}, {2, 0, 90, 120, 1}, {3, 0, 110, 80, 1}}, 3},
      {{{1, 0, 50, 50, 1}, {2, 0, 50, 50, 1}}, 1},
      {{{1, 0, 80, 80, 1}, {2, 0, 40, 40, 1}}, 1},
  };
  for (const auto& c : cases) {
    FACEINFO kept{};
    KeepLargestFace(c.faces.data(), static_cast<int>(c.faces.size()), kept);
    EXPECT_EQ(kept.x, c.wantX);
  }
}

TEST(FaceBridgeTest, LandmarkSetFromRecordsWithForeheadPoints) {
  LANDMARKINFO records[200];
  for (int i = 0; i < 200; ++i) records[i] = LANDMARKINFO{i, 1000 + i, 2000 + i, 1.0};
  const FACEINFO box{40, 60, 101, 121, 1.0};
  LandmarkSet set{};
  FillLandmarkSet(records, 103, box, set);
  EXPECT_EQ(set[0], (POINT{1000, 2000}));
  EXPECT_EQ(set[24], (POINT{1024, 2024}));
  EXPECT_EQ(set[25], (POINT{116, 60}));  // right forehead point
  EXPECT_EQ(set[26], (POINT{90, 48}));   // top
  EXPECT_EQ(set[27], (POINT{65, 60}));   // left
  struct Map { int library, set; } maps[] = {{25, 28}, {32, 35}, {33, 36}, {41, 44}, {56, 59}, {61, 60}, {73, 72},
                                             {74, 73}, {85, 84}};
  for (const auto& m : maps) EXPECT_EQ(set[m.set], (POINT{1000 + m.library, 2000 + m.library})) << m.library;

  // A short list: the forehead follows the last outline point copied; later groups copy only what exists.
  LandmarkSet partial{};
  FillLandmarkSet(records, 10, box, partial);
  EXPECT_EQ(partial[9], (POINT{1009, 2009}));
  EXPECT_EQ(partial[10], (POINT{116, 60}));
  EXPECT_EQ(partial[12], (POINT{65, 60}));
  EXPECT_EQ(partial[28], (POINT{0, 0}));
}

TEST(FaceBridgeTest, RefusesColourImagesWithoutCallingTheLibraries) {
  IplImage* colour = cvCreateImage(cvSize(40, 40), IPL_DEPTH_8U, 3);
  LandmarkSet set{};
  set[0] = POINT{7, 7};
  int rect[4] = {9, 9, 9, 9};
  // Standard output is not the program's to write on: what it says goes to standard error.
  testing::internal::CaptureStdout();
  EXPECT_EQ(LocateFacePoints(colour, set, rect), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(set[0], (POINT{7, 7}));
  EXPECT_EQ(rect[0], 9);
  cvReleaseImage(&colour);
}

// Starts both libraries from `folder`, where they look for their files.
bool StartEngineIn(const std::filesystem::path& folder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const bool started = FaceEngineInit();
  std::filesystem::current_path(here);
  return started;
}

TEST(FaceBridgeTest, StartWithoutAModelFileFailsButStartsTheDetector) {
  std::filesystem::remove(std::filesystem::temp_directory_path() / "lankor.dat");
  EXPECT_FALSE(StartEngineIn(std::filesystem::temp_directory_path()));
  // The detector was started all the same: a detection on a blank image runs and finds nothing.
  IplImage* grey = cvCreateImage(cvSize(64, 64), IPL_DEPTH_8U, 1);
  cvSet(grey, cvScalarAll(128));
  int n = -1;
  EXPECT_TRUE(FDDetectFaces(reinterpret_cast<unsigned char*>(grey->imageData), 64, 64, 8, n));
  EXPECT_EQ(n, 0);
  LandmarkSet set{};
  int rect[4] = {};
  EXPECT_EQ(LocateFacePoints(grey, set, rect), -1);
  cvReleaseImage(&grey);
}

}  // namespace

#include <opencv2/imgproc/imgproc_c.h>

#include "foundation/imaging/BitmapConversions.h"
#include "lankor/testing/Fixtures.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The wizard's grey copy of a photo: 400 pixels wide, the height in proportion.
IplImage* GreyCopy(Gdiplus::Bitmap& photo) {
  IplImage* colour = BitmapToIplImage(&photo);
  const int h = static_cast<int>(photo.GetHeight() * 400 / photo.GetWidth());
  IplImage* small = cvCreateImage(cvSize(400, h), IPL_DEPTH_8U, colour->nChannels);
  cvResize(colour, small, CV_INTER_LINEAR);
  IplImage* grey = cvCreateImage(cvSize(400, h), IPL_DEPTH_8U, 1);
  cvCvtColor(small, grey, small->nChannels == 4 ? CV_BGRA2GRAY : CV_BGR2GRAY);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  return grey;
}

// The whole bridge on a real portrait of the runtime tree, with a model file made in code.
TEST(FaceBridgeTest, LocatesAFaceOnASamplePortrait) {
  const std::string photoPath = std::string(KALYRA_RUNTIME_DIR) + "/Default Pic/model-1.jpg";
  if (!std::filesystem::exists(photoPath)) GTEST_SKIP() << "no sample portrait in the runtime tree";
  const auto dir = std::filesystem::temp_directory_path() / ("bridge-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(lankor::fixtures::WriteSyntheticModel((dir / "lankor.dat").string()));
  EXPECT_TRUE(StartEngineIn(dir));

  Gdiplus::Bitmap photo(platform::Utf8ToWide(photoPath).c_str());
  ASSERT_GT(photo.GetWidth(), 0u);
  IplImage* grey = GreyCopy(photo);

  LandmarkSet set{};
  int rect[4] = {};
  EXPECT_EQ(LocateFacePoints(grey, set, rect), 0);
  EXPECT_GT(rect[2], 60);
  EXPECT_GT(rect[3], 60);
  EXPECT_LE(rect[0] + rect[2], 400);
  EXPECT_EQ(set[26], (POINT{rect[0] + rect[2] / 2, rect[1] - rect[3] / 10}));
  cvReleaseImage(&grey);
  std::filesystem::remove_all(dir);
}

// A portrait twice as tall as wide gives a grey copy of 400 x 800, taller than the landmark
// library takes: the face is found all the same, where it is found in the portrait alone.
TEST(FaceBridgeTest, LocatesTheFaceOfATallPortrait) {
  const std::string photoPath = std::string(KALYRA_RUNTIME_DIR) + "/Default Pic/model-1.jpg";
  if (!std::filesystem::exists(photoPath)) GTEST_SKIP() << "no sample portrait in the runtime tree";
  const auto dir = std::filesystem::temp_directory_path() / ("bridge-tall-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(lankor::fixtures::WriteSyntheticModel((dir / "lankor.dat").string()));
  StartEngineIn(dir);
  std::filesystem::remove_all(dir);

  Gdiplus::Bitmap photo(platform::Utf8ToWide(photoPath).c_str());
  ASSERT_GT(photo.GetWidth(), 0u);
  const int W = 500, H = 1000;
  const int inner = static_cast<int>(photo.GetHeight() * W / photo.GetWidth());
  ASSERT_LT(inner, H);
  const int top = (H - inner) / 2;
  Gdiplus::Bitmap tall(W, H, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&tall);
    g.Clear(Gdiplus::Color(255, 128, 128, 128));
    g.DrawImage(&photo, 0, top, W, inner);
  }
  IplImage* alone = GreyCopy(photo);
  IplImage* grey = GreyCopy(tall);
  ASSERT_EQ(grey->height, 800);
  LandmarkSet expected{}, set{};
  int expectedRect[4] = {}, rect[4] = {};
  ASSERT_EQ(LocateFacePoints(alone, expected, expectedRect), 0);
  ASSERT_EQ(LocateFacePoints(grey, set, rect), 0);
  // The portrait sits top x 0.8 rows down in the grey copy.
  const int shift = top * 4 / 5;
  const int tolerance = expectedRect[2] / 10;
  EXPECT_NEAR(rect[0], expectedRect[0], tolerance);
  EXPECT_NEAR(rect[1], expectedRect[1] + shift, tolerance);
  EXPECT_NEAR(rect[2], expectedRect[2], tolerance);
  // Every point in the grey copy's frame, not in the shrunk copy's, near its place in the portrait.
  double error = 0;
  for (size_t i = 0; i < set.size(); ++i)
    error += std::hypot(set[i].x - expected[i].x, set[i].y - (expected[i].y + shift));
  EXPECT_LT(error / set.size(), tolerance) << "mean distance";
  cvReleaseImage(&grey);
  cvReleaseImage(&alone);
}

// The grey copy turned counter-clockwise by `degrees` about its centre; the corners left empty are mid grey.
IplImage* Turned(const IplImage* grey, double degrees, double matrix[6]) {
  CvMat m = cvMat(2, 3, CV_64FC1, matrix);
  cv2DRotationMatrix(cvPoint2D32f(grey->width / 2.0, grey->height / 2.0), degrees, 1.0, &m);
  IplImage* out = cvCreateImage(cvGetSize(grey), IPL_DEPTH_8U, 1);
  cvWarpAffine(grey, out, &m, static_cast<int>(CV_INTER_LINEAR) + CV_WARP_FILL_OUTLIERS, cvScalarAll(128));
  return out;
}

// A tilted head is left to the plain scan: the face it keeps is the one the landmarks go on (the
// largest of the detector's own list, never another looked for elsewhere), and a head it does not
// find gives -1, the wizard's way to manual positioning.
TEST(FaceBridgeTest, ATiltedHeadIsWhatThePlainScanFindsOrNoFace) {
  const std::string runtime = KALYRA_RUNTIME_DIR;
  const std::string photoPath = runtime + "/Default Pic/model-1.jpg";
  if (!std::filesystem::exists(photoPath) || !std::filesystem::exists(runtime + "/lankor.dat"))
    GTEST_SKIP() << "no sample portrait or model in the runtime tree";
  StartEngineIn(runtime);

  Gdiplus::Bitmap photo(platform::Utf8ToWide(photoPath).c_str());
  ASSERT_GT(photo.GetWidth(), 0u);
  IplImage* grey = GreyCopy(photo);
  int foundSome = 0, foundNone = 0;
  for (const double degrees : {-30.0, -28.0, -25.0, 0.0, 25.0, 28.0, 30.0}) {
    SCOPED_TRACE(degrees);
    double m[6];
    IplImage* turned = Turned(grey, degrees, m);
    auto* pixels = reinterpret_cast<unsigned char*>(turned->imageData);
    int n = 0;
    ASSERT_TRUE(FDDetectFaces(pixels, turned->width, turned->height, 8, n));
    LandmarkSet set{};
    set[0] = POINT{7, 7};
    int rect[4] = {9, 9, 9, 9};
    const int located = LocateFacePoints(turned, set, rect);
    if (n == 0) {
      ++foundNone;
      EXPECT_EQ(located, -1);
      EXPECT_EQ(set[0], (POINT{7, 7}));
      EXPECT_EQ(rect[0], 9);
    } else {
      ++foundSome;
      std::vector<FACEINFO> faces(static_cast<size_t>(n));
      int m2 = 0;
      ASSERT_TRUE(FDGetFaces(faces.data(), m2));
      FACEINFO largest{};
      KeepLargestFace(faces.data(), m2, largest);
      ASSERT_EQ(located, 0);
      EXPECT_EQ(rect[0], largest.x);
      EXPECT_EQ(rect[1], largest.y);
      EXPECT_EQ(rect[2], largest.width);
      EXPECT_EQ(rect[3], largest.height);
    }
    cvReleaseImage(&turned);
  }
  // The upright portrait is found; some turn beyond the plain scan's reach is not.
  EXPECT_GT(foundSome, 0);
  EXPECT_GT(foundNone, 0);
  cvReleaseImage(&grey);
}

}  // namespace
