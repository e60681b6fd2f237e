/*
 * Computes a tip's layout from its text and font size, and splits a rounded rectangle into plain
 * rectangles and corner pies.
 */
#include "kalyra/ui/TipLayout.h"

#include <algorithm>

TipLayout LayoutTip(const CString& t, int x, int y, int lineHeight, int fontSize) {
  TipLayout tip;
  tip.text = CString(L"        ") + t;
  // The indent counts too: 30 characters make 38 / 15 = 2 lines. A short text still gets one.
  tip.lines = std::max(1, tip.text.GetLength() / 15);
  tip.height = (lineHeight + 1) * tip.lines + 56;
  tip.width = (15 + 1) * fontSize + 66;
  tip.bubbleRect = CRect(20, 1, 20 + tip.width - 23, 1 + tip.height - 3);
  const int centre = tip.bubbleRect.left + tip.bubbleRect.Width() / 2;
  tip.linkRect = CRect(centre - 40, tip.bubbleRect.bottom - 30, centre + 40, tip.bubbleRect.bottom - 10);
  // The link covers the bottom 20 pixels of this rectangle. The 56 spare pixels in the height
  // leave 13 between the counted lines and the link.
  tip.textRect = CRect(tip.bubbleRect.left + 10, tip.bubbleRect.top + 10, tip.bubbleRect.left + 10 + tip.bubbleRect.Width() - 20,
                       tip.bubbleRect.top + 10 + tip.bubbleRect.Height() - 20);
  tip.windowPos = CPoint(x, y - 40);
  return tip;
}

RoundedRectPieces RoundedRect(int x0, int y0, int w, int h) {
  constexpr int d = 10, f = 14;
  RoundedRectPieces r;
  r.outline[0] = CRect(x0 + 5, y0, x0 + 5 + w - 10, y0 + h);
  r.outline[1] = CRect(x0, y0 + 5, x0 + 5, y0 + 5 + h - 10);
  r.outline[2] = CRect(x0 + w - 5, y0 + 5, x0 + w, y0 + 5 + h - 10);
  // Corners run top left, bottom right, top right, bottom left. GDI+ angles go clockwise from the
  // positive x axis, so 360 starts the bottom right quarter just as 0 would.
  r.outlinePies[0] = {x0, y0, d, 180.0f};
  r.outlinePies[1] = {x0 + w - d, y0 + h - d, d, 360.0f};
  r.outlinePies[2] = {x0 + w - d, y0, d, 270.0f};
  r.outlinePies[3] = {x0, y0 + h - d, d, 90.0f};
  r.fill[0] = CRect(x0 + 3, y0, x0 + 3 + w - 8, y0 + h);
  r.fill[1] = CRect(x0, y0 + 3, x0 + 7, y0 + 3 + h - 10);
  r.fill[2] = CRect(x0 + w - 7, y0 + 5, x0 + w, y0 + 5 + h - 10);
  r.fillPies[0] = {x0, y0, f, 180.0f};
  r.fillPies[1] = {x0 + w - f, y0 + h - f, f, 360.0f};
  r.fillPies[2] = {x0 + w - f, y0, f, 270.0f};
  r.fillPies[3] = {x0, y0 + h - f, f, 90.0f};
  return r;
}
