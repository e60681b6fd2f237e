// The left bar's three sides: what the view, the panels and the controllers ask of it, answered
// from the bar's panels, controllers and links.
#include "kalyra/bars/LeftBarSides.h"

#include <initializer_list>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/bars/RecordSelection.h"
#include "kalyra/ui/SkinImages.h"

// ---- What the view reads and asks ---------------------------------------------------------

FeatureKind LeftBarViewSide::CurrentFeatureKind() const { return static_cast<FeatureKind>(bar_.currentFeature); }

BlushFill LeftBarViewSide::BlushMode() const { return bar_.panelSet.blushPanel.colorMode; }

// The angle is read from the slider at the moment of asking, so there is one to give on every call
// and the result is true.
bool LeftBarViewSide::BlushAngle(int& angle) const {
  angle = bar_.panelSet.blushPanel.angleSlider.GetPos();
  return true;
}

// The lips panel is part of the bar's panel set, so this is never null, unlike the brow and eyelid
// states below, which are held by pointer.
const LipOptions* LeftBarViewSide::LipsState() const { return &bar_.panelSet.lipsPanel; }

// Null while the bar has no brow panel; a caller has to test it before reading.
const BrowOptions* LeftBarViewSide::BrowState() const { return bar_.brows.browPanel; }

const EyelidSettings* LeftBarViewSide::EyelidState() const { return bar_.eyelid.eyelidPanel; }

int LeftBarViewSide::EyeShadowTab() const { return bar_.panelSet.eyeShadowPanel.currentTab; }

int LeftBarViewSide::EyelinerWidth() const { return bar_.panelSet.eyelinerPanel.linerSizeOffset; }

// Without a brow panel the tab reads as 0, the same answer as its first tab value, so callers need
// no test of their own.
int LeftBarViewSide::BrowTab() const {
  const CChildDlgMeiMao* brows = bar_.brows.browPanel;
  return brows ? brows->currentTab : 0;
}

int LeftBarViewSide::BrowLift() const {
  const CChildDlgMeiMao* brows = bar_.brows.browPanel;
  return brows ? brows->growPixels : 0;
}

int LeftBarViewSide::LipsTab() const { return bar_.panelSet.lipsPanel.currentTab; }

// Any non-zero switch counts as on and comes out as exactly 1, while the highlight below is on
// only when its field equals 1.
int LeftBarViewSide::LipsSecondOutline() const { return bar_.panelSet.lipsPanel.useInnerOutline != 0 ? 1 : 0; }

int LeftBarViewSide::LipsHighlight() const { return bar_.panelSet.lipsPanel.pearlShown == 1 ? 1 : 0; }

int LeftBarViewSide::BlushTab() const { return bar_.panelSet.blushPanel.currentTab; }

int LeftBarViewSide::HairTab() const { return bar_.panelSet.hairPanel.currentTab; }

int LeftBarViewSide::EyeShadowBrushSize() const { return bar_.panelSet.eyeShadowPanel.brushSizeSlider.GetPos(); }

int LeftBarViewSide::LipsBrushSize() const { return bar_.panelSet.lipsPanel.brushSizeSlider.GetPos(); }

int LeftBarViewSide::BlushBrushSize() const { return bar_.panelSet.blushPanel.brushSizeSlider.GetPos(); }

int LeftBarViewSide::HairBrushSize() const { return bar_.panelSet.hairPanel.brushSizeSlider.GetPos(); }

// The hit test is left to the lips controller; the point has to be in photo coordinates, not in
// the window's.
bool LeftBarViewSide::LipsPaintRegionHas(POINT photoPoint) const { return bar_.lips.PaintRegionHas(photoPoint); }

int LeftBarViewSide::LipsShapeHandles() const { return bar_.panelSet.lipsPanel.editingOutline; }

// The lip regions are lent, not given: the panel owns them, the pointer is null while there is no
// region, and a caller must not delete it or keep it past the next change of the lips.
const Gdiplus::Region* LeftBarViewSide::LipsRegion() const { return bar_.panelSet.lipsPanel.regions.outer.get(); }

const Gdiplus::Region* LeftBarViewSide::LipsPaintRegion() const { return bar_.panelSet.lipsPanel.regions.hit.get(); }

