/*
 * Provides layered pop-up windows, a tip with a link and a mask with a hole, on one shared base.
 * The base creates the window, composes the picture off-screen and handles closing, dragging and
 * zooming; the derived classes add their part in PaintContent. Pixels in colorKey become
 * see-through, which is why the erase and the mask's hole are painted in that colour. CreatePopup
 * comes first, as ShowTip does nothing without a window.
 */
#include "kalyra/ui/COwnDrawWnd.h"

#include "kalyra/ui/SkinResources.h"
#include "platform/core/Path.h"
#include "platform/win/Module.h"

IMPLEMENT_DYNAMIC(COwnDrawWnd, CWnd)
IMPLEMENT_DYNAMIC(COwnDrawWndMask, CWnd)

BEGIN_MESSAGE_MAP(COwnDrawPopup, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOVE()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(COwnDrawWnd, COwnDrawPopup)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {
Gdiplus::Color Argb(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

COwnDrawPopup::COwnDrawPopup(BYTE opacity) : opacity_(opacity) {}

COwnDrawPopup::~COwnDrawPopup() {
  if (m_hWnd) DestroyWindow();
}

BOOL COwnDrawPopup::CreatePopup(CWnd* owner, int w, int h, int) {
  // The brush is made once and kept as a member, since the registered window class goes on using
  // it.
  if (!keyBrush_.m_hObject) keyBrush_.CreateSolidBrush(colorKey);
  LPCTSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(keyBrush_), nullptr);
  // Masks and tips are shown over dialogs and must never take their activation.
  if (!CreateEx(WS_EX_NOACTIVATE, cls, nullptr, WS_POPUP, 0, 0, w, h, owner ? owner->m_hWnd : nullptr, nullptr))
    return FALSE;
  ModifyStyleEx(0, WS_EX_LAYERED);
  // Without the layered-window function the pop-up stays opaque.
  if (HMODULE user = LoadLibrary(L"User32.DLL")) {
    using SetAttributes = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    // Pixels in colorKey vanish altogether, and the rest gets opacity_: 200 of 255 is about 78
    // percent.
    if (auto fn = reinterpret_cast<SetAttributes>(GetProcAddress(user, "SetLayeredWindowAttributes")))
      fn(m_hWnd, colorKey, opacity_, LWA_COLORKEY | LWA_ALPHA);
    FreeLibrary(user);
  }
  const std::wstring path = platform::ProgramFolder() + L"SkinBag\\Default\\MainWnd\\closebtn.png";
  closeImage = std::make_unique<Gdiplus::Bitmap>(path.c_str(), FALSE);
  zoom = 1.0;
  // This is the rectangle at zoom 1.0 from which OnMouseWheel computes its sizes.
  GetWindowRect(&baseRect);
  return TRUE;
}

void COwnDrawPopup::DrawRoundedRect(Gdiplus::Graphics& g, const CRect& r, const Gdiplus::Brush* fill,
                                    const Gdiplus::GraphicsPath* tail) {
  const RoundedRectPieces p = RoundedRect(r.left, r.top, r.Width(), r.Height());
  for (const CRect& o : p.outline) g.DrawRectangle(&framePen_, o.left, o.top, o.Width(), o.Height());
  for (const auto& pie : p.outlinePies) g.DrawPie(&framePen_, pie.x, pie.y, pie.d, pie.d, pie.start, 90.0f);
  // The tail is filled between the outline and the interior, so its joint disappears.
  if (tail) g.FillPath(fill, tail);
  // The fills come last and cover the strokes that run through the inside of the shape.
  for (const CRect& f : p.fill) g.FillRectangle(fill, f.left, f.top, f.Width(), f.Height());
  for (const auto& pie : p.fillPies) g.FillPie(fill, pie.x, pie.y, pie.d, pie.d, pie.start, 90.0f);
}

void COwnDrawPopup::OnPaint() {
  CPaintDC paint(this);
  PaintNow();
}

void COwnDrawPopup::PaintNow() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  if (W <= 0 || H <= 0) return;
  CDC* dc = GetDC();
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(dc, W, H);
  std::vector<BYTE> black(static_cast<size_t>(W) * H * 4, 0);
  canvas.SetBitmapBits(static_cast<DWORD>(black.size()), black.data());
  CBitmap* old = memory.SelectObject(&canvas);
  {
    Gdiplus::Graphics g(memory.m_hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush ground(KeyBackground() ? Argb(colorKey) : Gdiplus::Color(255, 0, 0, 0));
    // The ground starts one pixel outside the picture, so smoothing cannot soften its upper and
    // left edges; a blended pixel would no longer match colorKey.
    g.FillRectangle(&ground, -1, -1, W + 1, H + 1);
    PaintContent(g, W, H);
    if (overlayImage && overlayImage->GetWidth() > 0) g.DrawImage(overlayImage.get(), 0, 0, W, H);
    if (closeEnabled && closeImage && closeImage->GetWidth() > 0)
      g.DrawImage(closeImage.get(), W - static_cast<INT>(closeImage->GetWidth()) - 1, 10,
                  static_cast<INT>(closeImage->GetWidth()), static_cast<INT>(closeImage->GetHeight()));
  }
  // MERGECOPY combines the source with the target's brush by AND. A DC fresh from GetDC has a
  // white brush, so this is a plain copy; another brush selected into it would tint the picture.
  dc->BitBlt(0, 0, W, H, &memory, 0, 0, MERGECOPY);
  memory.SelectObject(old);
  ReleaseDC(dc);
}

BOOL COwnDrawPopup::OnEraseBkgnd(CDC* dc) {
  CRect box;
  dc->GetClipBox(&box);
  CBrush key(colorKey);
  CBrush* old = dc->SelectObject(&key);
  dc->PatBlt(box.left, box.top, box.Width(), box.Height(), PATCOPY);
  dc->SelectObject(old);
  return TRUE;
}

void COwnDrawPopup::OnLButtonDown(UINT flags, CPoint p) {
  if (closeEnabled && closeImage) {
    // The hit zone reaches from the top, ten pixels above the picture.
    const int w = static_cast<int>(closeImage->GetWidth()), h = static_cast<int>(closeImage->GetHeight());
    // The pop-up is hidden, not destroyed, and can be shown again. With a width of 300 and a
    // picture 20 wide, x from 280 to 300 counts as a hit.
    if (p.x >= width - w && p.x <= width && p.y >= 0 && p.y <= h) ShowWindow(SW_HIDE);
  }
  // Windows takes this as a press on a caption and starts moving the window. Posting lets the
  // present handler finish first.
  if (draggable) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
  CWnd::OnLButtonDown(flags, p);
}

void COwnDrawPopup::OnLButtonUp(UINT flags, CPoint p) { CWnd::OnLButtonUp(flags, p); }

BOOL COwnDrawPopup::OnMouseWheel(UINT flags, short delta, CPoint p) {
  if (zoomable) {
    if (delta == -WHEEL_DELTA) zoom -= 0.05;
    if (delta == WHEEL_DELTA) zoom += 0.05;
    // Sizes come from baseRect and not from the current window, so rounding does not add up. A
    // base of 400 by 200 at zoom 1.05 gives 420 by 210, moved 10 left and 5 up to keep the centre.
    const int w = static_cast<int>(baseRect.Width() * zoom), h = static_cast<int>(baseRect.Height() * zoom);
    const CPoint c = baseRect.CenterPoint();
    MoveWindow(c.x - w / 2, c.y - h / 2, w, h, FALSE);
    PaintNow();
  }
  return CWnd::OnMouseWheel(flags, delta, p);
}

void COwnDrawPopup::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  CRect window;
  GetWindowRect(&window);
  // Only the centre is carried over: baseRect keeps its unzoomed size while the window is zoomed.
  const CPoint from = baseRect.CenterPoint(), to = window.CenterPoint();
  baseRect.OffsetRect(to.x - from.x, to.y - from.y);
}

void COwnDrawPopup::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  width = cx;
  height = cy;
}

