#include "lankor/src/engine/LandmarkLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include "lankor/src/engine/FileVersionReader.h"
#include "lankor/src/engine/Numeric.h"

namespace lankor {
namespace {

constexpr int kDetectorFlags[kSlotCount] = {kEyeFlag, kEyeFlag, kNoseFlag, kNoseFlag, kMouthFlag, kMouthFlag};
// Section flag that owns each key point: eyes, eyes, nose, mouth, mouth.
constexpr int kKeyPointOwner[kKeyPointCount] = {kEyeFlag, kEyeFlag, kNoseFlag, kMouthFlag, kMouthFlag};
// The shape's point each key point is imposed on: eye L, eye R, nose tip, mouth L, mouth R.
constexpr int kImposedPoint[kKeyPointCount] = {96, 97, 102, 74, 80};
// Faces beyond these coordinates cannot come from any image the library accepts.
constexpr int kMaxFaceCoordinate = 65535;

// The eyes always, the others only when a detector found them in its normal pass.
bool Imposed(const std::array<KeyPoint, kKeyPointCount>& keys, int i) { return i < 2 || FoundInNormalPass(keys[i].score); }

// A head turned to the side: its imposed nose tip lies this far beside the eyes' middle, along the
// eye line, in eye distances. Nearer frontal faces keep the plain fit, which serves them better.
constexpr double kTurnedNoseOffset = 0.15;
// Further aside, the search lets the shape turn as far as the nose lies (kTurnedModeLimit). Nearer
// it moved the eyes of some slightly turned portraits off their irises.
constexpr double kFarTurnedNoseOffset = 0.2;

bool TurnedHead(const std::array<KeyPoint, kKeyPointCount>& keys, double offset = kTurnedNoseOffset) {
  if (!Imposed(keys, 2)) return false;
  const double ex = keys[1].x - keys[0].x, ey = keys[1].y - keys[0].y, eyes2 = ex * ex + ey * ey;
  if (eyes2 <= 0.0) return false;
  const double nx = keys[2].x - (keys[0].x + keys[1].x) / 2.0, ny = keys[2].y - (keys[0].y + keys[1].y) / 2.0;
  return std::fabs(nx * ex + ny * ey) / eyes2 > offset;
}

// The highest detector slot owning `key`'s section that scored it above 0, -1 when none did.
int SlotThatScored(const std::array<DetectorResult, kSlotCount>& results, int key) {
  for (int k = kSlotCount - 1; k >= 0; --k)
    if ((results[k].sectionFlags & kKeyPointOwner[key]) && results[k].scores[key] > 0.0) return k;
  return -1;
}

}  // namespace

std::array<KeyPoint, kKeyPointCount> ChooseKeyPoints(const std::array<DetectorResult, kSlotCount>& results) {
  std::array<KeyPoint, kKeyPointCount> keys{};
  for (int i = 0; i < kKeyPointCount; ++i) {
    int chosen = SlotThatScored(results, i);
    for (int k = 0; k < kSlotCount && chosen < 0; ++k)
      if (results[k].sectionFlags & kKeyPointOwner[i]) chosen = k;
    if (chosen < 0) continue;
    keys[i] = {results[chosen].points[i].x, results[chosen].points[i].y, results[chosen].scores[i]};
  }
  return PairedMouthCorners(results, keys);
}

std::array<KeyPoint, kKeyPointCount> PairedMouthCorners(const std::array<DetectorResult, kSlotCount>& results,
                                                        const std::array<KeyPoint, kKeyPointCount>& keys) {
  // Across the eye line the true corners of the training faces lie under 0.15 eye distances apart
  // (measured from the detected eyes; 0.26 on a head turned by 25 degrees), along it 0.6 to 1.35;
  // a wrong far corner lies on the chin or the nose's wing, further across.
  constexpr double kMostAcross = 0.4, kFewestApart = 0.6, kMostApart = 1.35;
  constexpr int kLeft = 3, kRight = 4;
  std::array<KeyPoint, kKeyPointCount> paired = keys;
  const double ex = keys[1].x - keys[0].x, ey = keys[1].y - keys[0].y, eyes2 = ex * ex + ey * ey;
  if (eyes2 <= 0.0 || !TurnedHead(keys, kFarTurnedNoseOffset) || !FoundInNormalPass(keys[kLeft].score) ||
      !FoundInNormalPass(keys[kRight].score))
    return paired;
  // How far the right corner lies beyond the left one along the eye line and across it.
  auto apart = [&](IntPoint l, IntPoint r) { return ((r.x - l.x) * ex + (r.y - l.y) * ey) / eyes2; };
  auto across = [&](IntPoint l, IntPoint r) { return std::fabs((r.y - l.y) * ex - (r.x - l.x) * ey) / eyes2; };
  auto isPair = [&](IntPoint l, IntPoint r) {
    const double a = apart(l, r);
    return across(l, r) <= kMostAcross && a >= kFewestApart && a <= kMostApart;
  };
  if (isPair({keys[kLeft].x, keys[kLeft].y}, {keys[kRight].x, keys[kRight].y})) return paired;

  struct Answer {
    IntPoint p;
    int rank;
  };
  auto answers = [&](int i) {
    std::vector<Answer> list;
    int detector = 0;
    for (int k = kSlotCount - 1; k >= 0; --k) {
      const DetectorResult& r = results[k];
      if (!(r.sectionFlags & kMouthFlag) || !FoundInNormalPass(r.scores[i])) continue;
      list.push_back({r.points[i], 2 * detector});
      for (const IntPoint& p : r.others[i]) list.push_back({p, 2 * detector + 1});
      ++detector;
    }
    return list;
  };
  const std::vector<Answer> lefts = answers(kLeft), rights = answers(kRight);
  const Answer* bestLeft = nullptr;
  const Answer* bestRight = nullptr;
  for (const Answer& l : lefts)
    for (const Answer& r : rights) {
      if (!isPair(l.p, r.p)) continue;
      if (bestLeft && (l.rank + r.rank > bestLeft->rank + bestRight->rank ||
                       (l.rank + r.rank == bestLeft->rank + bestRight->rank &&
                        across(l.p, r.p) >= across(bestLeft->p, bestRight->p))))
        continue;
      bestLeft = &l;
      bestRight = &r;
    }
  if (!bestLeft) return paired;
  paired[kLeft] = {bestLeft->p.x, bestLeft->p.y, keys[kLeft].score};
  paired[kRight] = {bestRight->p.x, bestRight->p.y, keys[kRight].score};
  return paired;
}

OtherAnswers OtherKeyPointAnswers(const std::array<DetectorResult, kSlotCount>& results,
                                  const std::array<KeyPoint, kKeyPointCount>& keys) {
  OtherAnswers others;
  for (int i = 0; i < kKeyPointCount; ++i) {
    std::vector<IntPoint>& list = others[static_cast<size_t>(i)];
    auto add = [&](IntPoint p) {
      if (p == IntPoint{keys[i].x, keys[i].y}) return;
      for (const IntPoint& q : list)
        if (q == p) return;
      list.push_back(p);
    };
    for (int k = kSlotCount - 1; k >= 0; --k) {
      const DetectorResult& r = results[k];
      if (!(r.sectionFlags & kKeyPointOwner[i]) || !FoundInNormalPass(r.scores[i])) continue;
      add(r.points[i]);
      for (const IntPoint& p : r.others[i]) add(p);
      break;  // the chosen detector's own answers only: the others' models answer worse
    }
  }
  return others;
}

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
  f.right = Trunc((face.x + face.width) * t);
  f.bottom = Trunc((face.y + face.height) * t);
  return f;
}

void ImposeKeyPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys) {
  for (int i = 0; i < kKeyPointCount; ++i)
    if (Imposed(keys, i))
      shape.Point(kImposedPoint[i]) = {static_cast<float>(keys[i].x), static_cast<float>(keys[i].y)};
}

void FitToKeyPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys, int rounds,
                    bool hold) {
  std::vector<ActiveShapeModel::HeldPoint> held;
  if (hold)
    for (int i = 0; i < kKeyPointCount; ++i)
      if (Imposed(keys, i)) held.push_back({kImposedPoint[i], kKeyPointHold[i]});
  for (int n = 0; n < rounds; ++n) {
    ImposeKeyPoints(shape, keys);
    shape.FitShape(held);
  }
}

std::array<KeyPoint, kKeyPointCount> PlausibleKeyPoints(ActiveShapeModel& shape,
                                                        const std::array<KeyPoint, kKeyPointCount>& keys,
                                                        const OtherAnswers& others) {
  constexpr double kFarthest[kKeyPointCount] = {0.0, 0.0, 0.82, 0.6, 0.6};
  // An answer this far off (most true ones lie nearer) gives way to another cluster of the same
  // detector's windows that lies much nearer: on a turned head the best-voted window is often the
  // wrong side of the nose or a shadow beside the mouth.
  constexpr double kDoubtful = 0.25, kNearer = 0.6, kNearEnough = 0.4;
  // A mouth corner its detector found only in the fall-back pass (on a beard, often) takes the other
  // mouth detector's answer when that lies this near where the other key points put it. Further off
  // that answer is as often a shadow or the chin of a frontal face.
  constexpr double kNearOtherDetector = 0.2;
  // A few rounds place the nose and mouth of a frontal face well enough to judge one of them.
  constexpr int kRounds = 3;
  std::array<KeyPoint, kKeyPointCount> kept = keys;
  const double eyes = std::hypot(keys[1].x - keys[0].x, keys[1].y - keys[0].y);
  for (int i = 2; i < kKeyPointCount && eyes > 0.0; ++i) {
    const std::vector<IntPoint>& list = others[static_cast<size_t>(i)];
    const bool fellBack = !Imposed(keys, i);
    if (fellBack && (kKeyPointOwner[i] != kMouthFlag || list.empty())) continue;
    std::array<KeyPoint, kKeyPointCount> rest = keys;
    rest[i].score = 0.0;
    shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
    // On a head turned well aside (told by the nose, so only for a mouth corner) the expectation is
    // the held fit the location itself makes: a few rounds unheld leave the mouth nearer where a
    // frontal face has it, so that a true far corner looks doubtful. Other faces keep the short fit:
    // a longer one follows a wrong other corner further.
    const bool turned = TurnedHead(rest, kFarTurnedNoseOffset);
    FitToKeyPoints(shape, rest, turned ? kKeyPointFitRounds : kRounds, turned);
    const FloatPoint expected = shape.Point(kImposedPoint[i]);
    auto offset = [&](IntPoint p) { return std::hypot(p.x - expected.x, p.y - expected.y) / eyes; };
    auto nearest = std::min_element(list.begin(), list.end(),
                                    [&](IntPoint a, IntPoint b) { return offset(a) < offset(b); });
    if (fellBack) {
      if (offset(*nearest) <= kNearOtherDetector) kept[i] = {nearest->x, nearest->y, kNormalPassScore};
      continue;
    }
    double off = offset({keys[i].x, keys[i].y});
    if (off > kDoubtful) {
      if (nearest != list.end() && offset(*nearest) < kNearer * off && offset(*nearest) < kNearEnough) {
        kept[i] = {nearest->x, nearest->y, keys[i].score};
        off = offset(*nearest);
      }
    }
    if (off > kFarthest[i]) kept[i].score = 0.0;
  }
  shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
  return kept;
}

