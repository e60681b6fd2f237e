/*
 * Builds a landmark model file in memory as a chain of blocks and then saves it in one go. Each
 * block starts with the offset of the next one, written as 0 at first and patched once the size is
 * known. Beginning another block patches the previous offset again, so padding between blocks is
 * skipped. Values go out little-endian, in the order and sizes that ModelFormat.h lays down.
 */
#include "lankor/modelio/ModelWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace lankor {

// Every table starts at its full size and zeroed, so SetMode can write by index and tables left
// alone are saved as zeros.
ShapeBlockData::ShapeBlockData()
    : meanProfiles(kProfileFloats, 0.0f),
      eigenvalues(kMatrixFloats, 0.0f),
      unused(kUnusedFloats, 0.0f),
      modes(kMatrixFloats, 0.0f),
      modesTransposed(kMatrixFloats, 0.0f),
      weights(kMatrixFloats, 0.0f),
      inverseCovariances(kCovarianceFloats, 0.0f) {}

// Stores one mode as a column of modes and as a row of modesTransposed, which keeps the two in
// step. Element 205 of mode 24 goes to 205 * 280 + 24 = 57424 and to 24 * 280 + 205 = 6925. The
// mode must be from 0 to 279; a shorter vector leaves the remaining elements as they were.
void ShapeBlockData::SetMode(int mode, const std::vector<float>& vector206) {
  for (int i = 0; i < kShapeLength && i < static_cast<int>(vector206.size()); ++i) {
    modes[static_cast<size_t>(i) * kMatrixDim + mode] = vector206[i];
    modesTransposed[static_cast<size_t>(mode) * kMatrixDim + i] = vector206[i];
  }
}

// Overwrites four existing bytes, low byte first, so 300 becomes 2C 01 00 00. The at() call throws
// if the position lies beyond the buffer.
void ModelFileWriter::PutInt32(size_t at, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

void ModelFileWriter::PutDouble(size_t at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) bytes_.at(at + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

void ModelFileWriter::AppendInt32(std::int32_t v) {
  bytes_.resize(bytes_.size() + 4);
  PutInt32(bytes_.size() - 4, v);
}

void ModelFileWriter::AppendFloat(float v) {
  std::int32_t i;
  // The float's bits are copied, not its value converted, so 1.0f is stored as 3F800000.
  std::memcpy(&i, &v, 4);
  AppendInt32(i);
}

void ModelFileWriter::AppendDouble(double v) {
  bytes_.resize(bytes_.size() + 8);
  PutDouble(bytes_.size() - 8, v);
}

// Appends exactly count floats: a shorter vector is filled up with zeros and a longer one is cut.
// This keeps the tables that follow at their fixed offsets.
void ModelFileWriter::AppendFloats(const std::vector<float>& values, size_t count) {
  // Bulk copy: the file is little-endian like the machines this builds for.
  static_assert(std::endian::native == std::endian::little);
  const size_t at = bytes_.size();
  bytes_.resize(at + count * 4, 0);
  std::memcpy(bytes_.data() + at, values.data(), std::min(count, values.size()) * 4);
}

size_t ModelFileWriter::BeginBlock() {
  size_t start = bytes_.size();
  // The previous block's next-offset names this block, past any padding.
  if (!starts_.empty()) PutInt32(starts_.back(), static_cast<std::int32_t>(start));
  starts_.push_back(start);
  return start;
}

void ModelFileWriter::AddPadding(size_t count, std::uint8_t fill) { bytes_.insert(bytes_.end(), count, fill); }

// The header takes 32 bytes, a stage 12 and a feature 68, so one stage with two features makes 32
// + 12 + 136 = 180 bytes.
void ModelFileWriter::AddDetectorBlock(const DetectorBlockData& block) {
  size_t start = BeginBlock();
  AppendInt32(0);  // next-offset, patched below and by the next block
  AppendInt32(block.section);
  AppendInt32(block.windowWidth);
  AppendInt32(block.windowHeight);
  AppendDouble(block.referenceDistance);
  AppendInt32(static_cast<std::int32_t>(block.stages.size()));
  AppendInt32(static_cast<std::int32_t>(block.features.size()));
  for (const StageData& s : block.stages) {
    AppendInt32(s.featureCount);
    AppendDouble(s.threshold);
  }
  for (const FeatureData& f : block.features) {
    const FeatureRecord& r = f.record;
    for (std::int32_t v : {r.x1, r.y1, r.x2, r.y2, r.w, r.h, r.transposed, r.kind, r.kept1}) AppendInt32(v);
    AppendFloat(r.threshold);
    for (std::int32_t v : {r.polarity, r.kept2, r.unused[0], r.unused[1], r.unused[2]}) AppendInt32(v);
    AppendDouble(f.weight);
  }
  // Points to the end of this block; for the last block that value stays.
  PutInt32(start, static_cast<std::int32_t>(bytes_.size()));
}

void ModelFileWriter::AddShapeBlock(const ShapeBlockData& block) {
  bytes_.reserve(bytes_.size() + kShapeBlockBytes);
  size_t start = BeginBlock();
  AppendInt32(0);
  AppendInt32(block.marker);
  AppendInt32(0);
  AppendInt32(0);
  AppendDouble(0.0);
  AppendInt32(block.keptValue);
  // The header above is 28 bytes long. 103 points of 8 bytes each bring the mean profiles to
  // offset 852.
  for (const auto& p : block.meanShape) {
    AppendInt32(p[0]);
    AppendInt32(p[1]);
  }
  AppendFloats(block.meanProfiles, kProfileFloats);
  AppendFloats(block.eigenvalues, kMatrixFloats);
  AppendFloats(block.unused, kUnusedFloats);
  AppendFloats(block.modes, kMatrixFloats);
  AppendFloats(block.modesTransposed, kMatrixFloats);
  AppendFloats(block.weights, kMatrixFloats);
  AppendFloats(block.inverseCovariances, kCovarianceFloats);
  PutInt32(start, static_cast<std::int32_t>(bytes_.size()));
}

// Returns false if opening, writing or closing fails; a partly written file may then remain. An
// empty writer creates an empty file and succeeds.
bool ModelFileWriter::Save(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes_.empty() || std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
  // fclose stands first so that it runs even after a failed write. It also flushes buffered bytes,
  // so its failure counts as a failed save.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace lankor
