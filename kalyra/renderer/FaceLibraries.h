// The entry points of the face-detection and landmark libraries, found when the program runs, so
// that a missing or broken library file is a message and an empty view instead of a program that
// the system refuses to start.
#pragma once
#include <string>

#include "lankor.h"
#include "visorel.h"

struct FaceLibraries {
  decltype(&FDInitialize) initialize = nullptr;
  decltype(&FDDetectFaces) detectFaces = nullptr;
  decltype(&FDGetFaces) getFaces = nullptr;
  decltype(&FDGetAlgID) detectorAlgId = nullptr;
  decltype(&FDGetVersion) detectorVersion = nullptr;
  decltype(&LankorInitialize) landmarkInitialize = nullptr;
  decltype(&LankorValidateFD) validateDetector = nullptr;
  decltype(&LankorSetAccuracy) setAccuracy = nullptr;
  decltype(&LankorLocateLandmarks) locateLandmarks = nullptr;
  decltype(&LankorGetLandmarks) getLandmarks = nullptr;
  decltype(&LankorGetAlgID) landmarkAlgId = nullptr;
  decltype(&LankorGetVersion) landmarkVersion = nullptr;
};

// The libraries the process uses: those it was linked with, else libvisorel.so and liblankor.so
// beside the program (then wherever the system loader looks). Looked up once; null when either
// is missing or lacks an entry, with *problem (when given) naming the file and the reason.
const FaceLibraries* FaceLibrariesInUse(std::wstring* problem = nullptr);
// The two files of one folder only (a native path ending in '/'); false with *problem as above.
bool LoadFaceLibrariesFrom(const std::string& folder, FaceLibraries& out, std::wstring* problem);