// 0 picks the upper lip and every other value the lower, so a bad number is answered with the
// lower lip rather than refused.
const Gdiplus::Region* LeftBarViewSide::LipArea(int which) const {
  const auto& r = bar_.panelSet.lipsPanel.regions;
  return (which == 0 ? r.upper : r.lower).get();
}

const Gdiplus::Region* LeftBarViewSide::LipEdge(int which) const {
  const auto& r = bar_.panelSet.lipsPanel.regions;
  return (which == 0 ? r.upperOutline : r.lowerOutline).get();
}

int LeftBarViewSide::ProtectCurveEditing() const { return bar_.hair.ProtectCurveEditing(); }

// The contour switch is on only while the foundation tab shows the face curve.
int LeftBarViewSide::ContourEditing() const { return bar_.window.faceCurveShown; }

// Eye 0 is the left one and any other value the right. The panel keeps ownership of the region,
// which is null while none is held.
const Gdiplus::Region* LeftBarViewSide::EyeShadowPaintRegion(int eye) const {
  const CChildDlgYanYing& p = bar_.panelSet.eyeShadowPanel;
  return (eye == 0 ? p.leftPaintRegion : p.rightPaintRegion).get();
}

const Gdiplus::Region* LeftBarViewSide::BlushPaintRegion() const { return bar_.panelSet.blushPanel.paintRegion.get(); }

POINT LeftBarViewSide::BlushAnchor(int side) const {
  return side == 0 ? bar_.blush.blushCenterLeft : bar_.blush.blushCenterRight;
}

// The view's "style" is the area being edited: the selected swatch.
int LeftBarViewSide::CustomStyle() const { return bar_.panelSet.eyeShadowPanel.selectedColorSlot; }

// The outline comes back as a copy, so moving its points changes nothing in the panel. The start
// pointer and the count must be asked for the same style, since the array itself carries no
// length.
std::vector<POINT> LeftBarViewSide::CustomOutline(int style, int eye) const {
  const CChildDlgYanYing& p = bar_.panelSet.eyeShadowPanel;
  const POINT* outline = p.Outline(eye, style);
  return std::vector<POINT>(outline, outline + CChildDlgYanYing::OutlineCount(style));
}

// Each eye has its own drag index, so a drag on one side leaves the other side's point alone.
int LeftBarViewSide::CustomPointIndex(int eye) const {
  const CChildDlgYanYing& p = bar_.panelSet.eyeShadowPanel;
  return eye == 0 ? p.leftDragIndex : p.rightDragIndex;
}

int LeftBarViewSide::EyelidCount() const {
  const EyelidSettings* e = bar_.eyelid.eyelidPanel;
  return e ? e->pointCount : 0;
}

int LeftBarViewSide::EyelidSide() const {
  const EyelidSettings* e = bar_.eyelid.eyelidPanel;
  return e ? e->editedEyelid : 0;
}

// One index runs through both lists: below kEyelidPointCount it falls in the first, and
// kEyelidPointCount itself is entry 0 of the second. A missing panel or an index outside the range
// gives (-1, -1), which callers must not take for a point on the photo.
POINT LeftBarViewSide::EyelidPoint(int index) const {
  const EyelidSettings* e = bar_.eyelid.eyelidPanel;
  if (!e || index < 0 || index >= kEyelidPointTotal) return {-1, -1};
  return index < kEyelidPointCount ? e->firstEyelidPoints[index] : e->secondEyelidPoints[index - kEyelidPointCount];
}

// The same panels go to the three controllers in turn; the lips and the brows get their dragged
// points through LipList and BrowList instead.
void LeftBarViewSide::StoreEditPanels(const EditPanels& panels) {
  bar_.eyeShadow.StoreEditPanels(panels);
  bar_.eyelid.StoreEditPanels(panels);
  bar_.blush.StoreEditPanels(panels);
}

// Dragged brow and outline points move in the panels' lists too, so the next template keeps them.
std::vector<POINT>* LeftBarViewSide::BrowList(int side) {
  // The caller gets the panel's own list and edits it in place. It is null without a brow panel,
  // and the pointer is good only as long as that panel lives.
  CChildDlgMeiMao* brows = bar_.brows.browPanel;
  if (!brows) return nullptr;
  return side == 0 ? &brows->leftBrowPoints : &brows->rightBrowPoints;
}

