// The blush panel's colour-mode dial: a 50 x 50 disc in the blush colour, or running from the
// first blush colour to the second at the gradient angle, ringed in orange.
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
}

inline constexpr int kBlushDialSize = 50;

// mode 0 single colour (first only), 1 two-colour gradient at angle degrees (not scaled with the
// disc). A new 32-bit ARGB bitmap, the caller's.
Gdiplus::Bitmap* DrawBlushDial(int mode, COLORREF first, COLORREF second, int angle);
