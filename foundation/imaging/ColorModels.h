// Colour models: HSL in doubles (with the colorize operation), HSL in integers on the 0..255
// scale for the blend modes, and HSV in floats for the photo effects. Rounding is part of the
// contract: layer colours and thumbnails must come out the same everywhere.
#pragma once
#include <algorithm>
#include <cmath>

#include "platform/core/WinTypes.h"

// Channels in 0..1.
struct RgbColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

// hue in 0..1 (a full turn is 1.0), or -1 for a grey; saturation and lightness in 0..1.
struct HslColor {
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  double alpha = 0;
};

struct ColorizeParams {
  double hue = 180.0;        // degrees
  double saturation = 50.0;  // percent
  double lightness = 0.0;    // percent, -100..100
  int lumRed[256] = {};
  int lumGreen[256] = {};
  int lumBlue[256] = {};
  int finalRed[256] = {};
  int finalGreen[256] = {};
  int finalBlue[256] = {};
};

// Turns an image into shades of one hue with a lightness shift. Pixels are blue, green, red
// [, alpha], packed row after row; the caller owns both buffers.
class ColorizeFilter {
 public:
  ColorizeFilter() = default;

  void SetImage(int width, int height, int bytesPerPixel, const BYTE* source, BYTE* destination);
  // Sets the defaults and the luminance tables; 256, or 0 for a null pointer.
  int InitParams(ColorizeParams* params);
  void CalculateTables(ColorizeParams* params);
  void Process(const ColorizeParams* params, int width, int height, int bytesPerPixel,
               const BYTE* source, BYTE* destination);
  void Apply(ColorizeParams* params);

  static void RgbToHsl(const RgbColor* rgb, HslColor* hsl);
  static void HslToRgb(const HslColor* hsl, RgbColor* rgb);

 private:
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 4;
  const BYTE* source_ = nullptr;
  BYTE* destination_ = nullptr;
};

// In place: (red, green, blue) becomes (hue, lightness, saturation), each 0..255.
void RgbToHslInt(int& red, int& green, int& blue);
// In place: (hue, lightness, saturation) becomes (red, green, blue).
void HslToRgbInt(int& hue, int& lightness, int& saturation);
int HslValueInt(double m1, double m2, double hue);

// Row forms of the two above, the same numbers pixel by pixel (vector loops where the processor
// has them). RgbToHslRow reads blue, green, red, alpha pixels into hue, lightness and saturation
// bytes; HslToRgbRow writes bytes 0..2 of each pixel and keeps byte 3.
void RgbToHslRow(const BYTE* pixels, int count, BYTE* hue, BYTE* lightness, BYTE* saturation);
void HslToRgbRow(const BYTE* hue, const BYTE* lightness, const BYTE* saturation, int count, BYTE* pixels);

// Channels 0..1; hue in degrees, not wrapped (-60..300). Inline: the photo effects call them
// for every pixel.
inline void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value) {
  const float max = std::max(red, std::max(green, blue));
  const float min = std::min(red, std::min(green, blue));
  value = max;
  // A grey has no hue; 0 keeps the result a number (callers pass it back with saturation 0).
  if (max == 0.0f || max == min) {
    saturation = max == 0.0f ? 0.0f : (max - min) / max;
    hue = 0.0f;
    return;
  }
  const float spread = max - min;
  saturation = spread / max;
  float h;
  if (red == max) h = (green - blue) / spread;
  else if (green == max) h = (blue - red) / spread + 2.0f;
  else h = (red - green) / spread + 4.0f;
  hue = 60.0f * h;
}

inline void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue) {
  if (saturation == 0.0f) {
    red = green = blue = value;
    return;
  }
  const float t = hue / 60.0f;
  const float fi = std::floor(t);
  const float f = t - fi;
  const float p = value * (1.0f - saturation);
  const float q = value * (1.0f - saturation * f);
  const float u = value * (1.0f - saturation * (1.0f - f));
  // Hues outside -60..360 land in the last sector; convert only a value an int can hold.
  const int i = (fi >= -1.0f && fi <= 5.0f) ? static_cast<int>(fi) : 5;
  switch (i) {
    case 0: red = value; green = u; blue = p; break;
    case 1: red = q; green = value; blue = p; break;
    case 2: red = p; green = value; blue = u; break;
    case 3: red = p; green = q; blue = value; break;
    case 4: red = u; green = p; blue = value; break;
    default: red = value; green = p; blue = q; break;
  }
}

// Row forms of the two above, the same numbers pixel by pixel: RgbToHsvRow reads blue, green,
// red, alpha pixels (each byte / 255); HsvToRgbRow writes three planes.
void RgbToHsvRow(const BYTE* pixels, int count, float* hue, float* saturation, float* value);
void HsvToRgbRow(const float* hue, const float* saturation, const float* value, int count, float* red, float* green,
                 float* blue);