// Outline 0 is the outer lip line, any other value the inner one. The lips panel is a member of
// the set, so this list is never null.
std::vector<POINT>* LeftBarViewSide::LipList(int outline) {
  CChildDlgMouth& p = bar_.panelSet.lipsPanel;
  return outline == 0 ? &p.outerLipPoints : &p.innerLipPoints;
}

// A dragged single-colour cheek is halved again.
int LeftBarViewSide::BlushKind() const { return bar_.panelSet.blushPanel.colorMode == BlushFill::Single ? 1 : 0; }

// Only the current tab's eraser erases a stroke.
int LeftBarViewSide::EraseMode() const {
  // The switches are kept per panel, so an eraser left on in the lips panel has no effect while
  // the blush tab is current. Tabs without an eraser answer 0.
  const LeftBarPanels& set = bar_.panelSet;
  switch (CurrentFeatureKind()) {
    case FeatureKind::EyeShadow:
      return set.eyeShadowPanel.eraseMode;
    case FeatureKind::Lips:
      return set.lipsPanel.eraseMode;
    case FeatureKind::Blush:
      return set.blushPanel.eraseMode;
    case FeatureKind::HairDye:
      return set.hairPanel.erasing;
    default:
      return 0;
  }
}

// A bar with no colour bar linked counts as one that is hidden.
bool LeftBarViewSide::ColorBarVisible() const {
  const ColorBarLink* colors = bar_.colorBar;
  return colors && colors->Shown();
}

// The sweep's timer belongs to the preset panel's window, so there is nothing to stop until that
// window exists.
void LeftBarViewSide::StopPresetSweep() {
  CChildDlgFullMakeup& presets = bar_.panelSet.fullMakeupPanel;
  if (presets.m_hWnd) presets.KillTimer(kSweepTimer);
}

// Everything tied to the old face is dropped first and the bar is painted last, so that the paint
// shows the emptied state. Each panel's state is reset whether or not its window exists; only the
// repaint needs the window.
void LeftBarViewSide::ResetForNewPhoto() {
  LeftBarPanels& set = bar_.panelSet;
  // The lenses go back to their starting places, (0, 0) for the left and (1, 1) for the right, so
  // nudges made for the old eyes do not shift lenses on the new ones.
  bar_.lenses.ResetOffsets();
  // The layers the records point at are emptied with the new photo: a record left behind would
  // list makeup that is gone, and a project saved from it would bring that makeup back.
  if (bar_.recordList) bar_.recordList->ClearAllRecords();
  if (CChildDlgMeiMao* brows = bar_.brows.browPanel) {
    brows->leftBrowCovered = brows->rightBrowCovered = 0;
    // Kept brow points belong to the old face: template brows would land where its brows were.
    brows->leftBrowPoints.clear();
    brows->rightBrowPoints.clear();
  }
  // No panel shows a material as chosen that the new photo does not wear.
  for (CFeaturePanel* panel : std::initializer_list<CFeaturePanel*>{&set.eyeShadowPanel, &set.eyelinerPanel,
                                                                    &set.eyelashPanel, bar_.brows.browPanel,
                                                                    &set.lipsPanel, &set.blushPanel})
    if (panel) {
      // A slot of -1 means nothing is chosen. Only the brow entry of the list can be null, which
      // is what the test above is for.
      panel->grid.selectedSlot = -1;
      if (panel->m_hWnd) panel->Invalidate(FALSE);
    }
  // The preset last applied is not on the new face.
  CChildDlgFullMakeup& presets = set.fullMakeupPanel;
  presets.browser.selectedPreset = -1;
  if (presets.m_hWnd) presets.Invalidate(FALSE);
  // Lip outlines, eyelid points and blush shapes were placed on the old photo; kept, they would
  // put the next template where the old features were.
  set.lipsPanel.ForgetOutlines();
  bar_.eyelid.ForgetPoints();
  bar_.blush.ForgetForNewPhoto();
  bar_.OnPaint();
}

void LeftBarViewSide::RebuildBlushCheek(int side) { bar_.blush.BuildCheek(side); }

