/*
 * Builds matching test data: a cascade that responds to dark spots, shape blocks with known
 * geometry, and a portrait with spots where the detectors look. Block builders fill plain
 * structures, which ModelFileWriter turns into model bytes; those are saved to a file or read back
 * through the library's own reader. The portrait repeats the detectors' expected fractions, so its
 * numbers and those in PointDetector must change together.
 */
#include "lankor/testing/Fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace lankor::fixtures {
namespace {

// Spaces the points evenly by angle. As y grows downwards, a start of pi begins at the left end
// and passes over the top: the left eye's point 41 is (150, 190), 43 is (164, 184) and 45 is (178,
// 190).
void Ellipse(ShapeBlockData& s, int first, int count, double cx, double cy, double rx, double ry, double start) {
  for (int i = 0; i < count; ++i) {
    const double a = start + 2 * std::numbers::pi * i / count;
    s.meanShape[first + i] = {static_cast<int>(std::lround(cx + rx * std::cos(a))),
                              static_cast<int>(std::lround(cy + ry * std::sin(a)))};
  }
}

}  // namespace

FeatureData Pair(int x1, int y1, int x2, int y2, float threshold, int polarity) {
  FeatureData f;
  f.record.x1 = x1;
  f.record.y1 = y1;
  f.record.x2 = x2;
  f.record.y2 = y2;
  f.record.w = 6;
  f.record.h = 6;
  f.record.kind = 2;
  f.record.threshold = threshold;
  f.record.polarity = polarity;
  f.weight = 1.0;
  return f;
}

DetectorBlockData DarkSpotBlock(int section, double referenceDistance) {
  DetectorBlockData b;
  b.section = section;
  b.windowWidth = 20;
  b.windowHeight = 20;
  b.referenceDistance = referenceDistance;
  // value = second - first: the centre (7, 7) against its neighbours.
  b.features = {
      Pair(1, 7, 7, 7, -2.0f, 0),   // centre - left < -2 sigma
      Pair(7, 7, 13, 7, 2.0f, 1),   // right - centre > 2 sigma
      Pair(7, 1, 7, 7, -2.0f, 0),   // centre - top < -2 sigma
      Pair(7, 7, 7, 13, 2.0f, 1),   // bottom - centre > 2 sigma
  };
  // Features are taken in list order, two to a stage. One vote of weight 1 stays below 1.5 and two
  // reach 2, so both sides must be brighter than the centre.
  b.stages = {{2, 1.5}, {2, 1.5}};
  return b;
}

ShapeBlockData SyntheticShapeBlock() {
  ShapeBlockData s;
  // Outline from the left temple round the chin to the right temple.
  for (int i = 0; i < 25; ++i) {
    // Point 0 is (122, 190), point 12 the chin at (200, 302) and point 24 (278, 190).
    const double a = std::numbers::pi * i / 24;
    s.meanShape[i] = {static_cast<int>(std::lround(200 - 78 * std::cos(a))),
                      static_cast<int>(std::lround(190 + 112 * std::sin(a)))};
  }
  Ellipse(s, 25, 8, 236, 160, 22, 5, std::numbers::pi);  // brow on the right
  Ellipse(s, 33, 8, 164, 160, 22, 5, 0.0);               // brow on the left
  Ellipse(s, 41, 8, 164, 190, 14, 6, std::numbers::pi);  // eye on the left
  Ellipse(s, 49, 8, 236, 190, 14, 6, std::numbers::pi);  // eye on the right
  s.meanShape[57] = {158, 190};
  s.meanShape[58] = {170, 190};
  s.meanShape[59] = {230, 190};
  s.meanShape[60] = {242, 190};
  const int nose[13][2] = {{190, 196}, {188, 206}, {186, 216}, {184, 226}, {186, 234}, {192, 238}, {200, 240},
                           {208, 238}, {214, 234}, {216, 226}, {214, 216}, {212, 206}, {210, 196}};
  for (int i = 0; i < 13; ++i) s.meanShape[61 + i] = {nose[i][0], nose[i][1]};
  Ellipse(s, 74, 12, 200, 266, 30, 12, std::numbers::pi);  // outer lip, 74 left corner, 80 right corner
  const int inner[10][2] = {{176, 266}, {188, 263}, {200, 262}, {212, 263}, {224, 266},
                            {212, 270}, {206, 271}, {200, 271}, {194, 271}, {188, 270}};
  for (int i = 0; i < 10; ++i) s.meanShape[86 + i] = {inner[i][0], inner[i][1]};
  // These equal the centres of the two eye ellipses. Seeding a shape at (164, 190) and (236, 190)
  // therefore gives scale 1 and no turn, which the tests rely on.
  s.meanShape[96] = {164, 190};
  s.meanShape[97] = {236, 190};
  s.meanShape[98] = {200, 200};
  s.meanShape[99] = {200, 215};
  s.meanShape[100] = {164, 160};
  s.meanShape[101] = {236, 160};
  s.meanShape[102] = {200, 232};
  for (int p = 0; p < kProfileSlots; ++p)
    for (int a = 0; a < kProfileLength; ++a) s.Covariance(p, a, a) = 1.0f;
  for (int j = 0; j < kModeCount; ++j) {
    std::vector<float> mode(kShapeLength, 0.0f);
    // 37 shares no factor with the 206 coordinates, so no two modes move the same one. Mode 5
    // takes coordinate 185, the y of point 92.
    mode[static_cast<size_t>((j * 37) % kShapeLength)] = 1.0f;
    s.SetMode(j, mode);
    // A variance of 9 makes one standard deviation 3 pixels at scale 1.
    s.Eigenvalue(j) = 9.0f;
  }
  return s;
}

