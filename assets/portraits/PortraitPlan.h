// The sample portraits of the program folder: which public-domain photo each is cut from, the
// face points found by hand in those photos, and where each portrait puts the face.
#pragma once
#include <array>
#include <span>

#include "assets/portraits/PortraitGeometry.h"

namespace assets {

enum class PortraitSource { Astronaut, Hopper };

// Face points in the source photo, left and right as sides of the image: eye centres and mouth corners.
struct SourceFace {
  int width, height;
  PointD leftEye, rightEye, leftMouth, rightMouth;
};
const SourceFace& SourceFaceOf(PortraitSource source);

struct PortraitSpec {
  const char* fileName;  // below "Default Pic"
  PortraitSource source;
  bool mirror;
  int width, height;
  // Template-aligned: the face lands exactly where the default landmark template puts it for this
  // width. Otherwise the template's face is scaled by zoom and centred at (width / 2, centreY * height).
  bool templateAligned;
  double zoom;
  double centreY;
};
std::span<const PortraitSpec> PortraitSpecs();

// Eye centres (mean of each eye's eight landmarks) and mouth corners of the default landmark
// template, for a photo 400 pixels wide.
std::array<PointD, 4> TemplateFacePoints();

// Where a portrait puts the four face points.
std::array<PointD, 4> TargetFacePoints(const PortraitSpec& spec);

// The four source points of a portrait, after mirroring when the portrait is mirrored.
std::array<PointD, 4> SourceFacePoints(const PortraitSpec& spec);

}  // namespace assets
