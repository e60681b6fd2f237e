/*
 * Runs the dialog that pages through user presets and deletes the chosen one. Reload fills the
 * list from the preset panel's browser, OnSize places slots and buttons in client coordinates, and
 * each pane is drawn into a bitmap of its own. Drawing the page also records in slotShown which
 * slots hold a visible preset, and ClickAt reads those flags, so a click can choose only what the
 * last paint showed. A deletion goes from the files to the browser to a fresh Reload, after which
 * both panes are drawn again.
 */
#include "kalyra/panels/CPopOutManageMakeUp.h"

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/win/Dialog.h"

namespace {

void RegisterManagerTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_MANAGE_MAKEUP, platform::win::CentredModalTemplate(530, 370));
}

const Gdiplus::Color kPaneGrey(255, 236, 236, 236);

// Button rectangles are in client coordinates, but the target bitmap starts at the pane's corner,
// so origin is taken off for drawing: a left edge of 420 in a pane starting at 400 is drawn at 20.
// The hover test keeps the client coordinates, as the mouse position has them too.
void DrawButton(const SkinPens& pens, Gdiplus::Graphics& g, const CPopOutManageMakeUp::ButtonRecord& b, CPoint mouse,
                CPoint origin, int captionX) {
  const CRect r(b.rect.left - origin.x, b.rect.top - origin.y, b.rect.right - origin.x, b.rect.bottom - origin.y);
  DrawSkin(g, b.rect.PtInRect(mouse) ? b.hover : b.normal, r);
  DrawCaption(g, b.caption, pens.font12, pens.brushBlack, r.left + captionX, r.top + 4);
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutManageMakeUp, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopOutManageMakeUp, COwnDrawDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPopOutManageMakeUp::CPopOutManageMakeUp(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_MANAGE_MAKEUP, parent) {
  // The template must be known when the window is created; OnInitDialog would be too late, as it
  // runs after that.
  RegisterManagerTemplate();
}

CPopOutManageMakeUp::~CPopOutManageMakeUp() = default;

BOOL CPopOutManageMakeUp::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = CString(L"   ") + context.Text(L"KYPopOutManageMakeupTitleText");
  heading = context.Text(L"KYPopOutManageMakeupTip01");
  noSelectionText = context.Text(L"KYPopOutManageMakeupTip03");
  const wchar_t* keys[4] = {L"KYPopOutManageMakeupBtnUp", L"KYPopOutManageMakeupBtnDown",
                            L"KYPopOutManageMakeupBtnDelete", L"KYPopOutManageMakeupBtnClose"};
  for (int i = 0; i < 4; ++i) {
    buttons[i].caption = context.Text(keys[i]);
    buttons[i].normal = context.images.btn_dlg_bg;
    buttons[i].hover = context.images.btn_dlg_bg_over1;
  }
  // OnInitDialog runs for each showing, so the page and choice of an earlier one are cleared
  // before the list is read.
  presets.page = 0;
  presets.selection = -1;
  Reload();
  // The resize sends WM_SIZE, whose handler fills layout, and it has to precede CenterWindow,
  // which centres the size it finds.
  SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  return TRUE;
}

// Without a preset panel the list becomes an empty one. The language text serves as the format
// string, so every translation must keep its one placeholder for the count.
void CPopOutManageMakeUp::Reload() {
  if (presetPanel) {
    presets.Load(presetPanel->browser);
  } else {
    presets = UserPresetList();
  }
  CString format = context.Text(L"KYPopOutManageMakeupTip02");
  countText.Format(format.GetString(), presets.counts.user);
}

// Esc arrives here as well, as Windows turns it into IDCANCEL. The tab is switched before the base
// class handles the cancel.
void CPopOutManageMakeUp::OnCancel() {
  if (presetPanel) presetPanel->SelectPresetTab(kPresetTabAll);
  COwnDrawDialog::OnCancel();
}

// Touches rectangles only, so it may run before OnInitDialog has given the buttons their captions
// and pictures.
void CPopOutManageMakeUp::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  clientWidth = cx;
  clientHeight = cy;
  layout = LayoutPresetManager(cx, cy);
  buttons[Up].rect = layout.upButton;
  buttons[Down].rect = layout.downButton;
  buttons[Delete].rect = layout.deleteButton;
  buttons[Close].rect = layout.closeButton;
}

