// The double-eyelid panel as the crease renderer reads it.
#pragma once
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/core/Geometry.h"
#include "platform/win/WinDefs.h"

constexpr int kEyelidPointCount = 5;
constexpr int kEyelidStrengthSliderId = 3045;
constexpr int kEyelidThicknessSliderId = 3046;
constexpr int kEyelidSizeSliderId = 3047;

class CChildDlgShuangYanPi {
 public:
  int editedEyelid = 0;           // 0 rebuild both creases, 1 only the first, 2 only the second
  int eyelidStrength = 115;       // 0 to 200; the crease opacity is eyelidStrength / 200
  double eyelidThickness = 15.0;  // 1 to 20: layer margin and crease band height
  int eyelidSize = 24;            // 5 to 50; becomes the view's paintMargin
  // Photo pixels; a list ends at its first entry with x = -1.
  POINT firstEyelidPoints[kEyelidPointCount] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  POINT secondEyelidPoints[kEyelidPointCount] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  int pointCount = 0;  // 0 to 10

  COwnDrawSliderCtrl strengthSlider;   // 0 to 200, step 5
  COwnDrawSliderCtrl thicknessSlider;  // 1 to 20
  COwnDrawSliderCtrl sizeSlider;       // 5 to 50
  // Once a first crease exists: the slider's position is stored and both creases are rebuilt
  // and recomposed.
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  void OnSliderThickness(NMHDR* header, LRESULT* result);
  void OnSliderSize(NMHDR* header, LRESULT* result);
};
