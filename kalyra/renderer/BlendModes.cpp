/*
 * Scales the hue fraction to degrees and drops the rest: 0.5 gives 180.
 */
#include "kalyra/renderer/BlendModes.h"

#include "foundation/imaging/ToneFilters.h"

int TintHueDegrees(int red, int green, int blue) {
  RgbColor rgb;
  rgb.red = red;
  rgb.green = green;
  rgb.blue = blue;
  HslColor hsl;
  ColorizeFilter::RgbToHsl(&rgb, &hsl);
  return static_cast<int>(hsl.hue * 360.0);
}
