/*
 * Runs a frame window whose caption, borders and bottom strip are painted from skin images instead
 * of by Windows. OnNcCalcSize computes the caption layout and copies it into the button
 * rectangles; painting, hover tracking and press handling then work from that layout in window
 * coordinates. Presses on system buttons arm a button and act on release, while toolbar presses
 * act at once and go to FrameServices for the dialogs. Closing, or opening another photo, first
 * passes a check for unsaved makeup, and a successful save is reported to the close flow. A theme
 * change alters the skin images, repaints the frame and stores the choice, which OnCreate reads at
 * the next start.
 */
#include "kalyra/app/CMainFrame.h"

#include "foundation/util/TextConversions.h"
#include "kalyra/app/CDlgTipSaveas.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/FramePrompts.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/Profile.h"

namespace {
CMainFrame* g_mainFrame = nullptr;
FrameServices g_noServices;
// Before the first move the previous pointer lies outside every button.
const CPoint kOutside(-100000, -100000);

// An image without width is skipped, so a skin that lacks a picture leaves a gap rather than a
// failed draw.
void DrawOwnSize(Gdiplus::Graphics& g, SkinImage image, int x, int y) {
  if (SkinWidth(image) > 0) g.DrawImage(image, x, y, SkinWidth(image), SkinHeight(image));
}
void DrawStretched(Gdiplus::Graphics& g, SkinImage image, const CRect& r) {
  if (SkinWidth(image) > 0 && !r.IsRectEmpty()) g.DrawImage(image, r.left, r.top, r.Width(), r.Height());
}
// Whether the composed overlay shows any makeup: some pixel not fully transparent.
bool OverlayHoldsMakeup(Gdiplus::Bitmap* overlay) {
  if (!overlay || overlay->GetWidth() == 0 || overlay->GetHeight() == 0) return false;
  const Gdiplus::Rect all(0, 0, static_cast<INT>(overlay->GetWidth()), static_cast<INT>(overlay->GetHeight()));
  Gdiplus::BitmapData data{};
  // Locking as 32bppARGB fixes the pixel layout the loop relies on, whatever format the bitmap
  // itself has.
  if (overlay->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
  bool any = false;
  for (UINT y = 0; y < data.Height && !any; ++y) {
    // Stride is signed and may be negative for a bottom-up bitmap. The cast keeps the product
    // signed; an unsigned y times Stride would wrap.
    const auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    // A 32bppARGB pixel lies in memory as blue, green, red, alpha, so alpha is byte 3 of 4: for x
    // = 2 it is byte 11 of the row. Both loops stop at the first visible pixel.
    for (UINT x = 0; x < data.Width && !any; ++x) any = row[x * 4 + 3] != 0;
  }
  // Every path after a successful LockBits reaches this unlock, because the loops end through the
  // flag and not by returning.
  overlay->UnlockBits(&data);
  return any;
}

void SetButtonFaces(SkinButton& b, SkinImage normal, SkinImage hover, SkinImage down) {
  b.normal = normal;
  b.hover = hover;
  b.down = down;
  // A button starts unlit; the mouse handlers later switch current between the normal and hover
  // images.
  b.current = normal;
}
}  // namespace

void SetMainFrame(CMainFrame* frame) { g_mainFrame = frame; }
// Answers null before a frame is registered, after it is destroyed, and while its barLeft is
// unset, so callers must test the result.
LeftBarLink* GetLeftBar() { return g_mainFrame ? g_mainFrame->barLeft : nullptr; }

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_NCCALCSIZE()
  ON_WM_NCACTIVATE()
  ON_WM_NCPAINT()
  ON_WM_NCMOUSEMOVE()
  ON_MESSAGE(WM_NCMOUSELEAVE, OnNcMouseLeave)
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONUP()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_GETMINMAXINFO()
  ON_WM_MOVING()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(ID_SKIN_SEA_BLUE, ID_SKIN_DEFAULT, OnThemeCommand)
  ON_COMMAND(ID_HELP_WEBSITE, OnHelpWebsite)
  ON_COMMAND(ID_HELP_HAIRSTYLE_SITE, OnHelpHairstyleSite)
END_MESSAGE_MAP()

const ProgramContext& FrameServices::Context() {
  // Function statics live until the program ends, so the returned reference stays good. Frames
  // built without services share this one empty set.
  static SkinImages noImages;
  static SkinPens noPens;
  static const ProgramContext none{noImages, noPens, CString(), 0};
  return none;
}

CMainFrame::CMainFrame() : CMainFrame(g_noServices) {}

// The context is already used here, for tipWnd and the button images, so the services must be able
// to give it before any window exists.
CMainFrame::CMainFrame(FrameServices& services)
    : ncPoint(kOutside), prevNcPoint(kOutside), tipWnd(services.Context().images), services(&services) {
  RegisterFrameResources();
  const ProgramContext& context = services.Context();
  const SkinImages& s = context.images;
  SetButtonFaces(sysCloseButton, s.close_normal, s.close_hover, s.close_down);
  SetButtonFaces(sysRestoreButton, s.restore_normal, s.restore_hover, s.restore_down);
  SetButtonFaces(sysMinimizeButton, s.minimize_normal, s.minimize_hover, s.minimize_down);
  SetButtonFaces(sysMaximizeButton, s.maximize_normal, s.maximize_hover, s.maximize_down);
  for (size_t i = 0; i < toolbarButtons.size(); ++i) {
    SkinButton& b = toolbarButtons[i];
    b.hover = s.btn_blue;
    // Toolbar buttons have no current image: DrawCaptionBar lays the hover image under the icon
    // and title when the pointer is inside.
    b.current = nullptr;
    b.icon = s.top_menu_icon[i];
    CString key;
    // The precision .2 pads to two digits and the keys count from one: index 0 asks for
    // KYFrmToolbarTitle01, index 5 for KYFrmToolbarTitle06.
    key.Format(L"KYFrmToolbarTitle%.2d", static_cast<int>(i) + 1);
    b.text = context.Text(key);
  }
}

CMainFrame::~CMainFrame() {
  // The workers have to end before the member destructors run, since they are themselves members
  // of the frame.
  EndWorkers();
  // Cleared only if this frame is still the registered one, so a frame that has taken its place
  // stays registered.
  if (g_mainFrame == this) g_mainFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // No platform minimise or maximise boxes: the caption draws its own.
  cs.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  // A first size only; OnCreate enlarges it where the minimum width or the computed start height
  // asks for it.
  cs.cx = 1024;
  cs.cy = 738;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  view = dynamic_cast<CKalyraView*>(GetActiveView());
  // The link runs both ways: the view can reach the frame from here on. Without an active
  // CKalyraView the pointer stays null, which MakeupMayGo and MakeupRevision allow for.
  if (view) view->mainFrame = this;
  // Registered before CreateBars, so GetLeftBar already answers from this frame as soon as barLeft
  // is set.
  SetMainFrame(this);
  // A missing file or key reads as 0, the same number OnSkinTheme stores when it restores a skin's
  // own images.
  const UINT stored = StartupThemeCommand(static_cast<int>(GetPrivateProfileInt(
      L"SkinColor", L"ColorType", 0, GetAppDirectory() + L"\\Kalyra.ini")));
  if (stored) OnSkinTheme(stored);
  ::SetProp(m_hWnd, kInstanceName, reinterpret_cast<HANDLE>(1));
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Must be set before the size is worked out below and before the fill toggle is used:
  // FillsWorkArea, ToggleFill and the minimum tracking height read this copy.
  workArea = work;
  SetMenu(nullptr);
  // Returning -1 from the create handler makes Windows destroy the window and fail its creation.
  if (!services->CreateBars(*this)) return -1;
  tipWnd.CreatePopup(this, 10, 10, 102030);
  // Capturing this is sound because tipWnd is a member and cannot outlive the frame.
  tipWnd.openDetailPage = [this](const CString& title, const CString& page) { services->RunWebTipPage(title, page); };
  tipWnd.MoveWindow(100, 100, 300, 300);
  tipWnd.ShowWindow(SW_HIDE);
  // Both pop-ups are created hidden with a placeholder size; ShowMaskAround later moves the mask
  // over the frame.
  maskWnd.CreatePopup(this, 10, 10, 102031);
  maskWnd.MoveWindow(100, 100, 300, 300);
  maskWnd.ShowWindow(SW_HIDE);
  // The window starts at its minimum size at least.
  CRect r;
  GetWindowRect(&r);
  // Taller where the screen has room, so that the panels' lowest tools are not cut off.
  const int height = FrameStartHeight(std::max<int>(r.Height(), kFrameMinHeight), FrameInsets(services->Context().images), work);
  if (r.Width() < kFrameMinWidth || r.Height() != height)
    SetWindowPos(nullptr, 0, 0, std::max<int>(r.Width(), kFrameMinWidth), height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Centring uses the present size, so it has to follow the resize above.
  CenterWindow();
  return 0;
}

void CMainFrame::OnDestroy() {
  ::RemoveProp(m_hWnd, kInstanceName);
  CFrameWnd::OnDestroy();
  // The view is a child window and goes with the frame, so the pointer is dropped here rather than
  // left dangling.
  view = nullptr;
  if (g_mainFrame == this) g_mainFrame = nullptr;
}

// ---- Non-client layout and painting ---------------------------------------------------------

void CMainFrame::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  if (!params) return;
  // On entry rgrc[0] is the proposed window rectangle; on return it must hold the client
  // rectangle.
  RECT& r = params->rgrc[0];
  // The buttons follow the new width at once (not one size change behind).
  const SkinImages& skin = services->Context().images;
  // The width comes from the proposed rectangle because GetWindowRect would still give the old
  // size during this message. The layout counts from the window's own left edge.
  layout = LayoutCaption(skin, r.right - r.left);
  sysCloseButton.rect = layout.close;
  // Restore and maximise share one place; DrawCaptionBar shows whichever fits the present state.
  sysRestoreButton.rect = sysMaximizeButton.rect = layout.restore;
  sysMinimizeButton.rect = layout.minimize;
  for (size_t i = 0; i < toolbarButtons.size(); ++i) toolbarButtons[i].rect = layout.toolbar[i];
  if (IsIconic()) {
    services->HideColorBar();
    // A minimised window gets an empty client area.
    r.right = r.left;
    r.bottom = r.top;
  } else {
    const CRect in = FrameInsets(skin);
    r.left += in.left;
    r.top += in.top;
    // The client area never turns inside out: with a window 20 wide and insets of 15 on both
    // sides, left becomes 15 and right max(5, 15) = 15, so the width is 0.
    r.right = std::max<LONG>(r.right - in.right, r.left);
    r.bottom = std::max<LONG>(r.bottom - in.bottom, r.top);
  }
  // Called last, so that the services find the new layout and button rectangles in place.
  services->FrameLayoutChanged(*this);
}

// TRUE lets the activation change go ahead. The base handler is not called because its default
// processing would draw the standard caption over the skin.
BOOL CMainFrame::OnNcActivate(BOOL) { return TRUE; }

void CMainFrame::OnNcPaint() {
  if (IsIconic()) return;
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width(), H = window.Height();
  const SkinImages& s = services->Context().images;
  const int top = SkinHeight(s.top_02), bottom = SkinHeight(s.bottom_17);
  // The borders run ten pixels into the bottom strip's band: top + side equals H + 10 - bottom.
  // DrawBottomBar is called afterwards and paints over that overlap.
  const int side = H + 10 - bottom - top;
  {
    // A window DC has its origin at the window's corner, not the client area's. The block releases
    // it before the two bars take their own.
    CWindowDC dc(this);
    Gdiplus::Graphics g(dc.m_hDC);
    if (SkinWidth(s.main_left_08) > 0 && side > 0) g.DrawImage(s.main_left_08, 0, top, SkinWidth(s.main_left_08), side);
    if (SkinWidth(s.main_right_11) > 0 && side > 0)
      g.DrawImage(s.main_right_11, W - SkinWidth(s.main_right_11), top, SkinWidth(s.main_right_11), side);
  }
  DrawCaptionBar();
  DrawBottomBar();
}

bool CMainFrame::FillsWorkArea() const {
  CRect window;
  GetWindowRect(&window);
  // The leading :: picks the free function; without it the name would find this member.
  return ::FillsWorkArea(window.Width(), workArea, IsZoomed() != FALSE);
}

void CMainFrame::DrawCaptionBar() {
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width();
  const ProgramContext& context = services->Context();
  const SkinImages& s = context.images;
  const int stripH = SkinHeight(s.top_02);
  if (W <= 0 || stripH <= 0) return;
  // The caption is composed off screen and copied in one step, so the layers do not flicker on the
  // window.
  Gdiplus::Bitmap strip(W, 90, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&strip);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    DrawStretched(g, s.top_02, CRect(0, 0, W, stripH));
    DrawStretched(g, sysCloseButton.current, sysCloseButton.rect);
    DrawStretched(g, sysMinimizeButton.current, sysMinimizeButton.rect);
    versionText = L"3.1";
    DrawOwnSize(g, s.makeup, 10, 18);
    // On a light caption strip the white texts get a dark shade one pixel down and right.
    const bool shade = CaptionTextNeedsShade(s.top_02, 20);
    Gdiplus::SolidBrush shadeBrush(Gdiplus::Color(230, 120, 60, 0));
    auto whiteText = [&](const CString& text, float x, float y) {
      const SkinPens& pens = context.pens;
      // Without the font or the brush the text is left out and the images are still drawn.
      if (!pens.font11 || !pens.brushWhite) return;
      if (shade) g.DrawString(text, -1, pens.font11, Gdiplus::PointF(x + 1.0f, y + 1.0f), &shadeBrush);
      g.DrawString(text, -1, pens.font11, Gdiplus::PointF(x, y), pens.brushWhite);
    };
    whiteText(L"V" + versionText, static_cast<float>(SkinWidth(s.makeup) + 10), 18.0f);
    // Places the image by its right edge, 40 pixels past the sixth button: with that button ending
    // at 700 and an image 500 wide, x is 240 and the image ends at 740.
    DrawOwnSize(g, s.top_bar1, toolbarButtons[5].rect.right + 40 - SkinWidth(s.top_bar1), 1);
    const SkinButton& fillButton = FillsWorkArea() ? sysRestoreButton : sysMaximizeButton;
    DrawStretched(g, fillButton.current, fillButton.rect);
    // Drawn from right to left, so where a long title reaches its neighbour, the button with the
    // lower index ends on top.
    for (int i = 5; i >= 0; --i) {
      const SkinButton& b = toolbarButtons[static_cast<size_t>(i)];
      if (b.rect.PtInRect(ncPoint)) DrawStretched(g, b.hover, b.rect);
      // A missing icon is left out; the title then starts where the icon would have ended.
      DrawOwnSize(g, b.icon, b.rect.left + 4, b.rect.top + 1);
      whiteText(b.text, static_cast<float>(b.rect.left + SkinWidth(b.icon) + 2), static_cast<float>(b.rect.top + 2));
    }
    if (SkinWidth(s.main_center_03) > 0) {
      g.DrawImage(s.main_center_03, 0, 51, W, SkinHeight(s.main_center_03));
      // The second copy is also W wide, so it runs past the right edge and the bitmap clips it.
      g.DrawImage(s.main_center_03, 300, 51, W, SkinHeight(s.main_center_03));
    }
    DrawOwnSize(g, s.main_right_13, 0, 51);
    DrawOwnSize(g, s.main_left_12, W - SkinWidth(s.main_right_13), 51);
  }
  CWindowDC dc(this);
  Gdiplus::Graphics g(dc.m_hDC);
  // Copies only rows that both the strip image and the 90-row bitmap have: an 84-high strip copies
  // 84 rows, a 120-high one 90.
  g.DrawImage(&strip, Gdiplus::Rect(0, 0, W, std::min(stripH, 90)), 0, 0, W, std::min(stripH, 90), Gdiplus::UnitPixel);
}

