#pragma once
// Visorel: frontal face detection in a grey or 24-bit image with a built-in boosted cascade.
// One detector per process; calls come from one thread at a time.

#if defined(VISOREL_BUILD)
#define VISOREL_API __attribute__((visibility("default")))
#else
#define VISOREL_API
#endif

// One detected face in pixels of the caller's image; score is always 1.0.
struct FACEINFO {
  int x;
  int y;
  int width;
  int height;
  double score;
};

struct FACERECTANGLE {
  int x;
  int y;
  int width;
  int height;
};

// Typical position of one facial point in a face box, as fractions of its width and height.
struct FDSTATISTICS {
  double meanX;
  double spreadX;
  double meanY;
  double spreadY;
};

// Points of FDGetStatistics: eyes and mouth corners on the image's left, then right.
enum LandmarkNames : int {
  FD_POINT_LEFT_EYE = 1,
  FD_POINT_RIGHT_EYE = 2,
  FD_POINT_NOSE = 3,
  FD_POINT_LEFT_MOUTH_CORNER = 4,
  FD_POINT_RIGHT_MOUTH_CORNER = 5,
  FD_POINT_NO_STATISTICS = 6,
};

// Last-error codes returned by FDGetLastError.
typedef int FaceAlgError;
enum {
  FD_ERROR_NONE = 0,
  FD_ERROR_CASCADE_PATH = 1,    // FDInitialize: only the built-in cascade is supported
  FD_ERROR_INIT_FAILED = 2,     // FDInitialize: no memory for the detector's buffers
  FD_ERROR_NOT_INITIALIZED = 4, // FDDetectFaces before FDInitialize
  FD_ERROR_NULL_ARGUMENT = 6,   // null pointer, a size <= 0, or a bit count other than 8 or 24
  FD_ERROR_DETECTION = 105,     // the detection could not run (e.g. no memory for its images)
  FD_ERROR_NO_FACES = 106,      // FDGetFaces while no successful detection is held
};

// The library's face buffer holds this many faces; a detection keeps the first ones found.
#define VISOREL_MAX_FACES 2000
// Length of the algorithm identifier with its NUL, and the tag in it that the landmark library's
// pairing check looks for.
#define VISOREL_ALG_ID_BYTES 36
#define VISOREL_PAIRING_TAG "VISOLAN"

extern "C" {

VISOREL_API bool FDInitialize(const char* cascadePath);
VISOREL_API bool FDClose();
// image: height rows of width bytes (bitCount 8) or 3 x width bytes B, G, R (bitCount 24), packed.
VISOREL_API bool FDDetectFaces(const unsigned char* image, int width, int height, int bitCount, int& count);
// faces must hold the count FDDetectFaces reported.
VISOREL_API bool FDGetFaces(FACEINFO* faces, int& count);
// Writes VISOREL_ALG_ID_BYTES bytes; length is left as it was.
VISOREL_API bool FDGetAlgID(char* buffer, int& length);
VISOREL_API int FDGetVersion();
VISOREL_API FaceAlgError FDGetLastError();
VISOREL_API bool FDGetStatistics(LandmarkNames point, FDSTATISTICS& out);
VISOREL_API bool FDSetDetectionRate(double rate, double& actual);
VISOREL_API bool FDSetFalseAlarmRate(double rate, double& actual);
VISOREL_API bool FDSetSpeed(double speed);

}  // extern "C"

// Lower-level entries on a caller-owned evaluation cascade (see AdaBoostFaceDector). They write at
// most VISOREL_MAX_FACES records into out, so out must have room for that many.
struct CvHidHaarClassifierCascade;

// Bytes of the evaluation buffer AdaBoostFaceDector fills: frontal, then profile.
#define VISOREL_FRONTAL_CASCADE_BYTES 367732
#define VISOREL_PROFILE_CASCADE_BYTES 449324

extern "C" {

// The built-in frontal (true) or profile cascade in evaluation form at scale 1.0.
VISOREL_API void AdaBoostFaceDector(bool frontal, CvHidHaarClassifierCascade* buffer);
// A grey (bitCount 8) or B, G, R (24) buffer of packed rows; mode 0..4 trades accuracy for speed,
// knob 10000 keeps the stage thresholds. Returns 0; count and out receive the faces.
VISOREL_API int bOutFaceDectionMain(const unsigned char* image, int width, int height, int bitCount, int mode,
                                    int knob, CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out,
                                    bool mirror);
// A photo file (PNG, JPEG, BMP, GIF); returns 0 and leaves count as it was when it cannot be loaded.
VISOREL_API int fOutFaceDectionMain(char path[], int mode, int knob, CvHidHaarClassifierCascade* cascade, int& count,
                                    FACERECTANGLE* out, bool mirror);
VISOREL_API int fnVisorel();
VISOREL_API extern int nVisorel;

}  // extern "C"

// B, G, R rows of 3 x width bytes rounded up to a multiple of 4.
VISOREL_API int bOutFaceDectionMain(const unsigned char* image, int width, int height, int mode, int knob,
                                    CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, bool mirror);
// Detection on copies rotated by (-angle - spread), (spread - angle) and -angle (the last only when
// angle is not 0); found[0], found[2], found[1] become true when the respective angle found faces.
// Nothing is done (count untouched) when rotate is false or spread is 0. square is not used.
VISOREL_API int bOutFaceDectionMain(const unsigned char* image, int width, int height, int bitCount, int mode,
                                    int knob, CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out,
                                    bool mirror, bool rotate, int angle, int spread, bool* found, bool square);
VISOREL_API int fOutFaceDectionMain(char path[], int mode, int knob, CvHidHaarClassifierCascade* cascade, int& count,
                                    FACERECTANGLE* out, bool mirror, bool rotate, int angle, int spread, bool* found,
                                    bool square);

class VISOREL_API CVisorel {
 public:
  CVisorel();
  CVisorel& operator=(const CVisorel&);
};
