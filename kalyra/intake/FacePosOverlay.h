// The point overlay of the hand adjustment: the outlines, dots and hover rings of the current step,
// in photo pixels on a transparent bitmap of the photo's size.
#pragma once

namespace Gdiplus {
class Bitmap;
class Pen;
}  // namespace Gdiplus
class FacePosModel;

// Clears overlay and draws the step's groups; ringPen (the skin's pink pen) rings the points under
// the model's pointer, a pen of that colour stands in when it is null.
void DrawFacePosOverlay(Gdiplus::Bitmap& overlay, const FacePosModel& model, const Gdiplus::Pen* ringPen);
