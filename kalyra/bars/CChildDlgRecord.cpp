/*
 * Shows the makeup history and turns mouse input into changes of the records. The HistoryModel
 * keeps rows, selection and pages; this window forwards clicks to it, repaints itself and, where
 * layers changed, has the view compose the makeup again. The strength slider is a real child
 * window that SelectRecord moves onto the expanded row, so whatever collapses or shifts rows must
 * hide it. Clicks are tested against the point stored by OnMouseMove. Rows and visibleRecords
 * share one index.
 */
#include "kalyra/bars/CChildDlgRecord.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CBarRight.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"

void RegisterRecordListTemplate() {
  // Not visible at first: the right bar shows it with its pane.
  RegisterChildPanelTemplate(kRecordListTemplate, 140, 300);
}

BEGIN_MESSAGE_MAP(CChildDlgRecord, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_NOTIFY(SliderFinal, kStrengthSliderId, OnSliderStrength)
END_MESSAGE_MAP()

CChildDlgRecord::CChildDlgRecord(const ProgramContext& context) : context(context) {}

CChildDlgRecord::~CChildDlgRecord() = default;

BOOL CChildDlgRecord::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  const CString mainWnd = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
  // This window owns the two bitmaps; the buttons hold plain pointers to them, as they do to the
  // shared skin images.
  clearNormal_.reset(Gdiplus::Bitmap::FromFile(mainWnd + L"btn_bg5.png"));
  deleteImage_.reset(Gdiplus::Bitmap::FromFile(mainWnd + L"guanbi.png"));
  clearButton.normalImage = clearButton.currentImage = clearNormal_.get();
  clearButton.extraImage = context.images.btn_bg4;
  clearButton.text = context.Text("KYDlgRecordDeleteBtn");
  for (PanelButton* b : {&upButton, &downButton}) {
    b->normalImage = b->currentImage = context.images.btn_dlg_bg;
    b->extraImage = context.images.btn_dlg_bg_over1;
  }
  upButton.text = context.Text("KYDlgRecordPageUp");
  downButton.text = context.Text("KYDlgRecordPageDown");
  deleteIcon.normalImage = deleteIcon.extraImage = deleteIcon.currentImage = deleteImage_.get();
  // The model is given the slider's height, the thumb's height plus 2: a thumb 14 high gives 16.
  history.sliderHeight = SkinHeight(context.images.non3) + 2;
  SliderSetup slider = BarSliderSetup(context.images, kStrengthSliderId, 1);
  // The position is a placeholder; SelectRecord sets the record's own strength before the slider
  // is shown.
  slider.position = 100;
  if (CreatePanelSlider(strengthSlider, this, slider)) {
    strengthSlider.SetStep(5);
    strengthSlider.ShowWindow(SW_HIDE);
  }
  return result;
}

// The page buttons sit on both sides of the middle, each 60 by 24 and 11 above the bottom edge. A
// client of 200 by 300 puts page up at x 25 to 85 and page down at 115 to 175, both at y 265 to
// 289.
void CChildDlgRecord::PlaceButtons() {
  const int w = clientSize.cx / 2, h = clientSize.cy;
  clearButton.rect = CRect(60, 0, 160, 24);
  upButton.rect = CRect(w - 75, h - 35, w - 15, h - 11);
  downButton.rect = CRect(w + 15, h - 35, w + 75, h - 11);
}

void CChildDlgRecord::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  // The model must know the new height before the calls on its rows below.
  history.clientHeight = cy;
  PlaceButtons();
  if (!history.rows.empty()) {
    history.AddRecord(nullptr);
    SelectRecord(history.selectedRecord);  // collapses the expanded row
  }
}

void CChildDlgRecord::Paint(OffscreenCanvas& canvas) {
  HistoryPaintInput in;
  in.width = clientSize.cx;
  in.height = clientSize.cy;
  in.clearButton = &clearButton;
  in.upButton = &upButton;
  in.downButton = &downButton;
  in.deleteImage = deleteIcon.currentImage;
  in.sliderBitmap = strengthSlider.m_hWnd ? strengthSlider.bitmap.get() : nullptr;
  in.strengthTip = context.Text("KYDlgRecordTip01");
  PaintHistoryList(canvas.Graphics(), context, history, in);
}

void CChildDlgRecord::OnPaint() {
  PaintThroughCanvas(*this, clientSize.cx, clientSize.cy, 244, [this](OffscreenCanvas& canvas) { Paint(canvas); });
}

void CChildDlgRecord::Recompose() {
  if (CKalyraView* view = kalyraView) {
    view->ComposeMakeupLayers();
    view->Invalidate(FALSE);
  }
}

