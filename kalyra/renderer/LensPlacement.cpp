#include "kalyra/renderer/LensPlacement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

int LensRadius(int sliderPosition) { return std::clamp(sliderPosition, 10, 190) * 10 / 100; }

LensPlace LensPlaceFor(int which, POINT offset) {
  LensPlace p = which == 0 ? LensPlace{{48, 26}, {{29, 28}, {46, 21}, {65, 31}, {46, 34}}}
                           : LensPlace{{24, 26}, {{6, 31}, {25, 21}, {42, 28}, {25, 34}}};
  p.centre.x += offset.x;
  p.centre.y += offset.y;
  return p;
}

Gdiplus::Bitmap* DrawLensSlot(Gdiplus::Bitmap* lens, int r, const LensPlace& place) {
  return DrawLensSlot(lens, r, r, place);
}

namespace {

// The lens scaled to 2rx x 2ry around the centre of a 71 x 47 picture; with an opening (four
// template points) it is kept only inside it.
Gdiplus::Bitmap* DrawLensPicture(Gdiplus::Bitmap* lens, int rx, int ry, POINT centre, const POINT* opening) {
  if (!lens || lens->GetWidth() == 0 || lens->GetHeight() == 0 || rx < 1 || ry < 1) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(
      new Gdiplus::Bitmap(kEyeTemplateWidth, kEyeTemplateHeight, PixelFormat32bppARGB));
  std::unique_ptr<Gdiplus::Bitmap> scaled(ResampleBitmap(2 * rx, 2 * ry, lens));
  if (!scaled) return nullptr;
  {
    Gdiplus::Graphics g(picture.get());
    g.DrawImage(scaled.get(), centre.x - rx, centre.y - ry, 2 * rx, 2 * ry);
  }
  if (!opening) return picture.release();
  std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(opening, 4));
  const std::vector<uint8_t> inside = RegionInsideMask(region.get(), 0, 0, kEyeTemplateWidth, kEyeTemplateHeight);
  PackedPixels p;
  if (!ReadPixels(picture.get(), p)) return nullptr;
  for (size_t i = 0; i < p.Count(); ++i)
    if (!inside[i]) p.bytes[i * 4 + 3] = 0;
  if (!WritePixels(picture.get(), p)) return nullptr;
  return picture.release();
}

}  // namespace

Gdiplus::Bitmap* DrawLensSlot(Gdiplus::Bitmap* lens, int rx, int ry, const LensPlace& place) {
  return DrawLensPicture(lens, rx, ry, place.centre, place.opening);
}

LensEye LensEyeOf(const ControlPointSet& cp, int which) {
  LensEye eye;
  eye.which = which;
  eye.points = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
  eye.eyeDistance = EyeDistance(&cp[control::kLeftEye], &cp[control::kRightEye]);
  eye.box = which == 0 ? LeftLensBox(cp) : RightLensBox(cp);
  return eye;
}

LensFit LensOnIris(const Gdiplus::Bitmap* photo, const LensEye& eye, POINT offset, int sliderPosition) {
  LensFit fit;
  fit.place = LensPlaceFor(eye.which, offset);
  fit.radiusX = fit.radiusY = LensRadius(sliderPosition);
  if (!photo || !eye.points) return fit;
  const IrisDisc iris = FindIrisInPhoto(photo, eye.points, eye.eyeDistance);
  if (!iris.found) return fit;
  const double ux = eye.box.unitX, uy = eye.box.unitY;
  if (ux <= 0.0 || uy <= 0.0) return fit;
  const double cx = (iris.x - eye.box.x) / ux, cy = (iris.y - eye.box.y) / uy;
  // An iris outside the template box is no iris of this eye.
  if (cx < 0 || cy < 0 || cx >= kEyeTemplateWidth || cy >= kEyeTemplateHeight) return fit;
  // At size 100 the lens stops just inside the rim: drawn to the full radius, its soft edge
  // spills onto the white for every small error in the rim found, and the eye's own dark rim
  // left round it looks as a lens's does.
  constexpr double kShareOfIris = 0.85;
  const double r = kShareOfIris * iris.radius * std::clamp(sliderPosition, 10, 190) / 100.0;
  const int which = eye.which == 0 ? 0 : 1;
  const POINT nudge{offset.x - kNewPhotoLensOffset[which].x, offset.y - kNewPhotoLensOffset[which].y};
  fit.place.centre = POINT{static_cast<LONG>(std::lround(cx)) + nudge.x, static_cast<LONG>(std::lround(cy)) + nudge.y};
  fit.radiusX = std::clamp(static_cast<int>(std::lround(r / ux)), 1, kEyeTemplateWidth);
  fit.radiusY = std::clamp(static_cast<int>(std::lround(r / uy)), 1, kEyeTemplateWidth);
  fit.onIris = true;
  return fit;
}

LensFit LensOnIris(Gdiplus::Bitmap* photo, const ControlPointSet& cp, int which, POINT offset, int sliderPosition) {
  return LensOnIris(photo, LensEyeOf(cp, which), offset, sliderPosition);
}

Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, const Gdiplus::Bitmap* photo, const LensEye& eye, POINT offset,
                               int sliderPosition) {
  const LensFit fit = LensOnIris(photo, eye, offset, sliderPosition);
  // On an iris the template's opening, drawn round its default place, would cut a lens on an
  // iris turned towards a corner; the eye's own opening cuts it instead.
  Gdiplus::Bitmap* slot = fit.onIris ? DrawLensPicture(lens, fit.radiusX, fit.radiusY, fit.place.centre, nullptr)
                                     : DrawLensSlot(lens, fit.radiusX, fit.radiusY, fit.place);
  if (!slot || !eye.points) return slot;
  const LensBox& b = eye.box;
  const RECT onPhoto{b.x, b.y, b.x + static_cast<int>(kEyeTemplateWidth * b.unitX),
                     b.y + static_cast<int>(kEyeTemplateHeight * b.unitY)};
  KeepOpeningCover(slot, onPhoto, eye.points, control::kGroupPointCount);
  return slot;
}

Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, Gdiplus::Bitmap* photo, const ControlPointSet& cp, int which,
                               POINT offset, int sliderPosition) {
  return DrawLensOnEye(lens, photo, LensEyeOf(cp, which), offset, sliderPosition);
}
