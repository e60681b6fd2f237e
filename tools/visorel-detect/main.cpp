// visorel-detect IMAGE [OUT.png]
//
// Loads a photo, makes the grey copy 400 pixels wide that the program hands to the library (a
// photo taller than 900 pixels is first brought to 900), runs the exported detector and prints
// the faces in pixels of the grey copy and of the photo. With OUT.png the faces are drawn into
// the photo.
#include <cstdio>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "visorel.h"

// Works in one straight pass: the photo is reduced and turned grey, the detector is started and
// run, and the faces are fetched with a second call that needs the count from the first. One
// factor, s, leads from photo to grey copy and back again, so the printed and drawn boxes fit the
// photo as reduced. Bad arguments return 2; a failing step returns 1.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: visorel-detect IMAGE [OUT.png]\n  prints the faces found; with OUT.png draws them\n");
    return 0;
  }
  if (argc < 2 || argc > 3 || argv[1][0] == '-' || (argc == 3 && argv[2][0] == '-')) {
    std::fprintf(stderr, "usage: visorel-detect IMAGE [OUT.png]\n");
    return 2;
  }
  cv::Mat photo = cv::imread(argv[1], cv::IMREAD_COLOR);
  if (photo.empty()) {
    std::fprintf(stderr, "visorel-detect: cannot read %s\n", argv[1]);
    return 1;
  }
  if (photo.rows > 900) {
    cv::Mat smaller;
    // The width shrinks by the same ratio: 1200x1800 becomes 600x900. The printed size and OUT.png
    // use this reduced photo.
    cv::resize(photo, smaller, cv::Size(static_cast<int>(photo.cols * 900.0 / photo.rows), 900), 0, 0,
               cv::INTER_AREA);
    photo = smaller;
  }
  // Photo pixels per grey pixel: a 600x900 photo gives 1.5 and a grey height of 600. Below 400
  // wide, s is under 1 and the copy is an enlargement.
  const double s = photo.cols / 400.0;
  const int height = static_cast<int>(photo.rows / s);
  // A 1000x2 photo has s = 2.5 and height 0, which resize can't produce.
  if (height < 1) {
    std::fprintf(stderr, "visorel-detect: %s is too flat to scale to 400 pixels wide\n", argv[1]);
    return 1;
  }
  cv::Mat scaled, grey;
  cv::resize(photo, scaled, cv::Size(400, height), 0, 0, cv::INTER_LINEAR);
  cv::cvtColor(scaled, grey, cv::COLOR_BGR2GRAY);
  // The detector call passes no row step, so the rows must lie in memory without padding.
  if (!grey.isContinuous()) grey = grey.clone();

  char id[VISOREL_ALG_ID_BYTES];
  int length = 0;
  if (!FDGetAlgID(id, length) || !FDInitialize(nullptr)) {
    std::fprintf(stderr, "visorel-detect: the detector did not start (error %d)\n", FDGetLastError());
    return 1;
  }
  int count = 0;
  if (!FDDetectFaces(grey.data, grey.cols, grey.rows, 8, count)) {
    std::fprintf(stderr, "visorel-detect: detection failed (error %d)\n", FDGetLastError());
    return 1;
  }
  // Holds one element even for no faces; the fetch and the loop are then both skipped.
  std::vector<FACEINFO> faces(count > 0 ? count : 1);
  if (count > 0 && !FDGetFaces(faces.data(), count)) {
    std::fprintf(stderr, "visorel-detect: faces not available (error %d)\n", FDGetLastError());
    return 1;
  }
  std::printf("%s: %dx%d, grey copy 400x%d, %d face(s) [%s v%d]\n", argv[1], photo.cols, photo.rows, height, count, id,
              FDGetVersion());
  for (int k = 0; k < count; ++k) {
    const FACEINFO& f = faces[k];
    // The casts cut off fractions: grey x 101 at s = 1.5 becomes 151.
    const cv::Rect inPhoto(static_cast<int>(f.x * s), static_cast<int>(f.y * s), static_cast<int>(f.width * s),
                           static_cast<int>(f.height * s));
    std::printf("  face %d: grey (%d, %d, %d x %d)  photo (%d, %d, %d x %d)\n", k, f.x, f.y, f.width, f.height,
                inPhoto.x, inPhoto.y, inPhoto.width, inPhoto.height);
    // Lines are 2 pixels thick below 900 wide and grow from there; 1500 gives 5.
    cv::rectangle(photo, inPhoto, cv::Scalar(0, 255, 0), std::max(2, photo.cols / 300));
  }
  if (argc == 3 && !cv::imwrite(argv[2], photo)) {
    std::fprintf(stderr, "visorel-detect: cannot write %s\n", argv[2]);
    return 1;
  }
  FDClose();
  return 0;
}