BOOL CPopOutManageMakeUp::OnEraseBkgnd(CDC* dc) {
  // The last two arguments are a size, not a corner: a client area of 800 x 600 is filled from 3
  // to 796 across and 0 to 598 down, leaving a rim at the left, right and bottom.
  dc->FillSolidRect(3, 0, clientWidth - 7, clientHeight - 2, RGB(236, 236, 236));
  return TRUE;
}

// Both panes are built on each paint, but CPaintDC clips to the update region, so a RedrawPane of
// one leaves the other's pixels on the screen alone.
void CPopOutManageMakeUp::OnPaint() {
  CPaintDC dc(this);
  DrawPresetPage(dc, layout.leftPane);
  DrawDialog(dc, layout.rightPane);
}

void CPopOutManageMakeUp::DrawPresetPage(CDC& dc, const CRect& pane) {
  const int w = pane.Width(), h = pane.Height();
  if (w <= 0 || h <= 0) return;
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
  {
    // The inner block ends this object before the bitmap is drawn on the screen, so its drawing is
    // complete by then.
    Gdiplus::Graphics g(&picture);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(kPaneGrey);
    const int listHeight = clientHeight - 120;
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    g.FillRectangle(&white, 10, 40, w - 10, listHeight);
    DrawCaption(g, heading, context.pens.font13, context.pens.brushBlack, 10, 10);
    Gdiplus::Pen grey(Gdiplus::Color(255, 195, 195, 195), 1.0f), orange(Gdiplus::Color(255, 255, 128, 0), 2.0f),
        blue(Gdiplus::Color(255, 109, 205, 238), 2.0f);
    g.DrawRectangle(&grey, 10, 40, w - 12, listHeight);
    const CPoint origin = pane.TopLeft();
    DrawButton(context.pens, g, buttons[Up], mousePoint, origin, 8);
    DrawButton(context.pens, g, buttons[Down], mousePoint, origin, 8);

    auto local = [&](const CRect& r) { return CRect(r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y); };
    // Cleared on each paint, because the loop below can stop early or skip slots, and a flag left
    // from another page would make an empty slot clickable.
    for (bool& shown : slotShown) shown = false;
    for (int j = 0; j < kManagerPresetsPerPage; ++j) {
      const int p = presets.SlotPreset(j);
      if (p < 0) break;
      const CRect slot = local(layout.slots[j]);
      Gdiplus::Bitmap* thumbnail = presets.thumbnails[static_cast<size_t>(p)];
      // A preset without a thumbnail keeps its place but shows nothing and cannot be chosen.
      if (!thumbnail || thumbnail->GetWidth() == 0) continue;
      CRect inner = slot;
      inner.DeflateRect(1, 1);
      CRect fit = FitImageRect(inner, static_cast<int>(thumbnail->GetWidth()), static_cast<int>(thumbnail->GetHeight()));
      fit.OffsetRect(inner.left, inner.top);  // the fit is in the slot's own coordinates
      g.DrawImage(thumbnail, Gdiplus::Rect(fit.left, fit.top, fit.Width(), fit.Height()));
      if (layout.slots[j].PtInRect(mousePoint))
        g.DrawRectangle(&orange, slot.left, slot.top, slot.Width(), slot.Height());
      else
        g.DrawRectangle(&grey, slot.left, slot.top, slot.Width(), slot.Height());
      const CString& name = presets.names[static_cast<size_t>(p)];
      if (context.pens.font12 && context.pens.brushBlack && context.pens.formatCenter)
        g.DrawString(name.GetString(), name.GetLength(), context.pens.font12,
                     Gdiplus::RectF(static_cast<float>(slot.left + 3), static_cast<float>(slot.bottom + 4),
                                    static_cast<float>(slot.Width()), 28.0f),
                     context.pens.formatCenter, context.pens.brushBlack);
      slotShown[j] = true;
    }
    // The selection counts through the whole list, so the page's first index is taken off. A
    // preset chosen on page 1 gives a slot beyond the last one while page 0 shows, and no blue
    // frame is drawn.
    const int selectedSlot = presets.selection - presets.page * kManagerPresetsPerPage;
    if (presets.selection >= 0 && selectedSlot >= 0 && selectedSlot < kManagerPresetsPerPage) {
      const CRect slot = local(layout.slots[selectedSlot]);
      g.DrawRectangle(&blue, slot.left, slot.top, slot.Width(), slot.Height());
    }
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&picture, pane.left, pane.top, w, h);
}

