// Window objects behind HWND: classes, creation and destruction, the tree and z-order, styles,
// texts, geometry, showing, placement, activation, focus and properties.
#include <algorithm>
#include <cstring>
#include "platform/core/CString.h"
#include "platform/gdiplus/Image.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
namespace {
// Keeps the tree of windows behind the HWNDs and runs the calls that change it. Desk() holds the
// map from handle to Wnd, the root window and the focus, capture and active handles; top-level
// windows are the root's children, and a children list runs from top to bottom in z-order.
// Messages sent during a change may destroy the window, so the code looks the handle up again
// afterwards, and Keep holds the object meanwhile. Moving, sizing, showing and hiding mostly pass
// through SetWindowPos, which also tells the backend what changed.
std::uintptr_t g_nextHandle = 0x20000;  // above the desktop's own handle
std::function<void(HWND)> g_createHook;

// Steps the counter before use, so the first handle is 0x20004 and later ones only grow. A handle
// kept after its window is gone therefore finds nothing in the map, rather than a newer window.
HWND NewHandle() {
  g_nextHandle += 4;
  return reinterpret_cast<HWND>(g_nextHandle);
}

// Makes the lookup key for class and property names. Text is lower-cased, so lookups ignore case;
// a number passed in place of a name becomes text, for example 32770 turns into #32770. Null gives
// the empty key.
std::wstring ClassKey(LPCWSTR name) {
  if (!name) return L"";
  if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name));
  return ToLowerWide(std::wstring_view(name));
}

bool InBand(const Wnd* w, bool topmost) { return ((w->exStyle & WS_EX_TOPMOST) != 0) == topmost; }

// Leaves w->parent untouched, so the caller must insert w again, give it a new parent or drop it.
// Otherwise w could still climb to a parent that no longer lists it.
void RemoveFromSiblings(Wnd* w) {
  if (!w->parent) return;
  auto& c = w->parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

// Places w in its parent's z-order after `after` (null: top of its band; HWND_BOTTOM: bottom).
void PlaceInZOrder(Wnd* w, HWND after) {
  Wnd* p = w->parent;
  if (!p) return;
  // w leaves the list before the position is searched, so it cannot end up in it twice. If `after`
  // is w itself or a window with another parent, the search below fails and w goes to the top of
  // its band.
  RemoveFromSiblings(w);
  auto& c = p->children;
  if (after == HWND_BOTTOM) { c.push_back(w); return; }
  if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    Wnd* a = FromHandle(after);
    auto it = std::find(c.begin(), c.end(), a);
    // Index 0 is the topmost window, so directly below `after` means the slot behind it.
    if (it != c.end()) { c.insert(it + 1, w); return; }
  }
  // Top of its band: topmost windows stay above the others.
  const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  auto it = c.begin();
  // A normal top-level window steps over the topmost ones: put into [T1, T2, A], it lands at index
  // 2, between T2 and A. Child windows have no bands and go to index 0.
  if (!topmost && w->IsTopLevel()) {
    while (it != c.end() && InBand(*it, true)) ++it;
  }
  c.insert(it, w);
}

// Owned pop-ups stay above their owner.
void RaiseOwned(Wnd* owner) {
  if (!owner->IsTopLevel()) return;
  // Collected first, because the loop below takes windows out of the same children list and
  // inserts them again.
  std::vector<Wnd*> owned;
  for (Wnd* t : Desk().root->children)
    if (t->owner == owner->handle) owned.push_back(t);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    Wnd* o = *it;
    // A topmost window already stands above a normal owner; moving it next to that owner would
    // pull it out of its band.
    if (InBand(o, true) && !InBand(owner, true)) continue;
    RemoveFromSiblings(o);
    auto& c = owner->parent->children;
    c.insert(std::find(c.begin(), c.end(), owner), o);
    // Windows owned by o have to follow it to its new place.
    RaiseOwned(o);
  }
}

// The window moves first and its owned windows second, since they are inserted relative to the
// owner's new position. For a child window only the order among its siblings changes, and the
// backend is not told.
void BringToTop(Wnd* w) {
  PlaceInZOrder(w, HWND_TOP);
  RaiseOwned(w);
  if (w->IsTopLevel()) NotifyBackend(w, kChangeZOrder);
}

// Without a backend a fixed size is used, so default sizes and size limits can still be worked
// out.
SIZE ScreenSizeNow() {
  if (Backend* b = Desk().backend) return b->ScreenSize();
  return SIZE{1280, 800};
}