void CMainFrame::DrawBottomBar() {
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width(), H = window.Height();
  const SkinImages& s = services->Context().images;
  const int stripH = SkinHeight(s.bottom_17);
  if (W <= 0 || stripH <= 0) return;
  Gdiplus::Bitmap strip(W, stripH, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&strip);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    DrawStretched(g, s.bottom_17, CRect(0, 0, W, stripH));
    // Centred vertically: in a strip 30 high, an image 20 high starts at y = 5.
    DrawOwnSize(g, s.pbbj_1, W - 140, (stripH - SkinHeight(s.pbbj_1)) / 2);
    const SkinImage marks[3] = {s.pbbj_2, s.pbbj_3, s.pbbj_4};
    // The ornament positions come from the last OnNcCalcSize and are used as strip coordinates,
    // not window ones.
    for (size_t i = 0; i < 3; ++i) DrawOwnSize(g, marks[i], layout.ornaments[i].x, layout.ornaments[i].y);
  }
  CWindowDC dc(this);
  Gdiplus::Graphics g(dc.m_hDC);
  g.DrawImage(&strip, 0, H - stripH);
}

void CMainFrame::OnNcMouseMove(UINT hit, CPoint p) {
  // The message gives screen coordinates, while the button rectangles count from the window's
  // corner.
  ncPoint = WindowPoint(p);
  // A release outside the window leaves nothing armed once the button is up.
  if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) pressedButton_ = CaptionButton::None;
  bool redraw = false;
  SkinButton* system[4] = {&sysCloseButton, &sysRestoreButton, &sysMinimizeButton, &sysMaximizeButton};
  for (SkinButton* b : system) {
    // Only a crossing of a button's edge changes its image, so moving about inside a button causes
    // no repaint.
    const bool was = b->rect.PtInRect(prevNcPoint), now = b->rect.PtInRect(ncPoint);
    if (was != now) {
      b->current = now ? b->hover : b->normal;
      redraw = true;
    }
  }
  for (const SkinButton& b : toolbarButtons)
    if (b.rect.PtInRect(prevNcPoint) != b.rect.PtInRect(ncPoint)) redraw = true;
  if (redraw) DrawCaptionBar();
  // Stored after both loops, which need the old position to detect a crossing.
  prevNcPoint = ncPoint;
  // Leaving the frame (or into the client area) must not leave a button lit.
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
  tme.hwndTrack = m_hWnd;
  // Windows drops the request once it has sent the leave message, so it is made again on each
  // move.
  TrackMouseEvent(&tme);
  CFrameWnd::OnNcMouseMove(hit, p);
}

