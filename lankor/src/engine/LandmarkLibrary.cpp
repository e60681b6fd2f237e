/*
 * Finds facial points in an 8-bit grey image by letting six detector slots scan for eyes, nose and
 * mouth, then fitting a shape model to what they found. Each slot's points are mapped back to
 * photo coordinates and merged into five key points, which place the shape at the start and pull
 * it back after every search round. A model must be loaded before locating, and GetLandmarks reads
 * whatever points the shape currently holds, so it belongs after a successful LocateLandmarks.
 */
#include "lankor/src/engine/LandmarkLibrary.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include "lankor/src/engine/FileVersionReader.h"
#include "lankor/src/engine/Numeric.h"

namespace lankor {
namespace {

// Also the order in which LoadModel reads the detector blocks, so changing it changes which model
// files load.
constexpr int kDetectorFlags[kSlotCount] = {kEyeFlag, kEyeFlag, kNoseFlag, kNoseFlag, kMouthFlag, kMouthFlag};
// Section flag that owns each key point: eyes, eyes, nose, mouth, mouth.
constexpr int kKeyPointOwner[kKeyPointCount] = {kEyeFlag, kEyeFlag, kNoseFlag, kMouthFlag, kMouthFlag};
// The shape's point each key point is imposed on: eye L, eye R, nose point, mouth L, mouth R.
constexpr int kImposedPoint[kKeyPointCount] = {96, 97, 102, 74, 80};
// Faces beyond these coordinates cannot come from any image the library accepts.
constexpr int kMaxFaceCoordinate = 65535;

}  // namespace

// Among the slots owning a key point, the last with a positive score wins, not the highest: eye
// scores of 12 in slot 0 and 3 in slot 1 give slot 1's point.
std::array<KeyPoint, kKeyPointCount> ChooseKeyPoints(const std::array<DetectorResult, kSlotCount>& results) {
  std::array<KeyPoint, kKeyPointCount> keys{};
  for (int i = 0; i < kKeyPointCount; ++i) {
    int chosen = -1, firstOwner = -1;
    for (int k = 0; k < kSlotCount; ++k) {
      if (!(results[k].sectionFlags & kKeyPointOwner[i])) continue;
      if (firstOwner < 0) firstOwner = k;
      if (results[k].scores[i] > 0.0) chosen = k;
    }
    // With no positive score the first owner's point is still passed on, because the eyes are used
    // whatever their score.
    if (chosen < 0) chosen = firstOwner;
    if (chosen < 0) continue;
    keys[i] = {results[chosen].points[i].x, results[chosen].points[i].y, results[chosen].scores[i]};
  }
  return keys;
}

// With a face 100 wide and a ratio of 0.01, m is 1.0 and the scale 1.5625, so a 640-wide image is
// scanned at 1000.
DetectorFrame FrameForDetector(const FACEINFO& face, int imageWidth, int imageHeight, double ratio) {
  DetectorFrame f;
  const double m = face.width * ratio;
  // The image is enlarged when the face is too small for the model, never reduced.
  if (m < 1.5625) f.scale = 1.5625 / m;
  const double t = f.scale;
  f.width = t == 1.0 ? imageWidth : Trunc(imageWidth * t);
  f.height = t == 1.0 ? imageHeight : Trunc(imageHeight * t);
  f.left = Trunc(face.x * t);
  f.top = Trunc(face.y * t);
  // Scaling the sum avoids adding two truncation losses: x = 1 and width = 1 at 1.5625 give 3, not
  // 1 + 1.
  f.right = Trunc((face.x + face.width) * t);
  f.bottom = Trunc((face.y + face.height) * t);
  return f;
}

// The two eyes are imposed even at score 0; nose and mouth need more than 9, otherwise their
// points stay where the search left them.
void ImposeKeyPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys) {
  for (int i = 0; i < kKeyPointCount; ++i)
    if (i < 2 || keys[i].score > 9)
      shape.Point(kImposedPoint[i]) = {static_cast<float>(keys[i].x), static_cast<float>(keys[i].y)};
}

