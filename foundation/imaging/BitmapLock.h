// How the toolkit's operations reach pixels: each bitmap locked whole, read and write, as
// 32-bit ARGB, for the whole operation; two-bitmap operations take (destination, source) and
// the source's size.
#pragma once
#include <cstring>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

namespace imaging {

class BitmapLock {
 public:
  // Locks the rectangle (0, 0, width, height); a bitmap too small or already locked stays
  // unlocked and ok() is false.
  BitmapLock(Gdiplus::Bitmap* bitmap, int width, int height) : bitmap_(bitmap) {
    if (!bitmap_ || width <= 0 || height <= 0) return;
    Gdiplus::Rect rect(0, 0, width, height);
    ok_ = bitmap_->LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                            PixelFormat32bppARGB, &data_) == Gdiplus::Ok;
  }
  explicit BitmapLock(Gdiplus::Bitmap* bitmap)
      : BitmapLock(bitmap, bitmap ? static_cast<int>(bitmap->GetWidth()) : 0,
                   bitmap ? static_cast<int>(bitmap->GetHeight()) : 0) {}
  ~BitmapLock() {
    if (ok_) bitmap_->UnlockBits(&data_);
  }
  BitmapLock(const BitmapLock&) = delete;
  BitmapLock& operator=(const BitmapLock&) = delete;

  bool ok() const { return ok_; }
  BYTE* bits() const { return static_cast<BYTE*>(data_.Scan0); }
  int stride() const { return data_.Stride; }

 private:
  Gdiplus::Bitmap* bitmap_;
  Gdiplus::BitmapData data_;
  bool ok_ = false;
};

// Runs op(destination bytes, source bytes, width, height) on packed rows of the source's size.
// A destination wider than the source is worked through a packed copy of its first rows; one
// bitmap passed as both is read through a copy of its pixels.
template <class Op>
void WithPixelPair(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, Op&& op) {
  if (!destination || !source) return;
  const int w = static_cast<int>(source->GetWidth()), h = static_cast<int>(source->GetHeight());
  if (w <= 0 || h <= 0) return;
  const size_t row = static_cast<size_t>(w) * 4;
  if (destination == source) {
    BitmapLock lock(source, w, h);
    if (!lock.ok()) return;
    const std::vector<BYTE> copy(lock.bits(), lock.bits() + row * h);
    op(lock.bits(), copy.data(), w, h);
    return;
  }
  BitmapLock s(source, w, h), d(destination, w, h);
  if (!s.ok() || !d.ok()) return;
  if (static_cast<size_t>(d.stride()) == row) {
    op(d.bits(), s.bits(), w, h);
    return;
  }
  std::vector<BYTE> packed(row * h);
  for (int y = 0; y < h; ++y) std::memcpy(&packed[y * row], d.bits() + static_cast<size_t>(y) * d.stride(), row);
  op(packed.data(), s.bits(), w, h);
  for (int y = 0; y < h; ++y) std::memcpy(d.bits() + static_cast<size_t>(y) * d.stride(), &packed[y * row], row);
}

}  // namespace imaging
