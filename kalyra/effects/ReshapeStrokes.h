// The expression reshape panel's thirteen sliders: their ranges, brush radii and groups, and the
// warp strokes each slider position means on a face model. Plain arithmetic, apart from the panel.
#pragma once
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"

namespace reshape {

constexpr int kSliderCount = 13;
constexpr int kFirstSliderId = 3190;  // slider k has control id 3190 + k
constexpr int kGroupCount = 9;

// One drag of picture content from (fromX, fromY) to (toX, toY).
struct WarpStrokeArgs {
  int fromX, fromY, toX, toY;
  bool operator==(const WarpStrokeArgs&) const = default;
};

int SliderMinimum(int slider);  // -5, or 0 for the nose-side slider (index 11)
int SliderMaximum(int slider);  // 5
int SliderRadius(int slider);   // brush radius: 15 for the eye width and brow sliders, else 35
// The group of a slider (0..8), and a group's sliders in their order (one or two).
int SliderGroup(int slider);
std::vector<int> GroupSliders(int group);

// The strokes of slider `slider` (0..12) at `position`, in the order they run. Every stroke has
// length 0 at position 0, so a release at 0 gives back the snapshot exactly.
std::vector<WarpStrokeArgs> SliderStrokes(int slider, int position, const LandmarkSet& landmarks,
                                          const ControlPointSet& controlPoints);

}  // namespace reshape