// ---- Tip -----------------------------------------------------------------------------------

COwnDrawWnd::COwnDrawWnd(const SkinImages& skin)
    : COwnDrawPopup(255), skin_(skin), textFont_(MakeSkinFont(L"微软雅黑", 12)) {
  nearFormat_.SetAlignment(Gdiplus::StringAlignmentNear);
  centerFormat_.SetAlignment(Gdiplus::StringAlignmentCenter);
}

COwnDrawWnd::~COwnDrawWnd() = default;

BOOL COwnDrawWnd::CreatePopup(CWnd* owner, int w, int h, int id) {
  const BOOL created = COwnDrawPopup::CreatePopup(owner, w, h, id);
  linkButton.normal = skin_.btn_dlg_bg;
  linkButton.hover = skin_.btn_dlg_bg_over1;
  linkButton.down = nullptr;
  linkButton.current = skin_.btn_dlg_bg_over1;
  linkButton.text = L"查看详情";
  return created;
}

void COwnDrawWnd::ShowTip(const CString& text, int x, int y) {
  // An empty text leaves a tip that is showing as it was.
  if (text.IsEmpty() || !m_hWnd) return;
  int lineHeight = 0, size = 0;
  {
    // The one-pixel bitmap only provides a drawing surface for measuring the font.
    Gdiplus::Bitmap probe(1, 1);
    Gdiplus::Graphics g(&probe);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    lineHeight = static_cast<int>(textFont_->GetHeight(&g));
    size = static_cast<int>(textFont_->GetSize());
  }
  const TipLayout tip = LayoutTip(text, x, y, lineHeight, size);
  tipText = tip.text;
  bubbleRect = tip.bubbleRect;
  textRect = tip.textRect;
  linkButton.rect = tip.linkRect;
  // Without the reset the path would gather another tail with each call. The triangle has its
  // point at (0, 40) and its 10 pixel edge at x = 21.
  tailPath.Reset();
  tailPath.AddLine(0, 40, 21, 30);
  tailPath.AddLine(21, 30, 21, 40);
  tailPath.AddLine(21, 40, 0, 40);
  // Text, rectangles and tail have to be in place by now, because moving and showing the window
  // can cause a paint.
  MoveWindow(tip.windowPos.x, tip.windowPos.y, tip.width, tip.height, TRUE);
  ShowWindow(SW_SHOW);
}

