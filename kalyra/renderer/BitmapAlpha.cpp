#include "kalyra/renderer/BitmapAlpha.h"

#include <cstddef>

#include "platform/gdiplus/Gdiplus.h"

void ScaleBitmapAlpha(Gdiplus::Bitmap* bitmap, double factor) {
  if (!bitmap) return;
  const size_t n = static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4;
  BYTE* p = bitmap->PixelBytes();
  for (size_t i = 3; i < n; i += 4) {
    const double v = p[i] * factor;
    p[i] = v >= 255 ? 255 : v <= 0 ? 0 : static_cast<BYTE>(v);
  }
}

void SetBitmapOpaque(Gdiplus::Bitmap* bitmap) {
  if (!bitmap) return;
  const size_t n = static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4;
  BYTE* p = bitmap->PixelBytes();
  for (size_t i = 3; i < n; i += 4) p[i] = 255;
}
