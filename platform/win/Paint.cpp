// The paint cycle: invalidation (with or without erase), WM_PAINT when nothing else waits,
// BeginPaint/EndPaint with WM_NCPAINT and WM_ERASEBKGND, UpdateWindow and RedrawWindow.
#include <algorithm>
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
HDC MakeWindowDc(HWND hwnd, bool wholeWindow, const RECT* paintClip);  // Gdi.cpp

namespace {
RECT ClientBounds(const Wnd* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither flag the parent's style decides, which is
// how InvalidateRect uses it by passing 0.
bool ChildrenFollow(const Wnd* w, UINT flags) {
  if (flags & RDW_ALLCHILDREN) return true;
  if (flags & RDW_NOCHILDREN) return false;
  return !(w->style & WS_CLIPCHILDREN);
}

void ValidateWindow(Wnd* w, const RECT* r, bool children) {
  if (!r) {
    w->updatePending = false;
    w->erasePending = false;
    w->update = RECT{};
  } else if (w->updatePending) {
    // The update area is kept as a rectangle: it goes only when r covers it.
    RECT u = w->update, cut{};
    IntersectRect(&cut, &u, r);
    // With u = {0,0,100,100} and r = {0,0,100,50}, cut differs from u, so the whole area stays
    // pending.
    if (EqualRect(&cut, &u)) {
      w->updatePending = false;
      w->erasePending = false;
      w->update = RECT{};
    }
  }
  if (!children) return;
  for (Wnd* c : w->children) {
    if (!r) { ValidateWindow(c, nullptr, true); continue; }
    // Moves r from this window's client coordinates to the child's. With r->left 50, c->rect.left
    // 30 and c->client.left 2 the result is 18.
    RECT cr{r->left - c->rect.left - c->client.left, r->top - c->rect.top - c->client.top,
            r->right - c->rect.left - c->client.left, r->bottom - c->rect.top - c->client.top};
    ValidateWindow(c, &cr, true);
  }
}

void UpdateNow(Wnd* w, bool children) {
  // The WM_PAINT handler may destroy the window, so the handle is kept and tested before w is used
  // again.
  const HWND h = w->handle;
  if (w->Visible() && (w->updatePending || w->ncPaintPending)) SendMessage(h, WM_PAINT, 0, 0);
  if (!children || !IsWindow(h)) return;
  // Handlers may add or destroy children while this loop runs. Handles are copied first and looked
  // up again one by one.
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Wnd* c = FromHandle(k)) UpdateNow(c, true);
}
}  // namespace

void InvalidateWindow(Wnd* w, const RECT* clientRect, bool erase, bool children, bool frame) {
  if (!w) return;
  ++Desk().invalidations;
  const RECT bounds = ClientBounds(w);
  RECT r{};
  if (clientRect) IntersectRect(&r, clientRect, &bounds);
  else r = bounds;
  if (!IsRectEmpty(&r)) {
    // The union is a bounding box: {0,0,10,10} and {90,90,100,100} give {0,0,100,100}, including
    // pixels nobody invalidated.
    if (w->updatePending) UnionRect(&w->update, &w->update, &r);
    else w->update = r;
    w->updatePending = true;
    // An erase request sticks until it is served or validated; a later call without erase does not
    // cancel it.
    w->erasePending = w->erasePending || erase;
  }
  // client is relative to the window's own corner, so a frame exists as soon as it differs from
  // the full window size.
  const bool hasFrame = w->client.left != 0 || w->client.top != 0 ||
                        w->client.right != w->rect.right - w->rect.left ||
                        w->client.bottom != w->rect.bottom - w->rect.top;
  if (frame && hasFrame) w->ncPaintPending = true;
  if (!children) return;
  // If clientRect lies outside the client area, r is empty and no child is hit.
  const RECT area = clientRect ? r : bounds;
  for (Wnd* c : w->children) {
    RECT hit{};
    if (!IntersectRect(&hit, &area, &c->rect)) continue;
    // A hit on the child's frame alone falls outside its client area. The recursive call clips it
    // to nothing but still marks the frame.
    RECT cr{hit.left - c->rect.left - c->client.left, hit.top - c->rect.top - c->client.top,
            hit.right - c->rect.left - c->client.left, hit.bottom - c->rect.top - c->client.top};
    InvalidateWindow(c, &cr, erase, true, true);
  }
}

