// The colour bar apart from its window: the preset swatches of each feature and where the bar's
// swatches, current colours and icons lie. Plain values, so the tables run without a window.
#pragma once
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

struct PaletteColor {
  BYTE red = 0, green = 0, blue = 0;
  bool operator==(const PaletteColor&) const = default;
};

// The swatches for a FeatureKind and the left bar's palette variant (foundation: 0 liquid,
// 1 powder; the hair-dye, lips and blush palettes take any variant). Empty for the full-makeup and
// double-eyelid tabs and for variants without a palette.
std::vector<PaletteColor> PaletteFor(int feature, int variant);

// Client-pixel geometry of the bar.
inline CRect SwatchRect(int i) { return CRect(20 + 33 * i, 45, 20 + 33 * i + 25, 70); }
inline CRect CurrentColorRect(int i) { return CRect(90 + 33 * i, 7, 90 + 33 * i + 25, 32); }
inline CRect MoreColorsRect() { return CRect(350, 9, 368, 27); }
// The icon widened by 60 pixels to the left, which takes in most of the caption before it.
inline CRect MoreColorsHotZone() { return CRect(290, 9, 368, 27); }
