// Small in-place alpha operations on whole bitmaps.
#pragma once

namespace Gdiplus {
class Bitmap;
}

// alpha = min(alpha x factor, 255), truncated toward zero; a negative factor gives 0.
void ScaleBitmapAlpha(Gdiplus::Bitmap* bitmap, double factor);
// Every alpha 255.
void SetBitmapOpaque(Gdiplus::Bitmap* bitmap);
