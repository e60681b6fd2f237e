/*
 * Adds a size control to the shared eye template panel: two buttons that step linerSizeOffset down
 * and up, with the value drawn between them. The base class is configured with the traits and a
 * table of slider ids and layers; the overrides for creating, laying out and painting call its
 * version and then handle the buttons. A press on a button changes the offset and has the view
 * recompose, while a release only switches tabs.
 */
#include "kalyra/panels/CChildDlgYanXian.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/PanelText.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits EyelinerTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::Eyeliner;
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

// The slots entry is a pointer to member, not to data: it names which layers of a document to use
// without tying the table to one document.
const EyeTemplatePanelParts kEyelinerParts = {
    .leftAngleSliderId = kEyelinerLeftAngleSliderId, .rightAngleSliderId = kEyelinerRightAngleSliderId,
    .strengthSliderId = kEyelinerStrengthSliderId, .transparencySliderId = kEyelinerTransparencySliderId,
    .brushSizeSliderId = kEyelinerBrushSizeSliderId, .slots = &MakeupDocument::eyelinerLayer,
    // The right eye's angle leaves the history pane and its timer alone.
    .rightAngleShowsHistory = false};

}  // namespace

BEGIN_MESSAGE_MAP(CChildDlgYanXian, CEyeTemplatePanel)
  ON_NOTIFY(SliderChanging, kEyelinerLeftAngleSliderId, OnSliderLeftAngle)
  ON_NOTIFY(SliderChanging, kEyelinerRightAngleSliderId, OnSliderRightAngle)
  ON_NOTIFY(SliderChanging, kEyelinerTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kEyelinerBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kEyelinerStrengthSliderId, OnSliderStrength)
END_MESSAGE_MAP()

CChildDlgYanXian::CChildDlgYanXian(const ProgramContext& context, CWnd* parent) : CEyeTemplatePanel(context, EyelinerTraits(), kEyelinerParts, parent) {}

CChildDlgYanXian::~CChildDlgYanXian() = default;

void CChildDlgYanXian::CreateSliders() {
  const CString mainWnd = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
  // Each image is loaded only while its pointer is empty, so a repeated call keeps the ones in
  // use. The panel owns them and the buttons hold plain pointers, so replacing an image means
  // setting the buttons again too.
  if (!minusImage_) minusImage_.reset(Gdiplus::Bitmap::FromFile(mainWnd + L"Minus.png"));
  if (!plusImage_) plusImage_.reset(Gdiplus::Bitmap::FromFile(mainWnd + L"Add.png"));
  sizeButtons[0].normalImage = sizeButtons[0].currentImage = minusImage_.get();
  sizeButtons[1].normalImage = sizeButtons[1].currentImage = plusImage_.get();
  CEyeTemplatePanel::CreateSliders();
}

void CChildDlgYanXian::LayOutContent(int cx, int cy) {
  CEyeTemplatePanel::LayOutContent(cx, cy);
  // The base has to lay out first, because the size buttons hang from the page button it places: a
  // bottom of 300 puts them at 405 to 429.
  const int b = upButton.rect.bottom;
  sizeButtons[0].rect = CRect(60, b + 105, 60 + 24, b + 105 + 24);
  sizeButtons[1].rect = CRect(130, b + 105, 130 + 24, b + 105 + 24);
}

CString CChildDlgYanXian::SizeValueText() const {
  return FormatOneInteger(Text(L"KYDlgYanXianTip05"), linerSizeOffset);
}

void CChildDlgYanXian::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  CEyeTemplatePanel::PaintTabContent(g, tab);
  if (tab != 0) return;
  for (const PanelButton& button : sizeButtons) DrawSkin(g, button.normalImage, button.rect);
  const CRect& minus = sizeButtons[0].rect;
  // At most four characters are drawn, as the caption has just the 60 pixels to the left of the
  // minus button.
  DrawCaption(g, FirstCharacters(Text(L"KYDlgYanXianTip04"), 4), context.pens.font12, context.pens.brushBlack, minus.left - 60, minus.top + 4);
  if (context.pens.font12 && context.pens.brushBlack && context.pens.formatCenter) {
    const CString value = SizeValueText();
    // The box is 45 wide and starts at the minus button's right edge, 84; it ends at 129, just
    // short of the plus button at 130.
    const Gdiplus::RectF box(static_cast<float>(minus.right), static_cast<float>(minus.top + 4), 45.0f, 20.0f);
    g.DrawString(value.GetString(), value.GetLength(), context.pens.font12, box, context.pens.formatCenter, context.pens.brushBlack);
  }
}

bool CChildDlgYanXian::OwnHandCursor(POINT p) const {
  return sizeButtons[0].Contains(p) || sizeButtons[1].Contains(p);
}

void CChildDlgYanXian::OwnButtonDown(POINT p) {
  for (int i = 0; i < 2; ++i) {
    if (!sizeButtons[i].Contains(p)) continue;
    Host().ShowHistoryPane();
    // The offset is signed, so minus at 0 gives -1. It changes before the repaint so that the
    // value drawn is the new one.
    linerSizeOffset += i == 0 ? -1 : 1;
    if (CKalyraView* v = View()) {
      v->ComposeMakeupLayers();
      if (v->m_hWnd) v->Invalidate(FALSE);
    }
    OnPaint();
  }
}

void CChildDlgYanXian::TabButtonUp(POINT p) {
  // A negative index means the release hit no tab, and the current tab stays.
  if (const int tab = TabButtonAt(p); tab >= 0) SelectTab(tab);
}

void CChildDlgYanXian::SelectTab(int tab) {
  currentTab = tab;
  // All five are hidden and tab 0 brings three back; the transparency and brush size sliders stay
  // hidden here.
  for (COwnDrawSliderCtrl* s :
       {&leftAngleSlider, &rightAngleSlider, &strengthSlider, &transparencySlider, &brushSizeSlider})
    ShowSlider(*s, false);
  if (CKalyraView* v = View()) v->SetEditMode(EditMode::Idle);
  if (tab == 0) {
    // Set before the tab buttons are laid out, and the same height as in the traits.
    contentHeight = 540;
    LayoutTabButtons();
    for (COwnDrawSliderCtrl* s : {&leftAngleSlider, &rightAngleSlider, &strengthSlider}) ShowSlider(*s, true);
  }
  OnPaint();
}
