#include "kalyra/bars/TopBarModel.h"

#include <algorithm>

#include "kalyra/app/OverlayComposer.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

TopBarLayout LayOutTopBar(int cx, const TopBarSkinSizes& sizes) {
  TopBarLayout l;
  l.slider = CRect(CPoint(70, 4), CSize(sizes.track.cx + 50, sizes.thumbHeight + 2));
  const int w = sizes.button.cx, h = sizes.button.cy;
  for (int i = 0; i < kTopBarToolCount; ++i) {
    const int left = cx - (kTopBarToolCount - i) * (w + 10);
    l.buttons[i] = CRect(left, 3, left + w, 3 + h);
  }
  return l;
}

bool ScaleShownOverlay(Gdiplus::Bitmap*& shown, const Gdiplus::Bitmap* full, int percent) {
  if (!full) return false;
  if (!shown || shown->GetWidth() != full->GetWidth() || shown->GetHeight() != full->GetHeight()) {
    delete shown;
    shown = CloneWholeBitmap(full);
  }
  return ApplyOverlayOpacity(shown, full, std::clamp(percent, 0, 100));
}
