// The left bar's feature panels: made as its child windows, one shown per tab, and what they ask
// of the bar (the current feature, the apply controllers, the history pane, the tip).
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"

namespace {

// The panel's rectangle beside the tab column: the material grid is 420 high, the bar's own
// drawing of the foundation and pupil tabs lies below it.
CRect PanelPlace(const CBarLeft& bar, const CWnd* panel) {
  const int left = bar.tabColumnWidth;
  const int width = std::max<int>(bar.clientSize.cx - left - 1, 0);
  const int height = panel == &bar.stylePanel ? 420 : bar.clientSize.cy;
  return CRect(left, 0, left + width, height);
}

}  // namespace

CString CBarLeft::MaterialFolder(const wchar_t* name) { return MaterialFolderOf(name); }

void CBarLeft::ShowTip(CWnd& panel, const CString& text, POINT clientPoint) {
  if (mainFrame) ShowPanelTip(&mainFrame->tipWnd, panel, text, clientPoint);
}

void CBarLeft::HideTip() {
  if (mainFrame) HidePanelTip(&mainFrame->tipWnd);
}

void CBarLeft::CreatePanels() {
  // Made in the bar's order; each starts hidden.
  struct Made {
    CFeaturePanel* panel;
    int tabs[2];
  };
  const Made made[] = {{&stylePanel, {kTabFoundation, kTabPupils}},
                       {&eyelashPanel, {kTabEyelashes, -1}},
                       {&eyelinerPanel, {kTabEyeliner, -1}},
                       {&eyebrowPanel, {kTabEyebrows, -1}},
                       {&eyeShadowPanel, {kTabEyeShadow, -1}},
                       {&lipsPanel, {kTabLips, -1}},
                       {&eyelidPanel, {kTabDoubleEyelid, -1}},
                       {&hairPanel, {kTabHairDye, -1}},
                       {&blushPanel, {kTabBlush, -1}}};
  blushPanel.blushHost = this;
  RegisterFullMakeupTemplate();
  if (fullMakeupPanel.m_hWnd || fullMakeupPanel.Create(kFullMakeupTemplate, this)) {
    panelWindows[kTabFullMakeup] = &fullMakeupPanel;
    fullMakeupPanel.ShowWindow(SW_SHOW);
  }
  for (const Made& m : made) {
    m.panel->host = this;
    if (!m.panel->m_hWnd && !m.panel->Create(m.panel->traits.dialogId, this)) continue;
    m.panel->ShowWindow(SW_HIDE);
    for (int t : m.tabs)
      if (t >= 0) panelWindows[t] = m.panel;
  }
  PlacePanels();
}

void CBarLeft::PlacePanels() {
  for (CWnd* w : panelWindows) {
    if (!w || !w->m_hWnd) continue;
    const CRect r = PanelPlace(*this, w);
    w->MoveWindow(r.left, r.top, r.Width(), r.Height());
  }
}

void CBarLeft::ShowPanel(int t) {
  CWnd* shown = t >= 0 && t < kFeatureTabCount ? panelWindows[t] : nullptr;
  for (CWnd* w : panelWindows)
    if (w && w != shown && w->m_hWnd) w->ShowWindow(SW_HIDE);
  if (shown && shown->m_hWnd) shown->ShowWindow(SW_SHOW);
}

// The tab's panel prepared and shown (the tab switch's panel step).
void CBarLeft::PreparePanel(int t) {
  CKalyraView* view = kalyraView;
  const int symmetric = view ? view->eyesSymmetric : 0;
  StopEyelidTipAndCurve();
  switch (t) {
    case kTabFoundation:
      stylePanel.LoadThumbnails(MaterialFolder(foundation.foundationMode == FoundationMode::Liquid ? L"Fendiye" : L"Fenbing"), 0);
      stylePanel.showMaterialNumbers = 0;
      break;
    case kTabPupils:
      stylePanel.LoadThumbnails(MaterialFolder(L"Tongkong"), 0);
      stylePanel.showMaterialNumbers = 1;
      break;
    case kTabEyeliner:
      eyelinerPanel.LoadThumbnails(MaterialFolder(L"Yanxian"), 0);
      eyelinerPanel.ShowSymmetricLook(symmetric);
      break;
    case kTabEyeShadow:
      PrepareEyeShadowPanel();
      break;
    case kTabEyelashes:
      eyelashPanel.LoadThumbnails(MaterialFolder(L"Jiemaogao"), 0);
      eyelashPanel.ShowSymmetricLook(symmetric);
      break;
    case kTabEyebrows:
      eyebrowPanel.SelectTab(0);
      break;
    case kTabLips:
      PrepareLipsPanel();
      break;
    case kTabHairDye:
      hair.Prepare();
      break;
    case kTabDoubleEyelid:
      eyelidPanel.SelectTab(0);
      break;
    case kTabBlush:
      PrepareBlushPanel();
      break;
    default:
      break;
  }
  ShowPanel(t);
}

void CBarLeft::StopPresetSweep() {
  if (fullMakeupPanel.m_hWnd) fullMakeupPanel.KillTimer(kSweepTimer);
}

void CBarLeft::ShowHistoryPane() {
  if (recordList) recordList->ShowHistoryPane();
}

void CBarLeft::ClearColorApplied() {
  if (auto* colors = colorBar) colors->ClearColorApplied();
}

void CBarLeft::ApplyTemplate(FeatureKind featureKind, const CString& path, int index) {
  // A thumbnail click: the feature's apply controller.
  switch (featureKind) {
    case FeatureKind::Foundation:
      ApplyFoundationTemplate(index);
      break;
    case FeatureKind::Pupils:
      ApplyPupilTemplate(path, index);
      break;
    case FeatureKind::EyeShadow:
      ApplyEyeShadowTemplate(path, index);
      break;
    case FeatureKind::Eyeliner:
      ApplyEyelinerTemplate(path, index);
      break;
    case FeatureKind::Eyelashes:
      ApplyEyelashTemplate(path, index);
      break;
    case FeatureKind::Eyebrows:
      ApplyEyebrowTemplate(index);
      break;
    case FeatureKind::Lips:
      ApplyLipTemplate(index);
      break;
    case FeatureKind::Blush:
      ApplyBlushTemplate(index);
      break;
    default:
      break;
  }
}

// What the view's editing exchanges with the panels: each panel's share.
void CBarLeft::FillEditPanels(EditPanels& panels) const {
  eyeShadow.FillEditPanels(panels);
  lips.FillEditPanels(panels);
  hair.FillEditPanels(panels);
  blush.FillEditPanels(panels);
}

void CBarLeft::StoreEditPanels(const EditPanels& panels) {
  eyeShadow.StoreEditPanels(panels);
  eyelid.StoreEditPanels(panels);
  blush.StoreEditPanels(panels);
}

void CBarLeft::FillDragPanels(DragPanels& drag) {
  // Dragged brow points move in the eyebrow panel's lists too, so the next brow template keeps them.
  if (brows.browPanel) {
    drag.browLists[0] = &brows.browPanel->leftBrowPoints;
    drag.browLists[1] = &brows.browPanel->rightBrowPoints;
  }
  lips.FillDragPanels(drag);
  hair.FillDragPanels(drag);
  blush.FillDragPanels(drag);
}

void CBarLeft::FillBrushSliders(BrushSliders& sliders) const { sliders.blush = blushPanel.brushSizeSlider.GetPos(); }