namespace {

// The points the last inner search leaves where the loop settled them: outline and eyes.
bool KeptSettled(int point) {
  return point < kOutlinePointCount || (point >= kFirstEyePoint && point <= kLastEyePoint) ||
         point == kImposedPoint[0] || point == kImposedPoint[1];
}

}  // namespace

void RefineInnerPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys,
                       double modeLimit) {
  std::array<FloatPoint, kPointCount> settled;
  for (int i = 0; i < kPointCount; ++i) settled[static_cast<size_t>(i)] = shape.Point(i);
  shape.SearchInnerProfiles(kInnerRefineRange);
  ImposeKeyPoints(shape, keys);
  shape.FitShape({}, modeLimit);
  for (int i = 0; i < kPointCount; ++i)
    if (KeptSettled(i)) shape.Point(i) = settled[static_cast<size_t>(i)];
}

bool ShapeWentAstray(const ActiveShapeModel& shape, const FACEINFO& face,
                     const std::array<KeyPoint, kKeyPointCount>& keys) {
  auto inside = [&](int p) {
    const int px = Trunc(shape.Point(p).x), py = Trunc(shape.Point(p).y);
    return face.x <= px && px <= face.x + face.width && face.y <= py && py <= face.y + face.height;
  };
  // A search that swings ever wider (seen with eyes found close together beside a nose far aside)
  // ends off the image, its points held at a corner: the outline no longer spans the eyes' distance.
  float left = shape.Point(0).x, right = left;
  for (int i = 1; i < kOutlinePointCount; ++i) {
    left = std::min(left, shape.Point(i).x);
    right = std::max(right, shape.Point(i).x);
  }
  const double eyes = std::hypot(keys[1].x - keys[0].x, keys[1].y - keys[0].y);
  return !inside(96) || !inside(97) || !(right - left >= eyes);
}

