// Input routing: the window under the pointer, hit codes, capture, confinement, hover and leave
// tracking, activation on press, double clicks, wheel, keys, typed text and cursors.
#include <algorithm>
#include <cstdlib>
#include "platform/win/Input.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
namespace {
// Turns raw pointer, button, wheel and key input into window messages, using state on the shared
// Desktop object. The input functions keep the pointer confined and stored in cursor; pointer
// events then go through Route, which picks a target, settles leave tracking, activation and
// double clicks, and posts the message. Hit tests, cursor setting and capture changes are sent
// synchronously instead, so a handler can change windows halfway through. While moveSize is set,
// moves and buttons drive that operation and are not routed. The global functions at the end read
// and change the same state.
constexpr std::uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;
constexpr int kHoverSlop = 2;  // the hover rectangle is 4 x 4 around where hovering started

// The point is relative to the window's top left corner, frame included, not to its client area.
bool RegionAllows(const Wnd* w, POINT windowPoint) {
  return !w->region || PtInRegion(w->region, windowPoint.x, windowPoint.y);
}

// A colour-keyed pixel of a layered window lets the pointer through, as on the platform.
bool KeyedThrough(const Wnd* top, POINT windowPoint) {
  if (!(top->exStyle & WS_EX_LAYERED) || !top->surface) return false;
  if (top->exStyle & WS_EX_TRANSPARENT) return true;
  if (!(top->layeredFlags & LWA_COLORKEY) || top->perPixelAlpha) return false;
  const Surface& s = *top->surface;
  // A point beyond the surface has no pixel to compare, so it falls through; this also keeps the
  // row read below in bounds.
  if (windowPoint.x < 0 || windowPoint.y < 0 || windowPoint.x >= s.width || windowPoint.y >= s.height) return true;
  // Pixels are four bytes wide with blue first, so x = 10 starts at byte 40 and red is px[2].
  const std::uint8_t* px = const_cast<Surface&>(s).Row(windowPoint.y) + static_cast<std::size_t>(windowPoint.x) * 4;
  return RGB(px[2], px[1], px[0]) == top->colorKey;
}

// Descends to the deepest child under the point and returns w itself if no child takes it. The
// first match in list order wins, so that order decides between overlapping siblings. A disabled
// child is skipped, which leaves the point to a sibling later in the list or to the parent.
Wnd* ChildAt(Wnd* w, POINT screen) {
  for (Wnd* c : w->children) {
    if (!c->Visible() || (c->style & WS_DISABLED)) continue;
    const RECT r = ScreenRect(c);
    if (!CRect(r).PtInRect(screen)) continue;
    if (!RegionAllows(c, POINT{screen.x - r.left, screen.y - r.top})) continue;
    return ChildAt(c, screen);
  }
  return w;
}

// Unlike ChildAt, this does not skip disabled windows, so Route can still find the popup that
// blocks them.
Wnd* WindowAt(POINT screen) {
  Desktop& d = Desk();
  for (Wnd* t : d.root->children) {
    if (!t->Visible() || t->minimized) continue;
    const RECT r = ScreenRect(t);
    if (!CRect(r).PtInRect(screen)) continue;
    const POINT wp{screen.x - r.left, screen.y - r.top};
    if (!RegionAllows(t, wp) || KeyedThrough(t, wp)) continue;
    // Inside the client area the pointer may be over a child.
    const POINT co = ClientOrigin(t);
    const RECT cr{co.x, co.y, co.x + t->client.right - t->client.left, co.y + t->client.bottom - t->client.top};
    return CRect(cr).PtInRect(screen) ? ChildAt(t, screen) : t;
  }
  return nullptr;
}

POINT Confine(POINT p) {
  Desktop& d = Desk();
  RECT s{};
  GetWindowRect(GetDesktopWindow(), &s);
  RECT c = d.clip ? *d.clip : s;
  // Right and bottom are exclusive: a clip from 100 to 200 allows 100 to 199. The inner max keeps
  // the upper bound from dropping below the lower one, which std::clamp requires.
  p.x = std::clamp<LONG>(p.x, c.left, std::max(c.left, c.right - 1));
  p.y = std::clamp<LONG>(p.y, c.top, std::max(c.top, c.bottom - 1));
  return p;
}

// A disabled ancestor disables everything below it. The walk stops at the window without a parent,
// whose own style is not tested, and null counts as enabled.
bool Disabled(Wnd* w) {
  for (; w && w->parent; w = w->parent)
    if (w->style & WS_DISABLED) return true;
  return false;
}

// The hit code of the window under the pointer without asking the window (used while captured).
int PassiveHit(Wnd* w, POINT screen) {
  // HTBORDER stands for any part of the frame, since the callers only tell client, frame and
  // outside apart.
  const POINT co = ClientOrigin(w);
  const RECT cr{co.x, co.y, co.x + w->client.right - w->client.left, co.y + w->client.bottom - w->client.top};
  if (CRect(cr).PtInRect(screen)) return HTCLIENT;
  return CRect(ScreenRect(w)).PtInRect(screen) ? HTBORDER : HTNOWHERE;
}

void UpdateTracking(Wnd* under, int hit) {
  Desktop& d = Desk();
  if (!d.trackHwnd || !(d.trackFlags & TME_LEAVE)) return;
  const bool nonClient = (d.trackFlags & TME_NONCLIENT) != 0;
  // Client and frame are tracked separately, so moving from the frame into the client area of the
  // same window also ends non-client tracking.
  const bool inside = under && under->handle == d.trackHwnd &&
                      (nonClient ? (hit != HTCLIENT && hit != HTNOWHERE) : hit == HTCLIENT);
  if (inside) return;
  const HWND h = d.trackHwnd;
  // Tracking is one-shot: the request, including any hover part, is gone once the leave is posted,
  // and the window must ask again.
  d.trackHwnd = nullptr;
  d.trackFlags = 0;
  PostMessage(h, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

void RestartHover(POINT screen) {
  Desktop& d = Desk();
  if (!d.trackHwnd || !(d.trackFlags & TME_HOVER)) return;
  // Small jitter keeps the deadline. With the anchor at x = 50, moving to 52 changes nothing,
  // while 53 becomes the new anchor and the wait starts over.
  if (std::abs(screen.x - d.hoverAnchor.x) > kHoverSlop || std::abs(screen.y - d.hoverAnchor.y) > kHoverSlop) {
    d.hoverAnchor = screen;
    d.hoverDue = NowMs() + d.hoverTime;
  }
}

// An event without a double-click form repeats its single message in the Dbl fields.
struct Kinds {
  UINT client, clientDbl, nc, ncDbl;
};

// Sends the pointer event `client` (a WM_ mouse message, its non-client twin in kind.nc) to
// the window under the pointer or the capture window.
void Route(const Kinds& kind, bool press, POINT screen, WPARAM extra = 0) {
  Desktop& d = Desk();
  Wnd* under = WindowAt(screen);
  Wnd* capture = FromHandle(d.capture);
  // Capture wins even when the pointer is over another window; under is still kept for leave
  // tracking.
  Wnd* target = capture ? capture : under;
  int hit = HTNOWHERE;
  if (!capture && under) {
    const HWND uh = under->handle;
    hit = static_cast<int>(SendMessage(uh, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
    // The window may have been destroyed while answering, so it is looked up again by handle.
    under = FromHandle(uh);
    // A transparent child (a static label) lets its parent take the pointer.
    while (under && hit == HTTRANSPARENT && under->IsChild()) {
      under = under->parent;
      hit = static_cast<int>(SendMessage(under->handle, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
      under = FromHandle(under->handle);
    }
    target = under;
  } else if (capture) {
    hit = HTCLIENT;
  }
  // Under capture hit is forced to HTCLIENT, which would hide a pointer resting on the frame, so
  // tracking gets a passive hit test. This runs before the null check so that moving onto empty
  // desktop still posts the leave.
  UpdateTracking(under, capture && under ? PassiveHit(under, screen) : hit);
  if (!target) return;
  if (Disabled(target)) {
    // A press on a window under a modal dialog brings the dialog forward instead.
    if (press) {
      Wnd* top = TopLevelOf(target);
      if (HWND popup = top ? GetWindow(top->handle, GW_ENABLEDPOPUP) : nullptr) SetActiveWindow(popup);
    }
    return;
  }
  const HWND th = target->handle;
  if (!capture) SendMessage(th, WM_SETCURSOR, reinterpret_cast<WPARAM>(th), MAKELPARAM(hit, kind.client));
  // The WM_SETCURSOR handler may have destroyed the target; the same check follows activation
  // below.
  if (!IsWindow(th)) return;
  if (press) {
    Wnd* top = TopLevelOf(target);
    if (top && top->handle != d.active && !(top->exStyle & WS_EX_NOACTIVATE)) {
      SetActiveWindow(top->handle);
      if (!IsWindow(th)) return;
    }
  }
  RestartHover(screen);
  // A captured window gets client messages wherever the pointer is, so its coordinates can be
  // negative or lie beyond the client area.
  const bool client = capture || hit == HTCLIENT;
  UINT msg = client ? kind.client : kind.nc;
  if (press) {
    const std::uint64_t now = NowMs();
    // lastPressMsg holds the single-press message, so a left press never pairs with a right one,
    // nor a client press with one on the frame. Exactly 500 ms and 2 pixels still count.
    const bool dbl = d.lastPressHwnd == th && d.lastPressMsg == msg && now - d.lastPressTime <= kDoubleClickMs &&
                     std::abs(screen.x - d.lastPressPoint.x) <= kDoubleClickSlop &&
                     std::abs(screen.y - d.lastPressPoint.y) <= kDoubleClickSlop;
    // Client double clicks need CS_DBLCLKS on the class; on the frame they are reported
    // regardless.
    const bool wantsDbl = !client || (target->classStyle & CS_DBLCLKS);
    if (dbl && wantsDbl) {
      msg = client ? kind.clientDbl : kind.ncDbl;
      // Forgetting the press makes a third quick one start afresh: down, double, down.
      d.lastPressHwnd = nullptr;
    } else {
      d.lastPressHwnd = th;
      d.lastPressMsg = msg;
      d.lastPressTime = now;
      d.lastPressPoint = screen;
    }
  }
  if (client) {
    POINT p = screen;
    ScreenToClient(th, &p);
    PostMessage(th, msg, KeyStateFlags() | extra, MAKELPARAM(p.x, p.y));
  } else {
    // Non-client messages carry the hit code and screen coordinates instead of key flags and
    // client coordinates.
    PostMessage(th, msg, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  }
}

const Kinds kMove{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_NCMOUSEMOVE};
// Rows are indexed by the numeric value of Button. WM_NULL makes a middle press on the frame a
// message without effect.
const Kinds kDown[3] = {{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK},
                        {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONDOWN},
                        {WM_MBUTTONDOWN, WM_MBUTTONDOWN, WM_NULL, WM_NULL}};
const Kinds kUp[3] = {{WM_LBUTTONUP, WM_LBUTTONUP, WM_NCLBUTTONUP, WM_NCLBUTTONUP},
                      {WM_RBUTTONUP, WM_RBUTTONUP, WM_NCRBUTTONUP, WM_NCRBUTTONUP},
                      {WM_MBUTTONUP, WM_MBUTTONUP, WM_NULL, WM_NULL}};

// Falls back from the focus window to the active one, passing over handles that are no longer
// valid.
HWND KeyTarget() {
  Desktop& d = Desk();
  if (IsWindow(d.focus)) return d.focus;
  if (IsWindow(d.active)) return d.active;
  return nullptr;
}
}  // namespace

namespace input {
void MouseMove(POINT screen) {
  Desktop& d = Desk();
  // Stored before anything is sent, so handlers that call GetCursorPos see the new position.
  d.cursor = Confine(screen);
  if (d.moveSize) {
    MoveSizeStep(d.cursor);
    return;
  }
  Route(kMove, false, d.cursor);
}

void MouseButton(Button button, bool down, POINT screen) {
  Desktop& d = Desk();
  // A press at a new position delivers the move first. The confined point is compared because
  // cursor holds confined points; a raw one outside the clip would look like a move each time.
  if (Confine(screen).x != d.cursor.x || Confine(screen).y != d.cursor.y) MouseMove(screen);
  const int b = static_cast<int>(button);
  // Recorded even if no window gets the event, so GetKeyState stays correct.
  d.buttons[b] = down;
  if (d.moveSize) {
    // Only releasing the left button ends the move or size; other button events are swallowed
    // meanwhile.
    if (b == 0 && !down) MoveSizeEnd();
    return;
  }
  Route(down ? kDown[b] : kUp[b], down, d.cursor);
}

void MouseWheel(int delta, POINT screen) {
  Desktop& d = Desk();
  if (Confine(screen).x != d.cursor.x || Confine(screen).y != d.cursor.y) MouseMove(screen);
  // The wheel goes to the focus window, which passes it up to its parents by default.
  const HWND target = KeyTarget();
  if (!target || Disabled(FromHandle(target))) return;
  PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(KeyStateFlags(), delta), MAKELPARAM(d.cursor.x, d.cursor.y));
}

void Key(int vk, bool down, wchar_t ch) {
  Desktop& d = Desk();
  if (vk < 0 || vk > 255) return;
  // The state changes before the target is checked, so a release is noted even when no window can
  // receive it.
  d.keys[vk] = down;
  const HWND target = KeyTarget();
  if (!target || Disabled(FromHandle(target))) return;
  // Releasing Alt has already cleared its state above, so vk is tested as well; otherwise that
  // release would go out as WM_KEYUP.
  const bool sys = d.keys[VK_MENU] && vk != VK_MENU ? true : vk == VK_MENU;
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // The low 32 bits are the platform's key data; the typed character rides above them for
  // TranslateMessage.
  std::uint64_t lp = 1 | (down ? 0 : 0xC0000000ull) | (d.keys[VK_MENU] ? (1ull << 29) : 0);
  // Pressing 'A' without Alt gives 0x4100000001. The cast to 32 bits unsigned comes first so that
  // no sign bits spread upwards.
  if (down && ch) lp |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(ch)) << 32;
  PostMessage(target, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(lp));
}

void Text(std::wstring_view text) {
  const HWND target = KeyTarget();
  if (!target || Disabled(FromHandle(target))) return;
  // Each wchar_t becomes its own WM_CHAR with a repeat count of 1; no key messages are posted and
  // the key state stays untouched.
  for (wchar_t c : text) PostMessage(target, WM_CHAR, static_cast<WPARAM>(c), 1);
}

// Tells whether input messages still wait in the queue, holding its mutex for the whole scan.
// Leave messages count too, since pointer moves post them.
bool Unhandled() {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> lock(d.queueMutex);
  for (const QueuedMessage& q : d.queue) {
    const UINT m = q.msg.message;
    if ((m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP) ||
        (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || m == WM_MOUSELEAVE || m == WM_NCMOUSELEAVE)
      return true;
  }
  return false;
}
}  // namespace input

}  // namespace platform::win

using namespace platform::win;

HWND WindowFromPoint(POINT screen) {
  Wnd* w = WindowAt(screen);
  return w ? w->handle : nullptr;
}

HWND SetCapture(HWND hwnd) {
  Desktop& d = Desk();
  const HWND old = IsWindow(d.capture) ? d.capture : nullptr;
  if (!IsWindow(hwnd)) return old;
  // Set before the old window is notified, so its handler already sees the new owner. Capturing
  // the same window again sends no notice.
  d.capture = hwnd;
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  Desktop& d = Desk();
  const HWND old = d.capture;
  // Cleared before the notice, so a handler that releases capture again finds none and does not
  // recurse.
  d.capture = nullptr;
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return IsWindow(Desk().capture) ? Desk().capture : nullptr; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme) return FALSE;
  Desktop& d = Desk();
  if (tme->dwFlags & TME_QUERY) {
    tme->hwndTrack = d.trackHwnd;
    tme->dwFlags = d.trackFlags;
    tme->dwHoverTime = d.hoverTime;
    return TRUE;
  }
  Wnd* w = FromHandle(tme->hwndTrack);
  if (!w) return FALSE;
  const DWORD kinds = tme->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (tme->dwFlags & TME_CANCEL) {
    if (d.trackHwnd == tme->hwndTrack) {
      // Cancels only the kinds named: dropping hover from a hover and leave request keeps the
      // leave. Once neither remains, the request is cleared.
      d.trackFlags &= ~(kinds & (TME_HOVER | TME_LEAVE));
      if (!(d.trackFlags & (TME_HOVER | TME_LEAVE))) { d.trackHwnd = nullptr; d.trackFlags = 0; }
    }
    return TRUE;
  }
  // Tracking a window the pointer is not over ends at once with a leave.
  Wnd* under = WindowAt(d.cursor);
  const bool nonClient = (kinds & TME_NONCLIENT) != 0;
  int hit = HTNOWHERE;
  // With a capture set, the window is judged by its rectangles alone.
  if (under == w) hit = d.capture ? PassiveHit(w, d.cursor) : DefaultHitTest(w, d.cursor);
  if (under == w && !nonClient && hit != HTCLIENT && w->client.right > w->client.left) {
    // The window may answer hit tests itself (a skinned frame); ask it.
    hit = static_cast<int>(SendMessage(w->handle, WM_NCHITTEST, 0, MAKELPARAM(d.cursor.x, d.cursor.y)));
  }
  const bool over = under == w && (nonClient ? hit != HTCLIENT : hit == HTCLIENT);
  if (!over) {
    if (kinds & TME_LEAVE) PostMessage(w->handle, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  // One window is tracked at a time. A request from another replaces the old one without a leave,
  // while repeated requests from the same window add up.
  if (d.trackHwnd != w->handle) d.trackFlags = 0;
  d.trackHwnd = w->handle;
  d.trackFlags |= kinds;
  if (kinds & TME_HOVER) {
    d.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
    d.hoverAnchor = d.cursor;
    d.hoverDue = NowMs() + d.hoverTime;
  }
  return TRUE;
}

BOOL ClipCursor(const RECT* r) {
  Desktop& d = Desk();
  if (r) {
    RECT s{};
    GetWindowRect(GetDesktopWindow(), &s);
    RECT c{};
    IntersectRect(&c, r, &s);
    // A rectangle that misses the screen shrinks to one pixel at its own corner, so the clip is
    // never empty.
    if (IsRectEmpty(&c)) c = RECT{r->left, r->top, r->left + 1, r->top + 1};
    d.clip = c;
    // Confine reads d.clip, so the new clip must be stored first. Going through MouseMove lets
    // windows see the jump as an ordinary move.
    const POINT inside = Confine(d.cursor);
    if (inside.x != d.cursor.x || inside.y != d.cursor.y) input::MouseMove(inside);
  } else {
    d.clip.reset();
  }
  if (d.backend) d.backend->CursorClipChanged(d.clip ? &*d.clip : nullptr);
  return TRUE;
}

BOOL GetClipCursor(RECT* r) {
  if (!r) return FALSE;
  Desktop& d = Desk();
  if (d.clip) *r = *d.clip;
  else GetWindowRect(GetDesktopWindow(), r);
  return TRUE;
}

BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  *p = Desk().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Takes the same path as real input, so the position is confined and moves, hover and leave
  // follow from it.
  input::MouseMove(POINT{x, y});
  return TRUE;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  // With an instance, resource 101 becomes 0x10065, which cannot collide with a stock number.
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  // Stock cursors keep their numbers; the program's own resources sit above 0x10000.
  return reinterpret_cast<HCURSOR>(instance ? 0x10000 + id : id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  Desktop& d = Desk();
  const HCURSOR old = d.currentCursor;
  // Setting the current cursor again returns early, which spares the backend a call on each
  // repeated WM_SETCURSOR.
  if (cursor == old) return old;
  d.currentCursor = cursor;
  if (d.backend) d.backend->CursorChanged(cursor);
  return old;
}

HCURSOR GetCursor() { return Desk().currentCursor; }

SHORT GetKeyState(int vk) {
  Desktop& d = Desk();
  bool down = false;
  if (vk == VK_LBUTTON) down = d.buttons[0];
  else if (vk == VK_RBUTTON) down = d.buttons[1];
  else if (vk >= 0 && vk < 256) down = d.keys[vk];
  // Only the high bit is reported, making the result negative while the key is down; the toggle
  // bit is never set.
  return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }
