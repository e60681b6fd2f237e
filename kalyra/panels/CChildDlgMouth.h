// The lips panel: its state as the lip renderer reads and writes it (LipOptions: the open-mouth
// option, the chosen templates, the pearl highlights and snapshots of the flat lip images), and
// the two pearl sliders.
#pragma once
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/win/WinDefs.h"

constexpr int kPearlSliderId = 3028;
constexpr int kPearlStrengthSliderId = 1049;

class CChildDlgMouth : public LipOptions {
 public:
  CChildDlgMouth();

  // Gloss strength (control 3028): restacks the highlights from their sources.
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  // Pearl transparency (control 1049): fades the stacked pearl layer.
  void OnSliderPearlStrength(NMHDR* header, LRESULT* result);

  HWND hwnd = nullptr;
  COwnDrawSliderCtrl pearlSlider;          // 0..100, default 50
  COwnDrawSliderCtrl pearlStrengthSlider;  // 0..100, default 50
};
