// Window regions and layered windows (colour key, constant alpha, per-pixel alpha).
#include <cstring>
#include "platform/win/DcPixels.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

using namespace platform::win;

// Keeps a window's shape and translucency as plain fields on its Wnd: a region, a colour key, a
// constant alpha and a per-pixel flag. The setters store the values and then tell the backend
// through NotifyBackend; nothing is clipped or blended here. UpdateLayeredWindow also moves the
// window and copies new pixels into its surface first. It and SetLayeredWindowAttributes write the
// same fields, so the later call decides the look, and DescribeTopLevel reports the result.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // The window owns the region from here on, as on the platform.
  if (w->region && w->region != rgn) DeleteObject(w->region);
  w->region = rgn;
  NotifyBackend(w, kChangeRegion);
  if (redraw) {
    if (w->IsTopLevel()) InvalidateWindow(w, nullptr, true, true, true);
    else if (w->parent) InvalidateWindow(w->parent, &w->rect, true, true, false);
  }
  return 1;
}

// Copies into a region the caller has already created, because the window keeps ownership of its
// own handle.
int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->region || !rgn) return RGN_ERROR;
  return CombineRgn(rgn, w->region, nullptr, RGN_COPY);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  w->colorKey = key & 0xFFFFFF;
  // Without LWA_ALPHA the argument is ignored and 255 (opaque) is stored, so a window with only a
  // colour key doesn't turn translucent by accident.
  w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->layeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
  w->perPixelAlpha = false;
  NotifyBackend(w, kChangeLayered);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  if (key) *key = w->colorKey;
  if (alpha) *alpha = w->alpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}

// The source pixels are straight-alpha BGRA like every bitmap of the program.
BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dstPos, SIZE* size, HDC src, POINT* srcPos, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !w->IsTopLevel() || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  if (dstPos || size) {
    const int x = dstPos ? dstPos->x : w->rect.left, y = dstPos ? dstPos->y : w->rect.top;
    const int cx = size ? size->cx : w->rect.right - w->rect.left, cy = size ? size->cy : w->rect.bottom - w->rect.top;
    SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Moving or sizing can run window procedures that destroy the window, so the old pointer must
    // not be used past this point.
    if (!(w = FromHandle(hwnd))) return FALSE;
  }
  if (src) {
    DcPixels px;
    if (!LockDcPixels(src, &px)) return FALSE;
    Surface& s = *w->surface;
    const POINT sp = srcPos ? *srcPos : POINT{0, 0};
    for (int y = 0; y < s.height; ++y) {
      // With srcPos.y = -2 and a zero origin, rows 0 and 1 map to -2 and -1 and are skipped; row 2
      // reads source row 0. Skipped pixels keep what the surface held before.
      const int sy = sp.y + px.origin.y + y;
      if (sy < 0 || sy >= px.height) continue;
      for (int x = 0; x < s.width; ++x) {
        const int sx = sp.x + px.origin.x + x;
        if (sx < 0 || sx >= px.width) continue;
        std::memcpy(s.Row(y) + x * 4, px.row0 + sy * px.stride + sx * 4, 4);
      }
    }
    SurfaceTouched(w, RECT{0, 0, s.width, s.height});
  }
  // The layered state starts afresh here: a flag missing from this call is off, whatever an
  // earlier call had set.
  w->layeredFlags = 0;
  w->perPixelAlpha = false;
  w->alpha = 255;
  if ((flags & ULW_ALPHA) && blend) {
    w->layeredFlags |= LWA_ALPHA;
    w->alpha = blend->SourceConstantAlpha;
    w->perPixelAlpha = (blend->AlphaFormat & AC_SRC_ALPHA) != 0;
  }
  if (flags & ULW_COLORKEY) {
    w->layeredFlags |= LWA_COLORKEY;
    w->colorKey = key & 0xFFFFFF;
  }
  NotifyBackend(w, kChangeLayered);
  return TRUE;
}

bool platform::win::DescribeTopLevel(HWND topLevel, TopLevelView* out) {
  Wnd* w = FromHandle(topLevel);
  if (!w || !w->IsTopLevel() || !w->surface || !out) return false;
  // Points into the live surface, not at a copy.
  out->bgra = w->surface->Data();
  out->width = w->surface->width;
  out->height = w->surface->height;
  out->position = POINT{w->rect.left, w->rect.top};
  out->visible = w->Visible() && !w->minimized;
  out->layered = (w->exStyle & WS_EX_LAYERED) != 0;
  out->layeredFlags = w->layeredFlags;
  out->colorKey = w->colorKey;
  out->alpha = w->alpha;
  out->perPixelAlpha = w->perPixelAlpha;
  out->region = w->region;
  return true;
}
