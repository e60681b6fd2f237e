/*
 * Shows a paged grid of material thumbnails and turns a press on one into a template applied
 * through the host, for foundation or pupils, whichever feature the host reports as current.
 * OnSize fits the grid and sets the child page buttons and label under it, LoadThumbnails fills
 * it, and the page handlers step through it and refresh the label. A press decides between showing
 * a tip and applying a template, while the release marks the slot as selected. tipShownByPress_
 * links the two, so a press that opened a tip selects nothing.
 */
#include "kalyra/panels/CChildDlgStyle.h"

#include <algorithm>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits StyleTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::Foundation;
  t.dialogId = kStylePanelTemplate;
  t.tabCount = 0;
  t.drawnTabs = 0;
  t.contentHeight = 0;
  t.keyWord = L"Style";
  t.numberPrefix = L"0401";
  t.reversed = true;
  t.plainTemplate = false;  // its own template carries the page controls
  return t;
}

}  // namespace

// With the panel's default of 24, index 23 still blends in Normal and index 24 is the first in
// Color.
BlendMode LensBlendModeFor(int k, int colorFrom) { return k >= colorFrom ? BlendMode::Color : BlendMode::Normal; }

void RegisterStylePanelTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_CHILD;
  t.cx = 186;
  t.cy = 195;
  t.fontFace = L"微软雅黑";
  t.pointSize = 9;
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  // Placed again by the layout; these are only starting places.
  t.items = {
      {L"Static", L"1/1", kStylePageLabelId, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 80, 180, 14, 10},
      {L"Button", L"", kStylePreviousPageId, drawn, 0, 20, 180, 37, 17},
      {L"Button", L"", kStyleNextPageId, drawn, 0, 110, 180, 37, 17},
  };
  // The constructor calls this for each panel, hence the "once" variant. The template has to be
  // registered before a dialog is created from its id.
  platform::win::RegisterDialogTemplateOnce(kStylePanelTemplate, std::move(t));
}

BEGIN_MESSAGE_MAP(CChildDlgStyle, CFeaturePanel)
  ON_BN_CLICKED(kStylePreviousPageId, ShowPreviousPage)
  ON_BN_CLICKED(kStyleNextPageId, ShowNextPage)
  ON_BN_CLICKED(kStylePageLabelId, OnClickedLabel)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CChildDlgStyle::CChildDlgStyle(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, StyleTraits(), parent) { RegisterStylePanelTemplate(); }

CChildDlgStyle::~CChildDlgStyle() = default;

void CChildDlgStyle::DoDataExchange(CDataExchange* dx) {
  CFeaturePanel::DoDataExchange(dx);
  // Attaches the child controls by id. Before this runs they have no window, which is why layout
  // and painting test m_hWnd first.
  DDX_Control(dx, kStylePreviousPageId, upButton);
  DDX_Control(dx, kStyleNextPageId, downButton);
  DDX_Control(dx, kStylePageLabelId, pageLabel);
}

BOOL CChildDlgStyle::OnInitDialog() {
  // Calls CDialog directly and skips CFeaturePanel's version. It has to come first, because its
  // data exchange attaches the buttons set up below.
  CDialog::OnInitDialog();
  upButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1, context.images.btn_dlg_bg_over1);
  downButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1, context.images.btn_dlg_bg_over1);
  upButton.caption = Text(L"KYDlgStyleBtnUp");
  downButton.caption = Text(L"KYDlgStyleBtnDown");
  upButton.bkColor = downButton.bkColor = backgroundColor;
  // Until the first foundation or pupil tab the list holds the blush folder.
  LoadThumbnails(AppFolderPath + L"\\Shangzhuang\\Saihong", 8);
  return TRUE;
}

CString CChildDlgStyle::PageLabelText() const {
  CString text;
  // Pages count from 0 inside the grid and from 1 on the label: currentPage 0 with lastPage 2
  // reads "1/3".
  text.Format(L"%d/%d", grid.currentPage + 1, grid.lastPage + 1);
  return text;
}

