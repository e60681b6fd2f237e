/*
 * Turns a standard push button into a picture button. Mouse messages drive the Hover, Leave, Press
 * and Release calls, and a true result from one of them invalidates the window, which leads to an
 * erase in bkColor and then to DrawItem. DrawItem relies on that erase, since it copies the erased
 * pixels as the ground of the new face.
 */
#include "kalyra/ui/COwnDrawButton.h"

IMPLEMENT_DYNAMIC(COwnDrawButton, CButton)

BEGIN_MESSAGE_MAP(COwnDrawButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEHOVER, OnMouseHoverMessage)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMessage)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COwnDrawButton::COwnDrawButton() = default;
COwnDrawButton::~COwnDrawButton() = default;

BOOL COwnDrawButton::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

int COwnDrawButton::OnCreate(LPCREATESTRUCT cs) { return CButton::OnCreate(cs); }

void COwnDrawButton::OnMouseMove(UINT, CPoint) {
  // Moves are not passed on: the standard button has nothing to do with them here.
  if (mouseOut == 1) {
    // Windows sends the hover and leave messages only after such a request, and a request serves
    // once. A hover time of 1 ms makes the hover message follow almost at once.
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 1;
    TrackMouseEvent(&tme);
  }
}

LRESULT COwnDrawButton::OnMouseHoverMessage(WPARAM, LPARAM) {
  if (Hover()) Invalidate(TRUE);
  return 0;
}

LRESULT COwnDrawButton::OnMouseLeaveMessage(WPARAM, LPARAM) {
  if (Leave()) Invalidate(TRUE);
  return 0;
}

void COwnDrawButton::OnLButtonDown(UINT flags, CPoint p) {
  if (Press()) Invalidate(TRUE);
  CButton::OnLButtonDown(flags, p);
}

void COwnDrawButton::OnLButtonUp(UINT flags, CPoint p) {
  if (Release()) Invalidate(TRUE);
  CButton::OnLButtonUp(flags, p);
}

BOOL COwnDrawButton::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  CBrush brush(bkColor);
  dc->FillRect(&r, &brush);
  return TRUE;
}

void COwnDrawButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* target = CDC::FromHandle(dis->hDC);
  const CRect item(dis->rcItem);
  const int W = item.Width(), H = item.Height();
  if (W <= 0 || H <= 0) return;
  // The face is put together off-screen over the erased background, then copied in one block.
  CDC face;
  face.CreateCompatibleDC(target);
  CBitmap picture;
  picture.CreateCompatibleBitmap(target, W, H);
  CBitmap* old = face.SelectObject(&picture);
  face.BitBlt(0, 0, W, H, target, item.left, item.top, SRCCOPY);
  const CRect local(0, 0, W, H);
  const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  if (pressed) {
    const CRect focus = ButtonCaptionRect(local, false);
    // The focus frame is drawn before the image, so it shows only where the image is missing or
    // transparent.
    face.DrawFocusRect(&focus);
  }
  CRect text = ButtonCaptionRect(local, pressed);
  if (currentImage && currentImage->GetWidth() > 0) {
    Gdiplus::Graphics g(face.m_hDC);
    g.DrawImage(currentImage, 0, 0, W, H);
  }
  if (!caption.IsEmpty()) {
    face.SetBkMode(TRANSPARENT);
    // A new memory DC starts with black text, so the colour is taken over from the button's own
    // DC.
    face.SetTextColor(::GetTextColor(dis->hDC));
    CFont font;
    font.CreateFont(18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    CFont* oldFont = face.SelectObject(&font);
    face.DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    face.SelectObject(oldFont);
  }
  target->BitBlt(item.left, item.top, W, H, &face, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before both are destroyed.
  face.SelectObject(old);
}
