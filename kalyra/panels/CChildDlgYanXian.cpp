#include "kalyra/panels/CChildDlgYanXian.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/EyePanelSteps.h"
#include "kalyra/panels/PanelText.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits EyelinerTraits() {
  FeaturePanelTraits t;
  t.featureKind = 5;
  t.dialogId = kEyelinerPanelTemplate;
  t.tabCount = 1;
  t.drawnTabs = 1;
  t.contentHeight = 540;
  t.keyWord = L"YanXian";
  t.numberPrefix = L"0601";
  t.reversed = true;
  t.tipWord = L"YanXian";
  t.tipNumbering = TipNumbering::MaterialNumber;
  t.symmetric = SymmetricFlag::Eyes;
  t.symmetricOnEveryTab = true;
  return t;
}

}  // namespace

void RegisterEyelinerPanelTemplate() {
  RegisterChildPanelTemplate(kEyelinerPanelTemplate, 186, 400);
}

BEGIN_MESSAGE_MAP(CChildDlgYanXian, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kEyelinerLeftAngleSliderId, OnSliderLeftAngle)
  ON_NOTIFY(SliderChanging, kEyelinerRightAngleSliderId, OnSliderRightAngle)
  ON_NOTIFY(SliderChanging, kEyelinerTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kEyelinerBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kEyelinerStrengthSliderId, OnSliderStrength)
END_MESSAGE_MAP()

CChildDlgYanXian::CChildDlgYanXian(CWnd* parent) : CFeaturePanel(EyelinerTraits(), parent) {
  RegisterEyelinerPanelTemplate();
  // Positions hold before the window exists, so the handlers read the defaults.
  leftAngleSlider.SetPos(0);
  rightAngleSlider.SetPos(0);
  strengthSlider.SetPos(50);
}

CChildDlgYanXian::~CChildDlgYanXian() {
  StackedPictures::Release();
  delete minusImage_;
  delete plusImage_;
}

void CChildDlgYanXian::CreateSliders() {
  const CString mainWnd = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
  if (!minusImage_) minusImage_ = Gdiplus::Bitmap::FromFile(mainWnd + L"Minus.png");
  if (!plusImage_) plusImage_ = Gdiplus::Bitmap::FromFile(mainWnd + L"Add.png");
  sizeButtons[0].normalImage = sizeButtons[0].currentImage = minusImage_;
  sizeButtons[1].normalImage = sizeButtons[1].currentImage = plusImage_;
  MakeSlider(leftAngleSlider, kEyelinerLeftAngleSliderId, -180, 180, 0, 5, 0);
  MakeSlider(rightAngleSlider, kEyelinerRightAngleSliderId, -180, 180, 0, 5, 0);
  MakeSlider(strengthSlider, kEyelinerStrengthSliderId, 0, 100, 50, 2, 0);
  MakeSlider(transparencySlider, kEyelinerTransparencySliderId, 0, 100, 30, 5, 1);
  MakeSlider(brushSizeSlider, kEyelinerBrushSizeSliderId, 2, 10, 6, 2, 1);
  for (COwnDrawSliderCtrl* s : {&leftAngleSlider, &rightAngleSlider, &strengthSlider})
    if (s->m_hWnd) s->ShowWindow(SW_SHOW);
}

void CChildDlgYanXian::LayOutContent(int cx, int cy) {
  const int b = upButton.rect.bottom;
  PlaceSlider(leftAngleSlider, 55, b + 8, 41, sliderPlaces_[0]);
  PlaceSlider(rightAngleSlider, 55, b + 38, 41, sliderPlaces_[1]);
  PlaceSlider(strengthSlider, 40, b + 68, 26, sliderPlaces_[2]);
  CRect unused;
  PlaceSlider(transparencySlider, 40, 130, 26, unused);
  PlaceSlider(brushSizeSlider, 40, 160, 26, unused);
  sizeButtons[0].rect = CRect(60, b + 105, 60 + 24, b + 105 + 24);
  sizeButtons[1].rect = CRect(130, b + 105, 130 + 24, b + 105 + 24);
}

