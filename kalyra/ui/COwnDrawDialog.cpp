/*
 * Paints a dialog's frame itself and answers the mouse on it. Frame painting goes through
 * OnNcPaint, which activation changes and hover changes of the close button call directly.
 * OnNcCalcSize sets the close button's rectangle in window coordinates, and painting, pressing,
 * releasing and hovering read it. Hence the mouse handlers first subtract the window's corner from
 * the screen point.
 */
#include "kalyra/ui/COwnDrawDialog.h"

#include <cstring>
#include "kalyra/ui/SkinResources.h"
#include "kalyra/ui/SkinnedFrame.h"

IMPLEMENT_DYNAMIC(COwnDrawDialog, CDialog)

BEGIN_MESSAGE_MAP(COwnDrawDialog, CDialog)
  ON_WM_NCPAINT()
  ON_WM_NCACTIVATE()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCCALCSIZE()
  ON_WM_NCLBUTTONUP()
  ON_WM_NCHITTEST()
  ON_WM_NCMOUSEMOVE()
END_MESSAGE_MAP()

namespace {
// Before the first frame move the previous position lies outside every button.
const CPoint kOutside(-100000, -100000);

void DrawPieces(Gdiplus::Graphics& g, const std::vector<FramePiece>& pieces) {
  for (const FramePiece& p : pieces)
    if (p.image && p.image->GetWidth() > 0) g.DrawImage(p.image, p.x, p.y, p.width, p.height);
}
}  // namespace

COwnDrawDialog::COwnDrawDialog(const ProgramContext& context, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), pointerPos(kOutside), previousPointerPos(kOutside), context(context) {
  TakeCloseImages();
}

void COwnDrawDialog::TakeCloseImages() {
  // The normal face serves as the mark that the images were taken. While it is null a later call
  // tries again, and once it is set the current hover state is left alone.
  if (closeButton.normal) return;
  closeButton.normal = context.images.pop_close_normal;
  closeButton.hover = context.images.pop_close_hover;
  closeButton.down = context.images.pop_close_down;
  closeButton.current = closeButton.normal;
}

COwnDrawDialog::~COwnDrawDialog() = default;

BOOL COwnDrawDialog::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

void COwnDrawDialog::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

LRESULT COwnDrawDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The handlers run first and DialogHitCode then translates their hit code. Windows passes the
  // translated code on with the frame mouse messages.
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  return message == WM_NCHITTEST ? DialogHitCode(result) : result;
}

void COwnDrawDialog::OnNcPaint() {
  // A task bar shows the window's text: the caption drawn in the strip, where the window has none.
  if (!caption.IsEmpty() && GetWindowTextLength() == 0) {
    CString title = caption;
    // Trim works on the copy, so the caption keeps its spaces for drawing.
    SetWindowText(title.Trim());
  }
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width(), H = window.Height();
  const int C = GetSystemMetrics(SM_CYCAPTION) + 3;
  CWindowDC dc(this);
  // The borders go through a block transfer too: a real display shows what a transfer brings.
  {
    CDC borders;
    borders.CreateCompatibleDC(&dc);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&dc, W, H);
    CBitmap* old = borders.SelectObject(&picture);
    // Starting from the pixels on the screen keeps whatever the border pieces leave uncovered.
    borders.BitBlt(0, 0, W, H, &dc, 0, 0, SRCCOPY);
    {
      // The block ends the GDI+ object before the transfer, so that its output has reached the
      // bitmap when GDI reads it.
      Gdiplus::Graphics g(borders.m_hDC);
      DrawPieces(g, DialogBorderPieces(context.images, W, H, C));
    }
    dc.BitBlt(0, C, 6, H - C, &borders, 0, C, SRCCOPY);
    dc.BitBlt(W - 6, C, 6, H - C, &borders, W - 6, C, SRCCOPY);
    dc.BitBlt(0, H - 6, W, 6, &borders, 0, H - 6, SRCCOPY);
    borders.SelectObject(old);
  }
  // The caption strip is composed off-screen on white and copied in one block.
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap strip;
  strip.CreateCompatibleBitmap(&dc, W, H);
  std::vector<BYTE> white(static_cast<size_t>(W) * H * 4, 0xFF);
  strip.SetBitmapBits(static_cast<DWORD>(white.size()), white.data());
  CBitmap* old = memory.SelectObject(&strip);
  {
    Gdiplus::Graphics g(memory.m_hDC);
    DrawPieces(g, DialogCaptionPieces(context.images, W, C));
    if (!caption.IsEmpty() && context.pens.font12)
      g.DrawString(caption, -1, context.pens.font12, Gdiplus::PointF(2.0f, 6.0f), context.pens.brushWhite);
    if (closeButton.current && closeButton.current->GetWidth() > 0)
      g.DrawImage(closeButton.current, closeButton.rect.left, 0, static_cast<INT>(closeButton.current->GetWidth()),
                  static_cast<INT>(closeButton.current->GetHeight()));
  }
  dc.BitBlt(0, 0, W, C, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  strip.DeleteObject();
  memory.DeleteDC();
}

