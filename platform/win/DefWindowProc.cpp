// The default window procedure: texts, erasing, the non-client protocol (frame sizes, hit
// codes, the move and size tracking a caption or border press starts, the system boxes),
// size limits, and the system metrics we document:
//   caption 22, small caption 17, sizing frame 4, fixed (dialog) frame 3, border 1, edge 2,
//   caption box 22 x 22, minimum window 112 x 27.
#include <algorithm>
#include <cstring>
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
namespace {
// Supplies the behaviour for messages a window procedure passes on. DefWindowProc resolves the
// handle, offers the message to DefNonClient and runs its own switch only when that reports it
// unhandled. A frame press becomes WM_SYSCOMMAND, then StartMoveSize either hands the drag to the
// backend or records it in the shared Desktop state, where MoveSizeStep applies it and MoveSizeEnd
// clears it. StandardInsets is the one source of frame geometry for both WM_NCCALCSIZE and
// AdjustWindowRectEx, so the two stay inverse. Handlers may destroy windows, so handles are looked
// up again after a send before the window is used further.
constexpr int kCaption = 22, kSmallCaption = 17, kSizeFrame = 4, kFixedFrame = 3, kBorder = 1, kEdge = 2,
              kBox = 22;

// The order decides: WS_CAPTION includes the WS_DLGFRAME and WS_BORDER bits, so a captioned window
// without WS_THICKFRAME gets 3, not 1.
int FrameThickness(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return kSizeFrame;
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return kFixedFrame;
  if (style & WS_BORDER) return kBorder;
  return 0;
}

// WS_CAPTION is two bits, so both must be set; a plain nonzero test would give a window with just
// WS_BORDER a caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// A maximized window is larger than the work area by its frame on each side, which pushes the
// frame out of view. With a work area of 1920 x 1040 at (0, 0) and a sizing frame of 4, that is
// 1928 x 1048 at (-4, -4).
void DefaultMinMax(Wnd* w, MINMAXINFO* mmi) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int f = FrameThickness(w->style, w->exStyle);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  mmi->ptMaxSize = {work.right - work.left + 2 * f, work.bottom - work.top + 2 * f};
  mmi->ptMaxPosition = {work.left - f, work.top - f};
  mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mmi->ptMaxTrackSize = {sw + 12, sh + 12};
}

