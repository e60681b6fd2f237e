// The hair-dye panel as the hair dye reads and drives it.
#pragma once
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/win/WinDefs.h"

constexpr int kHairSmoothnessSliderId = 3044;

class CChildDlgFaXing {
 public:
  int erasing = 0;                      // 1 while the eraser tool is chosen
  COwnDrawSliderCtrl smoothnessSlider;   // 5 to 50: soft-edge radius of the painted hair

  // Stores the smoothness as the view's paintMargin and re-dyes the painted hair; nothing
  // without a work photo or painted hair.
  void OnSliderSmoothness(NMHDR* header, LRESULT* result);
};
