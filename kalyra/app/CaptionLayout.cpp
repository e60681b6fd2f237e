/*
 * Computes the geometry and the decisions of the self-drawn caption as functions of sizes, points
 * and placements, without touching a window. The rectangles from LayoutCaption feed both the press
 * and the release decision, so both must be given the layout for the current window width. The one
 * state kept between calls is in FillToggle, which remembers the placement to return to.
 */
#include "kalyra/app/CaptionLayout.h"

#include <algorithm>
#include <cmath>
#include "kalyra/ui/SkinButton.h"
#include "platform/gdiplus/Gdiplus.h"

CaptionLayout LayoutCaption(const SkinImages& skin, int W) {
  CaptionLayout l;
  const int closeW = SkinWidth(skin.close_normal), restoreW = SkinWidth(skin.restore_normal),
            minW = SkinWidth(skin.minimize_normal);
  l.close = CRect(W - closeW - 10, 3, W - 10, 3 + SkinHeight(skin.close_normal));
  // The buttons are laid out from right to left, each one 3 pixels from its neighbour. With W 1200
  // and images 30 wide, close spans 1160 to 1190, restore 1127 to 1157 and minimise 1094 to 1124.
  l.restore = CRect(l.close.left - restoreW - 3, 3, l.close.left - 3, 3 + SkinHeight(skin.restore_normal));
  l.minimize = CRect(l.restore.left - minW - 3, 3, l.restore.left - 3, 3 + SkinHeight(skin.minimize_normal));
  const int bw = SkinWidth(skin.btn_blue), bh = SkinHeight(skin.btn_blue);
  for (int i = 5; i >= 0; --i) {
    // Index 0 is leftmost, and the last button ends 153 pixels before the right edge. With W 1200
    // and bw 40, button 5 starts at 1200 - 43 - 150 = 1007 and button 0 at 792.
    const int left = W - (6 - i) * (bw + 3) - 150;
    l.toolbar[static_cast<size_t>(i)] = CRect(left, 9, left + bw, 9 + std::max(bh - 5, 0));
  }
  const int stripH = SkinHeight(skin.bottom_17);
  const SkinImage marks[3] = {skin.pbbj_2, skin.pbbj_3, skin.pbbj_4};
  for (int i = 0; i < 3; ++i) l.ornaments[static_cast<size_t>(i)] = CPoint(W - 80 + 20 * i, (stripH - SkinHeight(marks[i])) / 2);
  return l;
}

CRect FrameInsets(const SkinImages& skin) {
  // The four values are widths and heights of the borders, not the corners of a rectangle.
  return CRect(SkinWidth(skin.main_left_08), SkinHeight(skin.top_02), SkinWidth(skin.main_right_11),
               SkinHeight(skin.bottom_17));
}

LRESULT FrameHitCode(LRESULT hit) {
  switch (hit) {
    case HTTOP: case HTTOPRIGHT: case HTMINBUTTON: case HTCLOSE: return HTCAPTION;
    default: return hit;
  }
}

CaptionPress DecideCaptionPress(LRESULT hit, CPoint p, int W, const CaptionLayout& l) {
  CaptionPress press;
  // The untouched result means that nothing happens: no action, no armed button and no default
  // handling.
  if (hit == HTCAPTION && p.x < W && p.y > 35 && p.y < 90) return press;
  for (int i = 0; i < 6; ++i)
    if (l.toolbar[static_cast<size_t>(i)].PtInRect(p)) {
      press.toolbar = i;
      return press;
    }
  if (l.restore.PtInRect(p)) press.armed = CaptionButton::Maximize;
  else if (l.close.PtInRect(p)) press.armed = CaptionButton::Close;
  else if (l.minimize.PtInRect(p)) press.armed = CaptionButton::Minimize;
  else press.defaultHandling = true;
  return press;
}

CaptionButton DecideCaptionRelease(CPoint p, CaptionButton pressedOn, const CaptionLayout& l) {
  CaptionButton at = CaptionButton::None;
  if (l.restore.PtInRect(p)) at = CaptionButton::Maximize;
  else if (l.close.PtInRect(p)) at = CaptionButton::Close;
  else if (l.minimize.PtInRect(p)) at = CaptionButton::Minimize;
  // A press on close that is released over minimise gives None, and so does a release where no
  // press was armed.
  return at == pressedOn ? at : CaptionButton::None;
}

bool InFillDoubleClickBand(CPoint p, int W) { return CRect(0, 0, W, 50).PtInRect(p); }

void ApplyFrameTrackLimits(MINMAXINFO* mmi, SIZE screen) {
  mmi->ptMinTrackSize = {kFrameMinWidth, kFrameMinHeight};
  mmi->ptMaxTrackSize = {screen.cx, screen.cy};
}

bool FillsWorkArea(int W, const RECT& workArea, bool zoomed) { return zoomed || W == workArea.right - workArea.left; }

WINDOWPLACEMENT FillToggle::Next(const WINDOWPLACEMENT& current, int W, const RECT& workArea, bool zoomed,
                                 UINT showCmd, UINT flags) {
  if (FillsWorkArea(W, workArea, zoomed)) {
    // The stored placement is kept after this return; the next fill overwrites it.
    if (stored) return savedPlacement;
    // Filling since it was made: nothing earlier to go back to but the plain window.
    WINDOWPLACEMENT plain = current;
    plain.showCmd = SW_SHOWNORMAL;
    plain.flags = 0;
    return plain;
  }
  savedPlacement = current;
  stored = true;
  // Starts as a copy so that the fields not set below keep their current values.
  maxPlacement = current;
  maxPlacement.rcNormalPosition = workArea;
  maxPlacement.showCmd = showCmd;
  maxPlacement.flags = flags;
  return maxPlacement;
}

bool CaptionTextNeedsShade(SkinImage strip, int y) {
  if (SkinWidth(strip) <= 0 || SkinHeight(strip) <= 0) return false;
  Gdiplus::Color c;
  // A row outside the strip reads the nearest edge row.
  const int row = std::clamp(y, 0, SkinHeight(strip) - 1);
  if (strip->GetPixel(static_cast<INT>(SkinWidth(strip) / 2), row, &c) != Gdiplus::Ok) return false;
  auto linear = [](BYTE v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // Relative luminance from linear colour values. Pure yellow gives 0.2126 + 0.7152 = 0.9278 and
  // gets the shade.
  const double luminance = 0.2126 * linear(c.GetR()) + 0.7152 * linear(c.GetG()) + 0.0722 * linear(c.GetB());
  // White on it would reach a contrast of about 2 or less.
  return luminance > 0.45;
}

int FrameStartHeight(int height, const CRect& insets, const RECT& workArea) {
  const int roomy = kPanelsClientHeight + insets.top + insets.bottom;
  const int available = static_cast<int>(workArea.bottom - workArea.top);
  // With insets of 90 and 10 the panels need 770: a height of 700 grows to 770 in a work area 1040
  // high, and to 728 in one 728 high.
  return std::max(height, std::min(roomy, available));
}