void LeftBarViewSide::RefreshBlushStrength() {
  // The full-makeup tab refreshes the blush records as the blush tab would.
  const int kept = bar_.currentFeature;
  // RefreshRecordStrength picks its rows by the bar's current tab, so the tab is swapped just for
  // that call. From any other tab nothing is swapped, and that tab's own records are refreshed.
  if (bar_.currentFeature == kTabFullMakeup) bar_.currentFeature = kTabBlush;
  bar_.controllerHost.RefreshRecordStrength();
  // Without this the bar would go on answering as the blush tab while the full-makeup panel is
  // showing.
  bar_.currentFeature = kept;
}

void LeftBarViewSide::SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) {
  bar_.blush.KeepShape(left, right);
}

void LeftBarViewSide::RenderLipsForView(LipKind kind) { bar_.lips.RenderLips(kind); }

void LeftBarViewSide::BuildLipPaths() { bar_.panelSet.lipsPanel.BuildLipPaths(); }

void LeftBarViewSide::RebuildEyebrowLayers() {
  // The lenses are redrawn only when the brow rebuild reports success. RefreshPupilLayers also
  // resends their record strengths, because drawing them again leaves them opaque.
  if (bar_.brows.Rebuild()) bar_.panelHost.RefreshPupilLayers();
}

void LeftBarViewSide::BuildEyeShadowLayers() { bar_.panelSet.eyeShadowPanel.BuildEyeShadowLayers(); }

// The palette button opens the bar whatever the tab's slots hold: painted makeup takes colours
// too, and after a pan hid the bar this is the way to bring it back.
void LeftBarViewSide::OpenColorBar() {
  ColorBarLink* colors = bar_.colorBar;
  if (!colors) return;
  bar_.controllerHost.ShowColorBarOverBottom(*colors);
  colors->SetPalette(bar_.currentFeature, bar_.window.paletteVariant);
}

// On false, when there is no slider, both outputs are left untouched, so the caller must check the
// result before using them.
bool LeftBarViewSide::ZoomSliderRange(int& minimum, int& maximum) const {
  const COwnDrawSliderCtrl* slider = bar_.zoomSlider;
  if (!slider) return false;
  minimum = slider->GetRangeMin();
  maximum = slider->GetRangeMax();
  return true;
}

void LeftBarViewSide::SetZoomSliderPos(int pos) {
  if (bar_.zoomSlider) bar_.zoomSlider->SetPos(pos);
}

// ---- What the panels ask ------------------------------------------------------------------

const ColorBarLink* LeftBarPanelHost::ColorBar() const { return bar_.colorBar; }

CKalyraView* LeftBarPanelHost::HostView() const { return bar_.kalyraView; }

// The tip window belongs to the main frame and is shared by the panels; before the bar has a
// frame, showing or hiding a tip does nothing.
void LeftBarPanelHost::ShowTip(CWnd& panel, const CString& text, POINT clientPoint) {
  if (bar_.mainFrame) ShowPanelTip(&bar_.mainFrame->tipWnd, panel, text, clientPoint);
}

void LeftBarPanelHost::HideTip() {
  if (bar_.mainFrame) HidePanelTip(&bar_.mainFrame->tipWnd);
}

// The bar has a current tab at all times, so the optional always holds a value here.
std::optional<FeatureKind> LeftBarPanelHost::CurrentFeature() const {
  return static_cast<FeatureKind>(bar_.currentFeature);
}

int LeftBarPanelHost::FoundationModeNow() const { return static_cast<int>(bar_.foundation.foundationMode); }

void LeftBarPanelHost::ShowHistoryPane() {
  if (bar_.recordList) bar_.recordList->ShowHistoryPane();
}

void LeftBarPanelHost::ClearColorApplied() {
  if (ColorBarLink* colors = bar_.colorBar) colors->ClearColorApplied();
}