// Besides bringing the pane forward, this restarts the right bar's idle countdown. The click
// handlers call it before they act on a record, a page or the clear button, so the list does not
// vanish while it is in use.
void CChildDlgRecord::ShowHistoryPane() {
  if (auto* bar = dynamic_cast<CBarRight*>(GetParent())) bar->ShowHistoryPane();
}

void CChildDlgRecord::AddRecord(MakeupLayer* layer) {
  if (layer && layer->image && strengthSlider.m_hWnd) strengthSlider.ShowWindow(SW_HIDE);
  history.AddRecord(layer);
}

void CChildDlgRecord::ClearAllRecords() {
  history.ClearAllRecords();
  if (strengthSlider.m_hWnd) strengthSlider.ShowWindow(SW_HIDE);
  OnPaint();
}

// Works outwards in steps: the list first, then the view's makeup, then what the left bar
// remembers. Without a view or a left bar it stops at that point, with the earlier steps done.
void CChildDlgRecord::ClearAllMakeup() {
  ClearAllRecords();
  CKalyraView* view = kalyraView;
  if (!view) return;
  view->RemoveAllMakeup();
  CBarLeft* left = leftBar;
  if (!left) return;
  // The photo has its own brows again: the next automatic brows cover them anew.
  if (left->brows.browPanel) left->brows.browPanel->leftBrowCovered = left->brows.browPanel->rightBrowCovered = 0;
  // Kept crease points would draw the old creases again at the next edit of one of them.
  left->eyelid.ForgetPoints();
}

// The model picks or collapses the row and tells which left bar tab belongs to it. A negative
// field in the returned switch means that setting is left as it is. A negative index is ignored,
// so passing on an empty selection is harmless.
void CChildDlgRecord::SelectRecord(int index) {
  if (index < 0) return;
  const FeatureSwitch sw = history.SelectRecord(index, context.TextLookup());
  // No selection after the call means the row was collapsed, so there is no row to put the slider
  // on.
  if (history.selectedRecord < 0) {
    if (strengthSlider.m_hWnd) strengthSlider.ShowWindow(SW_HIDE);
    OnPaint();
    return;
  }
  const RecordRow& row = history.rows[history.selectedRecord];
  if (strengthSlider.m_hWnd) {
    // Hidden while it moves and takes the new strength, then shown at the very end, so it does not
    // flash at the old row. The bitmap is rendered before OnPaint because Paint draws it.
    strengthSlider.ShowWindow(SW_HIDE);
    strengthSlider.MoveWindow(row.sliderRect.left, row.sliderRect.top, row.sliderRect.Width(),
                              row.sliderRect.Height(), FALSE);
    strengthSlider.SetPos(history.visibleRecords[history.selectedRecord]->strength);
    strengthSlider.RenderBitmap();
  }
  if (CBarLeft* left = leftBar; left && sw.tab >= 0) {
    // The lip mode is in place before the tab is selected; the foundation mode and powder area
    // follow after it, which is why the left bar is painted once more for that tab.
    if (sw.lipMode >= 0) left->lipMode = static_cast<LipMode>(sw.lipMode);
    left->SelectFeatureTab(sw.tab);
    if (sw.foundationMode >= 0) left->SelectFoundationMode(sw.foundationMode);
    if (sw.powderArea >= 0) left->foundation.powderArea = sw.powderArea;
    if (sw.tab == kTabFoundation) left->OnPaint();
  }
  OnPaint();
  if (strengthSlider.m_hWnd) strengthSlider.ShowWindow(SW_SHOW);
}

void CChildDlgRecord::ToggleRecordVisible(int index) {
  // A false result ends the call before any repaint or recomposition.
  if (!history.ToggleRecordVisible(index)) return;
  OnPaint();
  Recompose();
}

void CChildDlgRecord::DeleteRecord(int index) {
  // The lip colour lives in both lip slots (the second outline shows the other): deleting its
  // record empties both, or a drag or the second outline would bring the colour back unlisted.
  const auto& rows = history.visibleRecords;
  // The bounds are tested first because the name is read from the list. This has to come before
  // the deletion, while the index still means this record.
  if (index >= 0 && index < static_cast<int>(rows.size()) && kalyraView &&
      NameHas(rows[static_cast<size_t>(index)]->name, context.Text("KYDlgRecordTip19")))
    ResetMakeupLayer(kalyraView->Document().lipLayer2);
  history.DeleteRecord(index);
  if (strengthSlider.m_hWnd) strengthSlider.ShowWindow(SW_HIDE);
  // Composed after the record is gone, so the photo no longer shows its layer.
  Recompose();
  OnPaint();
}

