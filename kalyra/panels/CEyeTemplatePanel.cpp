/*
 * Holds what the eye template panels have in common: two angle sliders, a strength slider and two
 * brush sliders around the frame's grid. The parts record supplies the slider ids and the
 * document's layer slots, and the traits supply the key word for the captions, so a derived panel
 * differs mainly by data. Slider steps pass their position on to the shared functions EyeAngleStep
 * and EyeStackStep.
 */
#include "kalyra/panels/CEyeTemplatePanel.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/EyePanelSteps.h"
#include "kalyra/panels/PanelText.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"

CEyeTemplatePanel::CEyeTemplatePanel(const ProgramContext& context, const FeaturePanelTraits& traits,
                                     const EyeTemplatePanelParts& parts, CWnd* parent)
    : CFeaturePanel(context, traits, parent), parts_(parts) {
  AddSlider(leftAngleSlider, parts.leftAngleSliderId, {-180, 180, 0, 5, 0});
  AddSlider(rightAngleSlider, parts.rightAngleSliderId, {-180, 180, 0, 5, 0});
  AddSlider(strengthSlider, parts.strengthSliderId, {0, 100, 50, 2, 0});
  AddSlider(transparencySlider, parts.transparencySliderId, {0, 100, 30, 5, 1});
  AddSlider(brushSizeSlider, parts.brushSizeSliderId, {2, 10, 6, 2, 1});
}

CEyeTemplatePanel::~CEyeTemplatePanel() { StackedPictures::Release(); }

void CEyeTemplatePanel::CreateSliders() {
  for (COwnDrawSliderCtrl* s : {&leftAngleSlider, &rightAngleSlider, &strengthSlider})
    if (s->m_hWnd) s->ShowWindow(SW_SHOW);
}

void CEyeTemplatePanel::LayOutContent(int, int) {
  // PaintTabContent measures from the same edge, so the offsets here and there belong together.
  const int b = upButton.rect.bottom;
  PlaceSlider(leftAngleSlider, 55, b + 8, 41, sliderPlaces_[0]);
  PlaceSlider(rightAngleSlider, 55, b + 38, 41, sliderPlaces_[1]);
  PlaceSlider(strengthSlider, 40, b + 68, 26, sliderPlaces_[2]);
  // The last two places are dropped because only tab 0 is painted here.
  CRect unused;
  PlaceSlider(transparencySlider, 40, 130, 26, unused);
  PlaceSlider(brushSizeSlider, 40, 160, 26, unused);
}

void CEyeTemplatePanel::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  if (tab != 0) return;
  const int b = upButton.rect.bottom;
  PaintSlider(g, leftAngleSlider, sliderPlaces_[0]);
  PaintSlider(g, rightAngleSlider, sliderPlaces_[1]);
  PaintSlider(g, strengthSlider, sliderPlaces_[2]);
  // A key word of YanXian makes the first caption's key "KYDlgYanXianTip01".
  const CString key = CString(L"KYDlg") + traits.keyWord + L"Tip";
  DrawCaption(g, FirstCharacters(Text(key + L"01"), 4), context.pens.font11, context.pens.brushBlack, 3, b + 10);
  DrawCaption(g, FirstCharacters(Text(key + L"02"), 4), context.pens.font11, context.pens.brushBlack, 3, b + 40);
  DrawCaption(g, FirstCharacters(Text(key + L"03"), 2), context.pens.font12, context.pens.brushBlack, 10, b + 69);
}

void CEyeTemplatePanel::OnSliderLeftAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeAngleStep(*this, parts_.slots, 0, leftAngleSlider.GetPos(), true);
}

void CEyeTemplatePanel::OnSliderRightAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // Whether the right slider brings up the history pane depends on the panel's parts; the left one
  // passes true.
  EyeAngleStep(*this, parts_.slots, 1, rightAngleSlider.GetPos(), parts_.rightAngleShowsHistory);
}

void CEyeTemplatePanel::OnSliderStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // The panel is passed twice because it serves both as the panel and as the holder of the stacked
  // pictures.
  EyeStackStep(*this, *this, parts_.slots, strengthSlider.GetPos());
}
