// The colour bar as the renderer reads it: its three recent colours and the selected one.
#pragma once
#include "platform/core/WinTypes.h"

class CBarColor {
 public:
  // Three red bytes, then three green, then three blue: entry k is (red k, green k, blue k).
  BYTE recentColors[9] = {};
  int selectedRecent = 0;  // 0 to 2

  // Entry k as a COLORREF (0x00BBGGRR); an entry out of range reads as entry 0.
  COLORREF RecentColor(int k) const {
    if (k < 0 || k > 2) k = 0;
    return static_cast<COLORREF>(recentColors[k]) | static_cast<COLORREF>(recentColors[3 + k]) << 8 |
           static_cast<COLORREF>(recentColors[6 + k]) << 16;
  }
};
