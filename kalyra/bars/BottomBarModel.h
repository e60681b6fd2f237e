// The bottom bar apart from its window: where the zoom slider and the eight buttons lie, the zoom
// buttons' steps inside the slider's range, and the rules of the whole-photo and compare modes.
#pragma once
#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/Geometry.h"

enum class BottomBarAction : unsigned {
  ZoomOut = 0,
  ZoomIn = 1,
  FrameFace = 2,
  Undo = 3,
  Redo = 4,
  ResetPhoto = 5,
  CompareBeforeAfter = 6,
  PreviewWholePhoto = 7,
};
inline constexpr int kBottomButtonCount = 8;
inline constexpr int kZoomMin = 30;
inline constexpr int kZoomMax = 400;
inline constexpr int kZoomButtonStep = 5;
inline constexpr int kZoomSliderStep = 10;

struct BottomBarSkinSizes {
  SIZE track{};   // "non2.png"
  int thumbHeight = 0;  // "non3.png"
  SIZE button{};  // "btn_white.png"
};

struct BottomBarLayout {
  CRect slider;
  CRect buttons[kBottomButtonCount];
};
// The layout for a client width cx: the slider at (35, 6), the zoom buttons beside it, the labelled
// buttons right-aligned with button 7 the rightmost.
BottomBarLayout LayOutBottomBar(int cx, const BottomBarSkinSizes& sizes);

// The zoom after a zoom button, never outside 30..400; other actions leave it.
int ZoomAfter(int zoom, BottomBarAction action);
// In the whole-photo view a press on the framing, compare or whole-photo button is ignored; any
// other press first restores the saved view.
bool PressIgnoredInWholePhoto(int button);
// The edit mode the compare button leaves: back to idle from the comparison, else the comparison.
inline EditMode CompareToggle(EditMode editMode) {
  return editMode == EditMode::Compare ? EditMode::Idle : EditMode::Compare;
}
