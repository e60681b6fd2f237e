/*
 * Computes the skinned dialog frame's geometry and mouse decisions from plain values, without
 * touching a window or keeping state. Piece lists are in drawing order, later pieces covering
 * earlier ones.
 */
#include "kalyra/ui/SkinnedFrame.h"

#include "kalyra/ui/SkinButton.h"
#include "platform/win/Windows.h"

// With C = 24 the side borders end at C + H - 30 = H - 6, exactly where the bottom pieces begin.
std::vector<FramePiece> DialogBorderPieces(const SkinImages& s, int W, int H, int C) {
  // The bottom middle runs past the right edge; the bottom right corner is drawn over it.
  return {
      {s.pop_left, 0, C, 6, H - 30},
      {s.pop_right, W - 6, C, 6, H - 30},
      {s.pop_bottom_m, 6, H - 6, W + 10, SkinHeight(s.pop_bottom_m)},
      {s.pop_bottom_l, 0, H - 6, SkinWidth(s.pop_bottom_l), SkinHeight(s.pop_bottom_l)},
      {s.pop_bottom_r, W - 6, H - 6, SkinWidth(s.pop_bottom_r), SkinHeight(s.pop_bottom_r)},
  };
}

std::vector<FramePiece> DialogCaptionPieces(const SkinImages& s, int W, int C) {
  // The middle ends at W - 4, two pixels under the right corner, which is drawn after it.
  return {
      {s.pop_top_l, 0, 0, SkinWidth(s.pop_top_l), C},
      {s.pop_top_m, 6, 0, W - 10, C},
      {s.pop_top_r, W - 6, 0, SkinWidth(s.pop_top_r), C},
  };
}

CRect DialogCloseRect(int proposedWidth, const Gdiplus::Image* closeImage) {
  const int w = SkinWidth(closeImage), h = SkinHeight(closeImage);
  if (w == 0 || h == 0) return CRect(proposedWidth - 15, 3, proposedWidth - 15, 3);
  // A 20 x 16 image in a 600 wide window gives (565, 3, 585, 20).
  return CRect(proposedWidth - w - 15, 3, proposedWidth - 15, h + 4);
}

LRESULT DialogHitCode(LRESULT hit) {
  return hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTCLOSE ? HTCAPTION : hit;
}

FramePress DialogFramePress(const CRect& closeRect, CPoint q, bool zoomed, int allowDrag) {
  FramePress press;
  press.sendClose = closeRect.PtInRect(q);
  // Independent of sendClose: a press on the close button can set both.
  press.startMove = !zoomed && allowDrag != 0;
  return press;
}

bool DialogCloseHoverCrossed(const CRect& closeRect, CPoint previous, CPoint now) {
  return closeRect.PtInRect(previous) != closeRect.PtInRect(now);
}
