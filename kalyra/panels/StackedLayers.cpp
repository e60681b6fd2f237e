/*
 * Turns a slider position into one picture. The position decides how many stacked pictures take
 * part and how strong the topmost is; Compose rebuilds the working copies from the sources, fades
 * that one and draws them bottom to top. FinishEyeStack then colours the result and fills the two
 * eye layers from it. The sources must be in place before Compose runs.
 */
#include "kalyra/panels/StackedLayers.h"

#include <algorithm>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

int StackedLayerCount(int position) {
  const int v = std::clamp(position, 0, 100);
  return v <= 24 ? 1 : v <= 49 ? 2 : v <= 74 ? 3 : 4;
}

int StackedTopAlpha(int position) {
  const int v = std::clamp(position, 0, 100);
  // Position 60 gives three pictures and (6000 - 5000) / 25 = 40 percent; position 25 gives (2500
  // - 2500) / 25 = 0, so a newly added picture starts invisible.
  return (v * 100 - 2500 * (StackedLayerCount(v) - 1)) / 25;
}

StackedPictures::StackedPictures() = default;
StackedPictures::~StackedPictures() = default;

void StackedPictures::Release() {
  for (int i = 0; i < kStackedPictureCount; ++i) {
    layerImages[i].reset();
    layerSources[i].reset();
  }
}

Gdiplus::Bitmap* StackedPictures::Compose(int position) {
  for (int i = 0; i < kStackedPictureCount; ++i) layerImages[i].reset(CloneWholeBitmap(layerSources[i]));
  Gdiplus::Bitmap* first = layerImages[0].get();
  if (!first || first->GetWidth() == 0 || first->GetHeight() == 0) return nullptr;
  layerCount = StackedLayerCount(position);
  Gdiplus::Bitmap* top = layerImages[layerCount - 1].get();
  if (top) CopyAlphaScaled(top, layerSources[layerCount - 1].get(), StackedTopAlpha(position));
  const INT w = static_cast<INT>(first->GetWidth()), h = static_cast<INT>(first->GetHeight());
  auto* composite = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics g(composite);
  for (int i = 0; i < layerCount; ++i)
    if (layerImages[i] && layerImages[i]->GetWidth() > 0) g.DrawImage(layerImages[i].get(), 0, 0, w, h);
  return composite;
}

void FinishEyeStack(Gdiplus::Bitmap* composite, COLORREF color, MakeupLayer& left, MakeupLayer& right) {
  if (!composite) return;
  FillBitmapColor(composite, GetRValue(color), GetGValue(color), GetBValue(color));
  left.image.reset();
  left.sourceImage.reset();
  left.image.reset(CloneWholeBitmap(composite));
  left.sourceImage.reset(CloneWholeBitmap(composite));
  right.image.reset();
  right.sourceImage.reset();
  // The mirror is written back into the composite, so the left clones must be taken before this
  // step and the right ones after it.
  MirrorHorizontal(composite, left.image.get());
  right.image.reset(CloneWholeBitmap(composite));
  right.sourceImage.reset(CloneWholeBitmap(composite));
}
