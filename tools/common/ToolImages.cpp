/*
 * Brings photos down to the program's height limit and makes a synthetic skin picture for
 * benchmarks.
 */
#include "tools/common/ToolImages.h"

#include <algorithm>

#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"

bool FitPhotoHeight(std::unique_ptr<Gdiplus::Bitmap>& photo) {
  if (photo->GetHeight() <= 900) return true;
  // 3000 x 4000 becomes 675 x 900; the width never falls below 10.
  const int w = static_cast<int>(photo->GetWidth() * 900 / photo->GetHeight());
  // The old photo is released only after resampling has read it; on failure the pointer ends up
  // null.
  photo.reset(ResampleBitmap(std::max(w, 10), 900, photo.get()));
  return photo != nullptr;
}

Gdiplus::Bitmap* SkinPattern(int w, int h) {
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.resize(p.Count() * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.At(x, y);
      q[0] = static_cast<BYTE>(120 + (x * 7 + y * 3) % 30);
      q[1] = static_cast<BYTE>(140 + (x * 3 + y * 5) % 30);
      q[2] = static_cast<BYTE>(190 + (x + y) % 40);
      q[3] = 255;
    }
  return NewBitmapFromPixels(p);
}
