// The arithmetic of the skinned dialog frame, apart from the window: where the frame pieces go,
// where the close button lies, which hit codes the frame reports and what a press on it does.
#pragma once
#include <vector>
#include "kalyra/ui/SkinImages.h"
#include "platform/core/Geometry.h"

// One image stretched into a rectangle (width or height -1: the image's own size).
struct FramePiece {
  SkinImage image;
  int x, y, width, height;
};

// The borders drawn straight on the window (left, right, bottom middle, bottom corners) for a
// window of W x H with a caption strip of height C.
std::vector<FramePiece> DialogBorderPieces(const SkinImages& skin, int W, int H, int C);
// The caption strip's pieces, drawn off-screen first (the caption text and close image follow).
std::vector<FramePiece> DialogCaptionPieces(const SkinImages& skin, int W, int C);

// The close button's hit rectangle in window coordinates for a proposed window width: 15 pixels
// from the right edge, from y 3 to the image's height + 4. A missing image gives an empty rectangle.
CRect DialogCloseRect(int proposedWidth, const Gdiplus::Image* closeImage);

// The system's minimise, maximise and close boxes are caption like the rest; other codes pass.
LRESULT DialogHitCode(LRESULT systemHit);

// A left press on the frame at q (window coordinates).
struct FramePress {
  bool sendClose = false;  // WM_CLOSE to the dialog first
  bool startMove = false;  // then the default handling (the caption move)
};
FramePress DialogFramePress(const CRect& closeRect, CPoint q, bool zoomed, int allowDrag);

// True when the pointer crossed the close button's edge between the two positions.
bool DialogCloseHoverCrossed(const CRect& closeRect, CPoint previous, CPoint now);
