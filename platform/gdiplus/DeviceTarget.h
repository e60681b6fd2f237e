// How a Graphics made from a device context finds the pixels it draws on. The window layer owns
// device contexts; it installs a resolver that turns one into a target bitmap, an origin (where
// the context's (0, 0) lies in the bitmap) and the rectangle drawing is clipped to.
#pragma once
#include "platform/gdiplus/GdiplusTypes.h"

struct HDC__;
using HDC = HDC__*;

namespace Gdiplus {

class Bitmap;

struct DeviceTarget {
  Bitmap* bitmap = nullptr;
  Point origin;
  Rect clip;  // in bitmap pixels
};

using DeviceTargetResolver = bool (*)(HDC hdc, DeviceTarget* target);
void SetDeviceTargetResolver(DeviceTargetResolver resolver);
bool ResolveDeviceTarget(HDC hdc, DeviceTarget* target);

}  // namespace Gdiplus
