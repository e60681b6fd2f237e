// The left bar's lips: the apply controller of the lips tab, the outline editing switch, the
// lips panel's tab step and what the view and the project reader ask about the lips.
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/RecordSelection.h"
#include "kalyra/panels/LipOutline.h"
#include "kalyra/ui/SkinImages.h"

namespace {

const wchar_t* LipFolderName(LipMode mode) {
  switch (mode) {
    case LipMode::Liner:
      return L"Chunxian";
    case LipMode::Lipstick:
      return L"Chungao";
    default:
      return L"Chuncai";
  }
}

MakeupLayer& LipSlot(CKalyraView& v, int slot) {
  return slot == 2 ? v.lipLinerLayer : slot == 1 ? v.lipLayer2 : v.lipLayer;
}

}  // namespace

void CBarLeft::LoadLipThumbnails() {
  lipsPanel.LoadLipFolder(static_cast<int>(lipMode), MaterialFolder(LipFolderName(lipMode)));
}

void CBarLeft::PrepareLipsPanel() {
  LoadLipThumbnails();
  for (COwnDrawSliderCtrl* s : {&lipsPanel.pearlSlider, &lipsPanel.pearlStrengthSlider}) {
    if (!s->m_hWnd) continue;
    s->ShowWindow(SW_SHOW);
    s->RenderBitmap();
  }
  if (lipsPanel.currentTab == 1) {
    lipsPanel.SelectTab(1);
    if (m_hWnd) Invalidate(FALSE);
  }
}

void CBarLeft::ShowLipBrushColors() {
  ColorBarLink* colors = colorBar;
  if (!colors) return;
  colors->SetActiveColor(0);
  // Over the bottom bar, as wide as it, whether or not the lips have a layer yet.
  ShowColorBarOverBottom(*colors);
}

// ---- The apply controller --------------------------------------------------------------------

