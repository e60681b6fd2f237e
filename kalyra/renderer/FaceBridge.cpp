#include "kalyra/renderer/FaceBridge.h"

#include "kalyra/renderer/FaceLibraries.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

LandmarkFrame LandmarkFrameFor(int width, int height) {
  if (width <= LANKOR_MAX_IMAGE_WIDTH && height <= LANKOR_MAX_IMAGE_HEIGHT) return {width, height, 1.0, 1.0};
  const double s = std::min(static_cast<double>(LANKOR_MAX_IMAGE_WIDTH) / width,
                            static_cast<double>(LANKOR_MAX_IMAGE_HEIGHT) / height);
  const int w = std::clamp(static_cast<int>(width * s), 1, LANKOR_MAX_IMAGE_WIDTH);
  const int h = std::clamp(static_cast<int>(height * s), 1, LANKOR_MAX_IMAGE_HEIGHT);
  return {w, h, static_cast<double>(w) / width, static_cast<double>(h) / height};
}

namespace {

// Grey pixels as the libraries read them: height rows of width bytes.
struct GreyPixels {
  const unsigned char* pixels;
  int width;
  int height;
};

// The grey pixels shrunk to the frame.
std::vector<unsigned char> ShrinkGrey(GreyPixels grey, const LandmarkFrame& f) {
  std::vector<unsigned char> out(static_cast<size_t>(f.width) * f.height);
  CvMat source, target;
  cvInitMatHeader(&source, grey.height, grey.width, CV_8UC1, const_cast<unsigned char*>(grey.pixels), grey.width);
  cvInitMatHeader(&target, f.height, f.width, CV_8UC1, out.data(), f.width);
  cvResize(&source, &target, CV_INTER_AREA);
  return out;
}

}  // namespace

bool FaceEngineInit() {
  const FaceLibraries* lib = FaceLibrariesInUse();
  if (!lib) return false;
  bool ok = true;
  char detectorId[64] = {};
  int detectorIdLength = 0;
  ok = lib->detectorAlgId(detectorId, detectorIdLength) && ok;
  const int detectorVersion = lib->detectorVersion();
  char landmarkId[64] = {};
  int landmarkIdLength = 0;
  ok = lib->landmarkAlgId(landmarkId, landmarkIdLength) && ok;
  lib->landmarkVersion();
  ok = lib->validateDetector(detectorId, detectorVersion) && ok;
  ok = lib->landmarkInitialize("lankor.dat", 1) && ok;
  double applied = 0.0;
  ok = lib->setAccuracy(0.95, applied) && ok;
  ok = lib->initialize(nullptr) && ok;
  return ok;
}

namespace {

// Lankor's points for `face` in a packed grey image; the points come back in its own pixels.
int LocateIn(const FaceLibraries* lib, GreyPixels grey, const FACEINFO& kept, LANDMARKINFO* landmarks, int& count) {
  // The landmark library refuses images beyond its size (a tall portrait's grey copy is taller):
  // it gets a copy shrunk to fit, with the face box, and its points are scaled back.
  const LandmarkFrame frame = LandmarkFrameFor(grey.width, grey.height);
  const bool shrink = frame.width != grey.width || frame.height != grey.height;
  std::vector<unsigned char> shrunk;
  FACEINFO face = kept;
  if (shrink) {
    shrunk = ShrinkGrey(grey, frame);
    face.x = static_cast<int>(std::lround(kept.x * frame.scaleX));
    face.y = static_cast<int>(std::lround(kept.y * frame.scaleY));
    face.width = std::max(1, static_cast<int>(std::lround(kept.width * frame.scaleX)));
    face.height = std::max(1, static_cast<int>(std::lround(kept.height * frame.scaleY)));
  }
  const bool located =
      lib->locateLandmarks(shrink ? shrunk.data() : grey.pixels, frame.width, frame.height, 8, face, count);
  if (!located) return -1;
  // The library writes as many records as it located; never more than the buffer holds.
  if (count > kBridgeLandmarkCapacity) return -1;
  if (!lib->getLandmarks(landmarks, count)) return -1;
  if (shrink) {
    for (int i = 0; i < count; ++i) {
      landmarks[i].x = static_cast<int>(std::lround(landmarks[i].x / frame.scaleX));
      landmarks[i].y = static_cast<int>(std::lround(landmarks[i].y / frame.scaleY));
    }
  }
  return 0;
}

// The plain scan: 1 with the largest face kept, 0 when none was found, -1 when the scan failed.
int PlainScan(const FaceLibraries* lib, GreyPixels grey, FACEINFO& kept) {
  int n = 0;
  if (!lib->detectFaces(grey.pixels, grey.width, grey.height, 8, n)) return -1;
  if (n == 0) return 0;
  if (n < 0) return -1;
  std::vector<FACEINFO> faces(static_cast<size_t>(n));
  int m = 0;
  if (!lib->getFaces(faces.data(), m) || m <= 0) return -1;
  if (m > n) m = n;
  KeepLargestFace(faces.data(), m, kept);
  return 1;
}

}  // namespace

