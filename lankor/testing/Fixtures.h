// Synthetic models and portraits made in code for the tests and the benchmark: a small cascade
// that finds dark spots, a shape model with a plausible mean face, and a drawn portrait whose
// eyes, nose tip and mouth corners are dark spots where a face box expects them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "lankor/include/lankor.h"
#include "lankor/modelio/ModelWriter.h"
#include "lankor/src/engine/ActiveShapeModel.h"

namespace lankor::fixtures {

// A kind-2 feature of two 6 x 6 blocks at (x1, y1) and (x2, y2) of the window, weight 1: it votes
// when second - first lies above threshold * sigma (polarity 1) or below it (polarity 0).
FeatureData Pair(int x1, int y1, int x2, int y2, float threshold, int polarity);

// Two stages of two kind-2 features each: the centre of a 20 x 20 window darker than its left and
// right, then than the parts above and below.
DetectorBlockData DarkSpotBlock(int section, double referenceDistance = 36.0);

// Mean face centred on (200, 210) with eye centres 72 pixels apart, flat mean profiles, identity
// inverse covariances and 25 single-coordinate modes.
ShapeBlockData SyntheticShapeBlock();

// Every point on the row y = 100, 2 pixels apart, no modes; profiles that look for a bright line
// sampled at the middle of the 13 samples.
ShapeBlockData RowShapeBlock();

// The shape block's data as the library reads it from a file; throws when it cannot be read back.
ShapeModelData ShapeDataOf(const ShapeBlockData& block);

// Six dark-spot detector blocks (sections 0, 0, 1, 1, 2, 2) and the shape block.
ModelFileWriter SyntheticModel();
bool WriteSyntheticModel(const std::string& path);

struct Portrait {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  FACEINFO face{};
  // Centres of the dark spots: left eye, right eye, nose tip, left and right mouth corner.
  std::array<std::array<int, 2>, 5> spots{};
};

// A light face on a mid-grey ground with five dark spots at the detectors' expected points.
Portrait SyntheticPortrait(int width = 400, int height = 420, int faceWidth = 200);

// A unique temporary file path for the test at hand.
std::string TempPath(const std::string& name);

}  // namespace lankor::fixtures
