// The stacked-layer strength slider shared by the eyeliner, eyelash and lip gloss: a template
// comes as four stacked pictures, and the slider position v (0..100) shows the first n of them,
// the last one faded: n = 1 for v <= 24, 2 up to 49, 3 up to 74, else 4, and the last picture's
// alpha percent a = (v x 100 - 2500 x (n - 1)) / 25, 0 to 96 within a band and 100 at v = 100.
#pragma once
#include <memory>

#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
}
struct MakeupLayer;

inline constexpr int kStackedPictureCount = 4;

// Positions outside 0..100 count as the nearest end.
int StackedLayerCount(int position);
int StackedTopAlpha(int position);

// The four working copies and their untouched sources of one template, and the count of copies
// in use.
struct StackedPictures {
  std::unique_ptr<Gdiplus::Bitmap> layerImages[kStackedPictureCount];
  std::unique_ptr<Gdiplus::Bitmap> layerSources[kStackedPictureCount];
  int layerCount = 2;

  StackedPictures();
  ~StackedPictures();
  void Release();

  // Every copy again a clone of its source (so each step starts from the untouched pictures), the
  // count and the top copy's alpha from the position, and the first n copies drawn in order over
  // a new transparent bitmap of the first copy's size; the caller owns it. Null without a first
  // copy (or source) of some size.
  Gdiplus::Bitmap* Compose(int position);
};

// The eye finish: every pixel of the composite takes the colour (COLORREF, red in the low byte)
// with its own alpha; slot 0 gets clones of it as image and source, slot 1 the left-right mirror
// of slot 0's new image. The composite stays the caller's (it holds the mirror afterwards).
void FinishEyeStack(Gdiplus::Bitmap* composite, COLORREF color, MakeupLayer& left, MakeupLayer& right);
