// Which face an image button shows, apart from the window: normal, hover while the pointer rests
// over it, down while pressed. Each step answers whether the button must be redrawn.
#pragma once
#include "kalyra/ui/SkinImages.h"
#include "platform/core/Geometry.h"

struct ButtonFaces {
  SkinImage normalImage = nullptr;
  SkinImage hoverImage = nullptr;
  SkinImage downImage = nullptr;
  SkinImage currentImage = nullptr;
  int mouseOut = 1;
  // Nonzero: leaving keeps the face shown (hover or down) until the next hover or press.
  int keepPressed = 0;

  // All three or nothing; the normal face becomes current. Nothing is redrawn.
  bool SetImages(SkinImage normal, SkinImage hover, SkinImage down);
  bool Hover();
  bool Leave();
  bool Press();
  bool Release();
};

// Where the caption goes on a face: 3 pixels in from every side, one pixel right and down while
// pressed.
CRect ButtonCaptionRect(const CRect& item, bool pressed);
