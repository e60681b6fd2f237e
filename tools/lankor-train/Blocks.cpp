/*
 * Turns detector and shape blocks into model-file bytes and back, and joins finished blocks into
 * one chain. Encoding uses a fresh ModelFileWriter for each block, so a result holds that block
 * alone; ChainBlocks lays such byte strings end to end and rewrites their link fields. Reading
 * decodes into a SectionModel first and then copies its arrays back into the stage and feature
 * lists that training works on.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include "lankor/src/engine/HaarScan.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {

std::vector<std::uint8_t> DetectorBlockBytes(const lankor::DetectorBlockData& block) {
  lankor::ModelFileWriter w;
  w.AddDetectorBlock(block);
  return w.Bytes();
}

std::vector<std::uint8_t> ShapeBlockBytes(const lankor::ShapeBlockData& block) {
  lankor::ModelFileWriter w;
  w.AddShapeBlock(block);
  return w.Bytes();
}

bool ReadDetectorBlockFile(const std::string& path, lankor::DetectorBlockData& out) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::int32_t section = -1;
  if (bytes.size() < 8) return false;
  // The decoder is handed a section number, so the block's own one is taken from bytes 4 to 7
  // before the call; the size check above covers this read.
  std::memcpy(&section, bytes.data() + 4, 4);
  lankor::SectionModel s;
  std::int64_t offset = 0;
  if (!lankor::ReadDetectorBlock({bytes.data(), bytes.size()}, offset, section, s)) return false;
  out = {};
  out.section = section;
  out.windowWidth = s.windowWidth;
  out.windowHeight = s.windowHeight;
  out.referenceDistance = s.referenceDistance;
  for (int k = 0; k < s.stageCount; ++k) out.stages.push_back({s.stageFeatureCounts[k], s.stageThresholds[k]});
  for (int i = 0; i < s.featureCount; ++i) out.features.push_back({s.features[i], s.weights[i]});
  return true;
}

lankor::DetectorBlockData FirstStages(const lankor::DetectorBlockData& block, int stages) {
  lankor::DetectorBlockData out = block;
  out.stages.resize(std::min(out.stages.size(), static_cast<size_t>(std::max(stages, 1))));
  size_t features = 0;
  // Features lie stage after stage, so the kept ones are a prefix: counts of 3, 5 and 9 cut to two
  // stages leave 8 features.
  for (const lankor::StageData& s : out.stages) features += static_cast<size_t>(s.featureCount);
  out.features.resize(features);
  return out;
}

std::vector<std::uint8_t> ChainBlocks(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::vector<std::uint8_t> all;
  for (const auto& b : blocks) {
    const size_t start = all.size();
    all.insert(all.end(), b.begin(), b.end());
    // Each block's first field names where the next one starts.
    const std::uint32_t next = static_cast<std::uint32_t>(all.size());
    // Lowest byte first: blocks of 100 and 50 bytes get the values 100 and 150, so the last one
    // points at the end of the data.
    for (int i = 0; i < 4; ++i) all[start + i] = static_cast<std::uint8_t>(next >> (8 * i));
  }
  return all;
}

}  // namespace lankor_train
