/*
 * Pixel steps on 32-bit layers: making an empty one, filling a region, changing alpha and tinting.
 * The in-place steps lock the bitmap, walk it row by row by its stride, and return without
 * touching a pixel when the lock fails. Regions are first turned into a mask of one byte per
 * pixel, indexed y * w + x. Bitmaps that are returned belong to the caller.
 */
#include "kalyra/presets/PresetPixels.h"

#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

void ReplaceRegion(std::unique_ptr<Gdiplus::Region>& slot, Gdiplus::Region* value) { ReplaceOwned(slot, value); }

Gdiplus::Bitmap* NewLayerBitmap(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  return new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
}

void FillRegionAlpha(Gdiplus::Bitmap* bitmap, COLORREF color, const Gdiplus::Region* region, int dx, int dy,
                     BYTE alpha) {
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  const std::vector<uint8_t> inside = RegionInsideMask(region, dx, dy, w, h);
  for (int y = 0; y < h; ++y) {
    BYTE* p = lock.bits() + static_cast<size_t>(y) * lock.stride();
    const uint8_t* in = &inside[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x, p += 4) {
      // COLORREF keeps red in its low byte while the bitmap stores blue first, so the order is
      // reversed here. The colour is written outside the region too; only alpha tells the two
      // apart.
      p[0] = static_cast<BYTE>((color >> 16) & 0xFF);
      p[1] = static_cast<BYTE>((color >> 8) & 0xFF);
      p[2] = static_cast<BYTE>(color & 0xFF);
      p[3] = in[x] ? alpha : 0;
    }
  }
}

void ScaleAlpha(Gdiplus::Bitmap* bitmap, double factor) {
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  for (int y = 0; y < h; ++y) {
    BYTE* p = lock.bits() + static_cast<size_t>(y) * lock.stride();
    for (int x = 0; x < w; ++x, p += 4) {
      // The cap must come before the cast, as a byte cannot hold a larger value: alpha 200 times
      // 1.5 is 300 and becomes 255, and 101 times 0.5 becomes 50.
      const double a = p[3] * factor;
      p[3] = a >= 255.0 ? 255 : static_cast<BYTE>(a);
    }
  }
}

void ClearAlphaOutside(Gdiplus::Bitmap* bitmap, const Gdiplus::Region* region) {
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  const std::vector<uint8_t> inside = RegionInsideMask(region, 0, 0, w, h);
  for (int y = 0; y < h; ++y) {
    BYTE* p = lock.bits() + static_cast<size_t>(y) * lock.stride();
    for (int x = 0; x < w; ++x, p += 4)
      if (!inside[static_cast<size_t>(y) * w + x]) p[3] = 0;
  }
}

Gdiplus::Bitmap* TintToColor(Gdiplus::Bitmap* bitmap, COLORREF color, int lightness, int saturation) {
  const int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  // A grey has no hue to colorize with, so its copy is shifted against a second, untouched copy;
  // lightness and saturation play no part in this branch.
  if (IsGrey(color)) {
    Gdiplus::Bitmap* shifted = CloneWholeBitmap(bitmap);
    std::unique_ptr<Gdiplus::Bitmap> templ(CloneWholeBitmap(bitmap));
    ShiftColorToTarget(shifted, templ.get(), red, green, blue);
    return shifted;
  }
  return ColorizeBitmap(bitmap, TintHueDegrees(red, green, blue), lightness, saturation);
}
