// Checks the portraits the build cut into the program folder. They come from the Debian archive
// at build time; without it there are none, and these tests say so and skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <utility>

#include "assets/portraits/PortraitPlan.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using namespace assets;

const fs::path kFolder = fs::path(KALYRA_RUNTIME_DIR) / "Default Pic";
const char* const kCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml";
const char* const kSmileCascade = "/usr/share/opencv4/haarcascades/haarcascade_smile.xml";

cv::Mat LoadGrey(const fs::path& path) {
  Gdiplus::Bitmap bitmap(path.wstring().c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.GetWidth() == 0) return {};
  Gdiplus::Rect all(0, 0, static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()));
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return {};
  cv::Mat bgra(all.Height, all.Width, CV_8UC4, data.Scan0, data.Stride), grey;
  cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
  bitmap.UnlockBits(&data);
  return grey;
}

// Centre of the darkest size x size spot within reach of a guess: an iris, in an eye's region.
cv::Point DarkestSpot(const cv::Mat& grey, PointD guess, int reach, int size) {
  cv::Mat blurred;
  cv::blur(grey, blurred, cv::Size(size, size));
  const cv::Rect window = cv::Rect(static_cast<int>(guess.x) - reach, static_cast<int>(guess.y) - reach,
                                   2 * reach + 1, 2 * reach + 1) &
                          cv::Rect(0, 0, grey.cols, grey.rows);
  cv::Point at;
  cv::minMaxLoc(blurred(window), nullptr, nullptr, &at);
  return {window.x + at.x, window.y + at.y};
}

// A thin brow line in a band of columns: the first row, going up from bottom to top, that is a clear
// dark valley of the row means; -1 when there is none.
int BrowLine(const cv::Mat& grey, int left, int right, int top, int bottom) {
  const auto row = [&](int y) { return cv::mean(grey(cv::Rect(left, y, right - left + 1, 1)))[0]; };
  for (int y = bottom; y >= top; --y) {
    const double m = row(y);
    if (m <= row(y - 1) && m <= row(y + 1) && m + 10 < std::min(row(y - 3), row(y + 3))) return y;
  }
  return -1;
}

class PortraitFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kFolder / "model-default.jpg")) {
      GTEST_SKIP() << "no portraits in " << kFolder << ": the build could not fetch their source photos";
    }
  }
};

TEST_F(PortraitFiles, EveryPortraitShowsOneFrontalFace) {
  cv::CascadeClassifier cascade;
  if (!cascade.load(kCascade)) GTEST_SKIP() << "no cascade at " << kCascade;
  for (const PortraitCut& cut : PortraitCuts()) {
    const cv::Mat grey = LoadGrey(kFolder / cut.fileName);
    ASSERT_FALSE(grey.empty()) << cut.fileName;
    EXPECT_EQ(grey.cols, cut.width) << cut.fileName;
    EXPECT_EQ(grey.rows, cut.height) << cut.fileName;
    std::vector<cv::Rect> faces;
    cascade.detectMultiScale(grey, faces, 1.1, 3, 0, cv::Size(60, 60));
    ASSERT_EQ(faces.size(), 1u) << cut.fileName;
    // The face holds the four points where the portrait put them.
    for (const PointD& p : TargetFacePoints(cut)) {
      EXPECT_TRUE(faces[0].contains(cv::Point(static_cast<int>(p.x), static_cast<int>(p.y))))
          << cut.fileName << " (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST_F(PortraitFiles, DefaultPortraitHasItsEyesUnderTheTemplatesEyes) {
  const PortraitCut& cut = PortraitCuts()[0];
  const cv::Mat grey = LoadGrey(kFolder / cut.fileName);
  ASSERT_FALSE(grey.empty());
  const auto mean = [&](double x, double y, int r) {
    return cv::mean(grey(cv::Rect(static_cast<int>(x) - r, static_cast<int>(y) - r, 2 * r + 1, 2 * r + 1)))[0];
  };
  const auto points = TargetFacePoints(cut);
  // Irises are dark against the skin just below each eye.
  for (int eye = 0; eye < 2; ++eye) {
    EXPECT_LT(mean(points[eye].x, points[eye].y, 3) + 40, mean(points[eye].x, points[eye].y + 25, 4)) << eye;
  }
  // The irises found in the picture itself lie under the template's eye centres, where lenses go.
  for (FacePoint eye : {kLeftEye, kRightEye}) {
    const cv::Point iris = DarkestSpot(grey, points[eye], 14, 13);
    EXPECT_LE(std::hypot(iris.x - points[eye].x, iris.y - points[eye].y), 3.0)
        << "eye " << eye << ": iris at (" << iris.x << ", " << iris.y << "), template's eye centre at ("
        << points[eye].x << ", " << points[eye].y << ")";
  }
  // The thin brow lines found in the picture lie a little below the template's brows: real brows sit
  // closer to the eyes than the template's, and the eyes come first. Searched upwards from above
  // the lids' crease.
  for (auto [brow, eye] : {std::pair{kLeftBrow, kLeftEye}, std::pair{kRightBrow, kRightEye}}) {
    const int x = static_cast<int>(points[brow].x), y = static_cast<int>(points[brow].y);
    const int line = BrowLine(grey, x - 12, x + 12, y - 10, static_cast<int>(points[eye].y) - 14);
    EXPECT_GE(line, y) << "brow " << brow << ": line at " << line << ", template's brow centre at " << y;
    EXPECT_LE(line - y, 12) << "brow " << brow << ": line at " << line << ", template's brow centre at " << y;
  }
  // The mouth the smile detector finds is centred on the template's mouth.
  cv::CascadeClassifier smile;
  if (!smile.load(kSmileCascade)) GTEST_SKIP() << "no cascade at " << kSmileCascade;
  const cv::Mat lowerFace = grey(cv::Rect(0, cut.height / 2, cut.width, cut.height / 2));
  std::vector<cv::Rect> mouths;
  smile.detectMultiScale(lowerFace, mouths, 1.1, 20, 0, cv::Size(40, 15));
  const cv::Point centre(static_cast<int>(points[kMouthCentre].x),
                         static_cast<int>(points[kMouthCentre].y) - cut.height / 2);
  double nearest = 1e9;
  for (const cv::Rect& m : mouths) {
    nearest = std::min(nearest, std::hypot(m.x + m.width / 2.0 - centre.x, m.y + m.height / 2.0 - centre.y));
  }
  EXPECT_LT(nearest, 0.02 * cut.width) << mouths.size() << " mouths found";
}

TEST_F(PortraitFiles, TemplateOverlayWasDrawn) {
  // The default portrait with the template drawn over it, for a look by eye.
  EXPECT_TRUE(fs::exists(KALYRA_OVERLAY_PNG));
}

}  // namespace
