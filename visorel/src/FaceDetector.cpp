// The exported detector: one per process, held in library-global state.
#include <cstring>
#include <new>

#include "visorel.h"
#include "visorel/src/Pipeline.h"

namespace {

constexpr char kAlgId[] = VISOREL_PAIRING_TAG " Visorel frontal Haar v1.0.0";
// The tag's 7 characters, 28 more and the NUL make 36; changing the text without the public
// constant stops the build.
static_assert(sizeof kAlgId == VISOREL_ALG_ID_BYTES);

constexpr int kMode = 1;
constexpr int kKnob = 10000;
constexpr bool kMirror = true;

enum State { kClosed = 0, kInitialised = 1, kFacesHeld = 2 };

// Successful calls do not clear this, so it keeps the latest failure and means something only
// after a call returned false.
FaceAlgError g_lastError = FD_ERROR_NONE;
int g_state = kClosed;
CvHidHaarClassifierCascade* g_cascade = nullptr;
FACERECTANGLE* g_faces = nullptr;
int g_faceCount = 0;

bool Fail(FaceAlgError code) {
  g_lastError = code;
  return false;
}

// Leaves g_state alone; callers must have it at kClosed so that no call uses the released buffers.
void ReleaseBuffers() {
  cv1::AlignedFree(g_cascade);
  g_cascade = nullptr;
  delete[] g_faces;
  g_faces = nullptr;
  g_faceCount = 0;
}

// Indexed by point - 1, so the order must follow LandmarkNames; the last entry answers
// FD_POINT_NO_STATISTICS with -1 throughout.
const FDSTATISTICS kStatistics[6] = {
    {0.30, 2.0 / 75, 0.39, 2.0 / 75}, {0.66, 0.03, 0.38, 2.0 / 75}, {0.49, 0.03, 0.57, 0.04},
    {0.35, 1.0 / 30, 0.78, 0.04},     {0.62, 1.0 / 30, 0.78, 0.04}, {-1.0, -1.0, -1.0, -1.0},
};

// Unlike Fail, this leaves the last error unchanged.
bool Unsupported() { return false; }

}  // namespace

extern "C" {

bool FDInitialize(const char* cascadePath) {
  // Refused before anything is released, so a detector that is already initialised keeps working.
  if (cascadePath) return Fail(FD_ERROR_CASCADE_PATH);
  ReleaseBuffers();
  g_state = kClosed;
  g_cascade = static_cast<CvHidHaarClassifierCascade*>(cv1::AlignedAlloc(visorel::kFrontalCascadeBytes));
  g_faces = new (std::nothrow) FACERECTANGLE[VISOREL_MAX_FACES];
  if (!g_cascade || !g_faces) {
    ReleaseBuffers();
    return Fail(FD_ERROR_INIT_FAILED);
  }
  visorel::BuildBuiltinCascade(true, g_cascade);
  if (g_cascade->headerSize != visorel::kHidHeaderSize) {
    ReleaseBuffers();
    return Fail(FD_ERROR_INIT_FAILED);
  }
  g_state = kInitialised;
  return true;
}

bool FDClose() {
  ReleaseBuffers();
  g_state = kClosed;
  return true;
}

bool FDDetectFaces(const unsigned char* image, int width, int height, int bitCount, int& count) {
  if (g_state == kClosed) return Fail(FD_ERROR_NOT_INITIALIZED);
  if (!image || width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24))
    return Fail(FD_ERROR_NULL_ARGUMENT);
  if (!visorel::FitsPipeline(width, height)) return Fail(FD_ERROR_DETECTION);
  // A local count keeps the caller's count and g_faceCount unchanged when the detection throws.
  int found = 0;
  try {
    visorel::DetectFacesInBuffer(image, width, height, bitCount, kMode, kKnob, g_cascade, found, g_faces,
                                 VISOREL_MAX_FACES, kMirror);
  } catch (...) {
    return Fail(FD_ERROR_DETECTION);
  }
  count = found;
  g_faceCount = found;
  // Finding no faces also counts as success: FDGetFaces then returns true with a count of 0.
  g_state = kFacesHeld;
  return true;
}

bool FDGetFaces(FACEINFO* faces, int& count) {
  // The state is checked before the pointer, so a null faces with no detection held reports
  // FD_ERROR_NO_FACES.
  if (g_state != kFacesHeld) return Fail(FD_ERROR_NO_FACES);
  if (!faces) return Fail(FD_ERROR_NULL_ARGUMENT);
  for (int k = 0; k < g_faceCount; ++k)
    faces[k] = {g_faces[k].x, g_faces[k].y, g_faces[k].width, g_faces[k].height, 1.0};
  count = g_faceCount;
  return true;
}

bool FDGetAlgID(char* buffer, int& length) {
  if (!buffer) return Fail(FD_ERROR_NULL_ARGUMENT);
  std::memcpy(buffer, kAlgId, sizeof kAlgId);
  return true;
}

int FDGetVersion() { return 100; }

FaceAlgError FDGetLastError() { return g_lastError; }

bool FDGetStatistics(LandmarkNames point, FDSTATISTICS& out) {
  // A point outside 1 to 6 leaves out untouched, yet the call still returns true.
  if (point >= 1 && point <= 6) out = kStatistics[point - 1];
  return true;
}

bool FDSetDetectionRate(double, double&) { return Unsupported(); }
bool FDSetFalseAlarmRate(double, double&) { return Unsupported(); }
bool FDSetSpeed(double) { return Unsupported(); }

}  // extern "C"
