// Direct access to the pixels behind a DC, for drawing code outside GDI (the graphics library's
// Graphics over a DC): straight-alpha BGRA rows, the device origin of logical (0, 0) and the
// clip as rectangles, all in pixel coordinates of the target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/win/WinDefs.h"

namespace platform::win {
struct DcPixels {
  std::uint8_t* row0 = nullptr;  // row 0 of the target
  std::ptrdiff_t stride = 0;     // bytes from one row to the next (negative for bottom-up bitmaps)
  int width = 0;
  int height = 0;
  POINT origin{};                // where logical (0, 0) of the DC lies in the target
  std::vector<RECT> clip;        // drawable area in target pixels
};
// False for a DC that has nothing to draw into.
bool LockDcPixels(HDC dc, DcPixels* out);
// Whether a handle is a live DC or GDI object (wrappers of the class library forget dead ones).
bool IsLiveDc(HDC dc);
bool IsLiveGdiObject(HGDIOBJ obj);
// Reports what was drawn (target pixels) so that a window shows it.
void UnlockDcPixels(HDC dc, const RECT& touched);
}  // namespace platform::win