void COwnDrawWnd::SetDetailPage(const CString& title, const CString& page) {
  detailTitle = title;
  detailPage = page;
}

void COwnDrawWnd::PaintContent(Gdiplus::Graphics& g, int, int) {
  if (bubbleRect.IsRectEmpty()) return;
  // The tail's outline goes first, and DrawRoundedRect then fills over the part of it that meets
  // the bubble.
  g.DrawPath(&framePen_, &tailPath);
  DrawRoundedRect(g, bubbleRect, &fillBrush_, &tailPath);
  const Gdiplus::RectF text(static_cast<float>(textRect.left), static_cast<float>(textRect.top),
                            static_cast<float>(textRect.Width()), static_cast<float>(textRect.Height()));
  g.DrawString(tipText, -1, textFont_.get(), text, &nearFormat_, &textBrush_);
  const CRect& link = linkButton.rect;
  if (linkButton.current && linkButton.current->GetWidth() > 0)
    g.DrawImage(linkButton.current, link.left, link.top, link.Width(), link.Height());
  const Gdiplus::RectF linkText(static_cast<float>(link.left), static_cast<float>(link.top),
                                static_cast<float>(link.Width()), static_cast<float>(link.Height()));
  g.DrawString(linkButton.text, -1, textFont_.get(), linkText, &centerFormat_, &textBrush_);
}

void COwnDrawWnd::OnLButtonUp(UINT flags, CPoint p) {
  // An empty title or an unset openDetailPage leaves the link without effect.
  if (linkButton.rect.PtInRect(p) && !detailTitle.IsEmpty() && openDetailPage) openDetailPage(detailTitle, detailPage);
  COwnDrawPopup::OnLButtonUp(flags, p);
}

// ---- Mask ----------------------------------------------------------------------------------

COwnDrawWndMask::COwnDrawWndMask() : COwnDrawPopup(200) {}

COwnDrawWndMask::~COwnDrawWndMask() = default;

void COwnDrawWndMask::PaintContent(Gdiplus::Graphics& g, int, int) {
  // The hole is painted in colorKey, so what lies below the mask shows through it.
  Gdiplus::SolidBrush hole(Argb(colorKey));
  DrawRoundedRect(g, holeRect, &hole, nullptr);
}

void RoundWindowCorners(CWnd& window, int diameter) {
  CRect r;
  window.GetWindowRect(&r);
  // The system owns the region after this call succeeds, so it must not be deleted here. It is in
  // window coordinates and does not follow a later resize, after which the function has to be
  // called again. A diameter of 10 rounds the corners with a radius of 5.
  window.SetWindowRgn(::CreateRoundRectRgn(0, 0, r.Width(), r.Height(), diameter, diameter), TRUE);
}
