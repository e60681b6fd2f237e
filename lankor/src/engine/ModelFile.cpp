#include "lankor/src/engine/ModelFile.h"

#include <cstdio>

namespace lankor {

std::optional<std::vector<std::uint8_t>> ReadModelFile(const char* path) {
  // A real model is under 3 MB; anything far larger is not one.
  constexpr long kMaxBytes = 64L * 1024 * 1024;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace lankor
