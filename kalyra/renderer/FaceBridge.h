// The main program's only contact with the face libraries: starts both, finds the largest face
// with the detector and places the landmark library's points in it, then turns them into the
// program's own LandmarkSet.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"
#include "lankor.h"
#include "visorel.h"

struct _IplImage;
typedef struct _IplImage IplImage;

constexpr int kBridgeLandmarkCapacity = 200;

bool FaceEngineInit();

// Whether the detector may also scan the picture turned either way, for a head tilted beyond the
// plain scan: when the plain scan finds no face, or only one small for the picture.
enum class TiltedScan { kAllowed, kNever };

// 0 on success (kept face and landmarks filled, and the three forehead points when `forehead` is
// given), -1 otherwise. The caller zeroes `kept` first.
int DetectLargestFace(const IplImage* grey, FACEINFO& kept, LANDMARKINFO* landmarks, int& count,
                      TiltedScan tilted = TiltedScan::kAllowed, POINT* forehead = nullptr);
// 0 on success; -1 when no face was found or the image was refused (outputs untouched then).
// faceRect receives x, y, width, height of the kept face in pixels of the grey image.
int LocateFacePoints(const IplImage* grey, LandmarkSet& landmarks, int faceRect[4],
                     TiltedScan tilted = TiltedScan::kAllowed);

// Live video: the tilted scan costs about three plain scans, so a stream allows it on the first
// frame after a face was seen and then on every kEvery-th frame of a run without a face.
class TiltedScanPacer {
 public:
  static constexpr int kEvery = 5;
  TiltedScan Next() const { return framesWithoutFace_ % kEvery == 0 ? TiltedScan::kAllowed : TiltedScan::kNever; }
  void Record(bool faceFound) { framesWithoutFace_ = faceFound ? 0 : framesWithoutFace_ + 1; }

 private:
  int framesWithoutFace_ = 0;
};

// The size the landmark library is handed for a grey image: the image's own when the library
// holds it, else the image shrunk to fit with its aspect kept; scale = frame size / image size.
struct LandmarkFrame {
  int width, height;
  double scaleX, scaleY;
};
LandmarkFrame LandmarkFrameFor(int width, int height);

// The bridge's own rules, apart from the libraries:
// of faces in library order, each taller or wider one replaces the kept one (equal faces keep the earlier);
void KeepLargestFace(const FACEINFO* faces, int count, FACEINFO& kept);
// library records below `count` into the LandmarkSet, with the three forehead points from the box
// (right, top, left: above an upright face's box) or as given (a tilted head's, turned with it).
void ForeheadPoints(const FACEINFO& box, POINT out[3]);
void FillLandmarkSet(const LANDMARKINFO* records, int count, const FACEINFO& box, LandmarkSet& out);
void FillLandmarkSet(const LANDMARKINFO* records, int count, const POINT forehead[3], LandmarkSet& out);
