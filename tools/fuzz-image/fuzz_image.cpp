// Feeds arbitrary bytes to the image decoders as an in-memory file, the format found by its
// signature as when a bitmap is loaded. A decoded image must be whole: every frame width x height
// pixels, one delay per frame, all within the pixel budget. Nothing is written to disk.
// Build with clang (CC=clang CXX=clang++ cmake ... -DKALYRA_SANITIZE=ON) and run
// `fuzz_image tools/fuzz-image/corpus -max_total_time=60`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdiplus/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Gdiplus::codec::Decoded d;
  if (!Gdiplus::codec::Decode(data, size, d)) {
    if (d.width != 0 || d.height != 0 || !d.frames.empty()) std::abort();  // a failure leaves nothing behind
    return 0;
  }
  if (d.width <= 0 || d.height <= 0 || d.frames.empty() || d.delays.size() != d.frames.size()) std::abort();
  const std::uint64_t pixels = static_cast<std::uint64_t>(d.width) * static_cast<std::uint64_t>(d.height);
  if (pixels * d.frames.size() > Gdiplus::codec::kMaxDecodedPixels) std::abort();
  for (const auto& frame : d.frames)
    if (frame.size() != pixels * 4) std::abort();
  return 0;
}
