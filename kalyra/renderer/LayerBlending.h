// Where a layer meets the base when it is blended at given origins: the block both bitmaps
// cover, with the two origins kept aligned.
#pragma once
#include <optional>

struct BlendArea {
  int layerX = 0;
  int layerY = 0;
  int baseX = 0;
  int baseY = 0;
  int width = 0;
  int height = 0;
};

// Layer pixel (layerX + i, layerY + j) meets base pixel (baseX + i, baseY + j) for i < width,
// j < height, as far as both exist. Nothing when no pixel is shared in either direction.
std::optional<BlendArea> ClipBlendArea(int layerWidth, int layerHeight, int baseWidth, int baseHeight, int layerX,
                                       int layerY, int baseX, int baseY, int width, int height);