void CBarLeft::ApplyLipTemplate(int n) {
  CKalyraView* view = kalyraView;
  if (!view || !view->workPhoto) return;
  if (bottomBar) bottomBar->DiscardRedo();
  const POINT left = KeyPointAt(view->keyPoints, KeyPoint::LeftMouthCorner);
  const POINT right = KeyPointAt(view->keyPoints, KeyPoint::RightMouthCorner);
  // Outlines the user left on the panel are kept; empty (or broken) ones are seeded.
  CChildDlgMouth& panel = lipsPanel;
  if (panel.outerLipPoints.size() != kLipOutlinePoints) {
    const POINT* mouth = &view->controlPoints[control::kMouth];
    panel.outerLipPoints.assign(mouth, mouth + kLipOutlinePoints);
  }
  if (panel.innerLipPoints.size() != kLipOutlinePoints) {
    const auto inner = DefaultInnerLipOutline(left, right);
    panel.innerLipPoints.assign(inner.begin(), inner.end());
  }
  view->lipLayer.points = panel.outerLipPoints;
  view->lipLayer2.points = panel.innerLipPoints;

  // The history lists only slots that hold an image, so the slot that is new to this photo is
  // noted now and listed once it is rendered.
  const int mode = static_cast<int>(lipMode);
  const int recordSlot = LipRecordSlot(mode, panel.useInnerOutline);
  const bool newRecord = lipMode == LipMode::Liner ? !view->lipLinerLayer.image : !view->lipLayer.image;
  RenderLips(lipMode);
  // The layers keep the colour they were drawn in, which a saved project stores.
  if (!(presetPanel && presetPanel->useStoredColors == 1)) {
    const ColorBarLink* bar = colorBar;
    const COLORREF drawn = bar ? bar->CurrentColor(bar->ActiveColor()) : 0;
    if (mode == 1) {
      view->lipLinerLayer.colors[0] = drawn;
      // Without a lip colour the lip layer's colour is the liner's, as the colour bar keeps it.
      if (!view->lipLayer.image) view->lipLayer.colors[0] = drawn;
    } else {
      view->lipLayer.colors[0] = view->lipLayer2.colors[0] = drawn;
    }
  }
  if (newRecord && recordList) recordList->AddRecord(&LipSlot(*view, recordSlot));

  if (ColorBarLink* colors = colorBar; colors && !colors->Shown() && currentFeature != kTabFullMakeup) ShowColorBar();
  for (MakeupLayer* slot : {&view->lipLayer, &view->lipLinerLayer})
    if (slot->image) ReplaceBitmap(slot->sourceImage, CloneWholeBitmap(slot->image));
  CString label;
  label.Format(L"%s%d", CChildDlgRecord::Text("KYBarLeftTip00").GetString(), n);
  const CString colorName = CChildDlgRecord::Text("KYBarLeftTip06") + L"--" + label;
  const CString linerName = CChildDlgRecord::Text("KYBarLeftTip07") + L"--" + label;
  for (int s = 0; s < 3; ++s) {
    MakeupLayer& slot = LipSlot(*view, s);
    if (!slot.image) continue;
    slot.link = 0;
    slot.name = s == 2 ? linerName : colorName;
  }
  SelectFeatureRecord(7, 0.7);
  SelectRecordByName(LipSlot(*view, recordSlot).name);
  if (recordList) recordList->OnPaint();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void CBarLeft::SetLipMode(int mode) {
  if (mode >= 0 && mode <= 2) lipMode = static_cast<LipMode>(mode);
}

void CBarLeft::SelectLipTemplate(int mode, int n) {
  CKalyraView* view = kalyraView;
  if (!view || n < 0) return;
  lipsPanel.lastTemplate = n;
  if (mode == 1) {
    lipsPanel.linerStyle = n;
    view->lipLinerLayer.styleIndex = n;
  } else {
    lipsPanel.colorStyle = lipsPanel.activeColorStyle = n;
    view->lipLayer.styleIndex = view->lipLayer2.styleIndex = n;
    const int strength = LipTemplateStrength(n);
    if (strength >= 0) view->lipLayer.strength = view->lipLayer2.strength = strength;
  }
}

// ---- Outline editing -------------------------------------------------------------------------

void CBarLeft::ToggleLipEditing(int button) {
  CKalyraView* view = kalyraView;
  if (!view || !view->workPhoto || button < 0 || button > 1) return;
  CChildDlgMouth& panel = lipsPanel;
  MakeupLayer& slot = button == 0 ? view->lipLayer : view->lipLayer2;
  if (!slot.image || slot.points.empty()) panel.SyncLipShapePoints(button);
  const int wanted = button;  // the outline this button edits: 0 outer, 1 inner
  if (panel.useInnerOutline != wanted) {
    // The other outline was in use: switch to this one, editing on.
    panel.useInnerOutline = wanted;
    panel.editingOutline = 1;
  } else {
    panel.editingOutline = panel.editingOutline == 1 ? 0 : 1;
  }
  view->editHandlesShown = panel.editingOutline;
  panel.ShowOutlineLooks();
  if (panel.currentTab == 1) panel.BuildLipPaths();

  if (view->lipLayer.image || view->lipLayer2.image) {
    panel.activeColorStyle = view->lipLayer2.styleIndex != -1 ? view->lipLayer2.styleIndex : view->lipLayer.styleIndex;
    panel.colorStyle = view->lipLayer.styleIndex;
    panel.linerStyle = view->lipLinerLayer.styleIndex;
    RenderLips(LipKind::Color);
    // The lip colour record now stands for the layer the option shows.
    if (recordList) {
      HistoryModel& h = recordList->history;
      const int row = FirstRowWith(h, CChildDlgRecord::Text("KYDlgRecordTip19"));
      if (row >= 0) {
        MakeupLayer* old = h.visibleRecords[static_cast<size_t>(row)];
        MakeupLayer* now = panel.useInnerOutline == 1 ? &view->lipLayer2 : &view->lipLayer;
        for (MakeupLayer*& r : h.allRecords)
          if (r == old) r = now;
        h.visibleRecords[static_cast<size_t>(row)] = now;
      }
    }
  }
  view->editMode = EditMode::Lips;
  view->ComposeMakeupLayers();
  view->DrawEditOverlay();
  if (view->m_hWnd) view->Invalidate(FALSE);
  panel.OnPaint();
}

// ---- What the view asks ----------------------------------------------------------------------

bool CBarLeft::LipsPaintRegionHas(POINT photoPoint) const {
  return lipsPanel.regions.PaintAllowed(photoPoint, lipsPanel.useInnerOutline == 1);
}

void CBarLeft::FillLipsEditPanels(EditPanels& panels) const {
  const CChildDlgMouth& p = lipsPanel;
  panels.lipsShapeHandles = p.editingOutline;
  panels.lipsTab = p.currentTab;
  panels.lipsRegion = p.regions.outer;
  panels.lipsPaintRegion = p.regions.hit;
  panels.lipAreas[0] = p.regions.upper;
  panels.lipAreas[1] = p.regions.lower;
  panels.lipEdges[0] = p.regions.upperOutline;
  panels.lipEdges[1] = p.regions.lowerOutline;
}

void CBarLeft::FillLipsDragPanels(DragPanels& drag) {
  // A dragged outline point moves in the panel's lists as well, so the next template keeps it.
  drag.lipLists[0] = &lipsPanel.outerLipPoints;
  drag.lipLists[1] = &lipsPanel.innerLipPoints;
  if (currentFeature == kTabLips) drag.eraseMode = lipsPanel.eraseMode;
}