// Fills in default limits, lets the window change them in WM_GETMINMAXINFO, then forces cx and cy
// into the track sizes. The maximum size and position of the answer are not used here. The message
// may destroy the window, so the caller must check the handle before going on.
void ClampToTrackSize(Wnd* w, int& cx, int& cy) {
  MINMAXINFO mmi{};
  const SIZE screen = ScreenSizeNow();
  const RECT ins = StandardInsets(w->style, w->exStyle);
  mmi.ptMaxSize = {screen.cx + ins.left + ins.right, screen.cy + ins.left + ins.right};
  mmi.ptMaxPosition = {-ins.left, -ins.left};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mmi.ptMaxTrackSize = {screen.cx + 12, screen.cy + 12};
  SendMessage(w->handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // std::clamp requires that the low bound is not above the high one, and a window may answer with
  // a minimum above its maximum. With a minimum of 300 and a maximum of 200 both bounds become
  // 300.
  cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
  cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Decides whether creation applies the track limits. Children and pop-ups without border or
// caption keep exactly the size they asked for.
bool Resizable(const Wnd* w) {
  return w->IsTopLevel() && (w->style & (WS_THICKFRAME | WS_CAPTION)) != 0 && !w->minimized;
}

// Works from the top down, so a parent handling WM_DESTROY still finds its children. Forget later
// runs the other way, children first.
void SendDestroy(Wnd* w) {
  SendMessage(w->handle, WM_DESTROY, 0, 0);
  std::vector<Wnd*> kids = w->children;
  for (Wnd* c : kids)
    if (FromHandle(c->handle)) SendDestroy(c);
}

// Takes a window apart for good, its children before itself. After WM_NCDESTROY it clears what the
// desktop still holds for the handle: timers, mouse tracking, capture, focus, activation and a
// running move or resize. The last line may free the object, so a caller that still needs w must
// hold it through Keep.
void Forget(Wnd* w) {
  Desktop& d = Desk();
  std::vector<Wnd*> kids = w->children;
  for (Wnd* c : kids) {
    if (!FromHandle(c->handle)) continue;
    // Makes a DestroyWindow call from the child's own handlers return FALSE instead of starting a
    // second teardown.
    c->destroying = true;
    Forget(c);
  }
  SendMessage(w->handle, WM_NCDESTROY, 0, 0);
  const HWND h = w->handle;
  d.timers.erase(std::remove_if(d.timers.begin(), d.timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                 d.timers.end());
  if (d.trackHwnd == h) { d.trackHwnd = nullptr; d.trackFlags = 0; }
  if (d.capture == h) d.capture = nullptr;
  if (d.focus == h) d.focus = nullptr;
  if (d.active == h) d.active = nullptr;
  if (d.ncBoxHwnd == h) d.ncBoxHwnd = nullptr;
  if (d.moveSize && d.moveSize->hwnd == h) d.moveSize.reset();
  // The window owns its region, so the region is deleted along with it.
  if (w->region) { DeleteObject(w->region); w->region = nullptr; }
  ReleaseDcsOf(h);
  const bool top = w->IsTopLevel();
  RemoveFromSiblings(w);
  // From here on FromHandle treats the window as gone, even though its map entry still exists
  // while the backend is told.
  w->dead = true;
  if (top && d.backend) d.backend->WindowDestroyed(h);
  d.windows.erase(h);
}
}  // namespace

void SetCreateHook(std::function<void(HWND)> hook) { g_createHook = std::move(hook); }

// The root has no parent and so is not top-level itself; walks that look for a top-level window
// end with null there.
bool Wnd::IsTopLevel() const { return parent && parent == Desk().root.get(); }

// Starts with an empty bitmap, so image is set from the beginning and Resize has something to
// replace.
Surface::Surface() : image(std::make_unique<Gdiplus::Bitmap>(0, 0)) {}
Surface::~Surface() = default;

std::uint8_t* Surface::Data() { return image->PixelBytes(); }

// Builds a new bitmap and copies the shared top left part, so the content survives a change of
// size. It goes row by row because the old and the new rows differ in length: from 100x50 to 80x60
// it copies 50 rows of 320 bytes. Pointers taken from Data() before a change of size are invalid
// afterwards. Negative sizes count as 0.
void Surface::Resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width && h == height) return;
  auto next = std::make_unique<Gdiplus::Bitmap>(w, h);
  if (static_cast<int>(next->GetWidth()) != w) return;  // refused as too large: keep the old one
  const int cw = std::min(w, width), ch = std::min(h, height);
  for (int y = 0; y < ch; ++y)
    std::memcpy(next->PixelBytes() + static_cast<std::size_t>(y) * w * 4, Row(y), static_cast<std::size_t>(cw) * 4);
  image = std::move(next);
  width = w;
  height = h;
}

// Gives null for a null or unknown handle and for a window already marked dead. The pointer is
// borrowed: once a message has been sent it may point to a destroyed window, so look the handle up
// again or hold the window through Keep.
Wnd* FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& m = Desk().windows;
  auto it = m.find(hwnd);
  return it == m.end() || it->second->dead ? nullptr : it->second.get();
}

// Shares ownership, so the object outlives its removal from the map for as long as the result is
// held. Unlike FromHandle it does not look at dead; it keeps memory valid but does not tell
// whether the window still exists.
std::shared_ptr<Wnd> Keep(HWND hwnd) {
  auto& m = Desk().windows;
  auto it = m.find(hwnd);
  return it == m.end() ? nullptr : it->second;
}

// Climbs the parents to the root's direct child. Null gives null, and so does the root.
Wnd* TopLevelOf(Wnd* w) {
  while (w && w->parent && !w->IsTopLevel()) w = w->parent;
  return w && w->IsTopLevel() ? w : nullptr;
}

// A window's rect is measured from its parent's client area, so each ancestor below the root adds
// its own position and the offset of its client area. A child at (10, 20) in a window at (100, 50)
// whose client area starts at (8, 30) is at (118, 100) on the screen.
POINT ScreenOrigin(const Wnd* w) {
  POINT p{w->rect.left, w->rect.top};
  for (const Wnd* a = w->parent; a && a->parent; a = a->parent) {
    p.x += a->rect.left + a->client.left;
    p.y += a->rect.top + a->client.top;
  }
  return p;
}

// client is stored relative to the window's own top left corner, not to the parent or the screen.
POINT ClientOrigin(const Wnd* w) {
  POINT p = ScreenOrigin(w);
  return POINT{p.x + w->client.left, p.y + w->client.top};
}