CString CChildDlgYanXian::SizeValueText() const {
  return FormatOneInteger(Text(L"KYDlgYanXianTip05"), linerSizeOffset);
}

void CChildDlgYanXian::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  if (tab != 0) return;
  const int b = upButton.rect.bottom;
  PaintSlider(g, leftAngleSlider, sliderPlaces_[0]);
  PaintSlider(g, rightAngleSlider, sliderPlaces_[1]);
  PaintSlider(g, strengthSlider, sliderPlaces_[2]);
  DrawCaption(g, FirstCharacters(Text(L"KYDlgYanXianTip01"), 4), font11, brushBlack, 3, b + 10);
  DrawCaption(g, FirstCharacters(Text(L"KYDlgYanXianTip02"), 4), font11, brushBlack, 3, b + 40);
  DrawCaption(g, FirstCharacters(Text(L"KYDlgYanXianTip03"), 2), font12, brushBlack, 10, b + 69);
  for (const PanelButton& button : sizeButtons) DrawSkin(g, button.normalImage, button.rect);
  const CRect& minus = sizeButtons[0].rect;
  DrawCaption(g, FirstCharacters(Text(L"KYDlgYanXianTip04"), 4), font12, brushBlack, minus.left - 60, minus.top + 4);
  if (font12 && brushBlack && formatCenter) {
    const CString value = SizeValueText();
    const Gdiplus::RectF box(static_cast<float>(minus.right), static_cast<float>(minus.top + 4), 45.0f, 20.0f);
    g.DrawString(value.GetString(), value.GetLength(), font12, box, formatCenter, brushBlack);
  }
}

bool CChildDlgYanXian::OwnHandCursor(POINT p) const {
  return sizeButtons[0].Contains(p) || sizeButtons[1].Contains(p);
}

void CChildDlgYanXian::OwnButtonDown(POINT p) {
  for (int i = 0; i < 2; ++i) {
    if (!sizeButtons[i].Contains(p)) continue;
    Host().ShowHistoryPane();
    linerSizeOffset += i == 0 ? -1 : 1;
    if (CKalyraView* v = View()) {
      v->ComposeMakeupLayers();
      if (v->m_hWnd) v->Invalidate(FALSE);
    }
    OnPaint();
  }
}

void CChildDlgYanXian::TabButtonUp(POINT p) {
  for (int i = firstTab; i < firstTab + traits.drawnTabs && i < kMaxPanelTabs; ++i) {
    if (tabButtons[i].Contains(p)) {
      SelectTab(i);
      return;
    }
  }
}

void CChildDlgYanXian::SelectTab(int tab) {
  currentTab = tab;
  for (COwnDrawSliderCtrl* s :
       {&leftAngleSlider, &rightAngleSlider, &strengthSlider, &transparencySlider, &brushSizeSlider})
    if (s->m_hWnd) s->ShowWindow(SW_HIDE);
  if (CKalyraView* v = View()) v->editMode = 0;
  if (tab == 0) {
    contentHeight = 540;
    LayoutTabButtons();
    for (COwnDrawSliderCtrl* s : {&leftAngleSlider, &rightAngleSlider, &strengthSlider}) {
      if (!s->m_hWnd) continue;
      s->ShowWindow(SW_SHOW);
      s->RenderBitmap();
    }
  }
  OnPaint();
}

void CChildDlgYanXian::OnSliderLeftAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeAngleStep(*this, &CKalyraView::eyelinerLayer, 0, leftAngleSlider.GetPos(), true);
}

void CChildDlgYanXian::OnSliderRightAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // This one leaves the history pane and its timer alone.
  EyeAngleStep(*this, &CKalyraView::eyelinerLayer, 1, rightAngleSlider.GetPos(), false);
}

void CChildDlgYanXian::OnSliderStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeStackStep(*this, *this, &CKalyraView::eyelinerLayer, strengthSlider.GetPos());
}
