// The top bar apart from its window: its four tools, where the overall opacity slider and the tool
// buttons lie (the view scales its overlay by the slider: CKalyraView::ShowMakeupAtOpacity).
#pragma once
#include <memory>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

enum class TopBarTool : int { SeasonColorTest = 0, FacePosition = 1, Reshape = 2, PhotoEffects = 3 };
inline constexpr int kTopBarToolCount = 4;
inline constexpr int kOpacitySliderId = 3000;
inline constexpr int kOpacityAtStart = 70;
inline constexpr int kOpacitySliderStep = 5;

struct TopBarSkinSizes {
  SIZE track{};         // "non2.png"
  int thumbHeight = 0;  // "non3.png"
  SIZE button{};        // "btn_white2.png"
};

struct TopBarLayout {
  CRect slider;
  CRect buttons[kTopBarToolCount];
};
// The layout for a client width cx: the slider at (70, 4); the buttons 3 pixels from the top,
// right-aligned 10 pixels apart, button 3 the rightmost.
TopBarLayout LayOutTopBar(int cx, const TopBarSkinSizes& sizes);

