#include "kalyra/renderer/FaceBridge.h"

#include "kalyra/renderer/FaceLibraries.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <type_traits>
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

// The detector's own settings for the plain scan, used for the turned scan too.
constexpr int kScanMode = 1;
constexpr int kScanKnob = 10000;
// The turned scan looks at the photo turned this many degrees either way: the plain scan finds heads
// tilted up to about 20 degrees, the turned copies reach that much further.
constexpr int kTiltSpread = 20;
constexpr double kSmallFaceShare = 0.3;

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

// A head tilted beyond the plain scan: the detector scans the photo turned either way; the photo is
// then turned upright about the face found, the face and its points are located there (Lankor is
// trained on upright faces) and the points are turned back into the photo.
int DetectTilted(const FaceLibraries* lib, GreyPixels grey, FACEINFO& kept, LANDMARKINFO* landmarks, int& count,
                 POINT forehead[3]) {
  const int width = grey.width, height = grey.height;
  if (!lib->buildCascade || !lib->detectRotated) return -1;
  std::vector<std::max_align_t> cascade(VISOREL_FRONTAL_CASCADE_BYTES / sizeof(std::max_align_t) + 1);
  auto* evaluation = reinterpret_cast<CvHidHaarClassifierCascade*>(cascade.data());
  lib->buildCascade(true, evaluation);
  std::vector<FACERECTANGLE> boxes(VISOREL_MAX_FACES);
  int n = 0;
  bool found[3] = {};
  lib->detectRotated(grey.pixels, width, height, 8, kScanMode, kScanKnob, evaluation, n, boxes.data(), false, true, 0,
                     kTiltSpread, found, false);
  if (n <= 0) return -1;
  n = std::min(n, VISOREL_MAX_FACES);
  std::vector<FACEINFO> faces;
  for (int i = 0; i < n; ++i) faces.push_back({boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height, 1.0});
  FACEINFO box{};
  KeepLargestFace(faces.data(), n, box);
  // The detector turns its copies counter-clockwise by its angles (found[0]: -spread, found[2]: +spread),
  // as the rotation matrix below does; the list a face came from is not reported, so a face seen
  // in both is tried either way.
  const CvPoint2D32f centre = cvPoint2D32f(box.x + box.width / 2.0, box.y + box.height / 2.0);
  std::vector<unsigned char> upright(static_cast<size_t>(width) * height);
  for (const int angle : {found[2] ? kTiltSpread : 0, found[0] ? -kTiltSpread : 0}) {
    if (angle == 0) continue;
    double turn[6], back[6];
    CvMat toUpright = cvMat(2, 3, CV_64FC1, turn), toPhoto = cvMat(2, 3, CV_64FC1, back);
    cv2DRotationMatrix(centre, angle, 1.0, &toUpright);
    cv2DRotationMatrix(centre, -angle, 1.0, &toPhoto);
    CvMat source, target;
    cvInitMatHeader(&source, height, width, CV_8UC1, const_cast<unsigned char*>(grey.pixels), width);
    cvInitMatHeader(&target, height, width, CV_8UC1, upright.data(), width);
    cvWarpAffine(&source, &target, &toUpright, static_cast<int>(CV_INTER_LINEAR) + CV_WARP_FILL_OUTLIERS,
                 cvScalarAll(255));
    FACEINFO face{};
    const GreyPixels turned{upright.data(), width, height};
    if (PlainScan(lib, turned, face) != 1) continue;
    if (LocateIn(lib, turned, face, landmarks, count) != 0) return -1;
    auto turnBack = [&back](auto& px, auto& py) {
      const double x = static_cast<double>(px), y = static_cast<double>(py);
      px = static_cast<std::remove_reference_t<decltype(px)>>(std::lround(back[0] * x + back[1] * y + back[2]));
      py = static_cast<std::remove_reference_t<decltype(py)>>(std::lround(back[3] * x + back[4] * y + back[5]));
    };
    for (int i = 0; i < count; ++i) turnBack(landmarks[i].x, landmarks[i].y);
    // The forehead sits above the upright face, so it turns back with the points: taken from the
    // photo's box it would stand above the box's middle, off the tilted head.
    ForeheadPoints(face, forehead);
    for (int k = 0; k < 3; ++k) turnBack(forehead[k].x, forehead[k].y);
    kept = box;
    return 0;
  }
  return -1;
}

}  // namespace