void CPopOutManageMakeUp::DrawDialog(CDC& dc, const CRect& pane) {
  const int w = pane.Width(), h = pane.Height();
  if (w <= 0 || h <= 0) return;
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&picture);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(kPaneGrey);
    const CPoint origin = pane.TopLeft();
    DrawButton(context.pens, g, buttons[Delete], mousePoint, origin, 14);
    DrawButton(context.pens, g, buttons[Close], mousePoint, origin, 9);
    DrawCaption(g, countText, context.pens.font12, context.pens.brushBlack, buttons[Delete].rect.left - origin.x - 18,
                buttons[Delete].rect.top - origin.y - 45);
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&picture, pane.left, pane.top, w, h);
}

void CPopOutManageMakeUp::RedrawPane(const CRect& pane) {
  // FALSE skips the background erase; the pane's opaque bitmap covers the area anyway, and erasing
  // first would flicker.
  if (m_hWnd) InvalidateRect(&pane, FALSE);
}

void CPopOutManageMakeUp::OnMouseMove(UINT flags, CPoint p) {
  // Stored before the panes are invalidated, since the paint takes its hover looks from it;
  // previousPoint follows only after all the border tests.
  mousePoint = p;
  bool left = CrossedBorder(buttons[Up].rect, previousPoint, p) || CrossedBorder(buttons[Down].rect, previousPoint, p);
  for (const CRect& slot : layout.slots) left = left || CrossedBorder(slot, previousPoint, p);
  if (left) RedrawPane(layout.leftPane);
  if (CrossedBorder(buttons[Delete].rect, previousPoint, p) || CrossedBorder(buttons[Close].rect, previousPoint, p))
    RedrawPane(layout.rightPane);
  previousPoint = p;
  COwnDrawDialog::OnMouseMove(flags, p);
}

void CPopOutManageMakeUp::OnLButtonDown(UINT flags, CPoint p) { COwnDrawDialog::OnLButtonDown(flags, p); }

void CPopOutManageMakeUp::OnLButtonUp(UINT flags, CPoint p) {
  ClickAt(p);
  // The click may have closed the dialog.
  if (::IsWindow(m_hWnd)) COwnDrawDialog::OnLButtonUp(flags, p);
}

void CPopOutManageMakeUp::ClickAt(CPoint p) {
  for (int j = 0; j < kManagerPresetsPerPage; ++j) {
    if (!layout.slots[j].PtInRect(p)) continue;
    // A hidden slot chooses nothing, but still ends the search.
    if (slotShown[j]) presets.ClickSlot(j);
    RedrawPane(layout.leftPane);
    break;
  }
  if (buttons[Up].rect.PtInRect(p)) ShowPreviousPage();
  if (buttons[Down].rect.PtInRect(p)) ShowNextPage();
  if (buttons[Delete].rect.PtInRect(p)) DeleteDiyPreset();
  // Stands last because it may end the dialog, and nothing after it here uses the window.
  if (buttons[Close].rect.PtInRect(p)) OnCloseButton();
}

void CPopOutManageMakeUp::ShowPreviousPage() {
  if (presets.PreviousPage()) RedrawPane(layout.leftPane);
}

void CPopOutManageMakeUp::ShowNextPage() {
  if (presets.NextPage()) RedrawPane(layout.leftPane);
}

void CPopOutManageMakeUp::DeleteDiyPreset() {
  if (presets.selection < 0) {
    AfxMessageBox(noSelectionText, MB_OK);
    return;
  }
  // Taken before the selection is cleared, as both the deletion and the browser need it.
  const int file = presets.SelectedFile();
  // The files first: the browser and its stored layers follow only what the files did.
  const PresetDeletion done = DeleteUserPresetFile(file, presets.counts);
  // A failed deletion returns with the selection, the list and the browser unchanged, so the user
  // can try again.
  if (!done.ok) {
    AfxMessageBox(done.message, MB_OK | MB_ICONERROR);
    return;
  }
  if (presetPanel) presetPanel->RemovePreset(file);
  // Indices shift after a deletion: with preset 3 gone, the former 4 becomes 3, and a kept
  // selection would point at a preset nobody chose.
  presets.selection = -1;
  Reload();
  RedrawPane(layout.leftPane);
  // The right pane holds the preset count, which Reload has just written anew.
  RedrawPane(layout.rightPane);
}