void CChildDlgStyle::PlacePageLabel(int width) {
  if (!pageLabel.m_hWnd) return;
  pageLabel.SetWindowText(PageLabelText());
  const int b = grid.GridBottom();
  // Half the width is taken off the centre, so either size stays centred: in a client 200 wide, 20
  // spans 90 to 110 and 40 spans 80 to 120. Any other width would be placed as if it were 40.
  const int left = width == 20 ? clientSize.cx / 2 - 10 : clientSize.cx / 2 - 20;
  pageLabel.SetWindowPos(nullptr, left, b + 15, width, 15, SWP_NOZORDER);
}

void CChildDlgStyle::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  // The side margin is what two columns (140 together) and the gap of 6 leave over, halved: a
  // width of 206 gives 30.
  const int m = (cx - 6 - 140) / 2;
  // A row takes 85 plus a gap of 6, and 35 is kept for the page buttons (10 of space, 25 of
  // height). A height of 420 gives 385 / 91 = 4 rows, so 8 slots.
  const int perPage = 2 * ((cy - 35) / (6 + 85));
  // The top margin follows the side margin, but never so far down that the page buttons under the
  // grid leave the panel (a wide panel would push them under the bar's own tools).
  const int rows = std::max(perPage / 2, 1);
  // For 420 high and 4 rows this is 420 - 35 - 273 - 85 = 27; the grid then ends at 385 and the
  // buttons at 420. The upper bound is kept at 0 or more because std::clamp needs it not to be
  // below the lower one.
  const int top = std::clamp(cy - 35 - (rows - 1) * 91 - 85, 0, std::max(m, 0));
  grid.LayOutSlots(perPage, m, std::min(m, top));
  const int b = grid.GridBottom();
  if (upButton.m_hWnd) upButton.SetWindowPos(nullptr, cx / 2 - 75, b + 10, 55, 25, SWP_NOZORDER);
  if (downButton.m_hWnd) downButton.SetWindowPos(nullptr, cx / 2 + 20, b + 10, 55, 25, SWP_NOZORDER);
  PlacePageLabel(20);
}

void CChildDlgStyle::LoadThumbnails(const CString& folder, int kind) {
  materialKind = kind;
  // The grid is filled before the label is written, since the label reads its page counts.
  grid.Fill(folder, thumbnails.Load(folder), traits.numberPrefix, traits.reversed);
  PlacePageLabel(20);
  OnPaint();
}

void CChildDlgStyle::ShowPreviousPage() {
  LeaveWholePhotoView();
  // At the end of the pages nothing is redrawn, but whole-photo view has been left all the same.
  if (!grid.PreviousPage()) return;
  PlacePageLabel(40);
  OnPaint();
}

void CChildDlgStyle::ShowNextPage() {
  LeaveWholePhotoView();
  if (!grid.NextPage()) return;
  PlacePageLabel(40);
  OnPaint();
}

void CChildDlgStyle::PaintGridPanel(Gdiplus::Graphics& g) {
  PaintGrid(g, grid, mousePoint, showMaterialNumbers == 1);
}

HBRUSH CChildDlgStyle::OnCtlColor(CDC* dc, CWnd*, UINT) {
  // The page label on the panel's white.
  if (dc) dc->SetBkColor(backgroundColor);
  return backgroundBrush;
}

