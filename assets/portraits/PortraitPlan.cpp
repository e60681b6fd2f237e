/*
 * Holds the table of portraits and works out the transform that cuts each one from its photo.
 * PortraitTransform pairs the hand-measured source points with target points derived from the
 * landmark template, and passes both to the weighted fit. Point arrays and weights are matched by
 * FacePoint index, so their order must agree throughout. The tables are constant; the point
 * functions change and return copies.
 */
#include "assets/portraits/PortraitPlan.h"

#include <utility>

#include "kalyra/renderer/LandmarkModel.h"

namespace assets {
namespace {

// Found by eye on enlarged crops of the photos.
const SourceFace kAstronaut{512,
                            512,
                            {{{203.2, 100.2},
                              {246.2, 102.8},
                              {199.5, 89.0},
                              {248.5, 92.0},
                              {203.0, 139.9},
                              {243.5, 141.0},
                              {223.0, 145.7}}}};
// Her brows are half hidden by the rim of her glasses; they count little in the fit anyway.
const SourceFace kHopper{512,
                         600,
                         {{{223.0, 190.0},
                           {304.0, 186.0},
                           {222.0, 164.0},
                           {304.0, 161.0},
                           {227.5, 281.3},
                           {304.2, 276.7},
                           {268.0, 278.5}}}};

// In FacePoint order. The eyes hold 8 of the total 10.5.
constexpr double kWeights[kFacePointCount] = {4, 4, 0.5, 0.5, 0.25, 0.25, 1};

// The tests take entry 0 as the template-aligned default portrait, so it must stay first. Its zoom
// and centreY are not read.
const PortraitCut kCuts[] = {
    {"model-default.jpg", PortraitSource::Astronaut, false, 400, 500, true, 1.0, 0.0},
    {"model-1.jpg", PortraitSource::Astronaut, false, 480, 600, false, 0.70, 0.32},
    {"model-2.jpg", PortraitSource::Hopper, false, 480, 600, false, 0.90, 0.40},
    {"model-3.jpg", PortraitSource::Astronaut, true, 480, 600, false, 0.85, 0.40},
    {"model-4.jpg", PortraitSource::Hopper, true, 480, 600, false, 0.95, 0.38},
};

PointD Mean(const LandmarkSet& set, LandmarkGroup group) {
  const LandmarkGroupInfo& g = GetLandmarkGroupInfo(group);
  PointD m;
  for (int i = g.landmarkFirst; i < g.landmarkFirst + g.landmarkCount; ++i) {
    m.x += set[i].x;
    m.y += set[i].y;
  }
  return {m.x / g.landmarkCount, m.y / g.landmarkCount};
}

PointD At(const LandmarkSet& set, int i) { return {static_cast<double>(set[i].x), static_cast<double>(set[i].y)}; }

}  // namespace

// Any source other than Astronaut gets the Hopper face, so a new enum value needs its own branch
// here.
const SourceFace& SourceFaceOf(PortraitSource source) {
  return source == PortraitSource::Astronaut ? kAstronaut : kHopper;
}

std::span<const double> FacePointWeights() { return kWeights; }

std::span<const PortraitCut> PortraitCuts() { return kCuts; }

FacePoints TemplateFacePoints() {
  const LandmarkSet& t = kDefaultLandmarkTemplate;
  const LandmarkGroupInfo& mouth = GetLandmarkGroupInfo(LandmarkGroup::Mouth);
  FacePoints p;
  p[kLeftEye] = Mean(t, LandmarkGroup::LeftEye);
  p[kRightEye] = Mean(t, LandmarkGroup::RightEye);
  p[kLeftBrow] = Mean(t, LandmarkGroup::LeftBrow);
  p[kRightBrow] = Mean(t, LandmarkGroup::RightBrow);
  // The left corner first, the right corner half way round the outline.
  p[kLeftMouth] = At(t, mouth.landmarkFirst);
  // The outline starts at landmark 73, and half its count is 6, which gives 79.
  p[kRightMouth] = At(t, mouth.landmarkFirst + mouth.landmarkCount / 2);
  p[kMouthCentre] = Mean(t, LandmarkGroup::Mouth);
  return p;
}

FacePoints TargetFacePoints(const PortraitCut& cut) {
  FacePoints points = TemplateFacePoints();
  // The template is laid out for a width of 400, so a 480-pixel portrait gives 1.2. Both axes use
  // this factor, which keeps the face's proportions whatever the height.
  const double unit = cut.width / 400.0;
  if (cut.templateAligned) {
    for (PointD& p : points) p = {p.x * unit, p.y * unit};
    return points;
  }
  PointD centre;
  for (FacePoint f : {kLeftEye, kRightEye, kLeftMouth, kRightMouth}) {
    centre.x += points[f].x / 4;
    centre.y += points[f].y / 4;
  }
  // For model-1.jpg the scale is 1.2 * 0.70 = 0.84, and the centre of the eyes and mouth corners
  // lands at (240, 0.32 * 600 = 192).
  const double scale = unit * cut.zoom;
  const PointD to{cut.width / 2.0, cut.centreY * cut.height};
  for (PointD& p : points) p = {to.x + (p.x - centre.x) * scale, to.y + (p.y - centre.y) * scale};
  return points;
}

FacePoints SourceFacePoints(const PortraitCut& cut) {
  const SourceFace& f = SourceFaceOf(cut.source);
  FacePoints p = f.points;
  if (!cut.mirror) return p;
  // Matches the column move in MirrorHorizontal: in a photo 512 wide, x 203.2 becomes 307.8.
  for (PointD& q : p) q.x = f.width - 1 - q.x;
  // The person's right eye, brow and mouth corner become the image's left ones.
  std::swap(p[kLeftEye], p[kRightEye]);
  std::swap(p[kLeftBrow], p[kRightBrow]);
  std::swap(p[kLeftMouth], p[kRightMouth]);
  return p;
}

// For a mirrored cut the result applies to the photo already flipped, so MirrorHorizontal has to
// run before WarpSimilarity.
bool PortraitTransform(const PortraitCut& cut, Similarity& out) {
  return FitSimilarity(SourceFacePoints(cut), TargetFacePoints(cut), out, FacePointWeights());
}

}  // namespace assets
