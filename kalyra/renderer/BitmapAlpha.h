// Small in-place alpha operations on whole bitmaps.
#pragma once

namespace Gdiplus {
class Bitmap;
}

// alpha = min(alpha x factor, 255), truncated toward zero; a negative factor gives 0.
void ScaleBitmapAlpha(Gdiplus::Bitmap* bitmap, double factor);
// Every alpha 255.
void SetBitmapOpaque(Gdiplus::Bitmap* bitmap);
// The new alpha of a pixel at strength v (0..100) from its source alpha.
inline int StrengthAlpha(int sourceAlpha, int v) { return sourceAlpha * v / 100; }
// image alpha = source alpha x v / 100 over the image's size, colours untouched. False when either
// bitmap is missing or they differ in size.
bool ApplyStrengthAlpha(Gdiplus::Bitmap* image, Gdiplus::Bitmap* source, int v);
