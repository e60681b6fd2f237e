// The image-button record of windows that draw their own buttons: three faces, the one drawn now,
// where it lies in the owner's coordinates, an icon and a caption. It never frees its images.
#pragma once
#include "kalyra/ui/SkinImages.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

struct SkinButton {
  SkinImage normal = nullptr;
  SkinImage hover = nullptr;
  SkinImage down = nullptr;
  SkinImage current = nullptr;
  CRect rect;
  SkinImage icon = nullptr;
  CString text;
};

// Width and height of a skin image; a missing image (null or failed) measures 0 x 0.
inline int SkinWidth(const Gdiplus::Image* image) { return image ? static_cast<int>(image->GetWidth()) : 0; }
inline int SkinHeight(const Gdiplus::Image* image) { return image ? static_cast<int>(image->GetHeight()) : 0; }
