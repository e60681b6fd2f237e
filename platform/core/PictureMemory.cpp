#include "platform/core/PictureMemory.h"

#include <cstdlib>  // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool KeepPictureMemory() {
#if defined(__GLIBC__)
  constexpr int kLargest = 32 << 20;  // the library's own ceiling for its moving threshold
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kLargest) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, kLargest) == 1;
  return mapped && trimmed;
#else
  return false;
#endif
}

}  // namespace platform