// Searches depth first and tests a child before its descendants. w itself is not tested, and a
// hidden or minimized child hides its whole subtree from the search.
Wnd* FindPaintPending(Wnd* w) {
  for (Wnd* c : w->children) {
    if (!c->Visible() || c->minimized) continue;
    if (c->updatePending || c->ncPaintPending) return c;
    if (Wnd* inner = FindPaintPending(c)) return inner;
  }
  return nullptr;
}

}  // namespace platform::win

using namespace platform::win;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !ps) return nullptr;
  if (w->ncPaintPending) {
    w->ncPaintPending = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    // The WM_NCPAINT handler may have destroyed the window, so w is looked up again.
    if (!(w = FromHandle(hwnd))) return nullptr;
  }
  // The pending state is taken and cleared before WM_ERASEBKGND is sent, so an invalidation made
  // by that handler survives for the next paint.
  const RECT area = w->updatePending ? w->update : RECT{};
  const bool erase = w->erasePending;
  w->updatePending = false;
  w->erasePending = false;
  w->update = RECT{};
  *ps = PAINTSTRUCT{};
  ps->rcPaint = area;
  ps->hdc = MakeWindowDc(hwnd, false, &area);
  ps->fErase = TRUE;
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
  if (!platform::win::IsUiThread()) {
    // From a worker: the invalidation happens on the user-interface thread.
    const bool whole = r == nullptr;
    // The caller's rectangle may be gone when the posted call runs, so its value is captured, with
    // a flag to remember a null pointer. TRUE here means posted; the window has not been looked up
    // yet.
    const RECT copy = r ? *r : RECT{};
    platform::win::PostToUiThread([=] { InvalidateRect(hwnd, whole ? nullptr : &copy, erase); });
    return TRUE;
  }
  Wnd* w = hwnd ? FromHandle(hwnd) : Desk().root.get();
  if (!w) return FALSE;
  // A null window means every top-level window, whole and with its frame; r is ignored.
  if (!hwnd) {
    for (Wnd* t : w->children) InvalidateWindow(t, nullptr, erase != FALSE, true, true);
    return TRUE;
  }
  InvalidateWindow(w, r, erase != FALSE, ChildrenFollow(w, 0), false);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  RECT box{};
  // The region counts only through its bounding box.
  GetRgnBox(rgn, &box);
  return InvalidateRect(hwnd, &box, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* r) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  ValidateWindow(w, r, false);
  if (!r) w->ncPaintPending = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL erase) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (r) *r = w->updatePending ? w->update : RECT{};
  if (erase && w->updatePending && w->erasePending) {
    // Cleared before the send, so the following BeginPaint does not erase a second time. The
    // update area itself stays pending.
    w->erasePending = false;
    HDC dc = GetDC(hwnd);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
  }
  return w->updatePending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // Sends WM_PAINT directly, without waiting for the queue, and leaves the children alone.
  if (w->Visible() && (w->updatePending || w->ncPaintPending)) SendMessage(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags) {
  Wnd* w = hwnd ? FromHandle(hwnd) : Desk().root.get();
  if (!w) return FALSE;
  const bool children = ChildrenFollow(w, flags);
  RECT box{};
  const RECT* area = r;
  // A region takes precedence over r and is reduced to its bounding box.
  if (rgn) {
    GetRgnBox(rgn, &box);
    area = &box;
  }
  if (flags & RDW_INVALIDATE) {
    if (!hwnd) {
      for (Wnd* t : w->children) InvalidateWindow(t, nullptr, (flags & RDW_ERASE) != 0, true, true);
    } else {
      InvalidateWindow(w, area, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
    }
  }
  if (flags & RDW_VALIDATE) {
    ValidateWindow(w, area, children);
    if (flags & RDW_NOFRAME) w->ncPaintPending = false;
  }
  if (flags & RDW_UPDATENOW) {
    if (!hwnd) {
      std::vector<HWND> tops;
      for (Wnd* t : w->children) tops.push_back(t->handle);
      for (HWND t : tops)
        if (Wnd* tw = FromHandle(t)) UpdateNow(tw, true);
    } else {
      UpdateNow(w, children);
    }
  } else if ((flags & RDW_ERASENOW) && w->erasePending && hwnd) {
    // Only the background is drawn now; the update area stays pending for a later WM_PAINT.
    w->erasePending = false;
    HDC dc = MakeWindowDc(hwnd, false, &w->update);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
  }
  return TRUE;
}
