// Where a layer meets the base when it is blended at given origins: the block both bitmaps
// cover, with the two origins kept aligned.
#pragma once
#include <optional>

#include "kalyra/renderer/BlendModes.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

struct BlendArea {
  int layerX = 0;
  int layerY = 0;
  int baseX = 0;
  int baseY = 0;
  int width = 0;
  int height = 0;
};

// Of the wanted area, where layer pixel (layerX + i, layerY + j) meets base pixel (baseX + i,
// baseY + j) for i < width, j < height, the part where both exist in bitmaps of the given sizes.
// Nothing when no pixel is shared in either direction.
std::optional<BlendArea> ClipBlendArea(SIZE layerSize, SIZE baseSize, const BlendArea& wanted);

// blend::BlendPixel on each of count pixels, layer over base in place: the same bytes, row forms
// of the colour conversions and a soft-light table doing the work.
void BlendRow(BlendMode mode, const BYTE* layer, BYTE* base, int count);

// The layer at (at.layerX, at.layerY) blended into the base at (at.baseX, at.baseY) over
// at.width × at.height, clipped to both. With blockOnly the result is the blended block alone,
// else a copy of the whole base with the block's colour written where the base is opaque.
// outRect (may be null) receives the clipped area in layer coordinates. Null when nothing of
// the layer meets the base; the result is the caller's.
Gdiplus::Bitmap* BlendLayer(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base, const BlendArea& at, BlendMode mode,
                            bool blockOnly, RECT* outRect);
