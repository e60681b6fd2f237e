/*
 * Computes where an image is drawn and converts between screen and image coordinates, with pure
 * functions that share no state. FitImageRect gives the first rectangle, the two zoom functions
 * derive later ones from its centre and a whole-number percent, and the point functions take the
 * rectangle's origin and the same percent. Hit testing and dragging work on plain coordinates.
 * Conversions to int truncate toward zero, so results can be a pixel off the exact value.
 */
#include "foundation/imaging/ViewGeometry.h"

CRect FitImageRect(const CRect& area, int imageWidth, int imageHeight) {
  const int rw = area.Width(), rh = area.Height();
  const int iw = imageWidth, ih = imageHeight;
  if (rw <= 0 || rh <= 0 || iw <= 0 || ih <= 0) return CRect(0, 0, 0, 0);
  CRect r;
  // Comparing aspect ratios finds the limiting side, here the height. An area of 1000 x 500 with a
  // 2000 x 2000 image gives top 10, bottom 490, width 480, left 260 and right 740.
  if (static_cast<double>(rh) / rw <= static_cast<double>(ih) / iw) {
    if (rh < ih) {
      r.top = static_cast<int>(rh * 0.02);
      r.bottom = static_cast<int>(rh * 0.98);
      const double w = rh * 0.96 * iw / ih;
      r.left = static_cast<int>((rw - w) / 2);
      r.right = static_cast<int>(w + r.left);
      return r;
    }
  } else if (rw < iw) {
    r.left = static_cast<int>(rw * 0.02);
    r.right = static_cast<int>(rw * 0.98);
    const double h = rw * 0.96 * ih / iw;
    r.top = static_cast<int>((rh - h) / 2);
    r.bottom = static_cast<int>(h + r.top);
    return r;
  }
  // Reached when the limiting side fits; the aspect comparison then guarantees that the other side
  // fits too.
  r.top = (rh - ih) / 2;
  r.bottom = r.top + ih;
  r.left = (rw - iw) / 2;
  r.right = r.left + iw;
  return r;
}

CRect ZoomRectAboutImagePoint(const CRect& display, const CRect& /*client*/, int imageWidth,
                              int imageHeight, int x, int y, int percent) {
  if (imageWidth <= 0 || imageHeight <= 0) return display;
  const int newWidth = imageWidth * percent / 100;
  const int newHeight = imageHeight * percent / 100;
  const double scale = static_cast<double>(display.Width()) / imageWidth;
  const int cx = (display.left + display.right) / 2;
  const int cy = (display.top + display.bottom) / 2;
  // The point's distance from the image centre times the change in scale is how far it would
  // drift. For a 200-wide image shown 1:1 from 0, zooming to 200 percent about x = 150 gives dx 50
  // and left -150, and -150 + 150 * 2 is again 150.
  const int dx = static_cast<int>((x - imageWidth / 2) * (percent / 100.0 - scale));
  const int dy = static_cast<int>((y - imageHeight / 2) * (percent / 100.0 - scale));
  CRect r;
  r.left = cx - newWidth / 2 - dx;
  r.top = cy - newHeight / 2 - dy;
  r.right = r.left + newWidth;
  r.bottom = r.top + newHeight;
  return r;
}

CRect CenterZoomedRect(const CRect& rect, const CRect& /*unused*/, int imageWidth,
                       int imageHeight, int percent) {
  const int newWidth = imageWidth * percent / 100;
  const int newHeight = imageHeight * percent / 100;
  const int cx = (rect.left + rect.right) / 2;
  const int cy = (rect.top + rect.bottom) / 2;
  const int left = cx - newWidth / 2, top = cy - newHeight / 2;
  return CRect(left, top, left + newWidth, top + newHeight);
}

CPoint ViewToImagePoint(int x, int y, int originX, int originY, int percent) {
  // A zero zoom has no image point; the origin's is the harmless answer.
  if (percent == 0) return CPoint(0, 0);
  return CPoint((x - originX) * 100 / percent, (y - originY) * 100 / percent);
}

// Going to the view and back can lose pixels: at 50 percent, image x 3 goes to view 1, which
// ViewToImagePoint turns into 2.
CPoint ImageToViewPoint(int x, int y, int originX, int originY, int percent) {
  return CPoint(originX + x * percent / 100, originY + y * percent / 100);
}

// The upper limits are exclusive, so an r of 0 or less matches nothing.
bool IsPointNear(int x, int y, int r, int pointX, int pointY) {
  return pointX >= x - r && pointX < x + r && pointY >= y - r && pointY < y + r;
}

// The drag is all or nothing: a move that touches or crosses an edge returns the starting
// rectangle, not one clamped to the edge.
CRect MoveRectInside(const CRect& rect, int startX, int startY, int endX, int endY,
                     const CRect& bounds) {
  CRect moved = rect;
  moved.OffsetRect(endX - startX, endY - startY);
  if (moved.left > bounds.left && moved.top > bounds.top && moved.right < bounds.right &&
      moved.bottom < bounds.bottom)
    return moved;
  return rect;
}
