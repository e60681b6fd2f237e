// Small bitmap steps the preset components share.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

// Frees what the slot held and takes the new value (ReplaceBitmap does the same for bitmaps).
void ReplaceRegion(std::unique_ptr<Gdiplus::Region>& slot, Gdiplus::Region* value);
// A new transparent 32-bit ARGB bitmap; null for a side below 1.
Gdiplus::Bitmap* NewLayerBitmap(int width, int height);
// Every pixel gets the colour (COLORREF) and alpha 0, and `alpha` inside the region moved by
// (dx, dy); a null region leaves every pixel transparent.
void FillRegionAlpha(Gdiplus::Bitmap* bitmap, COLORREF color, const Gdiplus::Region* region, int dx, int dy, BYTE alpha);
// Every alpha byte times the factor, at most 255 (truncated).
void ScaleAlpha(Gdiplus::Bitmap* bitmap, double factor);
// Alpha 0 outside the region (bitmap coordinates).
void ClearAlphaOutside(Gdiplus::Bitmap* bitmap, const Gdiplus::Region* region);
// Recolours towards a colour as the eye and lens layers do: a grey shifts the bitmap's own colours,
// any other colour colorizes it at its hue (lightness and saturation given). A new bitmap.
Gdiplus::Bitmap* TintToColor(Gdiplus::Bitmap* bitmap, COLORREF color, int lightness, int saturation);
inline bool IsGrey(COLORREF c) { return (c & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == ((c >> 16) & 0xFF); }
