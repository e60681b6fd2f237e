// The left bar's feature panels: made as its child windows, one shown per tab, and what they ask
// of the bar (the current feature, the apply controllers, the history pane, the tip).
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"

void CBarLeft::ShowTip(CWnd& panel, const CString& text, POINT clientPoint) {
  if (mainFrame) ShowPanelTip(&mainFrame->tipWnd, panel, text, clientPoint);
}

void CBarLeft::HideTip() {
  if (mainFrame) HidePanelTip(&mainFrame->tipWnd);
}

// The tab's panel prepared and shown (the tab switch's panel step).
void CBarLeft::PreparePanel(int t) {
  CKalyraView* view = kalyraView;
  const int symmetric = view ? view->eyesSymmetric : 0;
  panelSet.eyelidPanel.StopAnimation();
  hair.StopCurveEditing();
  switch (t) {
    case kTabFoundation:
      panelSet.stylePanel.LoadThumbnails(MaterialFolderOf(foundation.foundationMode == FoundationMode::Liquid ? L"Fendiye" : L"Fenbing"), 0);
      panelSet.stylePanel.showMaterialNumbers = 0;
      break;
    case kTabPupils:
      panelSet.stylePanel.LoadThumbnails(MaterialFolderOf(L"Tongkong"), 0);
      panelSet.stylePanel.showMaterialNumbers = 1;
      break;
    case kTabEyeliner:
      panelSet.eyelinerPanel.LoadThumbnails(MaterialFolderOf(L"Yanxian"), 0);
      panelSet.eyelinerPanel.ShowSymmetricLook(symmetric);
      break;
    case kTabEyeShadow:
      PrepareEyeShadowPanel();
      break;
    case kTabEyelashes:
      panelSet.eyelashPanel.LoadThumbnails(MaterialFolderOf(L"Jiemaogao"), 0);
      panelSet.eyelashPanel.ShowSymmetricLook(symmetric);
      break;
    case kTabEyebrows:
      panelSet.eyebrowPanel.SelectTab(0);
      break;
    case kTabLips:
      PrepareLipsPanel();
      break;
    case kTabHairDye:
      hair.Prepare();
      break;
    case kTabDoubleEyelid:
      panelSet.eyelidPanel.SelectTab(0);
      break;
    case kTabBlush:
      PrepareBlushPanel();
      break;
    default:
      break;
  }
  panelSet.Show(t);
}

void CBarLeft::StopPresetSweep() {
  if (panelSet.fullMakeupPanel.m_hWnd) panelSet.fullMakeupPanel.KillTimer(kSweepTimer);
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
      foundation.ApplyFoundationTemplate(index);
      break;
    case FeatureKind::Pupils:
      lenses.ApplyPupilTemplate(path, index);
      break;
    case FeatureKind::EyeShadow:
      // The number comes from whichever panel shows for the tab.
      eyeShadow.ApplyEyeShadowTemplateByName(path, panelSet.MaterialNumber(kTabEyeShadow, index));
      break;
    case FeatureKind::Eyeliner:
      linerLash.ApplyEyelinerTemplate(path, index);
      break;
    case FeatureKind::Eyelashes:
      linerLash.ApplyEyelashTemplate(path, index);
      break;
    case FeatureKind::Eyebrows:
      brows.ApplyEyebrowTemplate(index);
      break;
    case FeatureKind::Lips:
      lips.ApplyLipTemplate(index);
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

void CBarLeft::FillBrushSliders(BrushSliders& sliders) const { sliders.blush = panelSet.blushPanel.brushSizeSlider.GetPos(); }