RECT ScreenRect(const Wnd* w) {
  const POINT o = ScreenOrigin(w);
  return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

// The loop ends at the root, which has no parent, so true means that the whole chain was shown and
// none of it minimised. Null gives false. IsWindowVisible, by contrast, ignores minimising.
bool VisibleOnScreen(const Wnd* w) {
  for (; w && w->parent; w = w->parent)
    if (!w->Visible() || w->minimized) return false;
  return w != nullptr;
}

// Does nothing for null, for child windows and without a backend, so callers need not check these
// cases.
void NotifyBackend(Wnd* w, unsigned changes) {
  if (w && w->IsTopLevel() && Desk().backend) Desk().backend->WindowChanged(w->handle, changes);
}

// Call it once w is hidden, minimised or about to go. It acts only if w is the active window, so
// hiding a background window does not move the activation.
void ActivateAfterHide(Wnd* w) {
  Desktop& d = Desk();
  if (d.active != w->handle) return;
  // The owner takes over, else the next visible, enabled top-level window.
  Wnd* next = nullptr;
  if (Wnd* o = FromHandle(w->owner); o && o->Visible() && !o->minimized && !(o->style & WS_DISABLED)) next = o;
  if (!next)
    for (Wnd* t : d.root->children)
      if (t != w && t->Visible() && !t->minimized && !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_NOACTIVATE)) {
        next = t;
        break;
      }
  if (next) {
    // d.active still names w here, so SetActiveWindow sends w its deactivation messages.
    SetActiveWindow(next->handle);
  } else {
    // With no successor, the deactivation messages have to be sent from here. active is cleared
    // first, so handlers already see that no window is active.
    d.active = nullptr;
    SendMessage(w->handle, WM_NCACTIVATE, FALSE, 0);
    SendMessage(w->handle, WM_ACTIVATE, WA_INACTIVE, 0);
    if (d.focus) SetFocus(nullptr);
  }
}

}  // namespace platform::win

using namespace platform::win;

// Returns 0 for a missing name and for a name already registered, where the first registration
// stays as it is.
ATOM RegisterClass(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName) return 0;
  Desktop& d = Desk();
  const std::wstring key = ClassKey(wc->lpszClassName);
  if (d.classes.count(key)) return 0;
  d.classes[key] = *wc;
  // The caller's string may not outlive this call, so the name is copied and the stored class
  // points to the copy. classNames keeps the original spelling, while the key is lower-cased.
  d.classNames[key] = IS_INTRESOURCE(wc->lpszClassName) ? key : std::wstring(wc->lpszClassName);
  d.classes[key].lpszClassName = d.classNames[key].c_str();
  return static_cast<ATOM>(0xC000 + d.classes.size());
}

// Refuses while a live window still uses the class. The windows carry the name in its original
// spelling, hence the lower-casing before it is compared with the key.
BOOL UnregisterClass(LPCWSTR className, HINSTANCE) {
  Desktop& d = Desk();
  const std::wstring key = ClassKey(className);
  for (auto& [h, w] : d.windows)
    if (!w->dead && ToLowerWide(w->className) == key) return FALSE;
  return d.classes.erase(key) ? TRUE : FALSE;
}

// out may be null when the caller only asks whether the class exists.
BOOL GetClassInfo(HINSTANCE, LPCWSTR className, WNDCLASSW* out) {
  auto& c = Desk().classes;
  auto it = c.find(ClassKey(className));
  if (it == c.end()) return FALSE;
  if (out) *out = it->second;
  return TRUE;
}

// Puts a hidden window into the map and the tree, then sends the creation messages, and shows it
// last. The window can be refused or destroyed at several of these steps, and the result is then
// null. The order is the create hook, the size limits, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_SIZE and WM_MOVE.
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  Desktop& d = Desk();
  auto cls = d.classes.find(ClassKey(className));
  if (cls == d.classes.end()) return nullptr;
  Wnd* parentWnd = d.root.get();
  HWND owner = nullptr;
  // The parent argument has two meanings. A child needs it as its real parent; for other windows
  // it names the owner, and a child passed there is replaced by its top-level window.
  if (style & WS_CHILD) {
    parentWnd = FromHandle(parent);
    if (!parentWnd) return nullptr;
  } else if (parent) {
    Wnd* p = FromHandle(parent);
    if (!p) return nullptr;
    owner = TopLevelOf(p)->handle;
  }
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if (style & DS_MODALFRAME && !(style & WS_CHILD)) exStyle |= WS_EX_DLGMODALFRAME;

  // holder lives until this function returns, so w remains a valid pointer even when a handler
  // destroys the window. The FromHandle checks below only decide whether to go on.
  auto holder = std::make_shared<Wnd>();
  Wnd* w = holder.get();
  w->handle = NewHandle();
  w->className = d.classNames[cls->first];
  w->proc = cls->second.lpfnWndProc ? cls->second.lpfnWndProc : &DefWindowProc;
  w->classStyle = cls->second.style;
  w->classCursor = cls->second.hCursor;
  w->classBrush = cls->second.hbrBackground;
  // Turns a byte count into slots, with one to spare: 12 bytes with 8-byte slots give 12 / 8 + 1 =
  // 2. A negative count is taken as 0 and gives one slot.
  w->extra.assign(static_cast<std::size_t>(std::max(cls->second.cbWndExtra, 0)) / sizeof(LONG_PTR) + 1, 0);
  // The visible bit is held back until creation has succeeded. ShowWindow then sees a real change
  // from hidden to shown and sends its messages.
  const bool wantVisible = (style & WS_VISIBLE) != 0;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parentWnd;
  w->owner = owner;
  // For a child the menu argument carries the control id that GetDlgItem searches for.
  w->id = (style & WS_CHILD) ? static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menuOrId)) : 0;
  const SIZE screen = ScreenSizeNow();
  // CW_USEDEFAULT in x also replaces y, and in width also replaces height. On a 1280x800 screen
  // the default is 960x600 at (40, 40).
  if (x == CW_USEDEFAULT) { x = 40; y = 40; }
  if (width == CW_USEDEFAULT) { width = screen.cx * 3 / 4; height = screen.cy * 3 / 4; }
  w->rect = RECT{x, y, x + width, y + height};
  d.windows[w->handle] = holder;
  if (w->IsTopLevel()) {
    PlaceInZOrder(w, HWND_TOP);
    w->surface = std::make_unique<Surface>();
  } else {
    // A new child goes below its earlier siblings, so the list keeps the order of creation. A new
    // top-level window goes to the top of its band instead and gets its own surface.
    parentWnd->children.push_back(w);
  }
  const HWND h = w->handle;
  // The handle is already in the map and the tree here, so the hook can look the window up.
  if (g_createHook) g_createHook(h);

  // Reports the style as requested, WS_VISIBLE included, although w->style does not have that bit
  // yet.
  CREATESTRUCTW cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style), title,
                   className, exStyle};
  // The limits are applied before WM_NCCREATE, so the handlers of the creation messages read the
  // final size in cs.
  if (Resizable(w)) {
    int cx = width, cy = height;
    ClampToTrackSize(w, cx, cy);
    if (!FromHandle(h)) return nullptr;
    w->rect.right = w->rect.left + cx;
    w->rect.bottom = w->rect.top + cy;
    cs.cx = cx;
    cs.cy = cy;
  }
  if (w->surface) w->surface->Resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
  // Answering 0 here cancels the creation; for WM_CREATE below the answer that cancels is -1.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!FromHandle(h)) return nullptr;
  RECT r = w->rect;
  SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  if (!FromHandle(h)) return nullptr;
  // The handler turned r from the window's rectangle into that of its client area, still in the
  // parent's coordinates; it is stored relative to the window's corner. For a window at (100, 50)
  // the answer (108, 80, 492, 342) gives (8, 30, 392, 292). The maxima keep the area from turning
  // inside out when the frame is larger than the window.
  w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, std::max(r.left, r.right) - w->rect.left,
                   std::max(r.top, r.bottom) - w->rect.top};
  // The backend learns of the window once its geometry is known, but before WM_CREATE, whose
  // handler may already change the window and so cause further notices.
  if (w->IsTopLevel() && d.backend) d.backend->WindowCreated(h);
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!FromHandle(h)) return nullptr;
  // WM_SIZE carries the size of the client area and WM_MOVE the position of its corner, not those
  // of the outer window.
  SendMessage(h, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  const POINT co{w->rect.left + w->client.left, w->rect.top + w->client.top};
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(co.x, co.y));
  if (!FromHandle(h)) return nullptr;
  if (wantVisible) {
    if (w->IsTopLevel()) {
      ShowWindow(h, SW_SHOW);
    } else {
      w->style |= WS_VISIBLE;
      InvalidateWindow(w, nullptr, true, true, true);
    }
  }
  return FromHandle(h) ? h : nullptr;
}