ShapeBlockData RowShapeBlock() {
  ShapeBlockData b;
  for (int p = 0; p < kPointCount; ++p) b.meanShape[p] = {40 + 2 * p, 100};
  for (int p = 0; p < kPointCount; ++p) {
    // Equal and opposite entries whose magnitudes add up to 1.
    b.Profile(p, 5) = 0.5f;
    b.Profile(p, 6) = -0.5f;
    for (int a = 0; a < kProfileLength; ++a) b.Covariance(p, a, a) = 1.0f;
  }
  return b;
}

// Goes through the written bytes rather than copying fields, so tests get data that has passed the
// reader's checks.
ShapeModelData ShapeDataOf(const ShapeBlockData& block) {
  ModelFileWriter w;
  w.AddShapeBlock(block);
  std::int64_t offset = 0;
  ShapeModelData data;
  if (!ReadShapeBlock({w.Bytes().data(), w.Bytes().size()}, offset, data))
    throw std::runtime_error("the written shape block does not read back");
  return data;
}

ModelFileWriter SyntheticModel() {
  ModelFileWriter w;
  // The order matters, because blocks are read one after another at a running offset.
  for (int section : {0, 0, 1, 1, 2, 2}) w.AddDetectorBlock(DarkSpotBlock(section));
  w.AddShapeBlock(SyntheticShapeBlock());
  return w;
}

bool WriteSyntheticModel(const std::string& path) { return SyntheticModel().Save(path); }

Portrait SyntheticPortrait(int width, int height, int faceWidth) {
  Portrait p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<size_t>(width) * height, 120);
  const int fx = (width - faceWidth) / 2, fy = height / 4;
  p.face = {fx, fy, faceWidth, faceWidth, 1.0};
  // The face box includes both corners, hence one more than the width. With the defaults the face
  // starts at (100, 105) and box is 201, so the left eye lies at (100 + 60, 105 + 78) = (160,
  // 183).
  const int box = faceWidth + 1;
  // Expected points of the detectors: slots 0 and 1 for the eyes, the nose tip between the two
  // nose slots, slots 4 and 5 for the mouth corners.
  p.spots = {{{fx + static_cast<int>(0.30 * box), fy + static_cast<int>(0.39 * box)},
              {fx + static_cast<int>(0.66 * box), fy + static_cast<int>(0.38 * box)},
              {fx + static_cast<int>(0.49 * box), fy + static_cast<int>(0.57 * box)},
              {fx + static_cast<int>(0.30 * box), fy + static_cast<int>(0.84 * box)},
              {fx + static_cast<int>(0.70 * box), fy + static_cast<int>(0.84 * box)}}};
  const double cx = fx + faceWidth / 2.0, cy = fy + faceWidth / 2.0;
  const double rx = faceWidth * 0.5, ry = faceWidth * 0.62;
  // A face 200 wide gets radius 6; the floor of 2 keeps spots visible on small faces.
  const int spotRadius = std::max(2, faceWidth / 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double ex = (x - cx) / rx, ey = (y - cy) / ry;
      int v = ex * ex + ey * ey <= 1.0 ? 200 : 120;
      // Tested after the ellipse so that a spot overrides the face's brightness.
      for (const auto& s : p.spots) {
        const int dx = x - s[0], dy = y - s[1];
        if (dx * dx + dy * dy <= spotRadius * spotRadius) v = 40;
      }
      // A faint ripple keeps windows from being perfectly flat.
      v += ((x * 7 + y * 13) % 5) - 2;
      // Values run from 38 to 202, so the cast cannot wrap.
      p.pixels[static_cast<size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
    }
  return p;
}

// The process id separates concurrent test processes and the counter separates calls within one.
// Only the name is made; no file is created.
std::string TempPath(const std::string& name) {
  static int counter = 0;
  return "/tmp/lankor-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" + name;
}

}  // namespace lankor::fixtures