// Returns the number of rounds run, so a fit that settles in the first round gives 1. Imposing
// must come between search and fit, so that the fit works from the detected points.
int SearchAndFit(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys) {
  int n = 0;
  while (n < kSearchRounds) {
    shape.SearchProfiles(n++);
    ImposeKeyPoints(shape, keys);
    if (shape.FitShape()) break;
  }
  return n;
}

// Both edges count as inside: x = 50 with width 100 accepts columns 50 to 150.
bool EyesInsideFace(const ActiveShapeModel& shape, const FACEINFO& face) {
  auto inside = [&](int p) {
    const int px = Trunc(shape.Point(p).x), py = Trunc(shape.Point(p).y);
    return face.x <= px && px <= face.x + face.width && face.y <= py && py <= face.y + face.height;
  };
  return inside(96) && inside(97);
}

LandmarkLibrary::LandmarkLibrary() : shape_(std::make_unique<ActiveShapeModel>()) {}

int LandmarkLibrary::Initialize(const char* modelFile, int reserved) {
  if (!modelFile) return 0;
  auto file = ReadModelFile(modelFile);
  if (!file) return 0;
  return LoadModel({file->data(), file->size()}) ? 1 : 0;
}

// One offset runs through the six detector blocks and then the shape block, so the reads must keep
// this order.
bool LandmarkLibrary::LoadModel(ModelBytes bytes) {
  // Everything is read aside first, so that a refused file leaves the tables in use whole.
  std::array<PointDetector, kSlotCount> detectors;
  ShapeModelData shape;
  std::int64_t offset = 0;
  for (int k = 0; k < kSlotCount; ++k)
    if (!detectors[k].Load(kDetectorFlags[k], bytes, offset)) return false;
  if (!ReadShapeBlock(bytes, offset, shape)) return false;
  detectors_ = std::move(detectors);
  shape_->SetData(std::move(shape));
  return true;
}

int LandmarkLibrary::ValidateFD(const char* detectorAlgId, int detectorVersion) {
  if (!detectorAlgId) {
    lastError_ = LANKOR_ERROR_NULL_ARGUMENT;
    return 0;
  }
  if (std::strstr(detectorAlgId, LANKOR_PAIRING_TAG)) return 1;
  lastError_ = LANKOR_ERROR_NOT_PAIRED;
  return 0;
}

// Shares one setting with SetSpeed, so the later call wins. Accuracy 0.25 sets the step factor to
// 0.75, as speed 0.75 does; each call reports the complement of its own argument.
int LandmarkLibrary::SetAccuracy(double accuracy, double& applied) {
  applied = 1.0 - accuracy;
  for (PointDetector& d : detectors_) d.SetScanStepFactor(1.0 - accuracy);
  return 1;
}

int LandmarkLibrary::SetSpeed(double speed, double& applied) {
  applied = 1.0 - speed;
  for (PointDetector& d : detectors_) d.SetScanStepFactor(speed);
  return 1;
}

bool LandmarkLibrary::Ready() const {
  for (const PointDetector& d : detectors_)
    if (!d.HasTables()) return false;
  return shape_->HasData();
}

// The bit count and null image refusals set lastError_; the later ones return 0 and leave it as it
// was. The count is written only on success.
int LandmarkLibrary::LocateLandmarks(const unsigned char* gray, int width, int height, int bitCount, FACEINFO face,
                                     int& count) {
  if (bitCount != 8) {
    lastError_ = LANKOR_ERROR_BIT_COUNT;
    return 0;
  }
  if (!gray) {
    lastError_ = LANKOR_ERROR_NULL_ARGUMENT;
    return 0;
  }
  if (width < 1 || height < 1 || width > ActiveShapeModel::kMaxWidth || height > ActiveShapeModel::kMaxHeight) return 0;
  // These bounds keep x + width and y + height at or below 131070, so the box sums cannot overflow
  // an int.
  if (face.width < 1 || face.height < 1 || face.width > kMaxFaceCoordinate || face.height > kMaxFaceCoordinate ||
      std::abs(face.x) > kMaxFaceCoordinate || std::abs(face.y) > kMaxFaceCoordinate)
    return 0;
  if (!Ready()) return 0;
  Locate(gray, width, height, face);
  count = kPointCount;
  return 1;
}

