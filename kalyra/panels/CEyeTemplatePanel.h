// The frame of the eyeliner and eyelash panels: the frame's grid of eye templates, two angle
// sliders that tilt each eye's templates, the stacked-layer strength slider below them, and a
// transparency and a brush-size slider created hidden, never shown.
#pragma once
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/StackedLayers.h"
#include "kalyra/renderer/MakeupLayer.h"

// What one member of the pair has of its own: its slider ids and the view's layer slots its
// templates go to. The sliders' captions are "KYDlg" + the traits' key word + "Tip01" .. "Tip03".
struct EyeTemplatePanelParts {
  int leftAngleSliderId = 0, rightAngleSliderId = 0, strengthSliderId = 0;
  int transparencySliderId = 0, brushSizeSliderId = 0;
  MakeupLayer (MakeupDocument::*slots)[2] = nullptr;
  bool rightAngleShowsHistory = true;
};

// layerImages, layerSources and layerCount (StackedPictures): the applied template's four stacked
// pictures, filled by the left bar's controller of the feature.
class CEyeTemplatePanel : public CFeaturePanel, public StackedPictures {
 public:
  CEyeTemplatePanel(const ProgramContext& context, const FeaturePanelTraits& traits, const EyeTemplatePanelParts& parts,
                    CWnd* parent);
  ~CEyeTemplatePanel() override;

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
  const EyeTemplatePanelParts parts_;
  CRect sliderPlaces_[3];
};
