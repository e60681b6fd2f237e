#include "kalyra/bars/TopBarModel.h"

#include "kalyra/bars/ButtonRow.h"

TopBarLayout LayOutTopBar(int cx, const TopBarSkinSizes& sizes) {
  TopBarLayout l;
  l.slider = CRect(CPoint(70, 4), CSize(sizes.track.cx + 50, sizes.thumbHeight + 2));
  const int h = sizes.button.cy;
  // Where the bar is too narrow for the skin's buttons, they share the room right of the slider
  // instead of sliding under it (where they could not be clicked).
  const ButtonRow row = FitButtonRow(cx, l.slider.right + 4, kTopBarToolCount, sizes.button.cx, 10);
  for (int i = 0; i < kTopBarToolCount; ++i) {
    const int left = row.first + i * row.step;
    l.buttons[i] = CRect(left, 3, left + row.width, 3 + h);
  }
  return l;
}