LRESULT CMainFrame::OnNcMouseLeave(WPARAM, LPARAM) {
  // The pointer is already marked as outside, so there is nothing to unlight or repaint.
  if (ncPoint == kOutside) return 0;
  // Resetting both points makes the next move onto a button count as an entry, which lights it
  // again.
  ncPoint = prevNcPoint = kOutside;
  for (SkinButton* b : {&sysCloseButton, &sysRestoreButton, &sysMinimizeButton, &sysMaximizeButton}) b->current = b->normal;
  if (!IsIconic()) DrawCaptionBar();
  return 0;
}

// ---- Presses on the caption -----------------------------------------------------------------

CPoint CMainFrame::WindowPoint(CPoint screen) const {
  CRect window;
  GetWindowRect(&window);
  // For a window at (100, 50), the screen point (130, 60) becomes (30, 10).
  return CPoint(screen.x - window.left, screen.y - window.top);
}

LRESULT CMainFrame::OnNcHitTest(CPoint p) { return FrameHitCode(CFrameWnd::OnNcHitTest(p)); }

void CMainFrame::OnNcLButtonDown(UINT hit, CPoint p) {
  if (tipWnd.m_hWnd && tipWnd.IsWindowVisible()) tipWnd.ShowWindow(SW_HIDE);
  CRect window;
  GetWindowRect(&window);
  const CaptionPress press = DecideCaptionPress(hit, WindowPoint(p), window.Width(), layout);
  // A system button is only armed here; OnNcLButtonUp decides whether it is clicked.
  pressedButton_ = press.armed;
  if (press.toolbar >= 0) OnToolbarButton(press.toolbar);
  // A toolbar action can run dialogs that outlast the window, so the handle is tested before
  // default handling uses it.
  if (press.defaultHandling && ::IsWindow(m_hWnd)) CFrameWnd::OnNcLButtonDown(hit, p);
}

