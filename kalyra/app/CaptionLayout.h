// The main frame's self-drawn caption apart from the window: where its buttons lie for a window
// width, which hit codes it reports, what a press, a release and a double click on it do, the
// size limits and the fill toggle's placements.
#pragma once
#include <array>
#include "kalyra/ui/SkinImages.h"
#include "platform/win/WinDefs.h"

// Rectangles in window coordinates (origin at the window's top-left corner).
struct CaptionLayout {
  CRect close, restore, minimize;  // the maximise button shares the restore rectangle
  std::array<CRect, 6> toolbar;
  std::array<CPoint, 3> ornaments;  // pbbj_2 .. pbbj_4 in the bottom strip
};
CaptionLayout LayoutCaption(const SkinImages& skin, int windowWidth);

// White caption text gets a dark shade under it where the caption strip behind it is so light
// that white alone is hard to read (the yellow theme): the strip's pixel in the middle of row y.
bool CaptionTextNeedsShade(SkinImage strip, int y);

// The client area's insets from the window rectangle: the side borders, the caption strip and
// the bottom strip.
CRect FrameInsets(const SkinImages& skin);

// The top edge, the top-right corner and the platform's (invisible) minimise and close boxes act
// as caption, so that a press there drags instead of acting; other codes pass.
LRESULT FrameHitCode(LRESULT systemHit);

enum class CaptionButton { None, Maximize, Close, Minimize };

// What a left press in the non-client area does. The tip window is always hidden first.
struct CaptionPress {
  int toolbar = -1;                             // toolbar action to run, -1 none
  CaptionButton armed = CaptionButton::None;    // system button the press began on
  bool defaultHandling = false;                 // drag or resize as the platform does
};
// A press on the caption band from 36 to 89 pixels below the top never drags. A press on a
// toolbar or system button never starts a drag either (a drag loop would hold the pointer after a
// modal dialog the button runs).
CaptionPress DecideCaptionPress(LRESULT hit, CPoint p, int windowWidth, const CaptionLayout& layout);

// A release is a click on a system button only where the press began.
CaptionButton DecideCaptionRelease(CPoint p, CaptionButton pressedOn, const CaptionLayout& layout);

// A double click in the top 50 pixels toggles the fill (shown maximised).
bool InFillDoubleClickBand(CPoint p, int windowWidth);

// Tracking limits: at least 1140 x 700, at most the screen.
constexpr int kFrameMinWidth = 1140, kFrameMinHeight = 700;
void ApplyFrameTrackLimits(MINMAXINFO* mmi, SIZE screen);

// The feature panels' tools reach this far down the client area (the eyebrow panel's drawing tab).
constexpr int kPanelsClientHeight = 670;
// The height the window starts with: tall enough for the panels' tools where the work area has
// room (insets: the frame's strips), never taller than the work area and never shorter than height.
int FrameStartHeight(int height, const CRect& insets, const RECT& workArea);

// The fill toggle. Filling stores the current placement and applies one whose normal rectangle
// is the work area; the next toggle puts the stored placement back. A maximised frame counts as
// filling too, so a toggle from a double click also returns.
bool FillsWorkArea(int windowWidth, const RECT& workArea, bool zoomed);
struct FillToggle {
  WINDOWPLACEMENT savedPlacement{};
  WINDOWPLACEMENT maxPlacement{};
  bool stored = false;
  // The placement to apply next, from the current one.
  WINDOWPLACEMENT Next(const WINDOWPLACEMENT& current, int windowWidth, const RECT& workArea, bool zoomed,
                       UINT showCmd, UINT flags);
};
