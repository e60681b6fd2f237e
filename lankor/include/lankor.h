// liblankor.so: places 103 facial landmark points on one face of an 8-bit grey image.
//
// Order of use: LankorGetAlgID, LankorGetVersion, LankorValidateFD with the face detector's
// identifier, LankorInitialize("lankor.dat", 1), LankorSetAccuracy(0.95, applied), then per face
// LankorLocateLandmarks and LankorGetLandmarks. A 0 result is a failure; LankorGetLastError then
// tells more where a code exists. All state is library-global; calls must not overlap.
#pragma once

#define LANKOR_API extern "C" __attribute__((visibility("default")))

// FACEINFO is the face-detection library's record: the face to work on (the score is not read).
#include "visorel/include/visorel.h"

// One landmark: index 0..102, position in pixels of the located image, confidence 1.0.
struct LANDMARKINFO {
  int index;
  int x;
  int y;
  double confidence;
};
static_assert(sizeof(LANDMARKINFO) == 24, "LANDMARKINFO crosses the library boundary");

enum LandmarkAlgError {
  LANKOR_ERROR_NONE = 0,
  LANKOR_ERROR_NULL_ARGUMENT = 6,
  LANKOR_ERROR_BIT_COUNT = 204,
  LANKOR_ERROR_NOT_PAIRED = 205,
};

#define LANKOR_POINT_COUNT 103
// The tag the face-detection library's identifier carries; the two libraries pair on it.
#define LANKOR_PAIRING_TAG VISOREL_PAIRING_TAG
// LankorGetAlgID hands out exactly these 46 characters, without a NUL.
#define LANKOR_ALG_ID "Lankor 103-point landmark locator " VISOREL_PAIRING_TAG " 1.00"
#define LANKOR_ALG_ID_LENGTH 46
// Largest image the shape model holds.
#define LANKOR_MAX_IMAGE_WIDTH 570
#define LANKOR_MAX_IMAGE_HEIGHT 752

// Reads the model file (replacing the tables of an earlier call); 1 when all seven blocks were read.
LANKOR_API int LankorInitialize(const char* modelFile, int reserved);
// 1 when the detector identifier carries the pairing tag, else error 205.
LANKOR_API int LankorValidateFD(const char* detectorAlgId, int detectorVersion);
// Scan-step factor of the detectors = 1 - accuracy; applied = 1 - accuracy.
LANKOR_API int LankorSetAccuracy(double accuracy, double& applied);
// Scan-step factor of the detectors = speed; applied = 1 - speed.
LANKOR_API int LankorSetSpeed(double speed, double& applied);
// Locates the 103 points of `face` in a packed grey image (height rows of width bytes). Fails
// (0) for a bit count other than 8 (error 204), a null image (error 6), an image larger than
// 570 x 752, an empty face, or before a successful LankorInitialize and after LankorClose.
LANKOR_API int LankorLocateLandmarks(const unsigned char* gray, int width, int height, int bitCount, FACEINFO face,
                                     int& count);
// Writes the 103 points of the last location into landmarks[0..102].
LANKOR_API int LankorGetLandmarks(LANDMARKINFO* landmarks, int& count);
LANKOR_API int LankorGetAlgID(char* buffer, int& length);
// major * 100000000 + minor * 10000 + build of liblankor.so, or 0.
LANKOR_API int LankorGetVersion();
LANKOR_API int LankorGetLastError();
// Releases the detectors' tables; only LankorInitialize makes the library usable again.
LANKOR_API int LankorClose();

// Routes the scan's two alerts (integral-image overflow, memory failure); null restores the
// default, a line on standard error. The location goes on either way.
typedef void (*LankorAlertHook)(const char* utf8Text);
LANKOR_API void LankorSetAlertHook(LankorAlertHook hook);
