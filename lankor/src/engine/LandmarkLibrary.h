// All state of the landmark library (six facial-point detectors, the shape model, the last
// error) and the work behind each exported function. The shared library holds one instance.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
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

using OtherAnswers = std::array<std::vector<IntPoint>, kKeyPointCount>;

// Per detector: its five key points and scores in the caller's image, and the other answers of
// its normal pass.
struct DetectorResult {
  std::array<IntPoint, kKeyPointCount> points{};
  std::array<double, kKeyPointCount> scores{};
  OtherAnswers others;
  int sectionFlags = 0;
};

// Chooses each key point from the detectors that own its section: the one with the highest
// index whose score is above 0, else the first owner; then pairs the mouth corners
// (PairedMouthCorners).
std::array<KeyPoint, kKeyPointCount> ChooseKeyPoints(const std::array<DetectorResult, kSlotCount>& results);
// The two mouth corners lie on a line nearly parallel to the eyes' and about an eye distance apart.
// On a head turned well aside (its nose tip over 0.2 eye distances beside the eyes' middle) the far
// corner's answer is often on the chin, the nose's wing or the face's edge. When both corners were
// found in the normal pass but make no such pair, they give way to the pair of the mouth detectors'
// normal-pass answers that does with the fewest and best-ranked changes (each detector's own answer
// before its other answers, the higher detector before the lower), then the most level one.
// Unchanged when no pair of answers fits or the head is not turned.
std::array<KeyPoint, kKeyPointCount> PairedMouthCorners(const std::array<DetectorResult, kSlotCount>& results,
                                                        const std::array<KeyPoint, kKeyPointCount>& keys);
// For each key point, the other answers of the detector it was chosen from (that detector's
// highest owner that found it in its normal pass), without repeats or the chosen point itself.
OtherAnswers OtherKeyPointAnswers(const std::array<DetectorResult, kSlotCount>& results,
                                  const std::array<KeyPoint, kKeyPointCount>& keys);
// Which eye (0 or 1) is the far one of a head turned aside (its nose tip 0.15 eye
// distances or more beside the eyes' middle), -1 for a head that is not.
int FarEyeOf(const std::array<KeyPoint, kKeyPointCount>& keys);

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

// Fits the shape, before any profile search, to the imposed key points alone: `rounds` fits with
// every other point where the model last put it. The mean shape seeded on the eyes keeps a turned
// head's nose and mouth where a frontal face has them, beyond the short reach of the first searches.
// With `hold`, the imposed key points weigh kKeyPointHold in the shape's modes: five points among
// 103 otherwise move the modes only a little in each fit. The location holds them on a turned head.
void FitToKeyPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys, int rounds,
                    bool hold = false);
constexpr int kKeyPointFitRounds = 10;
// The eyes hold most: the shape is seeded on them, and a turned head's nose and mouth must not pull
// them off.
constexpr float kKeyPointHold[kKeyPointCount] = {10.0f, 10.0f, 5.0f, 5.0f, 5.0f};
// How far the turning mode may reach in the search on a turned head, in standard deviations.
// Limited as for a frontal face, its nose, mouth and outline stop short of a far turn, and the far
// side of the outline stays out at a frontal face's width.
constexpr double kTurnedModeLimit = 5.0;

// After the search has settled, the points inside the outline search once more within
// kInnerRefineRange pixels and the shape is fitted to them (the key points imposed): the settled
// shape is the modes' compromise, a few pixels off the edges the brows', nose's and lips' sharp
// profiles find. The outline keeps its settled place, since its weak edges gain nothing from another
// round, and so do the eyes: lids moved onto their edges lead the iris search off the iris.
// `modeLimit` is the search's limit of the first modes, so that a turned head keeps its turn.
void RefineInnerPoints(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys,
                       double modeLimit = ActiveShapeModel::kFirstModesLimit);
constexpr int kInnerRefineRange = 3;

// Searches the profiles and fits the shape, the key points imposed, until the shape settles or
// for 20 rounds at most; returns the rounds searched.
int SearchUntilSettled(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys, double modeLimit);

