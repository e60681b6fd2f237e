// Tinting of layer pieces: the colorize filter and the colour tint rule the tinting layers share.
#pragma once

namespace Gdiplus {
class Bitmap;
}

// The colorize of every pixel with that hue (degrees), lightness and saturation (percent),
// alpha copied: a new bitmap owned by the caller.
Gdiplus::Bitmap* ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation);
// The colour tint rule shared by the tinting layers: a new bitmap of the source's size, alpha kept.
Gdiplus::Bitmap* TintBitmapToColor(Gdiplus::Bitmap* source, int red, int green, int blue);
