/*
 * Draws the right bar's two tabs and decides which child windows lie under them. The model holds
 * the current pane: ShowPane and ShowHistoryPane change it, then refresh the tab looks, paint the
 * strip and switch the child windows, in that order. Model and children come into being in
 * OnInitDialog, so the other methods check for a null model or a missing window handle. OnSize
 * supplies the rects that painting and hit tests use.
 */
#include "kalyra/bars/CBarRight.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"

namespace {
constexpr UINT_PTR kIdleTimer = 1;
}

void RegisterRightBarTemplates() {
  RegisterChildPanelTemplate(kRightBarTemplate, 141, 183);
  RegisterRecordListTemplate();
}

BEGIN_MESSAGE_MAP(CBarRight, CDialogBar)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CBarRight::CBarRight(const ProgramContext& context) : context(context) {}
CBarRight::~CBarRight() = default;

BOOL CBarRight::OnInitDialog() {
  const BOOL result = CDialogBar::OnInitDialog();
  model = std::make_unique<RightBarModel>(platform::win::GetClock());
  // The first countdown uses the start interval; ShowHistoryPane later replaces it with the idle
  // interval under the same timer id.
  SetTimer(kIdleTimer, kRightBarStartInterval);
  const SkinImages& s = context.images;
  tabs[0].normalImage = s.ysy2;
  tabs[0].extraImage = s.ysy1;
  tabs[1].normalImage = s.mrgw2;
  tabs[1].extraImage = s.mrgw1;
  ApplyTabLooks();
  recordList.Create(kRecordListTemplate, this);
  const CString pages = AppFolderPath + L"advertise\\";
  if (consultantPane.Create(IDD_ADVERTISE, this)) {
    consultantPane.Navigate(pages + L"makeup_consultant.html");
    consultantPane.ShowWindow(SW_SHOW);
  }
  // The index page is loaded but not shown here; ShowPaneWindows brings it up together with the
  // record list.
  if (indexPane.Create(IDD_ADVERTISE, this)) indexPane.Navigate(pages + L"index.html");
  CRect client;
  GetClientRect(&client);
  // Laid out by hand because a size message that came before the children existed would have
  // skipped them in place().
  OnSize(0, client.Width(), client.Height());
  return result;
}

void CBarRight::ApplyTabLooks() {
  // Without a model the consultant tab counts as the active one.
  const bool history = model && model->Pane() == RightBarPane::History;
  tabs[0].currentImage = history ? tabs[0].extraImage : tabs[0].normalImage;
  tabs[1].currentImage = history ? tabs[1].normalImage : tabs[1].extraImage;
}

void CBarRight::ShowPane(int pane) {
  if (pane != 0 && pane != 1) return;
  if (model) model->ShowPane(pane);
  ApplyTabLooks();
  OnPaint();
  ShowPaneWindows(pane == 0 ? kRecordListTemplate : IDD_ADVERTISE);
}

// Restarts the idle countdown at each call, even with the history already up, but repaints and
// switches windows only on a real change, which avoids flicker.
void CBarRight::ShowHistoryPane() {
  if (!model) return;
  KillTimer(kIdleTimer);
  SetTimer(kIdleTimer, kRightBarIdleInterval);
  const bool shown = model->Pane() == RightBarPane::History;
  model->ShowHistoryPane();
  if (!shown) {
    ApplyTabLooks();
    OnPaint();
    ShowPaneWindows(kRecordListTemplate);
  }
}

void CBarRight::ShowPaneWindows(UINT dialogId) {
  // Hides all three first, so no window of the previous pane stays over the new one.
  for (CWnd* w : {static_cast<CWnd*>(&recordList), static_cast<CWnd*>(&consultantPane), static_cast<CWnd*>(&indexPane)})
    if (w->m_hWnd) w->ShowWindow(SW_HIDE);
  if (dialogId == kRecordListTemplate) {
    if (recordList.m_hWnd) recordList.ShowWindow(SW_SHOW);
    if (indexPane.m_hWnd) indexPane.ShowWindow(SW_SHOW);
  } else if (consultantPane.m_hWnd) {
    consultantPane.ShowWindow(SW_SHOW);
  }
}

void CBarRight::OnTimer(UINT_PTR id) {
  // The timer keeps repeating; a tick that finds the consultant page already up changes nothing.
  if (id == kIdleTimer && model && model->Pane() != RightBarPane::Consultant) ShowPane(1);
  CDialogBar::OnTimer(id);
}

void CBarRight::OnSize(UINT type, int cx, int cy) {
  CDialogBar::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  const RightBarLayout l = LayOutRightBar(cx, cy, SIZE{SkinWidth(context.images.ysy1), SkinHeight(context.images.ysy1)},
                                          SIZE{SkinWidth(context.images.mrgw1), SkinHeight(context.images.mrgw1)});
  tabs[0].rect = l.tabs[0];
  tabs[1].rect = l.tabs[1];
  auto place = [](CWnd& w, const CRect& r) {
    if (w.m_hWnd) w.MoveWindow(r.left, r.top, r.Width(), r.Height());
  };
  place(recordList, l.recordList);
  place(indexPane, l.indexPane);
  place(consultantPane, l.consultantPane);
}

void CBarRight::PaintTabs(OffscreenCanvas& canvas) { PaintRightBarTabs(canvas.Graphics(), tabs); }

void CBarRight::OnPaint() {
  if (!m_hWnd || clientSize.cx <= 0 || clientSize.cy <= 0) return;
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 244);
  PaintTabs(canvas);
  // Copies just the strip from the top down to the second tab's bottom edge; the canvas below it
  // is not shown.
  canvas.Copy(*this, CRect(0, 0, clientSize.cx, tabs[1].rect.bottom));
  // OnPaint draws without BeginPaint, so the update region must be cleared here or Windows would
  // keep sending WM_PAINT.
  ValidateRect(nullptr);
}

void CBarRight::OnLButtonDown(UINT flags, CPoint p) {
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) HidePanelTip(&frame->tipWnd);
  for (int t = 0; t < 2; ++t) {
    if (tabs[t].Contains(p)) {
      SetCursor(LoadCursor(nullptr, IDC_HAND));
      ShowPane(t);
    }
  }
  CDialogBar::OnLButtonDown(flags, p);
}

void CBarRight::OnMouseMove(UINT flags, CPoint p) {
  mousePoint = p;
  if (tabs[0].Contains(p) || tabs[1].Contains(p)) SetCursor(LoadCursor(nullptr, IDC_HAND));
  CDialogBar::OnMouseMove(flags, p);
}
