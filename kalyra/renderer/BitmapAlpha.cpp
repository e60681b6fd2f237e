/*
 * Rewrites only the alpha byte of 32-bit pixels and leaves the colours alone. Two functions walk
 * the bitmap's own bytes as one run, while ApplyStrengthAlpha locks two bitmaps and takes its
 * alpha from the source, so with a separate source repeated strength changes do not add up.
 */
#include "kalyra/renderer/BitmapAlpha.h"

#include <algorithm>
#include <cstddef>

#include "platform/gdiplus/Gdiplus.h"

void ScaleBitmapAlpha(Gdiplus::Bitmap* bitmap, double factor) {
  if (!bitmap) return;
  const size_t n = static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4;
  BYTE* p = bitmap->PixelBytes();
  for (size_t i = 3; i < n; i += 4) {
    const double v = p[i] * factor;
    // Limits are tested before the cast, which could not hold 200 x 1.5 = 300; 101 x 0.5 = 50.5
    // becomes 50.
    p[i] = v >= 255 ? 255 : v <= 0 ? 0 : static_cast<BYTE>(v);
  }
}

void SetBitmapOpaque(Gdiplus::Bitmap* bitmap) {
  if (!bitmap) return;
  const size_t n = static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4;
  BYTE* p = bitmap->PixelBytes();
  for (size_t i = 3; i < n; i += 4) p[i] = 255;
}

bool ApplyStrengthAlpha(Gdiplus::Bitmap* image, Gdiplus::Bitmap* source, int v) {
  if (!image || !source || image->GetWidth() != source->GetWidth() || image->GetHeight() != source->GetHeight())
    return false;
  v = std::clamp(v, 0, 100);
  const Gdiplus::Rect all(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
  Gdiplus::BitmapData from{}, to{};
  if (source->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &from) != Gdiplus::Ok) return false;
  if (image->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &to) !=
      Gdiplus::Ok) {
    // The first lock has to be released when the second fails.
    source->UnlockBits(&from);
    return false;
  }
  for (UINT y = 0; y < to.Height; ++y) {
    const auto* s = static_cast<const BYTE*>(from.Scan0) + static_cast<std::ptrdiff_t>(y) * from.Stride;
    auto* d = static_cast<BYTE*>(to.Scan0) + static_cast<std::ptrdiff_t>(y) * to.Stride;
    // At strength 50 a source alpha of 201 gives 10050 / 100 = 100.
    for (UINT x = 0; x < to.Width; ++x) d[x * 4 + 3] = static_cast<BYTE>(StrengthAlpha(s[x * 4 + 3], v));
  }
  image->UnlockBits(&to);
  source->UnlockBits(&from);
  return true;
}