namespace {

// The image a detector scans: the photo itself, or enlarged when the face is small for its windows.
std::unique_ptr<GreyImage> ImageFor(const DetectorFrame& f, const std::uint8_t* gray, int width, int height) {
  if (f.scale == 1.0) return std::make_unique<PlainImage>(gray, width, height);
  return std::make_unique<EnlargedImage>(gray, width, height, f.width, f.height);
}

}  // namespace

void LandmarkLibrary::Locate(const unsigned char* gray, int width, int height, const FACEINFO& face) {
  tables_ = {};
  keyPoints_ = {};
  for (PointDetector& d : detectors_) d.ResetPoints();
  // The detectors and the shape search read this copy, which is gone once Locate returns.
  const std::vector<std::uint8_t> copy(gray, gray + static_cast<size_t>(width) * height);

  for (int k = 0; k < kSlotCount; ++k) {
    PointDetector& detector = detectors_[k];
    const DetectorFrame f = FrameForDetector(face, width, height, detector.Ratio());
    // The temporary image lives until the end of this statement, which covers the whole scan.
    detector.DetectInFaceBox(*ImageFor(f, copy.data(), width, height), f.left, f.top, f.right, f.bottom);
    IntPoint points[kKeyPointCount];
    double scores[kKeyPointCount];
    detector.GetPoints(points, scores);
    DetectorResult& r = tables_[k];
    r.sectionFlags = detector.SectionFlags();
    for (int i = 0; i < kKeyPointCount; ++i) {
      // Back to photo coordinates, rounded to nearest: 101 at scale 1.5625 is 64.64, plus 0.5
      // gives 65.
      r.points[i] = {Trunc(points[i].x / f.scale + 0.5), Trunc(points[i].y / f.scale + 0.5)};
      r.scores[i] = scores[i];
    }
  }
  keyPoints_ = ChooseKeyPoints(tables_);
  FitShapeToKeyPoints(copy.data(), width, height, face, keyPoints_);
}

void LandmarkLibrary::FitShapeToKeyPoints(const unsigned char* gray, int width, int height, const FACEINFO& face,
                                          const std::array<KeyPoint, kKeyPointCount>& keys) {
  ActiveShapeModel& shape = *shape_;
  shape.SetImage(gray, width, height);
  shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
  iterations_ = SearchAndFit(shape, keys);
  // A fit whose eyes left the face box is dropped for the starting pose; iterations_ still tells
  // how many rounds ran.
  if (!EyesInsideFace(shape, face)) shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
}

// The array must have room for kPointCount entries. Confidence is a constant and says nothing
// about the detector scores.
int LandmarkLibrary::GetLandmarks(LANDMARKINFO* landmarks, int& count) {
  if (!landmarks) {
    lastError_ = LANKOR_ERROR_NULL_ARGUMENT;
    return 0;
  }
  for (int i = 0; i < kPointCount; ++i) {
    landmarks[i].index = i;
    landmarks[i].x = Trunc(shape_->Point(i).x);
    landmarks[i].y = Trunc(shape_->Point(i).y);
    landmarks[i].confidence = 1.0;
  }
  count = kPointCount;
  return 1;
}

// The length is output only, not a capacity: the buffer must hold LANKOR_ALG_ID_LENGTH bytes.
int LandmarkLibrary::GetAlgID(char* buffer, int& length) {
  if (!buffer) {
    length = 0;
    lastError_ = LANKOR_ERROR_NULL_ARGUMENT;
    return 0;
  }
  length = LANKOR_ALG_ID_LENGTH;
  std::memcpy(buffer, LANKOR_ALG_ID, LANKOR_ALG_ID_LENGTH);
  return 1;
}

int LandmarkLibrary::GetVersion() {
  FileVersionReader reader;
  int major = 0, minor = 0, build = 0;
  if (!reader.QueryVersion(kModuleName, major, minor, build)) return 0;
  return CombineVersion(major, minor, build);
}

// Releases the detectors but leaves the shape alone, so GetLandmarks still reads its points
// afterwards.
int LandmarkLibrary::Close() {
  for (PointDetector& d : detectors_) d.Release();
  return 1;
}

}  // namespace lankor