int SearchUntilSettled(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys, double modeLimit) {
  int n = 0;
  while (n < 20) {
    shape.SearchProfiles(n++);
    ImposeKeyPoints(shape, keys);
    if (shape.FitShape({}, modeLimit)) break;
  }
  return n;
}

void TurnOutlineToImage(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys,
                        const ActiveShapeModel::FitState& fitted, double modeLimit) {
  const ActiveShapeModel::FitState located = shape.SaveFit();
  shape.RestoreFit(fitted);
  const float start = shape.ModeParameter(shape.TurningMode());
  const double turn =
      shape.TurnToOutline(ActiveShapeModel::SearchHalfRange(0, 0), kOutlineTurnSteps, kOutlineTurnPrior);
  if (shape.ModeParameter(shape.TurningMode()) == start) {
    shape.RestoreFit(located);
    return;
  }
  SearchUntilSettled(shape, keys, std::fabs(turn) > modeLimit ? kTurnedModeLimit : modeLimit);
  std::array<FloatPoint, kOutlinePointCount> outline;
  for (int i = 0; i < kOutlinePointCount; ++i) outline[static_cast<size_t>(i)] = shape.Point(i);
  const double turnedCost = shape.OutlineCost(kSettledOutlineRange);
  shape.RestoreFit(located);
  if (!(turnedCost < shape.OutlineCost(kSettledOutlineRange))) return;
  for (int i = 0; i < kOutlinePointCount; ++i) shape.Point(i) = outline[static_cast<size_t>(i)];
}

LandmarkLibrary::LandmarkLibrary() : shape_(std::make_unique<ActiveShapeModel>()) {}

int LandmarkLibrary::Initialize(const char* modelFile, int reserved) {
  if (!modelFile) return 0;
  auto file = ReadModelFile(modelFile);
  if (!file) return 0;
  return LoadModel({file->data(), file->size()}) ? 1 : 0;
}

bool LandmarkLibrary::LoadModel(ModelBytes bytes) {
  // Everything is read aside first, so that a refused file leaves the tables in use whole.
  std::array<PointDetector, kSlotCount> detectors;
  ShapeModelData shape;
  std::int64_t offset = 0;
  for (int k = 0; k < kSlotCount; ++k) {
    if (!detectors[k].Load(kDetectorFlags[k], bytes, offset)) return false;
    // The eyes are imposed as found, so only the nose and mouth need other answers.
    detectors[k].KeepOtherAnswers(kDetectorFlags[k] != kEyeFlag);
  }
  if (!ReadShapeBlock(bytes, offset, shape)) return false;
  detectors_ = std::move(detectors);
  shape_->SetData(std::move(shape));
  mirror_ = std::make_unique<LandmarkLibrary>();
  mirror_->detectors_ = detectors_;
  *mirror_->shape_ = *shape_;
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

int LandmarkLibrary::SetAccuracy(double accuracy, double& applied) {
  applied = 1.0 - accuracy;
  for (PointDetector& d : detectors_) d.SetScanStepFactor(1.0 - accuracy);
  if (mirror_) mirror_->SetAccuracy(accuracy, applied);
  return 1;
}

int LandmarkLibrary::SetSpeed(double speed, double& applied) {
  applied = 1.0 - speed;
  for (PointDetector& d : detectors_) d.SetScanStepFactor(speed);
  if (mirror_) mirror_->SetSpeed(speed, applied);
  return 1;
}

bool LandmarkLibrary::Ready() const {
  for (const PointDetector& d : detectors_)
    if (!d.HasTables()) return false;
  return shape_->HasData();
}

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

// The detector's answers in photo pixels.
DetectorResult ReadAnswers(const PointDetector& detector, const DetectorFrame& f) {
  IntPoint points[kKeyPointCount];
  double scores[kKeyPointCount];
  detector.GetPoints(points, scores);
  DetectorResult r;
  r.sectionFlags = detector.SectionFlags();
  detector.GetOtherAnswers(r.others);
  auto back = [&](IntPoint p) { return IntPoint{Trunc(p.x / f.scale + 0.5), Trunc(p.y / f.scale + 0.5)}; };
  for (int i = 0; i < kKeyPointCount; ++i) {
    r.points[i] = back(points[i]);
    r.scores[i] = scores[i];
    for (IntPoint& p : r.others[i]) p = back(p);
  }
  return r;
}

}  // namespace

