// The colour bar as the view and the bars read it: its three current colours and the active one.
#pragma once
#include "kalyra/app/CMainFrame.h"
#include "platform/core/WinTypes.h"

class CBarColor : public ColorBarLink {
 public:
  // Current colour k is (currentRed[k], currentGreen[k], currentBlue[k]).
  BYTE currentRed[3] = {};
  BYTE currentGreen[3] = {};
  BYTE currentBlue[3] = {};
  int activeColor = 0;  // 0 to 2
  int markedSwatch = 0;  // the palette swatch marked as chosen
  int colorCount = 0;    // how many current colours the bar offers
  bool visible = false;  // docked and shown below the view

  // Current colour k as a COLORREF (0x00BBGGRR); an entry out of range reads as entry 0.
  COLORREF CurrentColor(int k) const override {
    if (k < 0 || k > 2) k = 0;
    return static_cast<COLORREF>(currentRed[k]) | static_cast<COLORREF>(currentGreen[k]) << 8 |
           static_cast<COLORREF>(currentBlue[k]) << 16;
  }
  int ActiveColor() const override { return activeColor; }
};