void CMainFrame::OnNcLButtonUp(UINT hit, CPoint p) {
  const CaptionButton pressed = pressedButton_;
  // Disarmed before the action runs, since closing or a prompt may handle further messages before
  // it returns.
  pressedButton_ = CaptionButton::None;
  const CaptionButton click = DecideCaptionRelease(WindowPoint(p), pressed, layout);
  if (click == CaptionButton::None) {
    CFrameWnd::OnNcLButtonUp(hit, p);
    return;
  }
  RunCaptionButton(click);
}

void CMainFrame::OnNcLButtonDblClk(UINT hit, CPoint p) {
  const CPoint q = WindowPoint(p);
  // The second press of a double click on a button is a press like the first, not a fill toggle.
  const CaptionPress press = DecideCaptionPress(HTBORDER, q, 0, layout);
  if (press.armed != CaptionButton::None) {
    // Armed like a first press, so the release that ends the double click can click the button
    // again.
    pressedButton_ = press.armed;
    return;
  }
  if (press.toolbar >= 0) {
    OnToolbarButton(press.toolbar);
    return;
  }
  CRect window;
  GetWindowRect(&window);
  if (InFillDoubleClickBand(q, window.Width())) ToggleFill(SW_SHOWMAXIMIZED, WPF_RESTORETOMAXIMIZED);
  if (::IsWindow(m_hWnd)) CFrameWnd::OnNcLButtonDblClk(hit, p);
}