// The index is passed on in different forms. Foundation, brows, lips and blush work from the index
// alone; lenses, eyeliner and eyelashes take the path as well; eye shadow takes the path with a
// material number already looked up. A feature with no case here is ignored.
void LeftBarPanelHost::ApplyTemplate(FeatureKind featureKind, const CString& path, int index) {
  switch (featureKind) {
    case FeatureKind::Foundation:
      bar_.foundation.ApplyFoundationTemplate(index);
      break;
    case FeatureKind::Pupils:
      bar_.lenses.ApplyPupilTemplate(path, index);
      break;
    case FeatureKind::EyeShadow:
      // The number comes from whichever panel shows for the tab.
      bar_.eyeShadow.ApplyEyeShadowTemplateByName(path, bar_.panelSet.MaterialNumber(kTabEyeShadow, index));
      break;
    case FeatureKind::Eyeliner:
      bar_.linerLash.ApplyEyelinerTemplate(path, index);
      break;
    case FeatureKind::Eyelashes:
      bar_.linerLash.ApplyEyelashTemplate(path, index);
      break;
    case FeatureKind::Eyebrows:
      bar_.brows.ApplyEyebrowTemplate(index);
      break;
    case FeatureKind::Lips:
      bar_.lips.ApplyLipTemplate(index);
      break;
    case FeatureKind::Blush:
      bar_.blush.ApplyBlushTemplate(index);
      break;
    default:
      break;
  }
}

void LeftBarPanelHost::ApplyPupilLayersToPhoto(BlendMode mode, int which) {
  bar_.lenses.ApplyPupilLayersToPhoto(mode, which);
}

// The key here finds a record whose partner stands in the row after it, hence the false. The blend
// mode is the style panel's present one, whereas RedrawLenses below takes its mode from the
// caller.
void LeftBarPanelHost::RefreshPupilLayers() {
  bar_.lenses.Redraw(bar_.panelSet.stylePanel.lensBlendMode, "KYBarLeftTip01", false);
}

// This key is the text Draw puts at the start of the left lens's name; the other lens is looked
// for in the row before it, hence the true.
void LeftBarPanelHost::RedrawLenses(BlendMode mode) { bar_.lenses.Redraw(mode, "KYBarLeftTip28", true); }

int LeftBarPanelHost::LipModeNow() const { return static_cast<int>(bar_.lipMode); }

void LeftBarPanelHost::ToggleLipEditing(int button) { bar_.lips.ToggleLipEditing(button); }

void LeftBarPanelHost::RefreshLenses() { RefreshPupilLayers(); }

// The first colour is made active before the bar appears. The palette is not set here, so the bar
// keeps the one it had.
void LeftBarPanelHost::ShowLipBrushColors() {
  ColorBarLink* colors = bar_.colorBar;
  if (!colors) return;
  colors->SetActiveColor(0);
  // Over the bottom bar, as wide as it, whether or not the lips have a layer yet.
  bar_.controllerHost.ShowColorBarOverBottom(*colors);
}

void LeftBarPanelHost::HideColorBar() {
  if (ColorBarLink* colors = bar_.colorBar) colors->ShowBar(false);
}

void LeftBarPanelHost::ApplyBlushTemplate(int n) { bar_.blush.ApplyBlushTemplate(n); }

void LeftBarPanelHost::EditBlushShape(int k) { bar_.blush.EditBlushShape(k); }

void LeftBarPanelHost::SetBlushColorMode(BlushFill mode) { bar_.blush.SetBlushColorMode(mode); }

void LeftBarPanelHost::BuildBlushLayerLeft() { bar_.blush.BuildBlushLayerLeft(); }

void LeftBarPanelHost::BuildBlushLayerRight() { bar_.blush.BuildBlushLayerRight(); }

void LeftBarPanelHost::RefreshRecordStrength() { bar_.controllerHost.RefreshRecordStrength(); }

// The new count is followed by a repaint, so a bar already on screen changes at once.
void LeftBarPanelHost::SetColorBarCount(int count) {
  if (ColorBarLink* colors = bar_.colorBar) {
    colors->SetColorCount(count);
    colors->Repaint();
  }
}

void LeftBarPanelHost::DockColorBarOverBottom() {
  if (ColorBarLink* colors = bar_.colorBar) bar_.controllerHost.ShowColorBarOverBottom(*colors);
}

// ---- What the controllers ask -------------------------------------------------------------

