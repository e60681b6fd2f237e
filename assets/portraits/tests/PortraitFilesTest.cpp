// Checks the portraits the build cut into the program folder. They come from the Debian archive
// at build time; without it there are none, and these tests say so and skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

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
  for (const PortraitSpec& spec : PortraitSpecs()) {
    const cv::Mat grey = LoadGrey(kFolder / spec.fileName);
    ASSERT_FALSE(grey.empty()) << spec.fileName;
    EXPECT_EQ(grey.cols, spec.width) << spec.fileName;
    EXPECT_EQ(grey.rows, spec.height) << spec.fileName;
    std::vector<cv::Rect> faces;
    cascade.detectMultiScale(grey, faces, 1.1, 3, 0, cv::Size(60, 60));
    ASSERT_EQ(faces.size(), 1u) << spec.fileName;
    // The face holds the four points where the portrait put them.
    for (const PointD& p : TargetFacePoints(spec)) {
      EXPECT_TRUE(faces[0].contains(cv::Point(static_cast<int>(p.x), static_cast<int>(p.y))))
          << spec.fileName << " (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST_F(PortraitFiles, DefaultPortraitHasItsEyesUnderTheTemplatesEyes) {
  const PortraitSpec& spec = PortraitSpecs()[0];
  const cv::Mat grey = LoadGrey(kFolder / spec.fileName);
  ASSERT_FALSE(grey.empty());
  const auto mean = [&](double x, double y, int r) {
    return cv::mean(grey(cv::Rect(static_cast<int>(x) - r, static_cast<int>(y) - r, 2 * r + 1, 2 * r + 1)))[0];
  };
  const auto points = TargetFacePoints(spec);
  // Irises are dark against the skin just below each eye.
  for (int eye = 0; eye < 2; ++eye) {
    EXPECT_LT(mean(points[eye].x, points[eye].y, 3) + 40, mean(points[eye].x, points[eye].y + 25, 4)) << eye;
  }
  // The mouth the smile detector finds is centred on the middle of the template's mouth corners.
  cv::CascadeClassifier smile;
  if (!smile.load(kSmileCascade)) GTEST_SKIP() << "no cascade at " << kSmileCascade;
  const cv::Mat lowerFace = grey(cv::Rect(0, spec.height / 2, spec.width, spec.height / 2));
  std::vector<cv::Rect> mouths;
  smile.detectMultiScale(lowerFace, mouths, 1.1, 20, 0, cv::Size(40, 15));
  const cv::Point centre(static_cast<int>((points[2].x + points[3].x) / 2),
                         static_cast<int>((points[2].y + points[3].y) / 2) - spec.height / 2);
  double nearest = 1e9;
  for (const cv::Rect& m : mouths) {
    nearest = std::min(nearest, std::hypot(m.x + m.width / 2.0 - centre.x, m.y + m.height / 2.0 - centre.y));
  }
  EXPECT_LT(nearest, 0.05 * spec.width) << mouths.size() << " mouths found";
}

TEST_F(PortraitFiles, TemplateOverlayWasDrawn) {
  // The default portrait with the template drawn over it, for a look by eye.
  EXPECT_TRUE(fs::exists(KALYRA_OVERLAY_PNG));
}

}  // namespace
