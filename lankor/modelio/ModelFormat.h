// Layout of the landmark model file: a chain of six detector blocks and one shape-model block,
// little-endian, no header. Shared by the reader in the library and the writer.
#pragma once
#include <cstdint>

namespace lankor {

constexpr int kMaxStages = 51;
constexpr int kMaxFeatures = 3333;
constexpr int kScaleCount = 12;

// Bytes of one detector block before its stage list, of a stage, of a feature with its weight.
constexpr int kDetectorHeaderBytes = 32;
constexpr int kStageBytes = 12;
constexpr int kFeatureRecordBytes = 60;
constexpr int kFeatureBytes = kFeatureRecordBytes + 8;

// One Haar-like feature as stored; positions and sizes in pixels of the base window.
struct FeatureRecord {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int32_t w = 0, h = 0;
  std::int32_t transposed = 0;
  std::int32_t kind = 0;  // only the low byte counts
  std::int32_t kept1 = 0;
  float threshold = 0.0f;
  std::int32_t polarity = 0;
  std::int32_t kept2 = 0;
  std::int32_t unused[3] = {0, 0, 0};
};
static_assert(sizeof(FeatureRecord) == kFeatureRecordBytes);

// The shape model's constants and the geometry of its block.
constexpr int kPointCount = 103;
constexpr int kModeCount = 25;
constexpr int kProfileLength = 12;
constexpr int kSearchLength = 60;
constexpr int kShapeLength = 2 * kPointCount;  // 206
constexpr int kMatrixDim = 280;
constexpr int kMatrixFloats = kMatrixDim * kMatrixDim;
constexpr int kProfileSlots = 140;
constexpr int kProfileFloats = kProfileSlots * kProfileLength;          // 1680
constexpr int kCovarianceFloats = kProfileSlots * kProfileLength * kProfileLength;  // 20160
constexpr int kUnusedFloats = 20160;

constexpr int kShapeMeanOffset = 28;
constexpr int kShapeProfileOffset = 852;
constexpr int kShapeEigenOffset = 7572;
constexpr int kShapeUnusedOffset = 321172;
constexpr int kShapeModesOffset = 401812;
constexpr int kShapeModesTOffset = 715412;
constexpr int kShapeWeightsOffset = 1029012;
constexpr int kShapeCovarianceOffset = 1342612;
constexpr int kShapeBlockBytes = 1423252;
static_assert(kShapeMeanOffset + kPointCount * 8 == kShapeProfileOffset);
static_assert(kShapeProfileOffset + kProfileFloats * 4 == kShapeEigenOffset);
static_assert(kShapeEigenOffset + kMatrixFloats * 4 == kShapeUnusedOffset);
static_assert(kShapeUnusedOffset + kUnusedFloats * 4 == kShapeModesOffset);
static_assert(kShapeModesOffset + kMatrixFloats * 4 == kShapeModesTOffset);
static_assert(kShapeModesTOffset + kMatrixFloats * 4 == kShapeWeightsOffset);
static_assert(kShapeWeightsOffset + kMatrixFloats * 4 == kShapeCovarianceOffset);
static_assert(kShapeCovarianceOffset + kCovarianceFloats * 4 == kShapeBlockBytes);

constexpr std::int32_t kShapeMarker = -1;

}  // namespace lankor
