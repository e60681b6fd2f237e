// The layer slots of a made-up photo: what the makeup operations build and the overlay draws.
// The slots own their layers and bitmaps.
#pragma once
#include <memory>

#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/core/Geometry.h"

struct MakeupSlots {
  MakeupSlots();
  ~MakeupSlots();
  MakeupSlots(const MakeupSlots&) = delete;
  MakeupSlots& operator=(const MakeupSlots&) = delete;

  // [0] is the image's left side, [1] its right.
  MakeupLayer lensLayer[2];
  MakeupLayer blushLayer[2];
  MakeupLayer lipLayer;
  MakeupLayer lipLayer2;                     // drawn instead of lipLayer while the inner lip outline is used
  std::unique_ptr<Gdiplus::Bitmap> lipHighlight;   // lip highlights stacked over the lip colour
  std::unique_ptr<Gdiplus::Bitmap> lipHighlight2;  // the stack before the pearl transparency
  MakeupLayer lipLinerLayer;
  MakeupLayer browLayer[2];
  MakeupLayer powderLayer[8];   // first layer of powder areas 1 to 7; index 0 unused
  MakeupLayer powderLayer2[8];  // second layer of the same areas
  MakeupLayer foundationLayer;
  POINT foundationOrigin{};  // photo position of the foundation image

  // Hand-painted features.
  PaintedLayerSet hairPaint;
  PaintedLayerSet eyeShadowPaint, blushPaint, lipsPaint;

  // Double-eyelid creases: [0] first, [1] second.
  std::unique_ptr<Gdiplus::Bitmap> eyelidLayer[2];
  std::unique_ptr<Gdiplus::Bitmap> eyelidSource[2];
  CRect eyelidLayerRect[2];  // where each layer lies on the photo
  CRect eyelidRects[2];      // the points' box, 10 pixels taller above
  int eyelidLayerVisible[2] = {0, 0};
};
