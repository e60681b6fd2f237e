// All state of the landmark library (six facial-point detectors, the shape model, the last
// error) and the work behind each exported function. The shared library holds one instance.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include "lankor/include/lankor.h"
#include "lankor/src/engine/ActiveShapeModel.h"
#include "lankor/src/engine/PointDetector.h"

namespace lankor {

constexpr char kModuleName[] = "liblankor.so";

struct KeyPoint {
  int x = 0;
  int y = 0;
  double score = 0.0;
};

// Per detector: its five key points and scores in the caller's image.
struct DetectorResult {
  std::array<IntPoint, kKeyPointCount> points{};
  std::array<double, kKeyPointCount> scores{};
  int sectionFlags = 0;
};

// Chooses each key point from the detectors that own its section: the one with the highest index
// whose score is above 0, else the first owner. A detector's fall-back guesses every point with
// score 1.0, so taking any detector's would let the mouth detectors' guess replace the eyes the
// eye detectors found.
std::array<KeyPoint, kKeyPointCount> ChooseKeyPoints(const std::array<DetectorResult, kSlotCount>& results);

// Where a detector works: the caller's image as it is (scale 1), or enlarged so that the face has
// the size the detector's model expects; the face box in that image, corners included.
struct DetectorFrame {
  double scale = 1.0;
  int width = 0, height = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};
DetectorFrame FrameForDetector(const FACEINFO& face, int imageWidth, int imageHeight, double ratio);

// Puts the key points onto the shape between search and fit: the eyes always, the others only
// when a detector found them in its normal pass (score above 9).
void ImposeKeyPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys);

// The model's rounds: search, impose the key points, fit, until a fit converges or for
// kSearchRounds rounds; returns the rounds run.
constexpr int kSearchRounds = 20;
int SearchAndFit(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys);

// Whether both eye points (96, 97), each coordinate truncated, lie inside the face rectangle,
// edges included; otherwise the location falls back to the mean shape placed on the eyes.
bool EyesInsideFace(const ActiveShapeModel& shape, const FACEINFO& face);

class LandmarkLibrary {
 public:
  LandmarkLibrary();

  // 1 when the whole file was read and kept; 0 leaves the library as it was.
  int Initialize(const char* modelFile, int reserved);
  // The model file's bytes, read whole and installed only when all seven blocks are sound.
  bool LoadModel(ModelBytes bytes);
  int ValidateFD(const char* detectorAlgId, int detectorVersion);
  int SetAccuracy(double accuracy, double& applied);
  int SetSpeed(double speed, double& applied);
  int LocateLandmarks(const unsigned char* gray, int width, int height, int bitCount, FACEINFO face, int& count);
  int GetLandmarks(LANDMARKINFO* landmarks, int& count);
  int GetAlgID(char* buffer, int& length);
  int GetVersion();
  int GetLastError() const { return lastError_; }
  int Close();

  // True when every detector has its tables and the shape model its data.
  bool Ready() const;
  PointDetector& Detector(int k) { return detectors_[static_cast<size_t>(k)]; }
  ActiveShapeModel& ShapeModel() { return *shape_; }
  const std::array<DetectorResult, kSlotCount>& LocationTables() const { return tables_; }
  const std::array<KeyPoint, kKeyPointCount>& KeyPoints() const { return keyPoints_; }
  int LastIterations() const { return iterations_; }

  // The location itself, for an image and face already checked.
  void Locate(const unsigned char* gray, int width, int height, const FACEINFO& face);
  // Its second half: the shape fitted to the image from these key points (the detectors' when
  // Locate calls it).
  void FitShapeToKeyPoints(const unsigned char* gray, int width, int height, const FACEINFO& face,
                           const std::array<KeyPoint, kKeyPointCount>& keys);

 private:
  std::array<PointDetector, kSlotCount> detectors_;
  std::unique_ptr<ActiveShapeModel> shape_;
  std::array<DetectorResult, kSlotCount> tables_{};
  std::array<KeyPoint, kKeyPointCount> keyPoints_{};
  int iterations_ = 0;
  int lastError_ = 0;
};

}  // namespace lankor
