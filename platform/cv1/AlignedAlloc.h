#pragma once
// 32-byte aligned blocks as the 1.x allocator made them: the raw block's address is kept just
// before the aligned address, so the block is freed from the aligned pointer alone.
#include <cstddef>

namespace cv1 {

constexpr std::size_t kAllocAlign = 32;

// Null (status StsNoMem) when the memory cannot be had.
void* AlignedAlloc(std::size_t size);
// Null is ignored. A pointer that is not 32-byte aligned cannot have come from AlignedAlloc:
// it is refused with status StsBadAlign and nothing is freed.
void AlignedFree(void* ptr);

}  // namespace cv1
