// What the view paints, as bitmaps of the client's size: the photo with its makeup, edit marks,
// brush outline and palette button; and the compare view with the made-up photo left of a
// vertical split and the photo before makeup right of it. The window copies the result in one go.
#pragma once
#include <memory>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Pen;
}  // namespace Gdiplus

struct ViewPicture {
  int clientWidth = 0, clientHeight = 0;
  Gdiplus::Bitmap* workPhoto = nullptr;
  Gdiplus::Bitmap* makeupOverlay = nullptr;
  Gdiplus::Bitmap* editOverlay = nullptr;  // drawn when set
  CRect displayRect;
  // The brush outline: a circle in this square (empty: none), with this pen (null: none).
  CRect brushCircle;
  const Gdiplus::Pen* brushPen = nullptr;
  // The palette button's image (null: not shown) and where it goes.
  Gdiplus::Bitmap* paletteImage = nullptr;
  CRect paletteRect;
};

// Paints into buffer (the client's size) from a white background; false for another size.
bool PaintViewPicture(Gdiplus::Bitmap* buffer, const ViewPicture& picture);
// A new client-size bitmap painted; null for an empty client.
std::unique_ptr<Gdiplus::Bitmap> PaintViewPicture(const ViewPicture& picture);

struct ComparePicture {
  int clientWidth = 0, clientHeight = 0;
  Gdiplus::Bitmap* workPhoto = nullptr;
  Gdiplus::Bitmap* makeupOverlay = nullptr;
  Gdiplus::Bitmap* beforePhoto = nullptr;  // null: the right side stays white
  CRect displayRect;
  Gdiplus::Bitmap* handle = nullptr;  // the split handle image, or null
};

// Columns 0 to x - 1 show the made-up photo with the split line 4 pixels left of x, columns from
// x the photo before makeup; the handle straddles the split near the bottom. Null for an empty client.
std::unique_ptr<Gdiplus::Bitmap> PaintCompareSplit(const ComparePicture& picture, int x);
