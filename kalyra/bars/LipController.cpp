#include "kalyra/bars/LipController.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/RecordSelection.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/LipOutline.h"
#include "kalyra/renderer/LipRendering.h"
#include "platform/core/Path.h"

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

MakeupLayer& LipSlot(MakeupDocument& doc, int slot) {
  return slot == 2 ? doc.lipLinerLayer : slot == 1 ? doc.lipLayer2 : doc.lipLayer;
}

}  // namespace

void LipController::LoadThumbnails() {
  panel_.LoadLipFolder(static_cast<int>(mode_), MaterialFolderOf(LipFolderName(mode_)));
}

void LipController::RenderLips(LipKind kind) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto) return;
  LipRenderSettings settings;
  settings.kind = kind;
  settings.storedColors = presetPanel_ && presetPanel_->useStoredColors == 1;
  const ColorBarLink* bar = links_.colors;
  settings.selectedColor = bar ? bar->CurrentColor(bar->ActiveColor()) : 0;  // black without a colour bar
  settings.glossPosition = panel_.pearlSlider.GetPos();
  settings.pearlStrength = panel_.pearlStrengthSlider.GetPos();
  settings.programFolder = platform::ProgramFolder();
  // Lips a preset laid carry their template in their layers while the panel has chosen none; a
  // render without a template would drop them and leave their history row empty.
  if (panel_.colorStyle == -1 && doc->lipLayer.image) panel_.colorStyle = doc->lipLayer.styleIndex;
  if (panel_.activeColorStyle == -1 && doc->lipLayer2.image)
    panel_.activeColorStyle = doc->lipLayer2.styleIndex != -1 ? doc->lipLayer2.styleIndex : doc->lipLayer.styleIndex;
  const LipSlots slots{doc->lipLayer, doc->lipLayer2, doc->lipLinerLayer, doc->lipHighlight, doc->lipHighlight2};
  const bool changed = RenderLipLayers(slots, doc->workPhoto.get(), &panel_, settings);
  // Whatever was drawn of that kind is this controller's now, a preset's no longer.
  if (kind != LipKind::Liner) presetDrawn_[0] = false;
  if (kind == LipKind::Liner || kind == LipKind::ColorAndLiner) presetDrawn_[1] = false;
  if (changed) view->ComposeMakeupLayers();
}

void LipController::MarkPresetDrawn(int mode) {
  if (mode >= 0 && mode <= 1) presetDrawn_[mode] = true;
}

void LipController::LoadLipHighlights(int width, int height) {
  ::LoadLipHighlights(panel_.highlightImages, platform::ProgramFolder(), width, height);
}

void LipController::ApplyLipTemplate(int n) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto) return;
  if (CBarBottom* bottom = links_.bottom) bottom->DiscardRedo();
  const POINT left = KeyPointAt(doc->keyPoints, KeyPoint::LeftMouthCorner);
  const POINT right = KeyPointAt(doc->keyPoints, KeyPoint::RightMouthCorner);
  // Outlines the user left on the panel are kept; empty (or broken) ones are seeded.
  CChildDlgMouth& panel = panel_;
  if (panel.outerLipPoints.size() != kLipOutlinePoints) {
    const POINT* mouth = &doc->controlPoints[control::kMouth];
    panel.outerLipPoints.assign(mouth, mouth + kLipOutlinePoints);
  }
  if (panel.innerLipPoints.size() != kLipOutlinePoints) {
    const auto inner = DefaultInnerLipOutline(left, right);
    panel.innerLipPoints.assign(inner.begin(), inner.end());
  }
  doc->lipLayer.points = panel.outerLipPoints;
  doc->lipLayer2.points = panel.innerLipPoints;

  // The history lists only slots that hold an image, so the slot that is new to this photo is
  // noted now and listed once it is rendered.
  const int mode = static_cast<int>(mode_);
  const int recordSlot = LipRecordSlot(mode, panel.useInnerOutline);
  const bool newRecord = mode_ == LipMode::Liner ? !doc->lipLinerLayer.image : !doc->lipLayer.image;
  RenderLips(mode_);
  // The layers keep the colour they were drawn in, which a saved project stores.
  if (!(presetPanel_ && presetPanel_->useStoredColors == 1)) {
    const ColorBarLink* bar = links_.colors;
    const COLORREF drawn = bar ? bar->CurrentColor(bar->ActiveColor()) : 0;
    if (mode == 1) {
      doc->lipLinerLayer.colors[0] = drawn;
      // Without a lip colour the lip layer's colour is the liner's, as the colour bar keeps it.
      if (!doc->lipLayer.image) doc->lipLayer.colors[0] = drawn;
    } else {
      doc->lipLayer.colors[0] = doc->lipLayer2.colors[0] = drawn;
    }
  }
  CChildDlgRecord* records = links_.records;
  if (newRecord && records) records->AddRecord(&LipSlot(*doc, recordSlot));

  if (const ColorBarLink* colors = links_.colors;
      colors && !colors->Shown() && host_.CurrentFeatureKind() != FeatureKind::FullMakeup)
    host_.ShowColorBar();
  for (MakeupLayer* slot : {&doc->lipLayer, &doc->lipLinerLayer})
    if (slot->image) ReplaceBitmap(slot->sourceImage, CloneWholeBitmap(slot->image));
  CString label;
  label.Format(L"%s%d", panel_.context.Text("KYBarLeftTip00").GetString(), n);
  const CString colorName = panel_.context.Text("KYBarLeftTip06") + L"--" + label;
  const CString linerName = panel_.context.Text("KYBarLeftTip07") + L"--" + label;
  for (int s = 0; s < 3; ++s) {
    MakeupLayer& slot = LipSlot(*doc, s);
    if (!slot.image) continue;
    slot.link = 0;
    slot.name = s == 2 ? linerName : colorName;
  }
  host_.SelectFeatureRecord(7, 0.7);
  host_.SelectRecordByName(LipSlot(*doc, recordSlot).name);
  if (records) records->OnPaint();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void LipController::SetMode(int mode) {
  if (mode >= 0 && mode <= 2) mode_ = static_cast<LipMode>(mode);
}

