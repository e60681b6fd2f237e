// The double-eyelid panel: its settings as the crease renderer reads them (EyelidSettings) and
// the three sliders that change them.
#pragma once
#include "kalyra/renderer/DoubleEyelid.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/core/Geometry.h"
#include "platform/win/WinDefs.h"

constexpr int kEyelidStrengthSliderId = 3045;
constexpr int kEyelidThicknessSliderId = 3046;
constexpr int kEyelidSizeSliderId = 3047;

class CChildDlgShuangYanPi : public EyelidSettings {
 public:
  COwnDrawSliderCtrl strengthSlider;   // 0 to 200, step 5
  COwnDrawSliderCtrl thicknessSlider;  // 1 to 20
  COwnDrawSliderCtrl sizeSlider;       // 5 to 50
  // Once a first crease exists: the slider's position is stored and both creases are rebuilt
  // and recomposed.
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  void OnSliderThickness(NMHDR* header, LRESULT* result);
  void OnSliderSize(NMHDR* header, LRESULT* result);
};
