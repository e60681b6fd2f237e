/*
 * Both tints work on a clone, so the caller's bitmap keeps its pixels, and a null result means the
 * clone could not be made; a coloured target ends in the colorize filter, a grey one in an average
 * colour shift.
 */
#include "kalyra/renderer/LayerTinting.h"

#include <algorithm>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

Gdiplus::Bitmap* ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation) {
  Gdiplus::Bitmap* result = CloneWholeBitmap(bitmap);
  if (!result) return nullptr;
  ColorizeFilter filter;
  ColorizeParams params;
  // Goes before the three assignments, so that initialising cannot undo them; the tables are
  // calculated after, from the final values.
  filter.InitParams(&params);
  params.hue = hue;
  params.lightness = lightness;
  params.saturation = saturation;
  filter.CalculateTables(&params);
  // The clone is both source and destination: the filter rewrites it in place, four bytes to a
  // pixel.
  imaging::WithPixelPair(result, result, [&](BYTE* destination, const BYTE* source, int w, int h) {
    filter.Process(&params, w, h, 4, source, destination);
  });
  return result;
}

Gdiplus::Bitmap* TintBitmapToColor(Gdiplus::Bitmap* source, int red, int green, int blue) {
  std::unique_ptr<Gdiplus::Bitmap> copy(CloneWholeBitmap(source));
  if (!copy) return nullptr;
  // Equal channels, such as 128, 128, 128, have no hue to colorize with.
  if (std::max({red, green, blue}) == std::min({red, green, blue})) {
    // A grey target keeps the source's own hues, shifted towards the target by its average colour.
    std::unique_ptr<Gdiplus::Bitmap> templ(CloneWholeBitmap(source));
    ShiftColorToTarget(copy.get(), templ.get(), red, green, blue);
    return copy.release();
  }
  // Only the hue follows the target; lightness 0 and saturation 50 are the same for every colour.
  return ColorizeBitmap(copy.get(), TintHueDegrees(red, green, blue), 0, 50);
}
