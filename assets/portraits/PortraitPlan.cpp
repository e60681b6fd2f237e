#include "assets/portraits/PortraitPlan.h"

#include "kalyra/renderer/LandmarkModel.h"

namespace assets {
namespace {

// Found by eye on enlarged crops of the photos (pupils between the eye corners, lip corners).
const SourceFace kAstronaut{512, 512, {203.5, 100.8}, {247.0, 103.0}, {203.1, 139.8}, {244.4, 140.6}};
const SourceFace kHopper{512, 600, {223.0, 190.0}, {304.0, 186.0}, {227.5, 281.3}, {304.2, 276.7}};

const PortraitSpec kSpecs[] = {
    {"model-default.jpg", PortraitSource::Astronaut, false, 400, 500, true, 1.0, 0.0},
    {"model-1.jpg", PortraitSource::Astronaut, false, 480, 600, false, 0.70, 0.32},
    {"model-2.jpg", PortraitSource::Hopper, false, 480, 600, false, 0.90, 0.40},
    {"model-3.jpg", PortraitSource::Astronaut, true, 480, 600, false, 0.85, 0.40},
    {"model-4.jpg", PortraitSource::Hopper, true, 480, 600, false, 0.95, 0.38},
};

PointD Mean(const LandmarkSet& set, int first, int count) {
  PointD m;
  for (int i = first; i < first + count; ++i) {
    m.x += set[i].x;
    m.y += set[i].y;
  }
  return {m.x / count, m.y / count};
}

PointD At(const LandmarkSet& set, int i) { return {static_cast<double>(set[i].x), static_cast<double>(set[i].y)}; }

}  // namespace

const SourceFace& SourceFaceOf(PortraitSource source) {
  return source == PortraitSource::Astronaut ? kAstronaut : kHopper;
}

std::span<const PortraitSpec> PortraitSpecs() { return kSpecs; }

std::array<PointD, 4> TemplateFacePoints() {
  const LandmarkSet& t = kDefaultLandmarkTemplate;
  const LandmarkGroupInfo& leftEye = GetLandmarkGroupInfo(LandmarkGroup::LeftEye);
  const LandmarkGroupInfo& rightEye = GetLandmarkGroupInfo(LandmarkGroup::RightEye);
  const LandmarkGroupInfo& mouth = GetLandmarkGroupInfo(LandmarkGroup::Mouth);
  // Mouth: the left corner first, the right corner half way round the outline.
  return {Mean(t, leftEye.landmarkFirst, leftEye.landmarkCount), Mean(t, rightEye.landmarkFirst, rightEye.landmarkCount),
          At(t, mouth.landmarkFirst), At(t, mouth.landmarkFirst + mouth.landmarkCount / 2)};
}

std::array<PointD, 4> TargetFacePoints(const PortraitSpec& spec) {
  std::array<PointD, 4> points = TemplateFacePoints();
  const double unit = spec.width / 400.0;
  PointD centre;
  for (const PointD& p : points) {
    centre.x += p.x / 4;
    centre.y += p.y / 4;
  }
  const double scale = spec.templateAligned ? unit : unit * spec.zoom;
  const PointD to = spec.templateAligned ? PointD{centre.x * unit, centre.y * unit}
                                         : PointD{spec.width / 2.0, spec.centreY * spec.height};
  for (PointD& p : points) p = {to.x + (p.x - centre.x) * scale, to.y + (p.y - centre.y) * scale};
  return points;
}

std::array<PointD, 4> SourceFacePoints(const PortraitSpec& spec) {
  const SourceFace& f = SourceFaceOf(spec.source);
  if (!spec.mirror) return {f.leftEye, f.rightEye, f.leftMouth, f.rightMouth};
  const auto flip = [&](PointD p) { return PointD{f.width - 1 - p.x, p.y}; };
  // The person's right eye becomes the image's left one.
  return {flip(f.rightEye), flip(f.leftEye), flip(f.rightMouth), flip(f.leftMouth)};
}

}  // namespace assets
