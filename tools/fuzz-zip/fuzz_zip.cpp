// Feeds arbitrary bytes to the zip reader as an in-memory archive: list every entry and read
// it to memory, with and without a password. Nothing is written to disk.
// Build with clang (CC=clang CXX=clang++ cmake ... -DKALYRA_SANITIZE=ON) and run
// `fuzz_zip CORPUS_DIR -max_total_time=60`; any zip files make a good starting corpus.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/storage/ZipReader.h"

namespace {

void ReadAll(const std::uint8_t* data, size_t size, const char* password) {
  ZipHandle* h = ZipOpen(data, static_cast<std::uint32_t>(size), kZipSourceMemory, password);
  if (!h) return;
  ZipEntryInfo e{};
  if (ZipGetEntry(h, -1, &e) == kZipOk) {
    const int count = e.index < 64 ? e.index : 64;
    std::vector<std::uint8_t> buffer(4096);
    for (int i = 0; i < count; ++i) {
      if (ZipGetEntry(h, i, &e) != kZipOk) continue;
      ZipIsContainedName(e.name);
      // Bounded, so a small input that inflates hugely cannot stall the run.
      for (int part = 0; part < 256; ++part) {
        if (ZipExtractEntryTo(h, i, buffer.data(), static_cast<std::uint32_t>(buffer.size()), kZipTargetMemory) !=
            kZipMore)
          break;
      }
    }
    ZipGetEntry(h, 0, &e);  // back to the first entry after the walk
  }
  ZipClose(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  ReadAll(data, size, nullptr);
  ReadAll(data, size, "pw");
  return 0;
}
