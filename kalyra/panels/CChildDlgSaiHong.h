// The blush panel as the renderer reads it.
#pragma once
#include "kalyra/ui/COwnDrawSliderCtrl.h"

class CChildDlgSaiHong {
 public:
  // Control 3033, positions 0 to 360: the gradient angle of the blush layers.
  COwnDrawSliderCtrl angleSlider;
};