// Owned windows go first, then the window is hidden, gives up activation, focus and capture, and
// only then gets WM_DESTROY and is forgotten. Returns FALSE for an unknown handle, for the root
// and for a window whose destruction is already under way.
BOOL DestroyWindow(HWND hwnd) {
  auto keep = Keep(hwnd);
  Wnd* w = FromHandle(hwnd);
  if (!w || w->destroying || w == Desk().root.get()) return FALSE;
  Desktop& d = Desk();
  // Set before the first message, so that a handler calling DestroyWindow again is turned away at
  // the top.
  w->destroying = true;
  if (w->IsTopLevel()) {
    // Holds handles, not pointers, because destroying one owned window can take others of the list
    // with it; a handle that is gone is simply refused.
    std::vector<HWND> owned;
    for (Wnd* t : d.root->children)
      if (t->owner == hwnd) owned.push_back(t->handle);
    for (HWND o : owned) DestroyWindow(o);
  }
  if (w->Visible()) {
    if (w->IsTopLevel()) {
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      w->style &= ~WS_VISIBLE;
      // A child has no surface of its own, so the area it covered in the parent must be repainted.
      RECT pr = w->rect;
      InvalidateWindow(w->parent, &pr, true, true, false);
    }
  }
  if (!FromHandle(hwnd)) return TRUE;
  if (w->IsTopLevel()) ActivateAfterHide(w);
  // Climbs from the focused window, so the focus is also taken away when a descendant of w has it.
  // The capture is handled in the same way below.
  for (Wnd* f = FromHandle(d.focus); f; f = f->parent)
    if (f == w) { SetFocus(nullptr); break; }
  for (Wnd* c = FromHandle(d.capture); c; c = c->parent)
    if (c == w) { ReleaseCapture(); break; }
  SendDestroy(w);
  if (FromHandle(hwnd)) Forget(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FromHandle(hwnd) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return Desk().root->handle; }

// A child answers with its parent, other windows with their owner, which may be null.
HWND GetParent(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (w->IsChild()) return w->parent->handle;
  return w->owner;
}

// Null means the desktop as the new parent. The style is not touched, so WS_CHILD is the caller's
// business, and w->rect keeps its numbers, which now count from the new parent's client area.
HWND SetParent(HWND child, HWND newParent) {
  Wnd* w = FromHandle(child);
  Wnd* p = newParent ? FromHandle(newParent) : Desk().root.get();
  if (!w || !p || w == p) return nullptr;
  // A window placed under itself or one of its own descendants would close the tree into a ring,
  // and the walks up the parents would not end.
  for (Wnd* a = p; a; a = a->parent)
    if (a == w) return nullptr;
  const HWND old = w->parent ? w->parent->handle : nullptr;
  const bool wasTop = w->IsTopLevel();
  RemoveFromSiblings(w);
  // The backend knows only top-level windows, so becoming a child looks like destruction to it,
  // and becoming top-level looks like creation.
  if (wasTop && Desk().backend) Desk().backend->WindowDestroyed(child);
  w->parent = p;
  if (w->IsTopLevel()) {
    PlaceInZOrder(w, HWND_TOP);
    if (!w->surface) w->surface = std::make_unique<Surface>();
    w->surface->Resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    if (Desk().backend) Desk().backend->WindowCreated(child);
  } else {
    p->children.insert(p->children.begin(), w);
    w->surface.reset();
  }
  InvalidateWindow(w, nullptr, true, true, true);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desk().root.get()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->handle;
    // First climbs the parents to the top-level window, then the owners to the first one that has
    // no live owner.
    case GA_ROOTOWNER: {
      Wnd* t = TopLevelOf(w);
      while (Wnd* o = FromHandle(t->owner)) t = o;
      return t->handle;
    }
    default: return nullptr;
  }
}

