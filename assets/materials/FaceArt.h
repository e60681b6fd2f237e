// Thumbnails drawn on a small face, lips and products: blush, liquid foundation, setting powder,
// lip colour, lip liner, lipstick, and the pearl lip highlights.
#pragma once
#include <functional>
#include <optional>

#include "assets/materials/Canvas.h"

namespace assets::art {

// Face sketches are laid out on a 66 x 80 design grid; `unit` converts to canvas pixels.
struct FaceLook {
  std::optional<Rgb> eyeShadow, blush, lips, liner;
  Rgb brows{92, 66, 52};
};
// Draws a face fitted into w x h; `makeup` paints on the skin before the features go on top.
Canvas FaceSketch(int w, int h, const FaceLook& look,
                  const std::function<void(Canvas&, float unit)>& makeup = {});

// Blush template 0..10 on both cheeks (the names of the library's blush series in this order).
Canvas BlushThumbnail(int w, int h, int shape, Rgb colour);
// Liquid foundation: a bottle and a swatch whose cover follows the template (0 sheer .. 1 full).
Canvas FoundationThumbnail(int w, int h, Rgb colour, float cover, bool dewy);
// Setting powder on one area 0..7 (0 every area, 1 nose bridge, 2 cheeks, 3 under the eyes,
// 4 outer eye corners, 5 inner corners, 6 forehead, 7 whole face).
Canvas PowderThumbnail(int w, int h, int area, Rgb colour);

enum class LipFinish { Moist, Matte, Vivid, Intense };
Canvas LipThumbnail(int w, int h, Rgb colour, LipFinish finish);
Canvas LipLinerThumbnail(int w, int h, Rgb colour, float width, bool blurred);
Canvas LipstickThumbnail(int w, int h, Rgb colour);

// Pearl highlight n (1..4, more sparkle for higher n) for the lip colour block: lips fill the
// middle half across and the middle fifth down, so all art lies in that band.
Canvas PearlHighlight(int n, int size);

}  // namespace assets::art