int FarEyeOf(const std::array<KeyPoint, kKeyPointCount>& keys) {
  if (!TurnedHead(keys)) return -1;
  // The nose stands aside towards the far eye.
  const double ex = keys[1].x - keys[0].x, ey = keys[1].y - keys[0].y;
  const double nx = keys[2].x - (keys[0].x + keys[1].x) / 2.0, ny = keys[2].y - (keys[0].y + keys[1].y) / 2.0;
  return nx * ex + ny * ey < 0 ? 0 : 1;
}

const std::array<int, kPointCount>& MirroredPoints() {
  static const std::array<int, kPointCount> mirrored = [] {
    std::array<int, kPointCount> m{};
    for (int i = 0; i < kPointCount; ++i) m[i] = i;
    auto pair = [&](int a, int b) {
      m[a] = b;
      m[b] = a;
    };
    for (int i = 0; i < kOutlinePointCount; ++i) m[i] = kOutlinePointCount - 1 - i;
    // The outline, the nose's sides and the lips run from one side to the other; brows and eyes
    // pair off point by point.
    constexpr int browRight[8] = {25, 26, 27, 28, 29, 30, 31, 32}, browLeft[8] = {37, 36, 35, 34, 33, 40, 39, 38};
    constexpr int eyeLeft[8] = {41, 42, 43, 44, 45, 46, 47, 48}, eyeRight[8] = {53, 52, 51, 50, 49, 56, 55, 54};
    for (int i = 0; i < 8; ++i) {
      pair(browRight[i], browLeft[i]);
      pair(eyeLeft[i], eyeRight[i]);
    }
    pair(57, 60);
    pair(58, 59);
    for (int i = 61; i <= 73; ++i) m[i] = 134 - i;
    pair(74, 80);
    for (int i = 0; i < 5; ++i) {
      m[75 + i] = 79 - i;
      m[81 + i] = 85 - i;
      m[86 + i] = 90 - i;
      m[91 + i] = 95 - i;
    }
    pair(96, 97);
    pair(100, 101);
    return m;
  }();
  return mirrored;
}

bool AverageWithMirror(std::array<FloatPoint, kPointCount>& first, const std::array<FloatPoint, kPointCount>& mirrored,
                       int width) {
  const std::array<int, kPointCount>& to = MirroredPoints();
  std::array<FloatPoint, kPointCount> back;
  double apart = 0.0;
  for (int i = 0; i < kPointCount; ++i) {
    const FloatPoint q = mirrored[static_cast<size_t>(to[i])];
    back[i] = {static_cast<float>(width - 1) - q.x, q.y};
    apart += std::hypot(back[i].x - first[i].x, back[i].y - first[i].y);
  }
  const double eyes = std::hypot(first[97].x - first[96].x, first[97].y - first[96].y);
  if (!(apart / kPointCount <= kMirrorAgreement * eyes)) return false;
  for (int i = 0; i < kPointCount; ++i) first[i] = {(first[i].x + back[i].x) / 2, (first[i].y + back[i].y) / 2};
  return true;
}