namespace {

// The powder area (1 to 7) whose slot the record is, 0 for any other record.
int PowderAreaOf(const MakeupDocument& doc, const MakeupLayer* record) {
  // Compared by address, not by content: a record is a pointer to the document's own slot.
  for (int area = 1; area <= 7; ++area)
    if (record == &doc.powderLayer[area] || record == &doc.powderLayer2[area]) return area;
  return 0;
}

}  // namespace

// The first target decides the route for all. If it is powderLayer2[3], the area is 3: both slots
// of area 3 take the value and ColorPowderArea(3) runs. Other records, or a missing view or left
// bar, take the plain path, which sets the strength on each target.
void CChildDlgRecord::ApplyStrength(int v) {
  const std::vector<MakeupLayer*> targets = history.StrengthTargets();
  if (targets.empty()) return;  // nothing selected
  CKalyraView* view = kalyraView;
  if (view) view->LeaveWholePhoto();
  // A powder slot keeps no source image to scale: the value goes into both slots of its area,
  // which is coloured again at it.
  if (const int area = view ? PowderAreaOf(view->Document(), targets[0]) : 0; area > 0 && leftBar) {
    MakeupDocument& doc = view->Document();
    doc.powderLayer[area].strength = v;
    doc.powderLayer2[area].strength = v;
    leftBar->foundation.ColorPowderArea(area);
  } else {
    for (MakeupLayer* layer : targets) MakeupDocument::SetLayerStrength(*layer, v);
  }
  Recompose();
}

void CChildDlgRecord::OnSliderStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  ApplyStrength(strengthSlider.GetPos());
}

void CChildDlgRecord::OnLButtonDown(UINT flags, CPoint) {
  const CPoint p = mousePoint;
  if (CKalyraView* view = kalyraView) view->LeaveWholePhoto();
  if (clearButton.Contains(p)) {
    ShowHistoryPane();
    ClearAllMakeup();
  } else if (upButton.Contains(p) || downButton.Contains(p)) {
    ShowHistoryPane();
    const int step = upButton.Contains(p) ? -1 : 1;
    // Paging stops at the ends: with 3 pages, down on page 3 gives 4 and is clamped to 3, and up
    // on page 1 stays at 1. std::clamp needs pageCount to be at least 1.
    history.currentPage = std::clamp(history.currentPage + step, 1, history.pageCount);
    if (strengthSlider.m_hWnd) strengthSlider.ShowWindow(SW_HIDE);
    // The old row is collapsed while selectedRecord still names it; then the selection is dropped
    // and the rows are laid out for the new page.
    if (history.selectedRecord >= 0) history.rows[history.selectedRecord].expanded = 0;
    history.selectedRecord = -1;
    history.LayoutRows();
    OnPaint();
  } else {
    for (int k = 0; k < static_cast<int>(history.rows.size()); ++k) {
      if (history.rows[k].expanded && history.rows[k].deleteRect.PtInRect(p)) {
        ShowHistoryPane();
        DeleteRecord(k);
        // Leaves the loop at once, since the deletion changed the rows being walked.
        break;
      }
    }
  }
  CDialog::OnLButtonDown(flags, p);
}

void CChildDlgRecord::OnLButtonUp(UINT flags, CPoint) {
  const CPoint p = mousePoint;
  const auto [first, last] = history.HitRange();
  for (int i = first; i < last; ++i) {
    if (history.rows[i].iconRect.PtInRect(p)) {
      ShowHistoryPane();
      ToggleRecordVisible(i);
      break;
    }
  }
  // The range was taken before the first loop, which may have toggled a record, so the row count
  // is checked again here.
  for (int i = first; i < last && i < static_cast<int>(history.rows.size()); ++i) {
    if (history.rows[i].nameRect.PtInRect(p)) {
      ShowHistoryPane();
      SelectRecord(i);
      break;
    }
  }
  CDialog::OnLButtonUp(flags, p);
}

void CChildDlgRecord::OnMouseMove(UINT flags, CPoint p) {
  lastMousePoint = mousePoint;
  mousePoint = p;
  bool repaint = false;
  for (PanelButton* b : {&clearButton, &upButton, &downButton}) {
    if (CrossedBorder(b->rect, lastMousePoint, p)) {
      // The picture changes only when the pointer crosses the button's edge; Paint then draws
      // whatever currentImage holds.
      b->currentImage = b->Contains(p) ? b->extraImage : b->normalImage;
      repaint = true;
    }
  }
  for (const RecordRow& r : history.rows)
    if (r.expanded && CrossedBorder(r.deleteRect, lastMousePoint, p)) repaint = true;
  if (repaint) OnPaint();
  const auto [first, last] = history.PageRange();
  for (int i = first; i < last; ++i)
    if (history.rows[i].iconRect.PtInRect(p)) SetCursor(LoadCursor(nullptr, IDC_HAND));
  CDialog::OnMouseMove(flags, p);
}