namespace {

// Puts the row's stored strength on the history list's slider and lets its handler apply it.
void ResendStrength(CChildDlgRecord& list, int row) {
  // A row outside the list is ignored, which lets callers pass a neighbouring row without checking
  // the upper end.
  HistoryModel& h = list.history;
  if (row < 0 || row >= static_cast<int>(h.visibleRecords.size())) return;
  // The row is selected and the slider set before the handler runs, because the message built
  // below carries neither a row nor a strength. The selection stays on this row afterwards, so
  // callers save theirs and put it back.
  h.selectedRecord = row;
  list.strengthSlider.SetPos(h.visibleRecords[row]->strength);
  // The handler is called directly with a hand-made notification; SliderFinal marks the move as
  // finished rather than still being dragged.
  NMHDR header{list.m_hWnd, static_cast<UINT_PTR>(kStrengthSliderId), static_cast<UINT>(SliderFinal)};
  LRESULT result = 0;
  list.OnSliderStrength(&header, &result);
}

}  // namespace

FeatureKind LeftBarControllerHost::CurrentFeatureKind() const { return static_cast<FeatureKind>(bar_.currentFeature); }

void LeftBarControllerHost::ResendPairStrengths(const char* key, bool pairBefore) {
  // The redraw and the blend leave both lens pictures opaque: their records' strengths go back
  // on last, from the untouched sources, with the history list's selection kept.
  CChildDlgRecord* list = bar_.recordList;
  if (!list) return;
  HistoryModel& h = list->history;
  const int kept = h.selectedRecord;
  const int row = FirstRowWith(h, bar_.context.Text(key));
  // No match means neither lens is resent, since the second is found only by its place next to the
  // first.
  if (row >= 0) {
    ResendStrength(*list, row);
    // With the match in row 4 the partner is row 3 when it stands before and row 5 when it stands
    // after. A match in row 0 with its partner before gives -1 and is skipped; one past the end is
    // dropped by ResendStrength.
    const int other = pairBefore ? row - 1 : row + 1;
    if (other >= 0) ResendStrength(*list, other);
  }
  h.selectedRecord = kept;
}

// Gives the feature's records a new strength and applies it to their layers. Code 0 stands for no
// record, and then nothing changes.
void LeftBarControllerHost::SelectFeatureRecord(int code, double factor) {
  CChildDlgRecord* list = bar_.recordList;
  if (!list || code == 0) return;
  HistoryModel& h = list->history;
  const int kept = h.selectedRecord;
  // What tells the feature's records apart depends on the bar's state at this moment: the
  // foundation area, the lip mode and the current tab all go into the query.
  FeatureRecordQuery q;
  q.code = code;
  q.foundationRecordArea = bar_.foundation.foundationRecordArea;
  q.lipMode = bar_.lipMode;
  q.currentFeature = bar_.currentFeature;
  const int strength = StrengthFromFactor(factor);
  for (int row : FeatureRecordRows(h, q, bar_.context.TextLookup())) {
    // The strength must be stored first, as ResendStrength reads it back from the record to set
    // the slider.
    h.visibleRecords[row]->strength = strength;
    ResendStrength(*list, row);
  }
  h.selectedRecord = kept;
}

void LeftBarControllerHost::SelectRecordByName(CString name) {
  CChildDlgRecord* list = bar_.recordList;
  if (!list) return;
  HistoryModel& h = list->history;
  // The leading :: reaches the free function that works on the history model; the member of the
  // same name would hide it. A negative result means no such record, and the slider then stays
  // where it is.
  const int found = ::SelectRecordByName(h, name, bar_.currentFeature);
  if (found < 0) return;
  COwnDrawSliderCtrl& slider = list->strengthSlider;
  if (slider.m_hWnd) {
    // The one strength slider is moved from row to row. It is hidden while it moves and the list
    // repaints, so it is not seen standing over the wrong row, and is shown again at the end.
    slider.ShowWindow(SW_HIDE);
    const CRect& r = h.rows[found].sliderRect;
    slider.MoveWindow(r.left, r.top, r.Width(), r.Height(), FALSE);
  }
  // The position is set even before the slider has a window, so that it is already right when one
  // is created.
  slider.SetPos(h.visibleRecords[found]->strength);
  if (slider.m_hWnd) slider.RenderBitmap();
  list->OnPaint();
  if (slider.m_hWnd) slider.ShowWindow(SW_SHOW);
}