void LandmarkLibrary::Locate(const unsigned char* gray, int width, int height, const FACEINFO& face) {
  if (!mirror_) {
    LocateOnce(gray, width, height, face);
    return;
  }
  std::vector<std::uint8_t> flipped(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::reverse_copy(gray + static_cast<size_t>(y) * width, gray + static_cast<size_t>(y + 1) * width,
                      flipped.begin() + static_cast<std::ptrdiff_t>(y) * width);
  const FACEINFO mirroredFace{width - face.x - face.width, face.y, face.width, face.height, face.score};
  bool mirrored = false;
  auto locateMirror = [&]() noexcept {
    try {
      mirror_->LocateOnce(flipped.data(), width, height, mirroredFace);
      mirrored = true;
    } catch (const std::exception&) {
    }
  };
  {
    // Without a second thread the mirror image is located after the image.
    std::thread other;
    try {
      other = std::thread(locateMirror);
    } catch (const std::system_error&) {
    }
    struct Joined {
      std::thread& thread;
      ~Joined() {
        if (thread.joinable()) thread.join();
      }
    } joined{other};
    LocateOnce(gray, width, height, face);
    if (!other.joinable()) locateMirror();
  }
  if (!mirrored) return;
  std::array<FloatPoint, kPointCount> first, second;
  for (int i = 0; i < kPointCount; ++i) {
    first[i] = shape_->Point(i);
    second[i] = mirror_->shape_->Point(i);
  }
  if (!AverageWithMirror(first, second, width)) return;
  for (int i = 0; i < kPointCount; ++i) shape_->Point(i) = first[i];
}

void LandmarkLibrary::LocateOnce(const unsigned char* gray, int width, int height, const FACEINFO& face) {
  tables_ = {};
  keyPoints_ = {};
  for (PointDetector& d : detectors_) d.ResetPoints();
  const std::vector<std::uint8_t> copy(gray, gray + static_cast<size_t>(width) * height);

  for (int k = 0; k < kSlotCount; ++k) {
    PointDetector& detector = detectors_[k];
    const DetectorFrame f = FrameForDetector(face, width, height, detector.Ratio());
    detector.DetectInFaceBox(*ImageFor(f, copy.data(), width, height), f.left, f.top, f.right, f.bottom);
    tables_[k] = ReadAnswers(detector, f);
  }
  keyPoints_ = ChooseKeyPoints(tables_);
  if (const int eye = FarEyeOf(keyPoints_); eye >= 0) {
    // The far eye and the far mouth corner, each asked again of the detector it was taken from.
    for (const auto& [key, slot] : {std::pair{eye, eye}, std::pair{3 + eye, 4 + eye}}) {
      const int k = SlotThatScored(tables_, key);
      if (k < 0) continue;
      PointDetector& detector = detectors_[k];
      const DetectorFrame f = FrameForDetector(face, width, height, detector.Ratio());
      if (detector.LookAgainAtFarSide(*ImageFor(f, copy.data(), width, height), f.left, f.top, f.right, f.bottom, slot))
        tables_[k] = ReadAnswers(detector, f);
    }
    keyPoints_ = ChooseKeyPoints(tables_);
  }
  FitShapeToKeyPoints(copy.data(), width, height, face, keyPoints_, OtherKeyPointAnswers(tables_, keyPoints_));
}

void LandmarkLibrary::FitShapeToKeyPoints(const unsigned char* gray, int width, int height, const FACEINFO& face,
                                          const std::array<KeyPoint, kKeyPointCount>& keys,
                                          const OtherAnswers& others) {
  ActiveShapeModel& shape = *shape_;
  shape.SetImage(gray, width, height);
  const std::array<KeyPoint, kKeyPointCount> imposed = PlausibleKeyPoints(shape, keys, others);
  FitToKeyPoints(shape, imposed, kKeyPointFitRounds, TurnedHead(imposed));
  const double limit =
      TurnedHead(imposed, kFarTurnedNoseOffset) ? kTurnedModeLimit : ActiveShapeModel::kFirstModesLimit;
  const ActiveShapeModel::FitState fitted = shape.SaveFit();
  iterations_ = SearchUntilSettled(shape, imposed, limit);
  RefineInnerPoints(shape, imposed, limit);
  TurnOutlineToImage(shape, imposed, fitted, limit);
  if (ShapeWentAstray(shape, face, keys)) shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
}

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

int LandmarkLibrary::Close() {
  for (PointDetector& d : detectors_) d.Release();
  if (mirror_) mirror_->Close();
  return 1;
}

}  // namespace lankor