void CMainFrame::RunCaptionButton(CaptionButton button) {
  switch (button) {
    // The one case serves both directions, as the restore button shares this place and ToggleFill
    // works out which way to go.
    case CaptionButton::Maximize: ToggleFill(SW_SHOWNORMAL, 0); break;
    // Goes through OnClose, so this button gets the same unsaved-makeup check as any other way of
    // closing.
    case CaptionButton::Close: SendMessage(WM_CLOSE); break;
    case CaptionButton::Minimize:
      services->HideColorBar();
      ShowWindow(SW_SHOWMINIMIZED);
      UpdateWindow();
      break;
    case CaptionButton::None: break;
  }
}

void CMainFrame::ToggleFill(UINT showCmd, UINT flags) {
  WINDOWPLACEMENT current{};
  GetWindowPlacement(&current);
  CRect window;
  GetWindowRect(&window);
  // The fill member keeps the saved placement between calls, which is how a second toggle can
  // return to the earlier position.
  const WINDOWPLACEMENT next = fill.Next(current, window.Width(), workArea, IsZoomed() != FALSE, showCmd, flags);
  SetWindowPlacement(&next);
  UpdateWindow();
  // Painted directly so that the caption shows the restore or maximise image for the new state.
  OnNcPaint();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* mmi) {
  CFrameWnd::OnGetMinMaxInfo(mmi);
  ApplyFrameTrackLimits(mmi, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  // Tall enough for the panels' lowest tools, as far as the work area allows.
  mmi->ptMinTrackSize.y = FrameStartHeight(mmi->ptMinTrackSize.y, FrameInsets(services->Context().images), workArea);
}

void CMainFrame::OnMoving(UINT side, LPRECT r) {
  CFrameWnd::OnMoving(side, r);
  if (r) services->FrameMoving(*this, *r);
}

// ---- Closing --------------------------------------------------------------------------------

void CMainFrame::OnClose() {
  // Returning without the base handler is what keeps the window open.
  if (!MayClose()) return;
  CFrameWnd::OnClose();
}

bool CMainFrame::FrameCloseFlow::HistoryHasRecords() { return frame_.services->HistoryHasRecords(); }

unsigned CMainFrame::FrameCloseFlow::MakeupRevision() { return frame_.view ? frame_.view->makeupRevision : 0; }

SavePromptAnswer CMainFrame::FrameCloseFlow::RunSavePrompt() {
  CDlgTipSaveas prompt(frame_.services->Context(), &frame_);
  prompt.DoModal();
  // The answer is read from the dialog object, which still exists after its window has closed.
  return prompt.answer;
}

bool CMainFrame::FrameCloseFlow::Save() { return frame_.RunSaveDialog(); }

bool CMainFrame::MakeupMayGo() {
  // Without a view, a photo or any visible overlay pixel there is nothing to lose, so the user is
  // not asked.
  if (!view || !view->workPhoto || !OverlayHoldsMakeup(view->makeupOverlay.get())) return true;
  CDlgBeSave prompt;
  prompt.DoModal();
  if (prompt.choice == 0) return false;
  // "Save first" goes on only once the makeup is saved: a cancelled or failed save keeps it.
  if (prompt.choice == 1) return RunSaveDialog();
  // Any choice other than 0 or 1 lets the makeup go unsaved.
  return true;
}

bool CMainFrame::RunSaveDialog() {
  if (!services->RunSaveDialog()) return false;
  // Reached only after a successful save. The toolbar, the close flow and MakeupMayGo all save
  // through this method, so none of them has to mark it.
  closeFlow_.MarkSaved();
  return true;
}

// ---- Toolbar, menus and themes --------------------------------------------------------------

void CMainFrame::OnToolbarButton(int index) {
  switch (index) {
    case 0: {
      // A cancelled question leaves before the mask is hidden, so the screen stays as it was.
      if (!MakeupMayGo()) return;
      services->RunOpenPhotoWizard();
      break;
    }
    case 1: services->RunTakePhoto(); break;
    case 2: RunSaveDialog(); break;
    case 3: services->RunSuggestion(); break;
    // Each menu opens below the button to its left.
    case 4: TrackMenu(IDR_SKIN_MENU, 3); break;
    case 5: TrackMenu(IDR_HELP_MENU, 4); break;
    default: return;
  }
  if (maskWnd.m_hWnd) maskWnd.ShowWindow(SW_HIDE);
}

void CMainFrame::TrackMenu(UINT menuId, int anchorButton) {
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  // The submenu belongs to menu, so menu must stay alive until TrackPopupMenu returns.
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  CRect window;
  GetWindowRect(&window);
  const CRect& anchor = toolbarButtons[static_cast<size_t>(anchorButton)].rect;
  // Menus are placed in screen coordinates, so the window's corner is added: a window at 200 and a
  // button at 500 give x = 700. The chosen command is sent to this frame.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, window.left + anchor.left, window.top + anchor.bottom, this);
}

void CMainFrame::GetMakeupItemName(CString& name, CString& code, unsigned index) {
  MakeupItemName(services->CurrentMakeupItems(), index, &name, &code);
}

CString CMainFrame::SkinFolderPath() const { return GetAppDirectory() + L"\\SkinBag\\" + theme.skinFolder + L"\\"; }

void CMainFrame::OnSkinTheme(UINT command) {
  const SkinTheme* chosen = ThemeForCommand(command);
  if (!chosen) return;
  int colorType = -1;
  // Runs before any image work because the path, the offsets and the folder used below are all
  // read from theme.
  const ThemeStep step = ChooseTheme(theme, *chosen, &colorType);
  if (step == ThemeStep::Nothing) return;
  if (step == ThemeStep::Recolor) {
    CString number;
    number.Format(L"%d", colorType);
    // The number stored is the one ChooseTheme put in colorType; OnCreate turns it back into a
    // command.
    WritePrivateProfileString(L"SkinColor", L"ColorType", number, GetAppDirectory() + L"\\Kalyra.ini");
    SetSkinColour();
    return;
  }
  RestoreSkinImages(theme.skinFolder);
  // The images can change before a window exists; only the repaint needs a handle.
  if (m_hWnd) {
    Invalidate(TRUE);
    OnNcPaint();
  }
  WritePrivateProfileString(L"SkinColor", L"ColorType", L"0", GetAppDirectory() + L"\\Kalyra.ini");
}

void CMainFrame::SetSkinColour() {
  RecolorSkinImages(theme.colorOffsetR, theme.colorOffsetG, theme.colorOffsetB);
  if (m_hWnd) OnNcPaint();
}

void CMainFrame::RecolorSkinImages(int dR, int dG, int dB) { RecolorThemeSlots(services->Context().images, SkinFolderPath(), dR, dG, dB); }

void CMainFrame::RestoreSkinImages(const CString& folder) {
  RestoreThemeSlots(services->Context().images, GetAppDirectory() + L"\\SkinBag\\" + folder + L"\\");
}

void CMainFrame::OnHelpWebsite() { ShellExecute(nullptr, L"open", kMakerWebsite, nullptr, nullptr, SW_SHOWNORMAL); }

void CMainFrame::OnHelpHairstyleSite() {
  ShellExecute(nullptr, L"open", kHairstyleWebsite, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::ShowMaskAround(const CRect& popup) {
  if (!m_hWnd || !maskWnd.m_hWnd) return;
  CRect main;
  GetWindowRect(&main);
  CRect hole = popup;
  // The mask will cover the frame exactly, so the hole is counted from the frame's corner: a
  // pop-up at (300, 250) over a frame at (100, 50) gives a hole at (200, 200).
  hole.OffsetRect(-main.left, -main.top);
  maskWnd.SetHoleRect(hole);
  maskWnd.MoveWindow(&main);
  maskWnd.ShowWindow(SW_SHOWNORMAL);
}
