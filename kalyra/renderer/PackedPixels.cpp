/*
 * Moves whole images between GDI+ bitmaps and packed byte buffers. Both directions lock the bitmap
 * for the length of the call and copy row by row, and a new bitmap is made by writing a buffer
 * into an empty one.
 */
#include "kalyra/renderer/PackedPixels.h"

#include <cstring>
#include <memory>

#include "foundation/imaging/BitmapLock.h"

bool ReadPixels(Gdiplus::Bitmap* bitmap, PackedPixels& out) {
  if (!bitmap) return false;
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return false;
  out.width = static_cast<int>(bitmap->GetWidth());
  out.height = static_cast<int>(bitmap->GetHeight());
  const size_t row = static_cast<size_t>(out.width) * 4;
  out.bytes.resize(row * out.height);
  // The bitmap's rows are found by the lock's stride, the buffer's by width * 4, so a width of 3
  // packs to 12 bytes a row. The signed cast keeps the offset right should a stride be negative.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.bytes[y * row], lock.bits() + static_cast<ptrdiff_t>(y) * lock.stride(), row);
  return true;
}

bool WritePixels(Gdiplus::Bitmap* bitmap, const PackedPixels& pixels) {
  if (!bitmap || static_cast<int>(bitmap->GetWidth()) != pixels.width ||
      static_cast<int>(bitmap->GetHeight()) != pixels.height)
    return false;
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return false;
  const size_t row = static_cast<size_t>(pixels.width) * 4;
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(lock.bits() + static_cast<ptrdiff_t>(y) * lock.stride(), &pixels.bytes[y * row], row);
  return true;
}

Gdiplus::Bitmap* NewBitmapFromPixels(const PackedPixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(pixels.width, pixels.height, PixelFormat32bppARGB);
  // On failure the unique_ptr still owns the bitmap and frees it.
  if (!WritePixels(bitmap.get(), pixels)) return nullptr;
  return bitmap.release();
}

bool SameSize(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  return a && b && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}
