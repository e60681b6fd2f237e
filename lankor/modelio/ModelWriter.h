// Writes landmark model files in the library's format, so that tests build their fixtures in
// code and a trainer can store what it learnt.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "lankor/modelio/ModelFormat.h"

namespace lankor {

struct StageData {
  int featureCount = 0;
  double threshold = 0.0;
};

struct FeatureData {
  FeatureRecord record;
  double weight = 0.0;
};

struct DetectorBlockData {
  int section = 0;  // 0 eye, 1 nose, 2 mouth
  int windowWidth = 20;
  int windowHeight = 20;
  double referenceDistance = 40.0;
  std::vector<StageData> stages;
  std::vector<FeatureData> features;
};

// The shape-model block; matrices are 280 x 280 floats stored row by row.
struct ShapeBlockData {
  ShapeBlockData();
  std::int32_t marker = kShapeMarker;
  std::int32_t keptValue = 0;
  std::array<std::array<std::int32_t, 2>, kPointCount> meanShape{};
  std::vector<float> meanProfiles;        // 12 per point slot
  std::vector<float> eigenvalues;         // diagonal matrix
  std::vector<float> unused;
  std::vector<float> modes;               // row = shape coordinate, column = mode
  std::vector<float> modesTransposed;     // row = mode
  std::vector<float> weights;
  std::vector<float> inverseCovariances;  // 12 x 12 per point slot

  float& Eigenvalue(int mode) { return eigenvalues[static_cast<size_t>(mode) * (kMatrixDim + 1)]; }
  // Sets column `mode` of the mode matrix and row `mode` of its transpose together.
  void SetMode(int mode, const std::vector<float>& vector206);
  float& Profile(int point, int k) { return meanProfiles[static_cast<size_t>(point) * kProfileLength + k]; }
  float& Covariance(int point, int a, int b) {
    return inverseCovariances[static_cast<size_t>(point) * kProfileLength * kProfileLength + a * kProfileLength + b];
  }
};

class ModelFileWriter {
 public:
  void AddDetectorBlock(const DetectorBlockData& block);
  void AddShapeBlock(const ShapeBlockData& block);
  // Unread bytes between blocks; the previous block's next-offset points past them.
  void AddPadding(size_t count, std::uint8_t fill = 0xCD);
  // Start of block i (in the order added), for tests that patch single fields.
  size_t BlockOffset(size_t i) const { return starts_.at(i); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& MutableBytes() { return bytes_; }
  bool Save(const std::string& path) const;

  void PutInt32(size_t at, std::int32_t v);
  void PutDouble(size_t at, double v);

 private:
  size_t BeginBlock();
  void AppendInt32(std::int32_t v);
  void AppendFloat(float v);
  void AppendDouble(double v);
  void AppendFloats(const std::vector<float>& values, size_t count);

  std::vector<std::uint8_t> bytes_;
  std::vector<size_t> starts_;
};

}  // namespace lankor