// Siblings are answered in z-order: GW_HWNDNEXT is the one below, GW_HWNDPREV the one above, and
// the ends of the list give null.
HWND GetWindow(HWND hwnd, UINT cmd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (Wnd* t : Desk().root->children)
      if (t->owner == hwnd && t->Visible() && !(t->style & WS_DISABLED)) return t->handle;
    return nullptr;
  }
  if (!w->parent) return nullptr;
  auto& s = w->parent->children;
  auto it = std::find(s.begin(), s.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST: return s.front()->handle;
    case GW_HWNDLAST: return s.back()->handle;
    case GW_HWNDNEXT: return it + 1 != s.end() ? (*(it + 1))->handle : nullptr;
    case GW_HWNDPREV: return it != s.begin() ? (*(it - 1))->handle : nullptr;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }

// Looks at direct children only. If several share an id, the one highest in z-order wins.
HWND GetDlgItem(HWND dialog, int id) {
  Wnd* w = FromHandle(dialog);
  if (!w) return nullptr;
  for (Wnd* c : w->children)
    if (c->id == id) return c->handle;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

// Deeper descendants count too, but a window is not its own child. The climb stops at the first
// window that is not a child, so owners are not followed.
BOOL IsChild(HWND parent, HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  for (; w && w->IsChild(); w = w->parent)
    if (w->parent->handle == parent) return TRUE;
  return FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  // The handles are copied because proc may create or destroy windows. Those destroyed meanwhile
  // are skipped, and new ones are not visited.
  std::vector<HWND> all;
  for (Wnd* t : Desk().root->children) all.push_back(t->handle);
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

namespace {
// Visits each child before that child's own children. The handle is looked up again after proc,
// which may have destroyed the window, and a false result passes up through the recursion to end
// the whole walk.
bool EnumChildren(Wnd* w, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->handle);
  for (HWND h : kids) {
    Wnd* c = FromHandle(h);
    if (!c) continue;
    if (!proc(h, lParam)) return false;
    if ((c = FromHandle(h)) && !EnumChildren(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Wnd* w = parent ? FromHandle(parent) : Desk().root.get();
  return w && EnumChildren(w, proc, lParam) ? TRUE : FALSE;
}

// Searches top-level windows from the top of the z-order and returns the first match. A null
// argument matches everything; the class ignores case, while the title must be exactly the same.
HWND FindWindow(LPCWSTR className, LPCWSTR title) {
  for (Wnd* t : Desk().root->children) {
    if (className && ToLowerWide(t->className) != ClassKey(className)) continue;
    if (title && t->text != title) continue;
    return t->handle;
  }
  return nullptr;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner);
    case GWLP_HINSTANCE: return 0;
    default:
      // Indexes from 0 up are byte offsets into the extra words. With 8-byte slots offset 8 means
      // slot 1, and the offsets 8 to 15 share it. Offsets beyond the end read as 0.
      if (index >= 0 && static_cast<std::size_t>(index) / sizeof(LONG_PTR) < w->extra.size())
        return w->extra[static_cast<std::size_t>(index) / sizeof(LONG_PTR)];
      return 0;
  }
}

// Returns the previous value; 0 can also mean that there is no such window. Only the stored value
// changes and no message is sent, so a new frame style reaches the client area only through a
// SetWindowPos with SWP_FRAMECHANGED.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      const DWORD was = w->style;
      w->style = static_cast<DWORD>(value);
      if ((was ^ w->style) & WS_VISIBLE) NotifyBackend(w, kChangeVisibility);
      break;
    }
    case GWL_EXSTYLE: {
      const DWORD was = w->exStyle;
      w->exStyle = static_cast<DWORD>(value);
      if ((was ^ w->exStyle) & WS_EX_LAYERED) {
        // A window that stops being layered drops its transparency settings, so they do not come
        // back if the style is set again later.
        if (!(w->exStyle & WS_EX_LAYERED)) { w->layeredFlags = 0; w->perPixelAlpha = false; }
        NotifyBackend(w, kChangeLayered);
      }
      break;
    }
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_ID: w->id = value; break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_HWNDPARENT: w->owner = reinterpret_cast<HWND>(value); break;
    default:
      if (index >= 0 && static_cast<std::size_t>(index) / sizeof(LONG_PTR) < w->extra.size())
        w->extra[static_cast<std::size_t>(index) / sizeof(LONG_PTR)] = value;
      break;
  }
  return old;
}

BOOL SetWindowText(HWND hwnd, LPCWSTR text) {
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Leaves an empty string in the buffer if the window does not answer WM_GETTEXT.
  buffer[0] = 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

int GetClassName(HWND hwnd, LPWSTR buffer, int size) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Cuts the name to leave room for the terminator: with a size of 4, Button becomes But and the
  // result is 3.
  const int n = std::min<int>(size - 1, static_cast<int>(w->className.size()));
  std::wmemcpy(buffer, w->className.data(), n);
  buffer[n] = 0;
  return n;
}

