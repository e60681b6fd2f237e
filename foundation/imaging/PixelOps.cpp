/*
 * Works on GDI+ bitmaps through a lock of their raw bytes instead of per-pixel calls. Each public
 * function rejects null or unusable input, locks a rectangle starting at the origin, works on the
 * bytes and unlocks before returning. A failed lock ends the call without changing a pixel.
 */
#include "foundation/imaging/PixelOps.h"

#include <cstdint>
#include <cstring>

#include "foundation/imaging/ParallelRows.h"
#include "platform/gdiplus/Gdiplus.h"

using Gdiplus::Bitmap;
using Gdiplus::BitmapData;
using Gdiplus::Rect;

namespace {
// The toolkit's lock: the whole rectangle, read and write, 32-bit ARGB.
bool LockWhole(Bitmap* b, const Rect& r, BitmapData& d) {
  // Read access is needed even for writers, since they replace only some bytes of each pixel and
  // the others must survive the unlock.
  return b->LockBits(&r, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &d) ==
         Gdiplus::Ok;
}
Rect Whole(Bitmap* b) { return Rect(0, 0, static_cast<INT>(b->GetWidth()), static_cast<INT>(b->GetHeight())); }

// One row of CopyAlphaScaled, whole pixels as 32-bit words so that the compiler makes a vector
// loop of it (layers are photo-sized); the rows are two bitmaps' own.
IMAGING_CLONES
void ScaleAlphaRow(BYTE* __restrict destination, const BYTE* __restrict source, int width, int percent) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t d, s;
    std::memcpy(&d, destination + 4 * x, 4);
    std::memcpy(&s, source + 4 * x, 4);
    const int alpha = static_cast<int>(s >> 24);
    // Integer division truncates: percent 50 and alpha 255 give 12750 / 100 = 127. A percent from
    // 0 to 100 keeps the result within a byte.
    d = (d & 0x00FFFFFFu) | static_cast<std::uint32_t>(static_cast<BYTE>(percent * alpha / 100)) << 24;
    std::memcpy(destination + 4 * x, &d, 4);
  }
}
}  // namespace

COLORREF GetPixelColor(Bitmap* bitmap, int x, int y) {
  if (bitmap == nullptr) return 0;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  if (x < 0 || x > w - 1 || y < 0 || y > h - 1) return 0;
  BitmapData d;
  // The whole bitmap is locked for a single pixel, so calling this in a loop is costly.
  if (!LockWhole(bitmap, Whole(bitmap), d)) return 0;
  const BYTE* p = static_cast<const BYTE*>(d.Scan0) + static_cast<size_t>(y) * d.Stride + x * 4;
  const COLORREF c = RGB(p[2], p[1], p[0]);
  bitmap->UnlockBits(&d);
  return c;
}

void FillBitmapColor(Bitmap* bitmap, int red, int green, int blue) {
  if (bitmap == nullptr || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) return;
  BitmapData d;
  if (!LockWhole(bitmap, Whole(bitmap), d)) return;
  auto* p = static_cast<BYTE*>(d.Scan0);
  const size_t n = static_cast<size_t>(d.Width) * d.Height;
  // One pointer runs through all rows, which relies on them being packed without padding; p[3],
  // the alpha, is skipped.
  for (size_t i = 0; i < n; ++i, p += 4) {
    p[0] = static_cast<BYTE>(blue);
    p[1] = static_cast<BYTE>(green);
    p[2] = static_cast<BYTE>(red);
  }
  bitmap->UnlockBits(&d);
}

void CopyAlphaScaled(Bitmap* destination, Bitmap* source, int percent) {
  // One bitmap cannot be locked twice at once, and ScaleAlphaRow's __restrict pointers require
  // separate rows.
  if (destination == nullptr || source == nullptr || destination == source) return;
  const Rect r = Whole(source);
  if (r.IsEmptyArea()) return;
  BitmapData dd, sd;
  if (!LockWhole(destination, r, dd)) return;
  if (!LockWhole(source, r, sd)) {
    // The destination is already locked here and must be released before leaving.
    destination->UnlockBits(&dd);
    return;
  }
  for (int y = 0; y < r.Height; ++y) {
    BYTE* dp = static_cast<BYTE*>(dd.Scan0) + static_cast<size_t>(y) * dd.Stride;
    const BYTE* sp = static_cast<const BYTE*>(sd.Scan0) + static_cast<size_t>(y) * sd.Stride;
    ScaleAlphaRow(dp, sp, r.Width, percent);
  }
  source->UnlockBits(&sd);
  destination->UnlockBits(&dd);
}
