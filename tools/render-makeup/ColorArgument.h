// "R,G,B" arguments of the colour options.
#pragma once
#include <cstdio>
#include <string>

#include "platform/core/WinTypes.h"

// False (and a message) unless the text is three values 0 to 255 separated by commas.
inline bool ParseRgb(const std::string& text, BYTE rgb[3]) {
  int r = 0, g = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &extra) != 3 || r < 0 || g < 0 || b < 0 || r > 255 ||
      g > 255 || b > 255) {
    std::fprintf(stderr, "render-makeup: '%s' is not R,G,B with values 0 to 255\n", text.c_str());
    return false;
  }
  rgb[0] = static_cast<BYTE>(r);
  rgb[1] = static_cast<BYTE>(g);
  rgb[2] = static_cast<BYTE>(b);
  return true;
}