void LipController::SelectTemplate(int mode, int n) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || n < 0) return;
  panel_.lastTemplate = n;
  if (mode == 1) {
    panel_.linerStyle = n;
    doc->lipLinerLayer.styleIndex = n;
  } else {
    panel_.colorStyle = panel_.activeColorStyle = n;
    doc->lipLayer.styleIndex = doc->lipLayer2.styleIndex = n;
    const int strength = LipTemplateStrength(n);
    if (strength >= 0) doc->lipLayer.strength = doc->lipLayer2.strength = strength;
  }
}

// ---- Outline editing -------------------------------------------------------------------------

void LipController::ToggleLipEditing(int button) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto || button < 0 || button > 1) return;
  CChildDlgMouth& panel = panel_;
  MakeupLayer& slot = button == 0 ? doc->lipLayer : doc->lipLayer2;
  if (!slot.image || slot.points.empty()) panel.SyncLipShapePoints(button);
  const int wanted = button;  // the outline this button edits: 0 outer, 1 inner
  if (panel.useInnerOutline != wanted) {
    // The other outline was in use: switch to this one, editing on.
    panel.useInnerOutline = wanted;
    panel.editingOutline = 1;
  } else {
    panel.editingOutline = panel.editingOutline == 1 ? 0 : 1;
  }
  view->ShowEditHandles(panel.editingOutline);
  panel.ShowOutlineLooks();
  if (panel.currentTab == 1) panel.BuildLipPaths();

  if (doc->lipLayer.image || doc->lipLayer2.image) {
    panel.activeColorStyle = doc->lipLayer2.styleIndex != -1 ? doc->lipLayer2.styleIndex : doc->lipLayer.styleIndex;
    panel.colorStyle = doc->lipLayer.styleIndex;
    panel.linerStyle = doc->lipLinerLayer.styleIndex;
    RenderLips(LipKind::Color);
    // The lip colour record now stands for the layer the option shows.
    if (CChildDlgRecord* records = links_.records) {
      HistoryModel& h = records->history;
      const int row = FirstRowWith(h, panel_.context.Text("KYDlgRecordTip19"));
      if (row >= 0) {
        MakeupLayer* old = h.visibleRecords[static_cast<size_t>(row)];
        MakeupLayer* now = panel.useInnerOutline == 1 ? &doc->lipLayer2 : &doc->lipLayer;
        for (MakeupLayer*& r : h.allRecords)
          if (r == old) r = now;
        h.visibleRecords[static_cast<size_t>(row)] = now;
      }
    }
  }
  view->SetEditMode(EditMode::Lips);
  view->ComposeMakeupLayers();
  view->DrawEditOverlay();
  if (view->m_hWnd) view->Invalidate(FALSE);
  panel.OnPaint();
}

// ---- What the view asks ----------------------------------------------------------------------

bool LipController::PaintRegionHas(POINT photoPoint) const {
  return panel_.regions.PaintAllowed(photoPoint, panel_.useInnerOutline == 1);
}

void LipController::PreparePanel(CWnd& bar) {
  LoadThumbnails();
  for (COwnDrawSliderCtrl* s : {&panel_.pearlSlider, &panel_.pearlStrengthSlider}) {
    if (!s->m_hWnd) continue;
    s->ShowWindow(SW_SHOW);
    s->RenderBitmap();
  }
  if (panel_.currentTab == 1) {
    panel_.SelectTab(1);
    if (bar.m_hWnd) bar.Invalidate(FALSE);
  }
}