void CChildDlgStyle::OnPaint() {
  if (!m_hWnd) return;
  ValidateRect(nullptr);
  // The whole client in white with the grid, so no stale background shows under it; the page
  // buttons and the label it covered draw themselves again on top.
  if (clientSize.cx <= 0 || clientSize.cy <= 0) return;
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 0xFF);
  PaintGridPanel(canvas.Graphics());
  canvas.Copy(*this, CRect(0, 0, clientSize.cx, clientSize.cy));
  for (CWnd* control : {static_cast<CWnd*>(&upButton), static_cast<CWnd*>(&downButton), static_cast<CWnd*>(&pageLabel)})
    if (control->m_hWnd) ::RedrawWindow(control->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CChildDlgStyle::OnMouseMove(UINT flags, CPoint p) {
  mousePoint = p;
  if (grid.SlotAt(p) >= 0) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  bool repaint = false;
  // A repaint is asked for only when the pointer has crossed a thumbnail's edge since the last
  // move, not on every move. lastMousePoint is therefore updated after this loop; earlier, the two
  // points would be equal and no crossing would be seen.
  for (int j = 0; j < grid.thumbnailsPerPage; ++j)
    repaint |= CrossedBorder(grid.thumbnailRects[j], lastMousePoint, mousePoint);
  if (repaint) OnPaint();
  lastMousePoint = p;
  CDialog::OnMouseMove(flags, p);
}

void CChildDlgStyle::OnLButtonUp(UINT flags, CPoint p) {
  const int slot = grid.SlotAt(p);
  if (slot >= 0 && !tipShownByPress_) {
    grid.selectedSlot = slot;
    OnPaint();
  }
  tipShownByPress_ = false;
  CDialog::OnLButtonUp(flags, p);
}

CString CChildDlgStyle::TipKeyFor(int k) const {
  const std::optional<FeatureKind> feature = Host().CurrentFeature();
  if (feature == FeatureKind::Foundation) {
    CString key;
    // The number is padded to two digits and starts at 1: item 0 in foundation mode 1 gives
    // "KYPopOutTipWndFenDiFenBing01". Pupils go by the material's number instead of its place in
    // the list.
    key.Format(L"KYPopOutTipWnd%s%.2d",
               Host().FoundationModeNow() == 1 ? L"FenDiFenBing" : L"FenDiFenDiYe",
               k + 1);
    return key;
  }
  if (feature == FeatureKind::Pupils) return grid.TipKey(L"MeiTong", TipNumbering::MaterialNumber, k);
  return CString();
}

void CChildDlgStyle::OnLButtonDown(UINT flags, CPoint p) {
  // Cleared at each press, so a tip from an earlier press cannot block this one's selection.
  tipShownByPress_ = false;
  Host().HideTip();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  LeaveWholePhotoView();
  const MaterialGrid::Hit hit = grid.PressAt(mousePoint, InfoIconSize(), true);
  if (hit.kind == MaterialGrid::Hit::Info) {
    const CString key = TipKeyFor(hit.item);
    if (!key.IsEmpty()) {
      tipShownByPress_ = true;
      Host().ShowTip(*this, Text(key), mousePoint);
    }
    // A press on an info icon ends here even when there is no tip key, so it never applies the
    // template beneath the icon.
    return;
  }
  if (hit.kind != MaterialGrid::Hit::Item) return;
  Host().ShowHistoryPane();
  const int k = hit.item;
  const std::optional<FeatureKind> feature = Host().CurrentFeature();
  if (feature == FeatureKind::Foundation) {
    Host().ApplyTemplate(FeatureKind::Foundation, grid.thumbnailPaths[static_cast<size_t>(k)], k);
  } else if (feature == FeatureKind::Pupils) {
    Host().ClearColorApplied();
    // Blend mode and material names are set before ApplyTemplate, so they already belong to the
    // new lens when the host applies it. Both lens layers get the same name.
    lensBlendMode = LensBlendModeFor(k, colorBlendFrom);
    const CString& path = grid.thumbnailPaths[static_cast<size_t>(k)];
    const CString name = MaterialNameAfter(path, L"Tongkong\\");
    doc->lensLayer[0].materialName = name;
    doc->lensLayer[1].materialName = name;
    Host().ApplyTemplate(FeatureKind::Pupils, path, k);
  }
  CDialog::OnLButtonDown(flags, p);
}

void CChildDlgStyle::OnSelchangeBlendMode(int selection) {
  // Only 0 to 3 may reach the cast below; anything else leaves the current mode in place.
  if (selection < 0 || selection > 3) return;
  lensBlendMode = static_cast<BlendMode>(selection);
  // The view draws the lens layers over the photo: blending them into the photo as well would
  // show each lens twice and keep it there after its record is gone.
  Host().RedrawLenses(lensBlendMode);
  if (CKalyraView* v = View()) {
    v->ComposeMakeupLayers();
    if (v->m_hWnd) v->Invalidate(FALSE);
  }
}
