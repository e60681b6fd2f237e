// A bitmap's pixels read out whole as packed 32-bit ARGB rows (B, G, R, A). The renderer's
// mask and blend operations work on such copies, so an argument passed twice (a mask that is
// also the layer) is read safely, and every result is a new bitmap.
#pragma once
#include <cstddef>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "platform/core/WinTypes.h"

struct PackedPixels {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bytes;

  BYTE* At(int x, int y) { return &bytes[(static_cast<size_t>(y) * width + x) * 4]; }
  const BYTE* At(int x, int y) const { return &bytes[(static_cast<size_t>(y) * width + x) * 4]; }
  size_t Count() const { return static_cast<size_t>(width) * height; }
};

// False for a null or empty bitmap, or one that cannot be locked.
bool ReadPixels(Gdiplus::Bitmap* bitmap, PackedPixels& out);
// Writes pixels of the bitmap's own size back; false when the sizes differ or it cannot be locked.
bool WritePixels(Gdiplus::Bitmap* bitmap, const PackedPixels& pixels);
// A new 32-bit ARGB bitmap holding the pixels, owned by the caller; null for no pixels.
Gdiplus::Bitmap* NewBitmapFromPixels(const PackedPixels& pixels);
// Equal sizes; both bitmaps present.
bool SameSize(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b);

// A bitmap's own pixels, locked whole as packed 32-bit ARGB rows while the object lives: for
// operations that read or change a bitmap in place without copying it. ok() is false for a
// null or empty bitmap or one already locked.
class LockedPixels {
 public:
  explicit LockedPixels(Gdiplus::Bitmap* bitmap) : lock_(bitmap) {
    if (lock_.ok()) {
      width = static_cast<int>(bitmap->GetWidth());
      height = static_cast<int>(bitmap->GetHeight());
    }
  }
  bool ok() const { return lock_.ok(); }
  BYTE* At(int x, int y) const { return lock_.bits() + (static_cast<size_t>(y) * width + x) * 4; }
  BYTE* Bytes() const { return lock_.bits(); }
  size_t Count() const { return static_cast<size_t>(width) * height; }
  int width = 0;
  int height = 0;

 private:
  imaging::BitmapLock lock_;
};
