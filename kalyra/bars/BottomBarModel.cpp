#include "kalyra/bars/BottomBarModel.h"

#include "kalyra/bars/ButtonRow.h"

#include <algorithm>

BottomBarLayout LayOutBottomBar(int cx, const BottomBarSkinSizes& sizes) {
  BottomBarLayout l;
  l.slider = CRect(35, 6, 35 + sizes.track.cx + 50, 6 + sizes.thumbHeight + 2);
  l.buttons[0] = CRect(l.slider.left - 26, 5, l.slider.left - 1, 27);
  l.buttons[1] = CRect(l.slider.right + 5, 5, l.slider.right + 30, 27);
  l.buttons[2] = l.buttons[1];
  l.buttons[2].OffsetRect(32, 0);
  const int h = sizes.button.cy;
  // Too narrow a bar: the labelled buttons share the room right of the zoom buttons instead of
  // sliding under the slider (where they could not be clicked).
  const ButtonRow row = FitButtonRow(cx, l.buttons[2].right + 6, kBottomButtonCount - 3, sizes.button.cx, 10);
  for (int i = 3; i < kBottomButtonCount; ++i) {
    const int left = row.first + (i - 3) * row.step;
    l.buttons[i] = CRect(left, 5, left + row.width, 5 + h);
  }
  return l;
}

int ZoomAfter(int zoom, BottomBarAction action) {
  if (action == BottomBarAction::ZoomOut) zoom -= kZoomButtonStep;
  else if (action == BottomBarAction::ZoomIn) zoom += kZoomButtonStep;
  return std::clamp(zoom, kZoomMin, kZoomMax);
}

bool PressIgnoredInWholePhoto(int button) {
  return button == static_cast<int>(BottomBarAction::FrameFace) ||
         button == static_cast<int>(BottomBarAction::CompareBeforeAfter) ||
         button == static_cast<int>(BottomBarAction::PreviewWholePhoto);
}
