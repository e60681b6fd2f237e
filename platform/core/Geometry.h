// POINT/SIZE/RECT and their class-library forms CPoint, CSize, CRect.
#pragma once
#include <algorithm>
#include "platform/core/WinTypes.h"

// Members start at zero, so a default-made point, size or rectangle is usable without further
// setup.
struct POINT { LONG x = 0; LONG y = 0; };
struct SIZE { LONG cx = 0; LONG cy = 0; };
struct RECT { LONG left = 0; LONG top = 0; LONG right = 0; LONG bottom = 0; };
using LPRECT = RECT*;
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const POINT& a, const POINT& b) { return !(a == b); }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const RECT& a, const RECT& b) { return !(a == b); }
using LPCRECT = const RECT*;

// CSize, CPoint and CRect add functions but no data to their bases, so converting one to its base
// loses nothing.
class CSize : public SIZE {
 public:
  CSize() = default;
  CSize(int w, int h) { cx = w; cy = h; }
};

class CPoint : public POINT {
 public:
  CPoint() = default;
  CPoint(int px, int py) { x = px; y = py; }
  // Not explicit, so a plain POINT can be given wherever a CPoint is expected.
  CPoint(const POINT& p) { x = p.x; y = p.y; }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  CPoint operator+(const POINT& o) const { return CPoint(x + o.x, y + o.y); }
  CPoint operator-(const POINT& o) const { return CPoint(x - o.x, y - o.y); }
  CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint& operator+=(const POINT& o) { x += o.x; y += o.y; return *this; }
  CPoint& operator-=(const POINT& o) { x -= o.x; y -= o.y; return *this; }
};

// Edges are stored as given: nothing orders them until NormalizeRect is called, and until then
// Width or Height may be negative.
class CRect : public RECT {
 public:
  CRect() = default;
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  // The size is added to the corner: (10, 20) with size 30 by 40 gives right 40 and bottom 60.
  CRect(POINT tl, SIZE s) { left = tl.x; top = tl.y; right = tl.x + s.cx; bottom = tl.y + s.cy; }
  CRect(POINT tl, POINT br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division drops the fraction toward zero, so edges 0 and 5 give 2, and -5 and 0 give
  // -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Empty means no area, null means all four edges are zero: (10, 10, 10, 10) is empty but not
  // null.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Right and bottom edges are outside the rectangle, as on the platform.
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  // Moves by the distance to the new corner, so the size stays: (10, 20, 40, 60) moved to (0, 5)
  // becomes (0, 5, 30, 45).
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void MoveToX(int x) { OffsetRect(x - left, 0); }
  void MoveToY(int y) { OffsetRect(0, y - top); }
  // Both sides move outward, so the width grows by twice dx and the height by twice dy. Negative
  // values shrink, which DeflateRect builds on.
  void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Empty intersection gives the all-zero rectangle and false, as on the platform.
  bool IntersectRect(const RECT& a, const RECT& b) {
    // The result is built in a local, so a or b may be this very rectangle. (0, 0, 10, 10) and (5,
    // 5, 20, 20) give (5, 5, 10, 10).
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    // Rectangles that merely touch, such as 0 to 10 and 10 to 20, have no area in common and count
    // as not intersecting.
    if (r.IsRectEmpty()) { SetRectEmpty(); return false; }
    *this = r;
    return true;
  }
  bool UnionRect(const RECT& a, const RECT& b) {
    const CRect ca(a), cb(b);
    // An empty operand is ignored, so its position does not stretch the result: all zeros joined
    // with (5, 5, 10, 10) gives (5, 5, 10, 10).
    if (ca.IsRectEmpty()) { *this = cb; }
    else if (cb.IsRectEmpty()) { *this = ca; }
    else SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
    // Reached with an empty result when both operands are empty; leftover edges are then cleared
    // to zero.
    if (IsRectEmpty()) { SetRectEmpty(); return false; }
    return true;
  }
  // Lets a CRect be passed directly as LPRECT; the callee then writes into this object, not a
  // copy.
  operator RECT*() { return this; }
  operator const RECT*() const { return this; }
};
