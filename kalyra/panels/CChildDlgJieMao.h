// The eyelash panel, the plainest member of the family: the frame's grid of
// "Shangzhuang\Jiemaogao", two angle sliders, the stacked-layer strength slider and the
// symmetric-eyes toggle. Its one tab is always open.
#pragma once
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/StackedLayers.h"

inline constexpr UINT kEyelashPanelTemplate = 150;
inline constexpr int kEyelashLeftAngleSliderId = 3040;
inline constexpr int kEyelashRightAngleSliderId = 3041;
inline constexpr int kEyelashStrengthSliderId = 3021;
inline constexpr int kEyelashTransparencySliderId = 3019;
inline constexpr int kEyelashBrushSizeSliderId = 3020;

// layerImages, layerSources and layerCount (StackedPictures): filled by the left bar's eyelash
// controller.
class CChildDlgJieMao : public CFeaturePanel, public StackedPictures {
 public:
  explicit CChildDlgJieMao(CWnd* parent = nullptr);
  ~CChildDlgJieMao() override;

  COwnDrawSliderCtrl leftAngleSlider, rightAngleSlider, strengthSlider;
  COwnDrawSliderCtrl transparencySlider, brushSizeSlider;  // created hidden, never shown

  void OnSliderLeftAngle(NMHDR* header, LRESULT* result);
  void OnSliderRightAngle(NMHDR* header, LRESULT* result);
  void OnSliderTransparency(NMHDR*, LRESULT*) {}
  void OnSliderBrushSize(NMHDR*, LRESULT*) {}
  void OnSliderStrength(NMHDR* header, LRESULT* result);

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;
  void PaintTabContent(Gdiplus::Graphics& g, int tab) override;

 private:
  CRect sliderPlaces_[3];
  DECLARE_MESSAGE_MAP()
};

void RegisterEyelashPanelTemplate();
