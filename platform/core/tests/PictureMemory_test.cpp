#include "platform/core/PictureMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KALYRA_OWN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KALYRA_OWN_HEAP 1
#endif
#endif

// A picture of 8 MB comes from the heap, not from a mapping of its own that is faulted in afresh
// every time.
TEST(PictureMemory, PictureSizedBlocksStayOnTheHeap) {
#if defined(KALYRA_OWN_HEAP) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap here is not the C library's";
#else
  ASSERT_TRUE(platform::KeepPictureMemory());
  const struct mallinfo2 before = mallinfo2();
  void* picture = std::malloc(8u << 20);
  ASSERT_NE(picture, nullptr);
  const struct mallinfo2 during = mallinfo2();
  std::free(picture);
  EXPECT_EQ(during.hblks, before.hblks);
  EXPECT_EQ(during.hblkhd, before.hblkhd);
#endif
}