// The defaults are filled in before WM_GETMINMAXINFO is sent, so a window that leaves the
// structure alone keeps them. The inner std::max keeps the upper bound from falling below the
// lower one, which std::clamp does not allow; the minimum wins then.
void ClampSize(Wnd* w, int& cx, int& cy) {
  MINMAXINFO mmi{};
  DefaultMinMax(w, &mmi);
  SendMessage(w->handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
  cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Starts nothing unless button 0 is down, and never a second drag over a running one. When the
// backend accepts the drag, d.moveSize stays empty and no WM_ENTERSIZEMOVE is sent from here.
void StartMoveSize(Wnd* w, int hit) {
  Desktop& d = Desk();
  if (!d.buttons[0] || w->maximized || w->minimized || d.moveSize) return;
  Wnd* top = TopLevelOf(w);
  if (!top) return;
  if (d.backend && d.backend->StartMoveSize(top->handle, hit, d.cursor)) return;
  SendMessage(top->handle, WM_ENTERSIZEMOVE, 0, 0);
  // The WM_ENTERSIZEMOVE handler may have destroyed the window, so the drag is recorded only after
  // this check.
  if (!FromHandle(top->handle)) return;
  d.moveSize = MoveSize{top->handle, hit, d.cursor, top->rect};
}

// The low four bits of wParam carry a detail and are masked off to find the command. For SC_SIZE
// they hold the edge as hit code minus 9: HTBOTTOMRIGHT (17) travels as 8 and is turned back into
// 17 here.
LRESULT SysCommand(Wnd* w, WPARAM wParam) {
  const HWND h = w->handle;
  switch (wParam & 0xFFF0) {
    case SC_MOVE: StartMoveSize(w, HTCAPTION); break;
    case SC_SIZE: StartMoveSize(w, static_cast<int>(wParam & 0xF) + 9); break;
    case SC_CLOSE: SendMessage(h, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(h, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

void SetCursorFor(Wnd* w, int hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: SetCursor(LoadCursor(nullptr, IDC_SIZEWE)); break;
    case HTTOP: case HTBOTTOM: SetCursor(LoadCursor(nullptr, IDC_SIZENS)); break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: SetCursor(LoadCursor(nullptr, IDC_SIZENWSE)); break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: SetCursor(LoadCursor(nullptr, IDC_SIZENESW)); break;
    case HTCLIENT:
      // Without a class cursor the current one stays, so a cursor the window set itself is not
      // overwritten.
      if (w->classCursor) SetCursor(w->classCursor);
      break;
    default: SetCursor(LoadCursor(nullptr, IDC_ARROW)); break;
  }
}
}  // namespace

// Gives the distance from each window edge to the client area. A sizing frame with a normal
// caption yields 4 left, 26 top, 4 right, 4 bottom; WS_EX_CLIENTEDGE makes that 6, 28, 6, 6.
RECT StandardInsets(DWORD style, DWORD exStyle) {
  const int f = FrameThickness(style, exStyle);
  RECT r{f, f, f, f};
  if (HasCaption(style)) r.top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  int e = 0;
  if (exStyle & WS_EX_CLIENTEDGE) e += kEdge;
  if (exStyle & WS_EX_STATICEDGE) e += 1;
  r.left += e;
  r.top += e;
  r.right += e;
  r.bottom += e;
  return r;
}

// Takes a screen point and shifts it to window coordinates, the space w->client is stored in. The
// client area is tested first, so the frame tests below see only non-client points.
int DefaultHitTest(Wnd* w, POINT screen) {
  const RECT wr = ScreenRect(w);
  if (!CRect(wr).PtInRect(screen)) return HTNOWHERE;
  const POINT p{screen.x - wr.left, screen.y - wr.top};
  if (CRect(w->client).PtInRect(p)) return HTCLIENT;
  const int W = wr.right - wr.left, H = wr.bottom - wr.top;
  const int f = FrameThickness(w->style, w->exStyle);
  if ((w->style & WS_THICKFRAME) && !w->maximized) {
    const bool left = p.x < f, right = p.x >= W - f, top = p.y < f, bottom = p.y >= H - f;
    // Corners reach kBox pixels along each edge, so they are easier to grab than the 4 pixel
    // frame. In a window 200 wide, (10, 2) is HTTOPLEFT and (100, 2) is HTTOP; (2, 10) also gives
    // HTTOPLEFT through the side test below.
    if (top || bottom) {
      if (p.x < kBox) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.x >= W - kBox) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    if (left || right) {
      if (p.y < kBox) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (p.y >= H - kBox) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
  }
  if (HasCaption(w->style)) {
    const int ch = (w->exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    if (p.y >= f && p.y < f + ch && p.x >= f && p.x < W - f) {
      int right = W - f;
      // Boxes are counted from the right in steps of 22. For a width of 200 and a frame of 4,
      // close covers x 174 to 195, maximize 152 to 173 and minimize 130 to 151. If only one of the
      // last two exists, the other keeps its slot but acts as caption.
      if (w->style & WS_SYSMENU) {
        if (p.x >= right - kBox) return HTCLOSE;
        right -= kBox;
        if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
          if (p.x >= right - kBox) return (w->style & WS_MAXIMIZEBOX) ? HTMAXBUTTON : HTCAPTION;
          right -= kBox;
          if (p.x >= right - kBox) return (w->style & WS_MINIMIZEBOX) ? HTMINBUTTON : HTCAPTION;
        }
        if (!(w->exStyle & WS_EX_DLGMODALFRAME) && p.x < f + kBox) return HTSYSMENU;
      }
      return HTCAPTION;
    }
  }
  return HTBORDER;
}

// Call only while d.moveSize holds a value, as it is dereferenced at once. The state is copied
// because the messages sent below may end the drag. Offsets are measured from the start of the
// drag, not from the last step, so clamping or handler changes do not add up.
void MoveSizeStep(POINT screen) {
  Desktop& d = Desk();
  const MoveSize ms = *d.moveSize;
  Wnd* w = FromHandle(ms.hwnd);
  if (!w) { d.moveSize.reset(); return; }
  const int dx = screen.x - ms.start.x, dy = screen.y - ms.start.y;
  RECT r = ms.startRect;
  if (ms.hit == HTCAPTION) {
    OffsetRect(&r, dx, dy);
    // The handler may edit the rectangle, and the edited position is the one applied.
    SendMessage(ms.hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    if (FromHandle(ms.hwnd))
      SetWindowPos(ms.hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const int h = ms.hit;
  const bool left = h == HTLEFT || h == HTTOPLEFT || h == HTBOTTOMLEFT;
  const bool right = h == HTRIGHT || h == HTTOPRIGHT || h == HTBOTTOMRIGHT;
  const bool top = h == HTTOP || h == HTTOPLEFT || h == HTTOPRIGHT;
  const bool bottom = h == HTBOTTOM || h == HTBOTTOMLEFT || h == HTBOTTOMRIGHT;
  if (left) r.left += dx;
  if (right) r.right += dx;
  if (top) r.top += dy;
  if (bottom) r.bottom += dy;
  SendMessage(ms.hwnd, WM_SIZING, static_cast<WPARAM>(h - 9), reinterpret_cast<LPARAM>(&r));
  if (!FromHandle(ms.hwnd)) return;
  int cx = r.right - r.left, cy = r.bottom - r.top;
  ClampSize(w, cx, cy);
  // After clamping, the edge opposite the dragged one stays put. Dragging the left edge of a
  // window spanning 100 to 400 by 250 leaves a width of 50; with a minimum of 112 the left edge
  // becomes 400 - 112 = 288.
  if (left) r.left = r.right - cx; else r.right = r.left + cx;
  if (top) r.top = r.bottom - cy; else r.bottom = r.top + cy;
  SetWindowPos(ms.hwnd, nullptr, r.left, r.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveSizeEnd() {
  Desktop& d = Desk();
  if (!d.moveSize) return;
  const HWND h = d.moveSize->hwnd;
  // Cleared before the message goes out, so the WM_EXITSIZEMOVE handler already sees the drag as
  // over.
  d.moveSize.reset();
  if (IsWindow(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

void DrawDefaultFrame(HWND hwnd);  // Gdi.cpp

// The handled flag is separate from the result because 0 is a valid answer for many of these
// messages.
LRESULT DefNonClient(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  Desktop& d = Desk();
  const HWND h = w->handle;
  switch (msg) {
    case WM_NCCALCSIZE: {
      // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
      // proposed window; otherwise it is a bare RECT. Either way the rectangle is shrunk in place
      // to the client area.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!w->minimized) {
        const RECT ins = StandardInsets(w->style, w->exStyle);
        r->left += ins.left;
        r->top += ins.top;
        r->right -= ins.right;
        r->bottom -= ins.bottom;
        // A window smaller than its frame gets an empty client area instead of an inverted one.
        r->right = std::max(r->right, r->left);
        r->bottom = std::max(r->bottom, r->top);
      } else {
        r->right = r->left;
        r->bottom = r->top;
      }
      return 0;
    }
    case WM_NCHITTEST: return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCACTIVATE:
      // Only a window whose client area does not fill it completely has a frame to repaint on an
      // activation change.
      if (w->client.left || w->client.top || w->client.right != w->rect.right - w->rect.left ||
          w->client.bottom != w->rect.bottom - w->rect.top)
        w->ncPaintPending = true;
      return TRUE;
    case WM_NCPAINT:
      DrawDefaultFrame(h);
      return 0;
    case WM_NCLBUTTONDOWN: {
      const int hit = static_cast<int>(wParam);
      if (hit == HTCAPTION) {
        SendMessage(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        if (w->style & WS_THICKFRAME) SendMessage(h, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - 9), lParam);
      } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
        // A press on a box is only remembered; the command follows on release over the same box,
        // and a release elsewhere in the non-client area cancels it.
        d.ncBoxHwnd = h;
        d.ncBoxHit = hit;
      }
      return 0;
    }
    case WM_NCLBUTTONUP: {
      const int hit = static_cast<int>(wParam);
      if (d.ncBoxHwnd == h && d.ncBoxHit == hit) {
        // Reset before sending, because the command can destroy the window or run further input
        // handling.
        d.ncBoxHwnd = nullptr;
        if (hit == HTCLOSE) SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lParam);
        if (hit == HTMINBUTTON) SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
        if (hit == HTMAXBUTTON) SendMessage(h, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
      }
      d.ncBoxHwnd = nullptr;
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && (w->style & WS_SYSMENU))
        SendMessage(h, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_NCMOUSEMOVE: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP: case WM_NCMOUSELEAVE: return 0;
    case WM_SYSCOMMAND: return SysCommand(w, wParam);
    case WM_GETMINMAXINFO: return 0;
    case WM_ENTERSIZEMOVE: case WM_EXITSIZEMOVE: case WM_MOVING: case WM_SIZING: return 0;
    default: *handled = false; return 0;
  }
}

}  // namespace platform::win

using namespace platform::win;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  bool handled = false;
  const LRESULT nc = DefNonClient(w, msg, wParam, lParam, &handled);
  if (handled) return nc;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // A name that is really a small resource number must not be read as a string pointer.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      NotifyBackend(w, kChangeText);
      if (HasCaption(w->style)) w->ncPaintPending = true;
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lParam);
      const int size = static_cast<int>(wParam);
      if (!buf || size <= 0) return 0;
      // The buffer size includes the terminator: with size 5 and the text "Window", four
      // characters and a null are written and 4 is returned.
      const int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
      std::wmemcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_ERASEBKGND: {
      HBRUSH b = w->classBrush;
      if (!b) return 0;
      // A class brush may be a system colour index plus one instead of a handle, so a value of 6
      // selects colour 5.
      const auto v = reinterpret_cast<std::uintptr_t>(b);
      if (v > 0 && v <= 31) b = GetSysColorBrush(static_cast<int>(v) - 1);
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      return 1;
    }
    case WM_PAINT: {
      // The empty BeginPaint and EndPaint pair validates the update region; without it WM_PAINT
      // would keep coming.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!(wp->flags & SWP_NOSIZE) && w->IsTopLevel() && (w->style & (WS_THICKFRAME | WS_CAPTION)) &&
          !w->minimized && !w->maximized)
        ClampSize(w, wp->cx, wp->cy);
      return 0;
    }
    // WM_SIZE and WM_MOVE are generated here, so a window that handles this message without
    // passing it on does not get them from this procedure.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!(wp->flags & SWP_NOSIZE)) {
        const UINT type = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      // The WM_SIZE handler may have destroyed the window, so IsWindow is checked before w is read
      // again.
      if (!(wp->flags & SWP_NOMOVE) && IsWindow(hwnd))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) {
        bool inside = false;
        // Walks up from the focused window; if the focus is already on this window or a
        // descendant, it is left there.
        for (Wnd* f = FromHandle(GetFocus()); f; f = f->parent)
          if (f == w) inside = true;
        if (!inside) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (w->IsChild()) return SendMessage(w->parent->handle, msg, wParam, lParam);
      return 0;
    case WM_SETCURSOR: {
      // The parent chain is asked first, and a nonzero answer stops the child from replacing the
      // cursor.
      if (w->IsChild() && SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The hit code is a signed low word; the cast keeps negative codes negative.
      SetCursorFor(w, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
      return FALSE;
    }
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam says that Alt is held, so F4 alone does not close the window.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        Wnd* top = TopLevelOf(w);
        if (top) SendMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_CTLCOLOREDIT: return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_CTLCOLORSTATIC: case WM_CTLCOLORDLG: case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_MOUSEACTIVATE: return 1;
    default: return 0;
  }
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: {
      RECT r{};
      GetWindowRect(GetDesktopWindow(), &r);
      return r.right - r.left;
    }
    case SM_CYSCREEN: {
      RECT r{};
      GetWindowRect(GetDesktopWindow(), &r);
      return r.bottom - r.top;
    }
    case SM_CYFULLSCREEN: {
      RECT r{};
      SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
      // Work area height less one caption: 1040 gives 1018.
      return r.bottom - r.top - platform::win::kCaption;
    }
    case SM_CYCAPTION: return platform::win::kCaption;
    case SM_CYSMCAPTION: return platform::win::kSmallCaption;
    case SM_CXBORDER: case SM_CYBORDER: return platform::win::kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return platform::win::kFixedFrame;
    case SM_CXFRAME: case SM_CYFRAME: return platform::win::kSizeFrame;
    case SM_CXEDGE: case SM_CYEDGE: return platform::win::kEdge;
    case SM_CXSIZE: case SM_CYSIZE: return platform::win::kBox;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CYMENU: return 19;
    case SM_CXMAXIMIZED: {
      RECT r{};
      SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
      return r.right - r.left + 2 * platform::win::kSizeFrame;
    }
    case SM_CYMAXIMIZED: {
      RECT r{};
      SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
      return r.bottom - r.top + 2 * platform::win::kSizeFrame;
    }
    default: return 0;
  }
}

// Only the work area query is supported, and out must point to a RECT. Without a backend, 40
// pixels are kept free at the bottom of the desktop, so a height of 1080 gives 1040.
BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT) {
  if (action != SPI_GETWORKAREA || !out) return FALSE;
  if (Backend* b = Desk().backend) {
    *static_cast<RECT*>(out) = b->WorkArea();
  } else {
    RECT s{};
    GetWindowRect(GetDesktopWindow(), &s);
    *static_cast<RECT*>(out) = RECT{0, 0, s.right, s.bottom - 40};
  }
  return TRUE;
}

// Reverses the WM_NCCALCSIZE calculation: a 300 x 200 client with a sizing frame and normal
// caption needs a 308 x 230 window. The menu argument is ignored, so no menu height is added.
BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL, DWORD exStyle) {
  if (!r) return FALSE;
  const RECT ins = StandardInsets(style, exStyle);
  r->left -= ins.left;
  r->top -= ins.top;
  r->right += ins.right;
  r->bottom += ins.bottom;
  return TRUE;
}