void LeftBarControllerHost::RefreshRecordStrength() {
  CChildDlgRecord* list = bar_.recordList;
  if (!list) return;
  HistoryModel& h = list->history;
  const int kept = h.selectedRecord;
  // Each resend moves the selection, so the user's own is saved before the loop and put back after
  // it.
  for (int row : RefreshStrengthRows(h, bar_.currentFeature, bar_.context.TextLookup())) ResendStrength(*list, row);
  h.selectedRecord = kept;
}

// For features with a pair of layers the first one speaks for both. The lenses get no flag here,
// so ShowColorBar has to let the pupil tab through by name. Without a view the flags keep their
// defaults.
FeatureLayers LeftBarControllerHost::CurrentLayers() const {
  FeatureLayers layers;
  const CKalyraView* view = bar_.kalyraView;
  const MakeupDocument* doc = DocumentOf(view);
  if (!view) return layers;
  layers.photo = doc->workPhoto != nullptr;
  layers.foundation = doc->foundationLayer.image != nullptr;
  layers.eyeShadow = doc->eyeShadowLayer[0].image != nullptr;
  layers.eyeliner = doc->eyelinerLayer[0].image != nullptr;
  layers.eyelash = doc->eyelashLayer[0].image != nullptr;
  layers.brow = doc->browLayer[0].image != nullptr;
  // A liner alone is recoloured through the colour bar too.
  layers.lips = doc->lipLayer.image != nullptr || doc->lipLinerLayer.image != nullptr;
  layers.blush = doc->blushLayer[0].image != nullptr;
  return layers;
}

void LeftBarControllerHost::ShowColorBar() {
  ColorBarLink* colors = bar_.colorBar;
  if (!colors) return;
  const int t = bar_.currentFeature;
  // Full makeup, pupils and double eyelid show the bar without a layer test. Any other tab needs a
  // layer to colour: the blush tab with no blush on the photo, for instance, hides the bar and
  // leaves its palette as it was.
  if (t != kTabFullMakeup && t != kTabPupils && t != kTabDoubleEyelid && !FeatureHasLayer(t, CurrentLayers())) {
    colors->ShowBar(false);
    return;
  }
  ShowColorBarOverBottom(*colors);
  colors->SetPalette(bar_.currentFeature, bar_.window.paletteVariant);
}

void LeftBarControllerHost::ShowColorBarForTemplate() { ::ShowColorBarForTemplate(bar_, bar_.window.paletteVariant); }

// The lenses ask for palette variant 0 whatever the last tab switch set, while the call above
// follows that switch.
void LeftBarControllerHost::ShowColorBarForLenses() { ::ShowColorBarForTemplate(bar_, 0); }

// A bar already on screen is left entirely alone, its place and palette included.
void LeftBarControllerHost::ShowColorBarIfHidden() {
  ColorBarLink* colors = bar_.colorBar;
  if (!colors || colors->Shown()) return;
  ShowColorBarOverBottom(*colors);
  colors->SetPalette(bar_.currentFeature, bar_.window.paletteVariant);
}

void LeftBarControllerHost::ShowColorBarOverBottom(ColorBarLink& colors) {
  CBarBottom* bottom = bar_.bottomBar;
  if (bottom && bottom->m_hWnd) {
    CRect b;
    // The rectangle is in screen coordinates, as PlaceColorBarAbove expects.
    bottom->GetWindowRect(&b);
    PlaceColorBarAbove(colors, b);
  }
  // This runs without a bottom bar window too; the colour bar is then shown without being moved.
  colors.ShowBar(true);
}

void LeftBarControllerHost::PlaceColorBarAbove(ColorBarLink& colors, const CRect& b) {
  const int h = SkinHeight(bar_.context.images.tcck_bg);
  // The bar takes its height from its background picture and its width from the bottom bar. With
  // the bottom bar's top at 700 and a picture 120 high, it spans 580 to 700, so the two touch
  // without overlapping.
  const CRect placed(b.left, b.top - h, b.right, b.top);
  // The frame keeps the same rectangle, so its record and the bar's real place must be changed
  // together.
  if (CMainFrame* frame = bar_.mainFrame) frame->colorBarRect = placed;
  colors.Place(placed);
}
