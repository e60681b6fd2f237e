/*
 * Gets aligned blocks out of malloc by asking for extra room and rounding the address up.
 */
#include "platform/cv1/AlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/cv1/ErrorStatus.h"

namespace cv1 {

void* AlignedAlloc(std::size_t size) {
  const std::size_t extra = sizeof(void*) + kAllocAlign;
  // Without this check the sum could wrap round to a small request that malloc would grant.
  if (size > SIZE_MAX - extra) {
    CV1_ERROR(StsNoMem, "cvAlloc", "Out of memory");
    return nullptr;
  }
  auto* raw = static_cast<unsigned char*>(std::malloc(size + extra));
  if (!raw) {
    CV1_ERROR(StsNoMem, "cvAlloc", "Out of memory");
    return nullptr;
  }
  auto addr = reinterpret_cast<std::uintptr_t>(raw + sizeof(void*));
  // Rounds up to a multiple of 32: with 8-byte pointers, raw 0x1000 becomes 0x1008 and then
  // 0x1020, which leaves room for the pointer in front.
  addr = (addr + kAllocAlign - 1) & ~(std::uintptr_t)(kAllocAlign - 1);
  auto* aligned = reinterpret_cast<unsigned char*>(addr);
  std::memcpy(aligned - sizeof(void*), &raw, sizeof(void*));
  return aligned;
}

void AlignedFree(void* ptr) {
  if (!ptr) return;
  if (reinterpret_cast<std::uintptr_t>(ptr) % kAllocAlign != 0) {
    CV1_ERROR(StsBadAlign, "cvFree_", "Bad pointer: not aligned as the allocator aligns");
    return;
  }
  void* raw;
  std::memcpy(&raw, static_cast<unsigned char*>(ptr) - sizeof(void*), sizeof(void*));
  std::free(raw);
}

}  // namespace cv1
