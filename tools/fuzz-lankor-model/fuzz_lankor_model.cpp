// Feeds arbitrary bytes to the landmark model reader as the start of a model file, followed by a
// sound shape block (so that short inputs reach the whole chain; an input whose chain points
// into itself supplies its own). A model the reader accepts then locates the points on a small
// drawn portrait, which runs the scan and the shape fit on the fuzzed values.
// Build with clang and run `fuzz_lankor_model tools/fuzz-lankor-model/corpus -max_total_time=60`.
// The corpus holds the six detector blocks of the tests' synthetic model (lankor/testing), plain
// and with padding between the blocks; the shape block is the one appended here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace {

std::vector<std::uint8_t> ShapeBlockBytes() {
  lankor::ModelFileWriter w;
  w.AddShapeBlock(lankor::fixtures::SyntheticShapeBlock());
  return w.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::vector<std::uint8_t> shape = ShapeBlockBytes();
  static const lankor::fixtures::Portrait portrait = lankor::fixtures::SyntheticPortrait(200, 210, 100);
  std::vector<std::uint8_t> file(data, data + size);
  file.insert(file.end(), shape.begin(), shape.end());
  auto lib = std::make_unique<lankor::LandmarkLibrary>();
  if (!lib->LoadModel({file.data(), file.size()})) return 0;
  double applied = 0;
  lib->SetAccuracy(0.95, applied);
  int count = 0;
  if (lib->LocateLandmarks(portrait.pixels.data(), portrait.width, portrait.height, 8, portrait.face, count)) {
    LANDMARKINFO points[LANKOR_POINT_COUNT];
    lib->GetLandmarks(points, count);
  }
  return 0;
}