BOOL GetWindowRect(HWND hwnd, RECT* r) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !r) return FALSE;
  *r = w == Desk().root.get() ? w->rect : ScreenRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* r) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !r) return FALSE;
  *r = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !p) return FALSE;
  const POINT o = w == Desk().root.get() ? POINT{0, 0} : ClientOrigin(w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !p) return FALSE;
  const POINT o = w == Desk().root.get() ? POINT{0, 0} : ClientOrigin(w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

// Null stands for the screen. All points move by the distance between the two client origins: from
// (108, 80) to (8, 30) the shift is (100, 50), so (0, 0) becomes (100, 50). The result packs this
// shift with x in the low word, so 0 can mean an unknown window or simply no shift.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  Wnd* f = from ? FromHandle(from) : Desk().root.get();
  Wnd* t = to ? FromHandle(to) : Desk().root.get();
  if (!f || !t) return 0;
  const POINT fo = f == Desk().root.get() ? POINT{0, 0} : ClientOrigin(f);
  const POINT tp = t == Desk().root.get() ? POINT{0, 0} : ClientOrigin(t);
  const int dx = fo.x - tp.x, dy = fo.y - tp.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Asks the window with WM_WINDOWPOSCHANGING, recalculates the client area if needed, stores the
// new state, reports it with WM_WINDOWPOSCHANGED, then repaints and tells the backend. The first
// message may rewrite wp, so later steps must read wp and not the arguments.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto keep = Keep(hwnd);
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desk().root.get()) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // Values the flags tell it to ignore are replaced by the current ones, so the handler and the
  // comparisons below see real numbers.
  if (flags & SWP_NOMOVE) { wp.x = w->rect.left; wp.y = w->rect.top; }
  if (flags & SWP_NOSIZE) { wp.cx = w->rect.right - w->rect.left; wp.cy = w->rect.bottom - w->rect.top; }
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!FromHandle(hwnd)) return FALSE;
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  // Read only after the first message, since its handler may itself have moved the window.
  const RECT oldRect = w->rect;
  const RECT oldScreen = ScreenRect(w);
  const RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  const bool sized = wp.cx != oldRect.right - oldRect.left || wp.cy != oldRect.bottom - oldRect.top;
  const bool frame = (wp.flags & SWP_FRAMECHANGED) != 0;
  // The client area is relative to the window's corner, so a plain move leaves it unchanged and
  // needs no WM_NCCALCSIZE.
  RECT newClient = w->client;
  if (sized || frame) {
    NCCALCSIZE_PARAMS p{};
    // All three rectangles are in the parent's coordinates: the new window, the old window and the
    // old client area. The handler replaces the first with the new client area.
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = RECT{oldRect.left + w->client.left, oldRect.top + w->client.top, oldRect.left + w->client.right,
                     oldRect.top + w->client.bottom};
    p.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!FromHandle(hwnd)) return FALSE;
    const RECT& c = p.rgrc[0];
    newClient = RECT{c.left - newRect.left, c.top - newRect.top, std::max(c.left, c.right) - newRect.left,
                     std::max(c.top, c.bottom) - newRect.top};
  }
  w->rect = newRect;
  w->client = newClient;
  unsigned changes = 0;
  if (moved || sized) changes |= kChangeGeometry;
  if (!(wp.flags & SWP_NOZORDER)) {
    HWND after = wp.hwndInsertAfter;
    // The style bit must be right before PlaceInZOrder runs, because that is what it reads to find
    // the band.
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    PlaceInZOrder(w, after);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) RaiseOwned(w);
    changes |= kChangeZOrder;
  }
  bool shown = false, hidden = false;
  // Only a real change counts, so showing a window that is already shown causes no repaint and no
  // visibility notice.
  if ((wp.flags & SWP_SHOWWINDOW) && !w->Visible()) { w->style |= WS_VISIBLE; shown = true; }
  if ((wp.flags & SWP_HIDEWINDOW) && w->Visible()) { w->style &= ~WS_VISIBLE; hidden = true; }
  if (shown || hidden) changes |= kChangeVisibility;
  if (w->surface) w->surface->Resize(wp.cx, wp.cy);
  // Lets the receiver tell a real move or resize from a call that repeated the old values.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (!FromHandle(hwnd)) return TRUE;
  // A window that has just appeared is painted even with SWP_NOREDRAW. A top-level window that
  // only moved keeps its pixels in its surface, whereas a moved child has to be drawn again.
  if (!(wp.flags & SWP_NOREDRAW) || shown) {
    if (sized || frame || shown || (moved && !w->IsTopLevel())) InvalidateWindow(w, nullptr, true, true, true);
    if (!w->IsTopLevel() && (moved || sized || hidden)) {
      // Uncovered parts of the parent repaint.
      const POINT po = w->parent->parent ? ClientOrigin(w->parent) : POINT{0, 0};
      // oldScreen was taken before the change and is turned into the parent's client coordinates
      // here.
      RECT old{oldScreen.left - po.x, oldScreen.top - po.y, oldScreen.right - po.x, oldScreen.bottom - po.y};
      InvalidateWindow(w->parent, &old, true, true, false);
    }
  }
  if (changes) NotifyBackend(w, changes);
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // Activating also raises the window. Hidden, non-activating and child windows change only their
  // place in the z-order.
  if (w->IsTopLevel() && !(w->exStyle & WS_EX_NOACTIVATE) && w->Visible()) return SetActiveWindow(hwnd), TRUE;
  BringToTop(w);
  return TRUE;
}

