/*
 * Repaints a photo's eyes in memory: the pixels are read into a packed copy, those inside each
 * eye's curve become dark or pale grey, and the copy is written back once both eyes are done.
 */
#include "kalyra/testing/PaintedEyes.h"

#include <memory>
#include <vector>

#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

std::array<POINT, 2> PaintEyes(Gdiplus::Bitmap* photo, const ControlPointSet& cp, Gaze gaze, int aside, int radius) {
  std::array<POINT, 2> iris{};
  PackedPixels p;
  if (!photo || !ReadPixels(photo, p)) return iris;
  for (int which = 0; which < 2; ++which) {
    const POINT* eye = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
    // The image's left eye has the nose on its right.
    const int towardsRight = gaze == Gaze::ImageRight || (gaze == Gaze::TowardsNose && which == 0) ? 1 : -1;
    // Corners at x 70 and 130 with `aside` 10 to the right give a centre at x 110.
    iris[which] = POINT{(eye[0].x + eye[4].x) / 2 + towardsRight * aside, (eye[2].y + eye[6].y) / 2};
    std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(eye, 8));
    const std::vector<uint8_t> in = RegionInsideMask(curve.get(), 0, 0, p.width, p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        if (!in[static_cast<size_t>(y) * p.width + x]) continue;
        const int dx = x - iris[which].x, dy = y - iris[which].y;
        BYTE* q = p.At(x, y);
        // Squared distances avoid a root and count the rim as iris; alpha stays.
        q[0] = q[1] = q[2] = dx * dx + dy * dy <= radius * radius ? 50 : 225;
      }
  }
  WritePixels(photo, p);
  return iris;
}
