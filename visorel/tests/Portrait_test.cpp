// Real portraits from Debian packages: installed (python3-skimage, opencv-doc), unpacked by the
// build's sample-portrait step (python3-skimage, python-matplotlib-data), or pointed to by
// VISOREL_PORTRAITS (a folder holding the photos). Skipped when none is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cv1/LoadImage.h"
#include "TestSupport.h"
#include "visorel.h"

using namespace visorel_test;

namespace {

// Returns the first candidate that exists, with the VISOREL_PORTRAITS folder tried ahead of the
// given ones, or an empty string when there is none.
std::string FindPortrait(const std::string& name, const std::vector<std::string>& folders) {
  std::vector<std::string> candidates;
  if (const char* dir = std::getenv("VISOREL_PORTRAITS")) candidates.push_back(std::string(dir) + "/" + name);
  for (const auto& f : folders) candidates.push_back(f + "/" + name);
  for (const auto& c : candidates)
    if (std::filesystem::exists(c)) return c;
  return "";
}

// The grey copy the program makes: 400 x trunc(height / (width / 400)), colour to grey.
std::vector<FACEINFO> DetectOnGreyCopy(const std::string& path, int& height) {
  // A photo that does not load gives an empty list and leaves height as the caller set it.
  Image photo(cvLoadImage(path.c_str(), CV_LOAD_IMAGE_COLOR));
  if (!photo) return {};
  // The scale stays a double and only the height is cut: a 600x451 photo has scale 1.5 and height
  // 300, from 300.67.
  const double s = photo->width / 400.0;
  height = static_cast<int>(photo->height / s);
  Image scaled(cvCreateImage(cvSize(400, height), IPL_DEPTH_8U, 3));
  cvResize(photo.get(), scaled.get(), CV_INTER_LINEAR);
  Image grey(cvCreateImage(cvSize(400, height), IPL_DEPTH_8U, 1));
  cvCvtColor(scaled.get(), grey.get(), CV_BGR2GRAY);
  int count = 0;
  std::vector<FACEINFO> faces;
  // The image data can be passed as it is because 400 is a multiple of four, so its rows have no
  // padding. FDDetectFaces runs only if FDInitialize succeeded.
  if (!FDInitialize(nullptr) || !FDDetectFaces(reinterpret_cast<unsigned char*>(grey->imageData), 400, height, 8, count))
    return faces;
  // The vector must hold count records before FDGetFaces fills it, and the faces are fetched
  // before FDClose.
  faces.resize(count);
  if (count > 0) FDGetFaces(faces.data(), count);
  FDClose();
  return faces;
}

bool Covers(const FACEINFO& f, int x, int y) { return x > f.x && x < f.x + f.width && y > f.y && y < f.y + f.height; }

}  // namespace

TEST(Portrait, FindsTheFacesOpenCVsDetectorFinds) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    int faceX, faceY;  // centre of the face in the 400-pixel-wide copy
  };
  const std::string unpacked = KALYRA_RUNTIME_DIR "/../portrait-sources/";
  const Case cases[] = {
      {"astronaut.png",
       {"/usr/lib/python3/dist-packages/skimage/data",
        unpacked + "python3-skimage/usr/lib/python3/dist-packages/skimage/data"},
       176, 89},
      {"messi5.jpg", {"/usr/share/doc/opencv-doc/examples/data"}, 179, 82},
      {"grace_hopper.jpg",
       {"/usr/share/matplotlib/mpl-data/sample_data",
        unpacked + "python-matplotlib-data/usr/share/matplotlib/mpl-data/sample_data"},
       207, 169},
  };
  // Counts the photos that were really there, so missing ones are passed over without failing the
  // test.
  int tried = 0;
  for (const Case& c : cases) {
    const std::string path = FindPortrait(c.name, c.folders);
    if (path.empty()) continue;
    ++tried;
    int height = 0;
    const auto faces = DetectOnGreyCopy(path, height);
    bool found = false;
    // One box over the expected centre is enough; further boxes do no harm. An empty list fails
    // the check.
    for (const FACEINFO& f : faces) found = found || Covers(f, c.faceX, c.faceY);
    EXPECT_TRUE(found) << path << ": " << faces.size() << " faces";
  }
  // The test is skipped only when no photo was found at all; with one present its result counts.
  if (tried == 0) GTEST_SKIP() << "no portrait photos installed";
}