int DetectLargestFace(const IplImage* grey, FACEINFO& kept, LANDMARKINFO* landmarks, int& count) {
  const FaceLibraries* lib = FaceLibrariesInUse();
  if (!lib) return -1;
  const GreyPixels image{reinterpret_cast<const unsigned char*>(grey->imageData), grey->width, grey->height};
  const int plain = PlainScan(lib, image, kept);
  if (plain < 0) return -1;
  if (plain == 0) {
    // A diagnostic, not output: standard error keeps the tools' standard output clean.
    std::fprintf(stderr, "Please open a frontal face image!\n");
    return -1;
  }
  return LocateIn(lib, image, kept, landmarks, count);
}

int LocateFacePoints(const IplImage* grey, LandmarkSet& out, int faceRect[4]) {
  if (!grey || grey->nChannels == 3) {
    std::fprintf(stderr, "Input erro! \n");
    return -1;
  }
  LANDMARKINFO records[kBridgeLandmarkCapacity] = {};
  for (auto& r : records) r.x = r.y = -1;
  int count = 0;
  FACEINFO kept{};
  if (DetectLargestFace(grey, kept, records, count) == -1) return -1;
  if (count > kBridgeLandmarkCapacity) count = kBridgeLandmarkCapacity;

  faceRect[0] = kept.x;
  faceRect[1] = kept.y;
  faceRect[2] = kept.width;
  faceRect[3] = kept.height;
  FillLandmarkSet(records, count, kept, out);
  return 0;
}

void KeepLargestFace(const FACEINFO* faces, int count, FACEINFO& kept) {
  kept.width = kept.height = 0;
  for (int i = 0; i < count; ++i) {
    if (faces[i].height > kept.height || faces[i].width > kept.width) kept = faces[i];
  }
}

void FillLandmarkSet(const LANDMARKINFO* records, int count, const FACEINFO& box, LandmarkSet& out) {
  const int x = box.x, y = box.y, w = box.width, h = box.height;
  const POINT forehead[3] = {{x + w - (w / 2) / 2, y}, {x + w / 2, y - h / 10}, {x + (w / 2) / 2, y}};
  // The forehead points follow the last outline point copied.
  int next = 0;
  for (int i = 0; i < 25 && i < count; ++i) out[next++] = POINT{records[i].x, records[i].y};
  for (int k = 0; k < 3; ++k) out[next++] = forehead[k];
  struct Range { int from, to, into; } ranges[] = {{25, 32, 28}, {33, 40, 36}, {41, 48, 44},
                                                   {49, 56, 52}, {61, 73, 60}, {74, 85, 73}};
  for (const auto& r : ranges) {
    for (int i = r.from; i <= r.to && i < count; ++i) out[r.into + (i - r.from)] = POINT{records[i].x, records[i].y};
  }
}
