// lankor-locate IMAGE OUT.png [MODEL]
//
// Loads a photo, makes the grey copy 400 pixels wide that the program hands to the libraries (a
// photo taller than 900 pixels is first brought to 900), finds the faces with Visorel, keeps the
// largest as the program does, places the 103 landmarks with Lankor and draws them with their
// indices into the photo; the points are also printed, one "index x y" line each, in photo pixels.
// A grey copy beyond the landmark library's size (a tall portrait) is shrunk to fit for the
// location, with its face box, and the points scaled back, as the program's face bridge does.
// MODEL is the landmark model file; by default "lankor.dat" of the tool's own folder, else of the
// build's runtime tree (as face-model finds it).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "lankor.h"
#include "visorel.h"

namespace {

int Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "lankor-locate: %s%s\n", what, detail.c_str());
  return 1;
}

// The program keeps, in the detector's order, each face wider or taller than the one kept so far.
FACEINFO LargestFace(const std::vector<FACEINFO>& faces) {
  FACEINFO kept{0, 0, 0, 0, 0.0};
  for (const FACEINFO& f : faces)
    if (f.height > kept.height || f.width > kept.width) kept = f;
  return kept;
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: lankor-locate IMAGE OUT.png [MODEL]\n"
               "  draws the landmarks with their indices; MODEL: lankor.dat beside the tool, else of the build\n");
}

// lankor.dat beside the executable, else the one the build puts in the runtime tree.
std::string DefaultModel() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    std::string folder(exe, static_cast<size_t>(n));
    folder.resize(folder.rfind('/') + 1);
    if (access((folder + "lankor.dat").c_str(), R_OK) == 0) return folder + "lankor.dat";
  }
  return KALYRA_RUNTIME_DIR "/lankor.dat";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  if (argc < 3 || argc > 4 || argv[1][0] == '-' || argv[2][0] == '-') {
    Usage(stderr);
    return 2;
  }
  const std::string model = argc == 4 ? argv[3] : DefaultModel();
  cv::Mat photo = cv::imread(argv[1], cv::IMREAD_COLOR);
  if (photo.empty()) return Fail("cannot read ", argv[1]);
  if (photo.rows > 900) {
    cv::Mat smaller;
    cv::resize(photo, smaller, cv::Size(static_cast<int>(photo.cols * 900.0 / photo.rows), 900), 0, 0, cv::INTER_AREA);
    photo = smaller;
  }
  const double s = photo.cols / 400.0;
  const int height = static_cast<int>(photo.rows / s);
  if (height < 1) return Fail("the photo is too flat to scale to 400 pixels wide");
  cv::Mat scaled, grey;
  cv::resize(photo, scaled, cv::Size(400, height), 0, 0, cv::INTER_LINEAR);
  cv::cvtColor(scaled, grey, cv::COLOR_BGR2GRAY);
  if (!grey.isContinuous()) grey = grey.clone();

  // Start both libraries in the program's order.
  char detectorId[VISOREL_ALG_ID_BYTES + 1] = {};
  int length = 0;
  if (!FDGetAlgID(detectorId, length)) return Fail("the face detector gives no identifier");
  const int detectorVersion = FDGetVersion();
  char landmarkId[LANKOR_ALG_ID_LENGTH + 1] = {};
  LankorGetAlgID(landmarkId, length);
  const int landmarkVersion = LankorGetVersion();
  if (!LankorValidateFD(detectorId, detectorVersion))
    return Fail("the two libraries do not pair (error ", std::to_string(LankorGetLastError()) + ")");
  if (!LankorInitialize(model.c_str(), 1)) return Fail("cannot read the landmark model ", model);
  double applied = 0.0;
  LankorSetAccuracy(0.95, applied);
  if (!FDInitialize(nullptr)) return Fail("the face detector did not start");

  int count = 0;
  if (!FDDetectFaces(grey.data, grey.cols, grey.rows, 8, count))
    return Fail("detection failed (error ", std::to_string(FDGetLastError()) + ")");
  if (count <= 0) return Fail("no face in ", argv[1]);
  std::vector<FACEINFO> faces(static_cast<size_t>(count));
  if (!FDGetFaces(faces.data(), count)) return Fail("faces not available");
  const FACEINFO face = LargestFace(faces);

  // The program's frame: the grey copy as it is when the library holds it, else shrunk to fit with
  // its aspect kept (area resampling), the face box rounded into it and the points back out of it.
  double fx = 1.0, fy = 1.0;
  cv::Mat located = grey;
  FACEINFO locatedFace = face;
  if (grey.cols > LANKOR_MAX_IMAGE_WIDTH || grey.rows > LANKOR_MAX_IMAGE_HEIGHT) {
    const double f = std::min(static_cast<double>(LANKOR_MAX_IMAGE_WIDTH) / grey.cols,
                              static_cast<double>(LANKOR_MAX_IMAGE_HEIGHT) / grey.rows);
    const int w = std::clamp(static_cast<int>(grey.cols * f), 1, LANKOR_MAX_IMAGE_WIDTH);
    const int h = std::clamp(static_cast<int>(grey.rows * f), 1, LANKOR_MAX_IMAGE_HEIGHT);
    fx = static_cast<double>(w) / grey.cols;
    fy = static_cast<double>(h) / grey.rows;
    cv::resize(grey, located, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    locatedFace.x = static_cast<int>(std::lround(face.x * fx));
    locatedFace.y = static_cast<int>(std::lround(face.y * fy));
    locatedFace.width = std::max(1, static_cast<int>(std::lround(face.width * fx)));
    locatedFace.height = std::max(1, static_cast<int>(std::lround(face.height * fy)));
  }
  int points = 0;
  if (!LankorLocateLandmarks(located.data, located.cols, located.rows, 8, locatedFace, points))
    return Fail("landmark location failed (error ", std::to_string(LankorGetLastError()) + ")");
  LANDMARKINFO landmarks[LANKOR_POINT_COUNT];
  if (points > LANKOR_POINT_COUNT || !LankorGetLandmarks(landmarks, points)) return Fail("landmarks not available");
  for (int i = 0; i < points; ++i) {
    landmarks[i].x = static_cast<int>(std::lround(landmarks[i].x / fx));
    landmarks[i].y = static_cast<int>(std::lround(landmarks[i].y / fy));
  }

  std::fprintf(stderr, "%s: %dx%d, grey copy 400x%d, %d face(s); face (%d, %d, %d x %d)\n", argv[1], photo.cols,
               photo.rows, height, count, face.x, face.y, face.width, face.height);
  if (located.data != grey.data)
    std::fprintf(stderr, "  located in the grey copy shrunk to %dx%d\n", located.cols, located.rows);
  std::fprintf(stderr, "  [%s v%d] [%s v%d]\n", detectorId, detectorVersion, landmarkId, landmarkVersion);

  const int thickness = std::max(1, photo.cols / 400);
  const double fontScale = 0.25 * std::max(1.0, s);
  cv::rectangle(photo, cv::Rect(static_cast<int>(face.x * s), static_cast<int>(face.y * s),
                                static_cast<int>(face.width * s), static_cast<int>(face.height * s)),
                cv::Scalar(0, 255, 0), thickness);
  for (int i = 0; i < points; ++i) {
    const cv::Point p(static_cast<int>(landmarks[i].x * s), static_cast<int>(landmarks[i].y * s));
    std::printf("%d %d %d\n", landmarks[i].index, p.x, p.y);
    cv::circle(photo, p, 2 * thickness, cv::Scalar(0, 0, 255), cv::FILLED, cv::LINE_AA);
    cv::putText(photo, std::to_string(landmarks[i].index), p + cv::Point(3 * thickness, -2 * thickness),
                cv::FONT_HERSHEY_SIMPLEX, fontScale, cv::Scalar(255, 255, 0), 1, cv::LINE_AA);
  }
  if (!cv::imwrite(argv[2], photo)) return Fail("cannot write ", argv[2]);
  FDClose();
  return 0;
}