int DetectLargestFace(const IplImage* grey, FACEINFO& kept, LANDMARKINFO* landmarks, int& count, TiltedScan tilted,
                      POINT* forehead) {
  POINT unused[3];
  if (!forehead) forehead = unused;
  const FaceLibraries* lib = FaceLibrariesInUse();
  if (!lib) return -1;
  const GreyPixels image{reinterpret_cast<const unsigned char*>(grey->imageData), grey->width, grey->height};
  const int plain = PlainScan(lib, image, kept);
  if (plain < 0) return -1;
  // A face below this share of the picture's shorter side is more often a false one the plain
  // scan found beside a tilted head (a portrait's face fills far more): the tilted scan is tried
  // too, and its face kept when it is the larger.
  const bool small = plain == 1 && kept.width < kSmallFaceShare * std::min(image.width, image.height);
  if (tilted == TiltedScan::kAllowed && (plain == 0 || small)) {
    FACEINFO turned{};
    POINT turnedForehead[3];
    if (DetectTilted(lib, image, turned, landmarks, count, turnedForehead) == 0 &&
        (plain == 0 || turned.width > kept.width)) {
      kept = turned;
      std::copy(turnedForehead, turnedForehead + 3, forehead);
      return 0;
    }
  }
  if (plain == 0) {
    // A diagnostic, not output: standard error keeps the tools' standard output clean.
    std::fprintf(stderr, "Please open a frontal face image!\n");
    return -1;
  }
  ForeheadPoints(kept, forehead);
  return LocateIn(lib, image, kept, landmarks, count);
}

int LocateFacePoints(const IplImage* grey, LandmarkSet& out, int faceRect[4], TiltedScan tilted) {
  if (!grey || grey->nChannels == 3) {
    std::fprintf(stderr, "Input erro! \n");
    return -1;
  }
  LANDMARKINFO records[kBridgeLandmarkCapacity] = {};
  for (auto& r : records) r.x = r.y = -1;
  int count = 0;
  FACEINFO kept{};
  POINT forehead[3] = {};
  if (DetectLargestFace(grey, kept, records, count, tilted, forehead) == -1) return -1;
  if (count > kBridgeLandmarkCapacity) count = kBridgeLandmarkCapacity;

  faceRect[0] = kept.x;
  faceRect[1] = kept.y;
  faceRect[2] = kept.width;
  faceRect[3] = kept.height;
  FillLandmarkSet(records, count, forehead, out);
  return 0;
}

void KeepLargestFace(const FACEINFO* faces, int count, FACEINFO& kept) {
  kept.width = kept.height = 0;
  for (int i = 0; i < count; ++i) {
    if (faces[i].height > kept.height || faces[i].width > kept.width) kept = faces[i];
  }
}

void ForeheadPoints(const FACEINFO& box, POINT out[3]) {
  const int x = box.x, y = box.y, w = box.width, h = box.height;
  out[0] = {x + w - (w / 2) / 2, y};
  out[1] = {x + w / 2, y - h / 10};
  out[2] = {x + (w / 2) / 2, y};
}

void FillLandmarkSet(const LANDMARKINFO* records, int count, const FACEINFO& box, LandmarkSet& out) {
  POINT forehead[3];
  ForeheadPoints(box, forehead);
  FillLandmarkSet(records, count, forehead, out);
}

void FillLandmarkSet(const LANDMARKINFO* records, int count, const POINT forehead[3], LandmarkSet& out) {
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