namespace {
// Keeps the flags, which IsIconic and IsZoomed read, in step with the style bits, which
// GetWindowLongPtr returns. It does not move the window; that is left to the caller.
void SetState(Wnd* w, bool minimized, bool maximized) {
  w->minimized = minimized;
  w->maximized = maximized;
  w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | (minimized ? WS_MINIMIZE : 0) | (maximized ? WS_MAXIMIZE : 0);
  NotifyBackend(w, kChangeState);
}

// WM_SHOWWINDOW's reasons when an owner is minimised or restored.
constexpr LPARAM kParentClosing = 1, kParentOpening = 3;

// The shown windows a top-level window owns go and come back with it as it is minimised and
// restored (a palette strip beside the main window is not left on the desktop).
void HideOwned(Wnd* owner) {
  std::vector<HWND> owned;
  for (Wnd* t : Desk().root->children)
    if (t->owner == owner->handle && t->Visible()) owned.push_back(t->handle);
  for (HWND o : owned) {
    if (!FromHandle(o)) continue;
    SendMessage(o, WM_SHOWWINDOW, FALSE, kParentClosing);
    if (Wnd* t = FromHandle(o)) {
      // ShowWindow is avoided here: it would send the message with reason 0 and could move the
      // activation.
      SetWindowPos(o, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // Only windows that were visible get this mark, so ShowOwned does not bring up those that
      // were hidden beforehand.
      if ((t = FromHandle(o))) t->hiddenWithOwner = true;
    }
  }
}

void ShowOwned(Wnd* owner) {
  std::vector<HWND> owned;
  for (Wnd* t : Desk().root->children)
    if (t->owner == owner->handle && t->hiddenWithOwner) owned.push_back(t->handle);
  for (HWND o : owned) {
    Wnd* t = FromHandle(o);
    if (!t || !t->hiddenWithOwner) continue;
    t->hiddenWithOwner = false;
    SendMessage(o, WM_SHOWWINDOW, TRUE, kParentOpening);
    if (FromHandle(o))
      SetWindowPos(o, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Restore(Wnd* w) {
  if (!w->minimized && !w->maximized) return;
  const bool wasMinimized = w->minimized;
  // The state is cleared first, so that handlers of the messages from SetWindowPos already see a
  // normal window. SWP_FRAMECHANGED recalculates the client area even if the size happens to be
  // the same.
  SetState(w, false, false);
  const RECT n = w->normalRect;
  const HWND h = w->handle;
  SetWindowPos(h, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (wasMinimized && (w = FromHandle(h))) ShowOwned(w);
}

void Maximize(Wnd* w) {
  if (w->maximized) return;
  // While minimised, rect is only the parking place, and normalRect already holds the position to
  // return to.
  if (!w->minimized) w->normalRect = w->rect;
  SetState(w, false, true);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const RECT ins = StandardInsets(w->style, w->exStyle);
  MINMAXINFO mmi{};
  // The window is larger than the work area by the inset on every side, so its frame lies outside.
  // With a 1280x760 work area at (0, 0) and an inset of 8 this gives 1296x776 at (-8, -8).
  mmi.ptMaxSize = {work.right - work.left + 2 * ins.left, work.bottom - work.top + 2 * ins.left};
  mmi.ptMaxPosition = {work.left - ins.left, work.top - ins.left};
  const SIZE screen = ScreenSizeNow();
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mmi.ptMaxTrackSize = {screen.cx + 12, screen.cy + 12};
  // The window may choose another maximised size or position; the track sizes of its answer are
  // not applied here.
  SendMessage(w->handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  SetWindowPos(w->handle, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Minimize(Wnd* w) {
  if (w->minimized) return;
  // A maximised window saved its normal position when it was maximised, and its present rect must
  // not overwrite that.
  if (!w->maximized) w->normalRect = w->rect;
  const bool wasMax = w->maximized;
  SetState(w, true, false);
  w->maximized = false;
  (void)wasMax;
  const HWND h = w->handle;
  // Parks the window far off the screen; normalRect is what brings it back.
  SetWindowPos(h, nullptr, -32000, -32000, 160, 28, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // Owned windows are hidden before a successor is sought, so that ActivateAfterHide does not pick
  // one of them. The handle is looked up before both steps because messages were sent in between.
  if ((w = FromHandle(h))) HideOwned(w);
  if ((w = FromHandle(h))) ActivateAfterHide(w);
}
}  // namespace

// Returns whether the window was visible before, not whether the call succeeded. Hiding has its
// own branch; the other commands first change the state, then the visibility and finally the
// activation.
BOOL ShowWindow(HWND hwnd, int cmd) {
  auto keep = Keep(hwnd);
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desk().root.get()) return FALSE;
  // The program's own word about an owned window holds over its owner's minimising.
  w->hiddenWithOwner = false;
  const BOOL wasVisible = w->Visible() ? TRUE : FALSE;
  if (cmd == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!FromHandle(hwnd)) return wasVisible;
    Desktop& d = Desk();
    for (Wnd* f = FromHandle(d.focus); f; f = f->parent)
      if (f == w) {
        // A hidden child passes the focus to its parent. For a top-level window the change of
        // activation further down takes care of it.
        if (w->IsChild()) SetFocus(w->parent->handle);
        break;
      }
    for (Wnd* c = FromHandle(d.capture); c; c = c->parent)
      if (c == w) { ReleaseCapture(); break; }
    if (w->IsTopLevel()) ActivateAfterHide(w);
    return wasVisible;
  }
  if (!wasVisible) {
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!FromHandle(hwnd)) return FALSE;
  }
  // Size and state change while a hidden window is still hidden, so it appears at its final place.
  switch (cmd) {
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE:
      if (w->IsTopLevel()) Minimize(w);
      break;
    case SW_SHOWMAXIMIZED:
      if (w->IsTopLevel()) Maximize(w);
      break;
    case SW_SHOWNORMAL: case SW_RESTORE: case SW_SHOWDEFAULT:
      Restore(w);
      break;
    default: break;
  }
  if (!FromHandle(hwnd)) return wasVisible;
  if (!w->Visible())
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!FromHandle(hwnd)) return wasVisible;
  // Commands that minimise or say not to activate are left out, and so are child windows and those
  // with WS_EX_NOACTIVATE.
  const bool activate = w->IsTopLevel() && !w->minimized && !(w->exStyle & WS_EX_NOACTIVATE) &&
                        (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
                         cmd == SW_SHOWDEFAULT);
  if (activate) SetActiveWindow(hwnd);
  else if (w->IsTopLevel() && !wasVisible && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && !w->minimized)
    BringToTop(w);
  return wasVisible;
}

// All ancestors below the root must be shown as well. A minimised window still counts as visible
// here.
BOOL IsWindowVisible(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  for (; w && w->parent; w = w->parent)
    if (!w->Visible()) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && w->maximized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !wp) return FALSE;
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = 0;
  wp->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp->ptMinPosition = {-1, -1};
  wp->ptMaxPosition = {-1, -1};
  // For a minimised or maximised window this is the remembered position, so a saved placement can
  // be given back to SetWindowPlacement later.
  wp->rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !wp) return FALSE;
  const RECT n = wp->rcNormalPosition;
  switch (wp->showCmd) {
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE:
      ShowWindow(hwnd, static_cast<int>(wp->showCmd));
      // Set after ShowWindow, because Minimize stores the window's current rect in the same field.
      w->normalRect = n;
      break;
    case SW_SHOWMAXIMIZED:
      // Maximize returns at once if the flag is already set; clearing it makes the maximised
      // position be worked out afresh.
      if (w->maximized) SetState(w, false, false);
      SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
      ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      // Maximize does not save the position of a minimised window, so the requested one is stored
      // explicitly.
      w->normalRect = n;
      break;
    default:
      if (w->minimized || w->maximized) SetState(w, false, false);
      SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      if (wp->showCmd != SW_HIDE) ShowWindow(hwnd, static_cast<int>(wp->showCmd));
      else ShowWindow(hwnd, SW_HIDE);
      break;
  }
  return TRUE;
}

// Returns TRUE if the window was disabled before. When nothing changes, no WM_ENABLE is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    Desktop& d = Desk();
    // SetFocus refuses windows below a disabled one, so a focus already inside this window has to
    // be given up too.
    for (Wnd* f = FromHandle(d.focus); f; f = f->parent)
      if (f == w) { SetFocus(nullptr); break; }
    if (d.capture == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Takes a child as well and activates its top-level window; the result is the window that was
// active before. The old window hears of its deactivation first, then the new one is raised and
// told.
HWND SetActiveWindow(HWND hwnd) {
  Desktop& d = Desk();
  Wnd* w = TopLevelOf(FromHandle(hwnd));
  const HWND old = d.active;
  if (!w) return old;
  // A window that is already active is only raised and gets no messages.
  if (w->handle == old) {
    BringToTop(w);
    return old;
  }
  // Stored before the messages go out, so handlers that ask already see the new active window.
  d.active = w->handle;
  if (IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->handle));
  }
  if (!FromHandle(w->handle)) return old;
  BringToTop(w);
  SendMessage(w->handle, WM_NCACTIVATE, TRUE, 0);
  SendMessage(w->handle, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  return old;
}

HWND GetActiveWindow() { return IsWindow(Desk().active) ? Desk().active : nullptr; }
BOOL SetForegroundWindow(HWND hwnd) { return IsWindow(hwnd) ? (SetActiveWindow(hwnd), TRUE) : FALSE; }
HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND GetLastActivePopup(HWND owner) {
  Desktop& d = Desk();
  Wnd* a = FromHandle(d.active);
  // Climbs the owners from the active window. If the main window owns A, and A owns the active B,
  // asking for the main window returns B. When the active window does not belong to owner, owner
  // itself is the answer.
  for (Wnd* t = a; t; t = FromHandle(t->owner))
    if (t->owner == owner) return a->handle;
  return owner;
}

HWND SetFocus(HWND hwnd) {
  Desktop& d = Desk();
  const HWND old = IsWindow(d.focus) ? d.focus : nullptr;
  if (!hwnd) {
    d.focus = nullptr;
    if (d.backend && old) d.backend->FocusChanged(nullptr);
    if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Wnd* w = FromHandle(hwnd);
  if (!w || w == d.root.get()) return nullptr;
  // One disabled ancestor is enough to refuse the focus; the result is then null and nothing
  // changes.
  for (Wnd* a = w; a && a->parent; a = a->parent)
    if (a->style & WS_DISABLED) return nullptr;
  Wnd* top = TopLevelOf(w);
  if (top->handle != d.active) {
    SetActiveWindow(top->handle);
    if (!FromHandle(hwnd)) return old;
  }
  // Read again because the activation messages may have moved the focus already.
  const HWND prev = IsWindow(d.focus) ? d.focus : nullptr;
  if (prev == hwnd) return prev;
  d.focus = hwnd;
  if (d.backend) d.backend->FocusChanged(hwnd);
  if (prev) SendMessage(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The handler of WM_KILLFOCUS may have set the focus elsewhere; WM_SETFOCUS would then be out of
  // date.
  if (d.focus == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
  return prev;
}

HWND GetFocus() { return IsWindow(Desk().focus) ? Desk().focus : nullptr; }

// Keeps one entry per name, and a second call overwrites the value. Names ignore case through
// ClassKey. A value that is replaced is not freed, so that stays with the caller.
BOOL SetProp(HWND hwnd, LPCWSTR name, HANDLE value) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return FALSE;
  const std::wstring key = ClassKey(name);
  for (auto& [k, v] : w->props)
    if (k == key) { v = value; return TRUE; }
  w->props.emplace_back(key, value);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCWSTR name) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  const std::wstring key = ClassKey(name);
  for (auto& [k, v] : w->props)
    if (k == key) return v;
  return nullptr;
}

// Hands the value back so the caller can release what it stands for. Null can mean that the name
// was not set or that null was stored.
HANDLE RemoveProp(HWND hwnd, LPCWSTR name) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !name) return nullptr;
  const std::wstring key = ClassKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE v = it->second;
      w->props.erase(it);
      return v;
    }
  return nullptr;
}

HWND WindowFromPoint(POINT screen);  // Input.cpp

// Checks direct children from top to bottom, hidden ones included. A point outside the client area
// gives null, one inside it but on no child gives the parent. Children's rects are already in
// client coordinates, so the point needs no conversion.
HWND ChildWindowFromPoint(HWND parent, POINT client) {
  Wnd* w = FromHandle(parent);
  if (!w) return nullptr;
  const RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  if (!CRect(cr).PtInRect(client)) return nullptr;
  for (Wnd* c : w->children)
    if (CRect(c->rect).PtInRect(client)) return c->handle;
  return parent;
}
