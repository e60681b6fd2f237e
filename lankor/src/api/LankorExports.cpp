// The exported functions: one library-global state, reached only through these.
#include "lankor/include/lankor.h"

#include <cstring>
#include "lankor/src/engine/Alerts.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/src/engine/VersionResource.h"

// sizeof a string literal counts its terminating zero, so one is taken off to compare characters
// only. Changing the text without its length stops the build here.
static_assert(sizeof(LANKOR_ALG_ID) - 1 == LANKOR_ALG_ID_LENGTH);
static_assert(sizeof(LANKOR_PAIRING_TAG) - 1 == 7);

namespace {

// The library is built at the first call that reaches it. The language makes that construction
// thread-safe, but the wrappers add no lock around the calls that follow.
lankor::LandmarkLibrary& Library() {
  static lankor::LandmarkLibrary library;
  return library;
}

// The version record LankorGetVersion finds in this file.
[[gnu::used, gnu::section(".kalyra_version")]] constexpr auto kVersionRecord =
    lankor::MakeVersionResource(0x0804, 0x04B0, "\\StringFileInfo\\080404B0\\FileVersion", "1, 0, 0, 1");

}  // namespace

// The wrappers hand arguments and results through unchanged, so checks and return codes belong to
// LandmarkLibrary.
LANKOR_API int LankorInitialize(const char* modelFile, int reserved) { return Library().Initialize(modelFile, reserved); }
LANKOR_API int LankorValidateFD(const char* detectorAlgId, int detectorVersion) {
  return Library().ValidateFD(detectorAlgId, detectorVersion);
}
LANKOR_API int LankorSetAccuracy(double accuracy, double& applied) { return Library().SetAccuracy(accuracy, applied); }
LANKOR_API int LankorSetSpeed(double speed, double& applied) { return Library().SetSpeed(speed, applied); }
// The face is passed by value, so the caller's own struct stays as it was.
LANKOR_API int LankorLocateLandmarks(const unsigned char* gray, int width, int height, int bitCount, FACEINFO face,
                                     int& count) {
  return Library().LocateLandmarks(gray, width, height, bitCount, face, count);
}
LANKOR_API int LankorGetLandmarks(LANDMARKINFO* landmarks, int& count) { return Library().GetLandmarks(landmarks, count); }
LANKOR_API int LankorGetAlgID(char* buffer, int& length) { return Library().GetAlgID(buffer, length); }
LANKOR_API int LankorGetVersion() { return Library().GetVersion(); }
LANKOR_API int LankorGetLastError() { return Library().GetLastError(); }
LANKOR_API int LankorClose() { return Library().Close(); }
// The hook goes to a free function, so setting one does not construct the library.
LANKOR_API void LankorSetAlertHook(LankorAlertHook hook) { lankor::SetAlertHook(hook); }
