// The sample portraits of the program folder: which public-domain photo each is cut from, the
// face points found by hand in those photos, and where each portrait puts the face.
#pragma once
#include <array>
#include <span>

#include "assets/portraits/PortraitGeometry.h"

namespace assets {

enum class PortraitSource { Astronaut, Hopper };

// The face points a portrait is fitted by; left and right are sides of the image.
enum FacePoint : int { kLeftEye, kRightEye, kLeftBrow, kRightBrow, kLeftMouth, kRightMouth, kMouthCentre, kFacePointCount };
using FacePoints = std::array<PointD, kFacePointCount>;

// Face points in the source photo, in pixel coordinates (a pixel's centre is its integer position):
// iris centres, the middle of each brow line, the mouth corners and the centre of the lips (half way
// between the top of the upper lip and the bottom of the lower one).
struct SourceFace {
  int width, height;
  FacePoints points;
};
const SourceFace& SourceFaceOf(PortraitSource source);

// Weights of the face points in the fit. No similarity puts a real face's eyes, brows and mouth all
// on the template's, so the eyes, where lenses and eye makeup go, are weighed most; a smiling
// mouth's corners are wider and higher than the template's and count least.
std::span<const double> FacePointWeights();

struct PortraitCut {
  const char* fileName;  // below "Default Pic"
  PortraitSource source;
  bool mirror;
  int width, height;
  // Template-aligned: the face lands where the default landmark template puts it for this width.
  // Otherwise the template's face is scaled by zoom and the middle of its eyes and mouth corners
  // is put at (width / 2, centreY * height).
  bool templateAligned;
  double zoom;
  double centreY;
};
std::span<const PortraitCut> PortraitCuts();

// The default landmark template's face points, for a photo 400 pixels wide: eye and brow centres
// (means of each group's eight landmarks), mouth corners (landmarks 73 and 79) and the mean of the
// mouth's outline.
FacePoints TemplateFacePoints();

// Where a portrait puts the face points.
FacePoints TargetFacePoints(const PortraitCut& cut);

// The source points of a portrait, after mirroring when the portrait is mirrored.
FacePoints SourceFacePoints(const PortraitCut& cut);

// The transform from the (mirrored) source photo to the portrait; false when it is degenerate.
bool PortraitTransform(const PortraitCut& cut, Similarity& out);

}  // namespace assets
