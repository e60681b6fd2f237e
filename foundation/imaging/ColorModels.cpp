#include "foundation/imaging/ColorModels.h"

#include <algorithm>
#include <cmath>

void ColorizeFilter::SetImage(int width, int height, int bytesPerPixel, const BYTE* source,
                              BYTE* destination) {
  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
  source_ = source;
  destination_ = destination;
}

int ColorizeFilter::InitParams(ColorizeParams* params) {
  if (!params) return 0;
  params->hue = 180.0;
  params->saturation = 50.0;
  params->lightness = 0.0;
  for (int i = 0; i < 256; ++i) {
    params->lumRed[i] = static_cast<int>(i * 0.2126);
    params->lumGreen[i] = static_cast<int>(i * 0.7152);
    params->lumBlue[i] = static_cast<int>(i * 0.0722);
  }
  return 256;
}

void ColorizeFilter::CalculateTables(ColorizeParams* params) {
  if (!params) return;
  HslColor hsl;
  hsl.hue = params->hue / 360.0;
  hsl.saturation = params->saturation / 100.0;
  hsl.alpha = 1.0;
  for (int i = 0; i < 256; ++i) {
    hsl.lightness = i / 255.0;
    RgbColor rgb;
    HslToRgb(&hsl, &rgb);
    params->finalRed[i] = static_cast<int>(rgb.red * 255.0);
    params->finalGreen[i] = static_cast<int>(rgb.green * 255.0);
    params->finalBlue[i] = static_cast<int>(rgb.blue * 255.0);
  }
}

void ColorizeFilter::Process(const ColorizeParams* params, int width, int height,
                             int bytesPerPixel, const BYTE* source, BYTE* destination) {
  if (!params || !source || !destination || width <= 0 || height <= 0) return;
  if (bytesPerPixel != 3 && bytesPerPixel != 4) return;
  const double L = params->lightness;
  // The lightness shift maps lum into 0..255 only for L in -100..100; clamp so that
  // an out-of-range setting cannot index past the tables.
  int map[256];
  for (int lum = 0; lum < 256; ++lum) {
    int v = lum;
    if (L > 0) {
      v = static_cast<int>(255.0 - (100.0 - L) * 255.0 / 100.0 +
                           static_cast<int>(lum * (100.0 - L) / 100.0));
    } else if (L < 0) {
      v = static_cast<int>(lum * (L + 100.0) / 100.0);
    }
    map[lum] = std::clamp(v, 0, 255);
  }
  const long long count = static_cast<long long>(width) * height;
  for (long long p = 0; p < count; ++p) {
    const BYTE* s = source + p * bytesPerPixel;
    BYTE* d = destination + p * bytesPerPixel;
    const int lum = map[params->lumRed[s[2]] + params->lumGreen[s[1]] + params->lumBlue[s[0]]];
    const BYTE alpha = bytesPerPixel == 4 ? s[3] : 0;
    d[2] = static_cast<BYTE>(params->finalRed[lum]);
    d[1] = static_cast<BYTE>(params->finalGreen[lum]);
    d[0] = static_cast<BYTE>(params->finalBlue[lum]);
    if (bytesPerPixel == 4) d[3] = alpha;
  }
}

void ColorizeFilter::Apply(ColorizeParams* params) {
  CalculateTables(params);
  Process(params, width_, height_, bytesPerPixel_, source_, destination_);
}

void ColorizeFilter::RgbToHsl(const RgbColor* rgb, HslColor* hsl) {
  if (!rgb || !hsl) return;
  const double r = rgb->red, g = rgb->green, b = rgb->blue;
  const double max = std::max(r, std::max(g, b));
  const double min = std::min(r, std::min(g, b));
  hsl->lightness = (max + min) / 2.0;
  if (max == min) {
    hsl->saturation = 0.0;
    hsl->hue = -1.0;
  } else {
    hsl->saturation = hsl->lightness <= 0.5 ? (max - min) / (max + min)
                                            : (max - min) / (2.0 - max - min);
    double delta = max - min;
    if (delta == 0.0) delta = 1.0;
    double h;
    if (r == max) h = (g - b) / delta;
    else if (g == max) h = 2.0 + (b - r) / delta;
    else h = 4.0 + (r - g) / delta;
    h /= 6.0;
    if (h < 0.0) h += 1.0;
    hsl->hue = h;
  }
  hsl->alpha = rgb->alpha;
}

namespace {
double HslChannel(double m1, double m2, double t) {
  if (t > 6.0) t -= 6.0;
  if (t < 0.0) t += 6.0;
  if (t < 1.0) return m1 + (m2 - m1) * t;
  if (t < 3.0) return m2;
  if (t < 4.0) return m1 + (m2 - m1) * (4.0 - t);
  return m1;
}
}  // namespace

void ColorizeFilter::HslToRgb(const HslColor* hsl, RgbColor* rgb) {
  if (!hsl || !rgb) return;
  const double l = hsl->lightness, s = hsl->saturation;
  if (s == 0.0) {
    rgb->red = rgb->green = rgb->blue = l;
  } else {
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    rgb->red = HslChannel(m1, m2, hsl->hue * 6.0 + 2.0);
    rgb->green = HslChannel(m1, m2, hsl->hue * 6.0);
    rgb->blue = HslChannel(m1, m2, hsl->hue * 6.0 - 2.0);
  }
  rgb->alpha = hsl->alpha;
}

void RgbToHslInt(int& red, int& green, int& blue) {
  const int r = red, g = green, b = blue;
  int max, min;
  if (r > g) {
    max = std::max(r, b);
    min = std::min(g, b);
  } else {
    max = std::max(g, b);
    min = std::min(r, b);
  }
  const double l = (max + min) / 2.0;
  double h = 0.0, s = 0.0;
  if (max != min) {
    const int delta = max - min;
    s = l < 128 ? 255.0 * delta / (max + min) : 255.0 * delta / (511 - max - min);
    if (r == max) h = static_cast<double>(g - b) / delta;
    else if (g == max) h = 2.0 + static_cast<double>(b - r) / delta;
    else h = 4.0 + static_cast<double>(r - g) / delta;
    h *= 42.5;
    if (h < 0) h += 255.0;
    else if (h > 255) h -= 255.0;
  }
  red = static_cast<int>(h + 0.5);
  green = static_cast<int>(l + 0.5);
  blue = static_cast<int>(s + 0.5);
}

int HslValueInt(double m1, double m2, double hue) {
  if (hue > 255) hue -= 255;
  else if (hue < 0) hue += 255;
  double value;
  if (hue < 42.5) value = m1 + (m2 - m1) * hue / 42.5;
  else if (hue < 127.5) value = m2;
  else if (hue < 170) value = m1 + (m2 - m1) * (170 - hue) / 42.5;
  else value = m1;
  return static_cast<int>(value * 255.0 + 0.5);
}

void HslToRgbInt(int& hue, int& lightness, int& saturation) {
  if (saturation == 0) {
    hue = saturation = lightness;
    return;
  }
  const double h = hue, l = lightness, s = saturation;
  const double m2 = l < 128 ? l * (s + 255.0) / 65025.0 : (l + s - l * s / 255.0) / 255.0;
  const double m1 = l / 127.5 - m2;
  hue = HslValueInt(m1, m2, h + 85);
  lightness = HslValueInt(m1, m2, h);
  saturation = HslValueInt(m1, m2, h - 85);
}

void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value) {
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

void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue) {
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
