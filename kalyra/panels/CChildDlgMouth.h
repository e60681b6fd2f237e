// The lips panel as the lip renderer reads and writes it: the open-mouth option, the chosen
// templates, the pearl highlights and their two sliders, and snapshots of the flat lip images.
#pragma once
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/win/WinDefs.h"

namespace Gdiplus { class Bitmap; }

constexpr int kLipHighlightCount = 4;
constexpr int kPearlSliderId = 3028;
constexpr int kPearlStrengthSliderId = 1049;

class CChildDlgMouth {
 public:
  CChildDlgMouth();
  ~CChildDlgMouth();
  CChildDlgMouth(const CChildDlgMouth&) = delete;
  CChildDlgMouth& operator=(const CChildDlgMouth&) = delete;

  // Gloss strength (control 3028): restacks the highlights from their sources.
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  // Pearl transparency (control 1049): fades the stacked pearl layer.
  void OnSliderPearlStrength(NMHDR* header, LRESULT* result);

  HWND hwnd = nullptr;
  int useInnerOutline = 0;   // 1: the lip colour leaves the mouth opening free
  int pearlShown = 0;        // set by every lip colour render, never cleared
  int colorStyle = -1;       // texture treatment of the lip colour layer, -1 none
  int activeColorStyle = -1; // texture treatment of the open-mouth layer, -1 none
  int linerStyle = -1;
  // Snapshots of the flat lip colour, open-mouth and liner images.
  Gdiplus::Bitmap* layerImageCopies[3] = {};
  // The highlights as stacked (the top one may be faded) and as cut to the lip shape.
  Gdiplus::Bitmap* highlightImages[kLipHighlightCount] = {};
  Gdiplus::Bitmap* highlightSources[kLipHighlightCount] = {};
  int highlightCount = 2;
  COwnDrawSliderCtrl pearlSlider;          // 0..100, default 50
  COwnDrawSliderCtrl pearlStrengthSlider;  // 0..100, default 50
};

// Highlights stacked for a gloss-strength position v (0..100): 1 to 4.
int LipHighlightCountFor(int v);
// Percent of its cut alpha that the top highlight keeps at v.
int LipTopHighlightPercent(int v);
