// The trainers of the landmark model's blocks. Each writes one block on its own; Assemble chains
// them into the model file in the order the library reads them.
#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "lankor/modelio/ModelWriter.h"
#include "tools/lankor-train/FaceSet.h"
#include "tools/lankor-train/Samples.h"

namespace lankor_train {

// Where the eye detector's point lies from the eyelid centroid, in inter-ocular units, for the eye
// on the image's left (the right one is its mirror image).
struct EyeOffset {
  double x = 0.0, y = 0.0;
};

// One weighted rectangle of a published cascade's feature.
struct CascadeRect {
  int x, y, w, h;
  double weight;
};
// The scan's feature kind with v = sign * S, S being the cascade's weighted rectangle sum; false
// for the features the scan has no kind for (tilted ones aside, which the caller drops).
bool ConvertCascadeFeature(const std::vector<CascadeRect>& rects, lankor::FeatureRecord& f, double& sign);

// An eye block converted from a published stump cascade (OpenCV's XML), with stage thresholds
// re-set to keep `keep` of the positive eye windows of `faces` per stage.
bool ConvertEyeCascade(const std::string& xmlPath, const std::vector<Face>& faces, double keep,
                       lankor::DetectorBlockData& out, std::string& log);

// The library's detector on training portraits: median offset of its eye points from the eyelid
// centroids.
EyeOffset MeasureEyeOffset(const lankor::DetectorBlockData& eye, const std::vector<Face>& faces);
// An offset as recorded for an eye block ("X,Y", in any form strtod reads, hex floats exactly);
// empty unless both are finite and under one eye distance.
std::optional<EyeOffset> ParseEyeOffset(const std::string& text);

// How far the fit trusts each point's search result when it moves the modes. The fit takes a
// mode's step as the stored "transposed modes" times the points' moves; storing the weighted
// least-squares projection onto the kept modes, with the similarity taken out, in their place lets
// the reliable points lead and the weak edges follow. Weights per point group (`outlineUpper` for
// outline points 0-4 and 20-24, beside the temples); the key points the location imposes (96, 97,
// 102, 74, 80) take `keyPoints` times their group's; `tangent` is the share of a point's weight
// across its search line, along which the search never moves it.
struct FitWeights {
  double outline = 1, outlineUpper = 1, brows = 1, eyes = 1, nose = 1, outerLip = 1, innerLip = 1;
  double keyPoints = 1, tangent = 1;
};
// The weight of each of the 103 points.
std::vector<double> PointFitWeights(const FitWeights& w);
// Rows k x 206: the projection onto the k orthonormal `modes` (rows of 206 values) that minimises
// the weighted squared distance over the modes and a similarity of the mean shape `mean` (206
// values); each point weighs (weight) along the normal of the mean's outline at it and
// (weight * tangent) across. Equal weights and tangent 1 give the modes themselves when they hold
// no similarity.
cv::Mat WeightedModeProjection(const cv::Mat& modes, const std::vector<double>& mean,
                               const std::vector<double>& pointWeights, double tangent);

struct ShapeSettings {
  int photoCopies = 3;   // jittered copies per photo face (the plain one included)
  int videoCopies = 1;
  double videoShare = 0.35;  // most of the shapes that may come from video frames
  double scaleJitter = 0.10, angleJitter = 5.0, ridge = 0.05;
  // Jittered copies made as photos reach the library instead: turned by up to `maxAngle` degrees,
  // the box moved and scaled by the measured spread, and degraded (see Degrade).
  bool augment = false;
  double maxAngle = 15.0;
  // A share of those copies also turned out of the picture's plane (TurnFace) by up to `maxTurn`
  // degrees either way.
  double turnShare = 0.0, maxTurn = 0.0;
  // Whether the turned copies add their shapes to the modes and their profiles to the points'.
  bool turnedShapes = true, turnedProfiles = true;
  BoxSpread box;
  unsigned seed = 1;
  // Modes kept: the rest get eigenvalue 0, so the fit holds them at 0.
  int modes = 25;
  // The fit keeps mode j within 2 (j < 4) or 1 (later modes) square roots of its stored
  // eigenvalue; the later modes' eigenvalues are stored times this, which widens their range.
  double laterModeVariance = 1.0;
  // Weight of the profiles found two or more positions off the true point along its search line
  // in the outline points' profile distance (0: the distance to the true profiles alone).
  double outlineOffWeight = 0.0;
  // Store the weighted projection of FitWeights as the transposed modes (false: the plain transpose).
  bool weightedFit = false;
  FitWeights fit;
};
// The profile distance the search minimises, (g - m)' S (g - m), made the log-likelihood ratio of
// a profile at the true point (mean mu as a row, inverse covariance a) against the profiles off it
// (nu, b): S = a - beta b and m = S^-1 (a mu' - beta b nu'), a constant dropped. beta is halved
// until S is well conditioned and m stays within maxMean; returns the beta taken (0: S = a, m = mu').
double OffPointMetric(const cv::Mat& mu, const cv::Mat& a, const cv::Mat& nu, const cv::Mat& b, double beta,
                      double maxMean, cv::Mat& m, cv::Mat& s);

lankor::ShapeBlockData TrainShapeModel(const std::vector<Face>& faces, EyeOffset eye, const ShapeSettings& s,
                                       std::string& log);

struct BoostSettings {
  int section = 1;  // 0 eye, 1 nose, 2 mouth corner
  int windowWidth = 20, windowHeight = 20;
  double referenceDistance = 40.0;
  // Positives per face and side, the plain one included: the few photo faces weigh against the
  // many frames of two video people.
  int photoCopies = 24, videoCopies = 1;
  int poolSize = 6000;           // candidate features
  int negativesPerStage = 8000;
  int maxStages = 20;
  int maxFeaturesPerStage = 80;
  double stageHitRate = 0.995, stageFalseRate = 0.5, targetFalseRate = 1e-4;
  // Jittered photo positives cut from a portrait made as photos reach the library: turned (sd
  // `angleSpread` degrees, at most 15), the box moved and scaled by the measured spread, degraded.
  bool augment = false;
  double angleSpread = 7.0;
  // A share of those portraits also turned out of the picture's plane (TurnFace) by up to
  // `maxTurn` degrees either way, the window following its point.
  double turnShare = 0.0, maxTurn = 0.0;
  // Each photo face's search boxes are also mined on this many copies of its portrait turned out
  // of the picture by up to `maxTurn` degrees either way, the target moved with the face.
  int turnedNegativeCopies = 0;
  // The head those copies are turned as.
  HeadShape head;
  BoxSpread box;
  unsigned seed = 1;
  int threads = 1;
};
// One detector's turned training, as LANKOR_DETECTOR_TURN names it ("mouth:0.2:25:1", or
// "mouth:0.25:21.6:0:real" for a head turned as real heads turn): the share
// of jittered positives cut from turned faces, the largest turn in degrees (below 90, where the
// cylinder shows its side) and the turned copies of each photo face mined for negatives. Empty for
// anything else, so that a mistyped candidate stops the run instead of training the default.
struct DetectorTurn {
  int section = 0;
  double share = 0.0, maxTurn = 0.0;
  int negativeCopies = 0;
  bool realHead = false;  // ":real" at the end: turned as kRealHead instead of the cylinder
};
std::optional<DetectorTurn> ParseDetectorTurn(const std::string& text);

bool TrainBoostedDetector(const std::vector<Face>& faces, const BoostSettings& s, lankor::DetectorBlockData& out,
                          std::string& log);

// Serialises one block alone (its next-offset naming its own end) and chains blocks into a model.
std::vector<std::uint8_t> DetectorBlockBytes(const lankor::DetectorBlockData& block);
std::vector<std::uint8_t> ShapeBlockBytes(const lankor::ShapeBlockData& block);
bool ReadDetectorBlockFile(const std::string& path, lankor::DetectorBlockData& out);
// The block with only its first `stages` stages (and their features).
lankor::DetectorBlockData FirstStages(const lankor::DetectorBlockData& block, int stages);
std::vector<std::uint8_t> ChainBlocks(const std::vector<std::vector<std::uint8_t>>& blocks);

}  // namespace lankor_train
