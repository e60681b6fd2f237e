#include "platform/core/PictureMemory.h"

#include <cstdlib>  // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool KeepPictureMemory() {
#if defined(__GLIBC__)
  // The library's own ceilings for the thresholds it moves by itself. Less free memory kept
  // makes a 4-megapixel detection fault its integral images in again at every call.
  constexpr int kLargest = 32 << 20;
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kLargest) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, 2 * kLargest) == 1;
  return mapped && trimmed;
#else
  return false;
#endif
}

}  // namespace platform
