// The toolkit's pixel conventions in three small operations on 32-bit ARGB bitmaps (straight
// alpha, bytes B, G, R, A): read one colour, paint every colour byte, copy a scaled alpha.
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// Packed red | green << 8 | blue << 16 of pixel (x, y); 0 outside the bitmap (which is also the
// colour of opaque black).
COLORREF GetPixelColor(Gdiplus::Bitmap* bitmap, int x, int y);

// Every pixel's colour bytes become the colour; alpha bytes stay as they were.
void FillBitmapColor(Gdiplus::Bitmap* bitmap, int red, int green, int blue);

// destination alpha = percent * source alpha / 100 (integers, truncated) for every pixel of the
// source's size; the destination's colour bytes stay. Nothing happens when the destination is
// smaller than the source.
void CopyAlphaScaled(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, int percent);
