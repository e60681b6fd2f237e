// Feeds arbitrary bytes to the zip reader as an in-memory archive: list every entry, read it to
// memory and stream it to an open (memory) file under a small extraction budget, with and
// without a password. Nothing is written to disk.
// Build with clang (CC=clang CXX=clang++ cmake ... -DKALYRA_SANITIZE=ON) and run
// `fuzz_zip CORPUS_DIR -max_total_time=60`; any zip files make a good starting corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/storage/ZipReader.h"

namespace {

void ReadAll(const std::uint8_t* data, size_t size, const char* password) {
  ZipHandle* h = ZipOpen(data, static_cast<std::uint32_t>(size), kZipSourceMemory, password);
  if (!h) return;
  // Small, so that an input inflating hugely, or entries sharing one stream, end the run early.
  ZipSetExtractionBudget(h, 1 << 20);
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
      char* bytes = nullptr;
      size_t length = 0;
      if (std::FILE* f = open_memstream(&bytes, &length)) {
        ZipExtractEntryTo(h, i, f, 0, kZipTargetHandle);
        std::fclose(f);
      }
      std::free(bytes);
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