// The key points set a turned head's turn short of its truth (the detectors' nose lags behind it),
// and the outline the search settles on stays near a frontal face's, placed round the inner points.
// The outline itself shows the turn: from the fit to the key points (`fitted`) the turning mode is
// set where the outline's profiles match best (ActiveShapeModel::TurnToOutline over
// kOutlineTurnSteps standard deviations either way, kOutlineTurnPrior), the search runs again, and
// its outline replaces the located one when it matches the image better where it settled (within
// kSettledOutlineRange). The other points keep their places: they have their own key points, and
// the outline's turn moved the brows and lips of frontal faces off their edges.
void TurnOutlineToImage(ActiveShapeModel& shape, const std::array<KeyPoint, kKeyPointCount>& keys,
                        const ActiveShapeModel::FitState& fitted, double modeLimit);
constexpr int kOutlineTurnSteps = 4;
// A turn the outline's match alone sets wanders on frontal faces, their cheeks by the hair or a hand.
constexpr double kOutlineTurnPrior = 2.0;
// The search's reach once it has settled.
constexpr int kSettledOutlineRange = 2;

// The key points to impose: a nose tip or mouth corner found in the normal pass is dropped when it
// lies further from where the shape fitted to the other key points puts it (on a head turned well
// aside, with the location's own held fit) than twice the largest
// such offset on the training faces (0.41 eye distances for the nose tip, 0.30 for a mouth corner).
// Such an answer comes from a far window and would drag the lower face with it. An answer more than
// 0.25 eye distances off gives way to the nearest of `others` when that lies under 0.4 eye
// distances and under 0.6 times as far. A mouth corner found only in the fall-back pass takes the
// nearest of `others` (then the answers of another detector's normal pass) when that lies within 0.2
// eye distances, and is imposed. `shape` is left seeded on the eyes.
std::array<KeyPoint, kKeyPointCount> PlausibleKeyPoints(ActiveShapeModel& shape,
                                                        const std::array<KeyPoint, kKeyPointCount>& keys,
                                                        const OtherAnswers& others = {});

// Whether the located shape has gone astray, so that the location falls back to the mean shape on
// the eyes: an eye's point (96, 97) lies outside the face box, edges included, or the outline spans
// less across than the eyes of `keys` lie apart.
bool ShapeWentAstray(const ActiveShapeModel& shape, const FACEINFO& face,
                     const std::array<KeyPoint, kKeyPointCount>& keys);

// The point each point becomes when the image is flipped left to right.
const std::array<int, kPointCount>& MirroredPoints();
// The location is made twice, on the photo and on its mirror image, and the two shapes are
// averaged: the detectors' windows and the profile search fall differently on the mirror, and the
// mean of two such locations is nearer the face than either. Two locations that disagree by more
// than this (the mean distance of their points, in eye distances of the first) mean one of them
// failed, so the first is kept; about 1 in 70 do.
constexpr double kMirrorAgreement = 0.08;
// The shape of `first` and `mirrored` (located on the flipped image `width` pixels wide), averaged
// as above into `first`. False when they disagree and `first` is left as it was.
bool AverageWithMirror(std::array<FloatPoint, kPointCount>& first, const std::array<FloatPoint, kPointCount>& mirrored,
                       int width);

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

  // The location itself, for an image and face already checked: on the image and, at the same
  // time on a second thread, on its mirror image, averaged. KeyPoints(), LocationTables() and
  // LastIterations() are those of the image itself.
  void Locate(const unsigned char* gray, int width, int height, const FACEINFO& face);
  // One location, on the image as it is.
  void LocateOnce(const unsigned char* gray, int width, int height, const FACEINFO& face);
  // Its second half: the shape fitted to the image from these key points (the detectors' when
  // Locate calls it).
  void FitShapeToKeyPoints(const unsigned char* gray, int width, int height, const FACEINFO& face,
                           const std::array<KeyPoint, kKeyPointCount>& keys, const OtherAnswers& others = {});

 private:
  std::array<PointDetector, kSlotCount> detectors_;
  std::unique_ptr<ActiveShapeModel> shape_;
  std::array<DetectorResult, kSlotCount> tables_{};
  std::array<KeyPoint, kKeyPointCount> keyPoints_{};
  int iterations_ = 0;
  int lastError_ = 0;
  // Locates the mirror image: a copy of the loaded model that has no mirror of its own.
  std::unique_ptr<LandmarkLibrary> mirror_;
};

}  // namespace lankor
