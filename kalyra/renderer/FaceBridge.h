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

// 0 on success (kept face and landmarks filled), -1 otherwise. The caller zeroes `kept` first.
int DetectLargestFace(const IplImage* grey, FACEINFO& kept, LANDMARKINFO* landmarks, int& count);
// 0 on success; -1 when no face was found or the image was refused (outputs untouched then).
// faceRect receives x, y, width, height of the kept face in pixels of the grey image.
int LocateFacePoints(const IplImage* grey, LandmarkSet& landmarks, int faceRect[4]);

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
// library records below `count` into the LandmarkSet, with the three forehead points (right, top,
// left) from the box.
void FillLandmarkSet(const LANDMARKINFO* records, int count, const FACEINFO& box, LandmarkSet& out);