BOOL COwnDrawDialog::OnNcActivate(BOOL) {
  // The default handler would draw the system caption over the skin, so it is not called. TRUE
  // lets the activation change go on.
  OnNcPaint();
  return TRUE;
}

void COwnDrawDialog::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // Dialogs made before the skins were loaded (the top bar's tools live as long as the program)
  // take their close button when their window is made.
  TakeCloseImages();
  if (closeButton.current && params) {
    // On entry the first rectangle is the proposed window, and the base call turns it into the
    // client area, so the width must be read before that call.
    const RECT& proposed = params->rgrc[0];
    closeButton.rect = DialogCloseRect(proposed.right - proposed.left, closeButton.current);
  }
  CDialog::OnNcCalcSize(calcValidRects, params);
}

void COwnDrawDialog::OnNcLButtonDown(UINT hit, CPoint p) {
  CRect window;
  GetWindowRect(&window);
  const CPoint q(p.x - window.left, p.y - window.top);
  const FramePress press = DialogFramePress(closeButton.rect, q, IsZoomed() != FALSE, allowDrag);
  closeArmed_ = false;
  // In this mode the press only arms the button, and the frame move is not started.
  if (press.sendClose && closeOnRelease) {
    closeArmed_ = true;
    return;
  }
  if (press.sendClose) SendMessage(WM_CLOSE);
  // The close may have ended the dialog; a destroyed window has nothing left to move.
  if (press.startMove && ::IsWindow(m_hWnd)) CDialog::OnNcLButtonDown(hit, p);
}

void COwnDrawDialog::OnNcLButtonUp(UINT hit, CPoint p) {
  if (closeArmed_) {
    // Disarmed before the test, so a release elsewhere on the frame cancels the close.
    closeArmed_ = false;
    CRect window;
    GetWindowRect(&window);
    if (closeButton.rect.PtInRect(CPoint(p.x - window.left, p.y - window.top))) {
      SendMessage(WM_CLOSE);
      return;
    }
  }
  CDialog::OnNcLButtonUp(hit, p);
}

LRESULT COwnDrawDialog::OnNcHitTest(CPoint p) { return CDialog::OnNcHitTest(p); }

void COwnDrawDialog::OnNcMouseMove(UINT hit, CPoint p) {
  CRect window;
  GetWindowRect(&window);
  const CPoint q(p.x - window.left, p.y - window.top);
  pointerPos = q;
  // The test compares the last position with the new one; previousPointerPos therefore changes
  // only after it. Repainting is limited to such crossings, not done for each move.
  if (DialogCloseHoverCrossed(closeButton.rect, previousPointerPos, q)) {
    closeButton.current = closeButton.rect.PtInRect(q) ? closeButton.hover : closeButton.normal;
    OnNcPaint();
  }
  previousPointerPos = q;
  CDialog::OnNcMouseMove(hit, p);
}
