#include "kalyra/panels/CChildDlgJieMao.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/EyePanelSteps.h"
#include "kalyra/panels/PanelText.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits EyelashTraits() {
  FeaturePanelTraits t;
  t.featureKind = 6;
  t.dialogId = kEyelashPanelTemplate;
  t.tabCount = 2;   // two laid out ...
  t.drawnTabs = 1;  // ... one drawn and used
  t.contentHeight = 440;
  t.keyWord = L"JieMao";
  t.numberPrefix = L"0701";
  t.reversed = true;
  t.tipWord = L"JieMao";
  t.tipNumbering = TipNumbering::MaterialNumber;
  t.symmetric = SymmetricFlag::Eyes;
  return t;
}

}  // namespace

void RegisterEyelashPanelTemplate() {
  RegisterChildPanelTemplate(kEyelashPanelTemplate, 186, 400);
}

BEGIN_MESSAGE_MAP(CChildDlgJieMao, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kEyelashLeftAngleSliderId, OnSliderLeftAngle)
  ON_NOTIFY(SliderChanging, kEyelashRightAngleSliderId, OnSliderRightAngle)
  ON_NOTIFY(SliderChanging, kEyelashTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kEyelashBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kEyelashStrengthSliderId, OnSliderStrength)
END_MESSAGE_MAP()

CChildDlgJieMao::CChildDlgJieMao(CWnd* parent) : CFeaturePanel(EyelashTraits(), parent) {
  RegisterEyelashPanelTemplate();
  leftAngleSlider.SetPos(0);
  rightAngleSlider.SetPos(0);
  strengthSlider.SetPos(50);
}

CChildDlgJieMao::~CChildDlgJieMao() { StackedPictures::Release(); }

void CChildDlgJieMao::CreateSliders() {
  MakeSlider(leftAngleSlider, kEyelashLeftAngleSliderId, -180, 180, 0, 5, 0);
  MakeSlider(rightAngleSlider, kEyelashRightAngleSliderId, -180, 180, 0, 5, 0);
  MakeSlider(strengthSlider, kEyelashStrengthSliderId, 0, 100, 50, 2, 0);
  MakeSlider(transparencySlider, kEyelashTransparencySliderId, 0, 100, 30, 5, 1);
  MakeSlider(brushSizeSlider, kEyelashBrushSizeSliderId, 2, 10, 6, 2, 1);
  for (COwnDrawSliderCtrl* s : {&leftAngleSlider, &rightAngleSlider, &strengthSlider})
    if (s->m_hWnd) s->ShowWindow(SW_SHOW);
}

void CChildDlgJieMao::LayOutContent(int cx, int cy) {
  const int b = upButton.rect.bottom;
  PlaceSlider(leftAngleSlider, 55, b + 8, 41, sliderPlaces_[0]);
  PlaceSlider(rightAngleSlider, 55, b + 38, 41, sliderPlaces_[1]);
  PlaceSlider(strengthSlider, 40, b + 68, 26, sliderPlaces_[2]);
  CRect unused;
  PlaceSlider(transparencySlider, 40, 130, 26, unused);
  PlaceSlider(brushSizeSlider, 40, 160, 26, unused);
}

void CChildDlgJieMao::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  if (tab != 0) return;
  const int b = upButton.rect.bottom;
  PaintSlider(g, leftAngleSlider, sliderPlaces_[0]);
  PaintSlider(g, rightAngleSlider, sliderPlaces_[1]);
  PaintSlider(g, strengthSlider, sliderPlaces_[2]);
  DrawCaption(g, FirstCharacters(Text(L"KYDlgJieMaoTip01"), 4), font11, brushBlack, 3, b + 10);
  DrawCaption(g, FirstCharacters(Text(L"KYDlgJieMaoTip02"), 4), font11, brushBlack, 3, b + 40);
  DrawCaption(g, FirstCharacters(Text(L"KYDlgJieMaoTip03"), 2), font12, brushBlack, 10, b + 69);
}

void CChildDlgJieMao::OnSliderLeftAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeAngleStep(*this, &CKalyraView::eyelashLayer, 0, leftAngleSlider.GetPos(), true);
}

void CChildDlgJieMao::OnSliderRightAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeAngleStep(*this, &CKalyraView::eyelashLayer, 1, rightAngleSlider.GetPos(), true);
}

void CChildDlgJieMao::OnSliderStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeStackStep(*this, *this, &CKalyraView::eyelashLayer, strengthSlider.GetPos());
}
