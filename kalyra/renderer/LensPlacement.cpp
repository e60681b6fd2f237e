#include "kalyra/renderer/LensPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LashLine.h"
#include "kalyra/renderer/Median.h"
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

double Luminance(const BYTE* q) { return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2]; }

// The lens's alpha fades where the photo under it is much brighter than the iris (the median
// over the inner part of the iris disc found): fully kept up to 1.3 times that, gone from 1.7.
// Inside the disc found the lens stays whole: a light iris's own pale flecks would tear it into
// scraps. The slot's pixels cover `onPhoto` (photo pixels) unturned.
void FadeOffTheIris(Gdiplus::Bitmap* slot, const RECT& onPhoto, const Gdiplus::Bitmap* photo, const IrisDisc& iris) {
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  const BYTE* under = photo->PixelBytes();
  auto at = [&](int x, int y) { return under + (static_cast<size_t>(y) * pw + x) * 4; };
  std::vector<double> inner;
  const double reach = 0.7 * iris.radius;
  for (int y = static_cast<int>(std::floor(iris.y - reach)); y <= static_cast<int>(std::ceil(iris.y + reach)); ++y)
    for (int x = static_cast<int>(std::floor(iris.x - reach)); x <= static_cast<int>(std::ceil(iris.x + reach)); ++x)
      if (x >= 0 && y >= 0 && x < pw && y < ph && std::hypot(x - iris.x, y - iris.y) <= reach)
        inner.push_back(Luminance(at(x, y)));
  if (inner.size() < 4) return;
  const double irisLight = std::max(UpperMedian(std::move(inner)), 8.0);
  PackedPixels p;
  if (!ReadPixels(slot, p)) return;
  const double ux = static_cast<double>(onPhoto.right - onPhoto.left) / p.width;
  const double uy = static_cast<double>(onPhoto.bottom - onPhoto.top) / p.height;
  for (int j = 0; j < p.height; ++j)
    for (int i = 0; i < p.width; ++i) {
      BYTE* q = p.At(i, j);
      if (q[3] == 0) continue;
      if (std::hypot(onPhoto.left + (i + 0.5) * ux - iris.x, onPhoto.top + (j + 0.5) * uy - iris.y) <= iris.radius)
        continue;
      // The mean of the photo pixels under the slot pixel (at least the nearest one).
      const int x0 = std::clamp(static_cast<int>(onPhoto.left + i * ux), 0, pw - 1);
      const int y0 = std::clamp(static_cast<int>(onPhoto.top + j * uy), 0, ph - 1);
      const int x1 = std::clamp(static_cast<int>(onPhoto.left + (i + 1) * ux), x0 + 1, pw);
      const int y1 = std::clamp(static_cast<int>(onPhoto.top + (j + 1) * uy), y0 + 1, ph);
      double sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += Luminance(at(x, y));
      const double ratio = sum / ((x1 - x0) * (y1 - y0)) / irisLight;
      const double keep = std::clamp((1.7 - ratio) / 0.4, 0.0, 1.0);
      q[3] = static_cast<BYTE>(q[3] * keep + 0.5);
    }
  WritePixels(slot, p);
}

// The lens stays below the upper lash line the photo shows where that lies below the lid's
// points, the one at the iris's top where the lid is located high over the iris: above it are
// the lashes and the lid. A soft edge a pixel wide. The line is read beside the iris where it shows
// there above the iris's centre, as an open eye's lid lies: over the iris the lashes give way to
// its own dark, with no step below them, and those columns pull the line found across the whole
// eye up onto the lashes, or leave none found on a soft photo.
void KeepBelowLashLine(Gdiplus::Bitmap* slot, const RECT& onPhoto, const Gdiplus::Bitmap* photo, const POINT* eye,
                       const IrisDisc& iris) {
  const UpperLid lid = UpperLidOf(eye, control::kGroupPointCount);
  LashLine lash = OffIrisRim(lid, FindLashLine(photo, lid), iris.x, iris.y);
  if (!lash.atTop) {
    const LashLine beside = FindLashLineBesideIris(photo, lid, iris.x, iris.radius);
    if (beside.found && lid.At(iris.x) + beside.shift < iris.y) lash = beside;
  }
  if (const LashLine atTop = LashLineAtIrisTop(photo, lid, lash, iris.x, iris.y, iris.radius); atTop.found) lash = atTop;
  if (!lash.found || lash.shift <= 0) return;
  PackedPixels p;
  if (!ReadPixels(slot, p)) return;
  const double ux = static_cast<double>(onPhoto.right - onPhoto.left) / p.width;
  const double uy = static_cast<double>(onPhoto.bottom - onPhoto.top) / p.height;
  for (int j = 0; j < p.height; ++j)
    for (int i = 0; i < p.width; ++i) {
      BYTE* q = p.At(i, j);
      const double x = onPhoto.left + (i + 0.5) * ux, y = onPhoto.top + (j + 0.5) * uy;
      if (q[3] == 0 || x < lid.p[0].x || x > lid.p[4].x) continue;
      const double keep = std::clamp(y - (lid.At(x) + lash.shift) + 0.5, 0.0, 1.0);
      q[3] = static_cast<BYTE>(q[3] * keep + 0.5);
    }
  WritePixels(slot, p);
}

// The eye's points drawn towards the line between its corners, to 0.8 of their distance from
// it: the points lie on the lid margins, and the lids' lashes and shade reach inside them, where
// a lens reads as paint on the lid.
void NarrowOpening(const POINT* eye, POINT* narrowed) {
  constexpr double kKept = 0.8;
  const double ax = eye[0].x, ay = eye[0].y, dx = eye[4].x - ax, dy = eye[4].y - ay, length2 = dx * dx + dy * dy;
  for (int k = 0; k < control::kGroupPointCount; ++k) {
    const double t = length2 > 0 ? ((eye[k].x - ax) * dx + (eye[k].y - ay) * dy) / length2 : 0.0;
    const double px = ax + t * dx, py = ay + t * dy;
    narrowed[k] = POINT{static_cast<LONG>(std::lround(px + kKept * (eye[k].x - px))),
                        static_cast<LONG>(std::lround(py + kKept * (eye[k].y - py)))};
  }
}

}  // namespace

Gdiplus::Bitmap* DrawLensSlot(Gdiplus::Bitmap* lens, int rx, int ry, const LensPlace& place) {
  if (!lens || lens->GetWidth() == 0 || lens->GetHeight() == 0 || rx < 1 || ry < 1) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(
      new Gdiplus::Bitmap(kEyeTemplateWidth, kEyeTemplateHeight, PixelFormat32bppARGB));
  std::unique_ptr<Gdiplus::Bitmap> scaled(ResampleBitmap(2 * rx, 2 * ry, lens));
  if (!scaled) return nullptr;
  {
    Gdiplus::Graphics g(picture.get());
    g.DrawImage(scaled.get(), place.centre.x - rx, place.centre.y - ry, 2 * rx, 2 * ry);
  }
  std::unique_ptr<Gdiplus::Region> opening(ClosedCurveRegion(place.opening, 4));
  const std::vector<uint8_t> inside = RegionInsideMask(opening.get(), 0, 0, kEyeTemplateWidth, kEyeTemplateHeight);
  PackedPixels p;
  if (!ReadPixels(picture.get(), p)) return nullptr;
  for (size_t i = 0; i < p.Count(); ++i)
    if (!inside[i]) p.bytes[i * 4 + 3] = 0;
  if (!WritePixels(picture.get(), p)) return nullptr;
  return picture.release();
}

LensEye LensEyeOf(const ControlPointSet& cp, int which) {
  LensEye eye;
  eye.which = which;
  eye.points = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
  eye.otherPoints = &cp[which == 0 ? control::kRightEye : control::kLeftEye];
  eye.eyeDistance = EyeDistance(&cp[control::kLeftEye], &cp[control::kRightEye]);
  eye.box = which == 0 ? LeftLensBox(cp) : RightLensBox(cp);
  return eye;
}

LensFit LensOnIris(const Gdiplus::Bitmap* photo, const LensEye& eye, POINT offset, int sliderPosition) {
  LensFit fit;
  fit.place = LensPlaceFor(eye.which, offset);
  fit.radiusX = fit.radiusY = LensRadius(sliderPosition);
  if (!photo || !eye.points) return fit;
  IrisDisc iris, other;
  if (eye.otherPoints) {
    const int self = eye.which == 0 ? 0 : 1;
    const POINT* left = self == 0 ? eye.points : eye.otherPoints;
    const POINT* right = self == 0 ? eye.otherPoints : eye.points;
    const std::array<IrisDisc, 2> pair = FindIrisPair(photo, left, right, eye.eyeDistance);
    iris = pair[self];
    other = pair[1 - self];
  } else {
    iris = IrisInEyesMiddle(photo, eye.points, eye.eyeDistance, FindIrisInPhoto(photo, eye.points, eye.eyeDistance));
  }
  // Without an iris seen with confidence the lens keeps the template's place.
  if (!IrisSeenWithConfidence(eye.points, iris, eye.otherPoints ? &other : nullptr)) return fit;
  const double ux = eye.box.unitX, uy = eye.box.unitY;
  if (ux <= 0.0 || uy <= 0.0) return fit;
  const double cx = (iris.x - eye.box.x) / ux, cy = (iris.y - eye.box.y) / uy;
  // An iris outside the template box is no iris of this eye.
  if (cx < 0 || cy < 0 || cx >= kEyeTemplateWidth || cy >= kEyeTemplateHeight) return fit;
  // At size 100 the lens stops inside the rim: drawn to the full radius, its soft edge spills
  // onto the white and the lids for every small error in the rim found, and the eye's own dark
  // rim left round it looks as a lens's does.
  constexpr double kShareOfIris = 0.8;
  const double r = kShareOfIris * iris.radius * std::clamp(sliderPosition, 10, 190) / 100.0;
  const int which = eye.which == 0 ? 0 : 1;
  const POINT nudge{offset.x - kNewPhotoLensOffset[which].x, offset.y - kNewPhotoLensOffset[which].y};
  fit.place.centre = POINT{static_cast<LONG>(std::lround(cx)) + nudge.x, static_cast<LONG>(std::lround(cy)) + nudge.y};
  fit.radiusX = std::clamp(static_cast<int>(std::lround(r / ux)), 1, kEyeTemplateWidth);
  fit.radiusY = std::clamp(static_cast<int>(std::lround(r / uy)), 1, kEyeTemplateWidth);
  fit.onIris = true;
  fit.iris = iris;
  return fit;
}

LensFit LensOnIris(Gdiplus::Bitmap* photo, const ControlPointSet& cp, int which, POINT offset, int sliderPosition) {
  return LensOnIris(photo, LensEyeOf(cp, which), offset, sliderPosition);
}

Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, const Gdiplus::Bitmap* photo, const LensEye& eye, POINT offset,
                               int sliderPosition) {
  const LensFit fit = LensOnIris(photo, eye, offset, sliderPosition);
  LensPlace place = fit.place;
  if (fit.onIris) {
    // The template's opening follows the lens across the eye: drawn round the eye's middle, it
    // would cut a lens on an iris turned towards a corner. Its height stays the eye's.
    const LONG across = fit.place.centre.x - LensPlaceFor(eye.which, kNewPhotoLensOffset[eye.which == 0 ? 0 : 1]).centre.x;
    for (POINT& q : place.opening) q.x += across;
  }
  Gdiplus::Bitmap* slot = DrawLensSlot(lens, fit.radiusX, fit.radiusY, place);
  // Off an iris the lens is the template's, drawn as it is.
  if (!slot || !eye.points || !fit.onIris) return slot;
  const LensBox& b = eye.box;
  const RECT onPhoto{b.x, b.y, b.x + static_cast<int>(kEyeTemplateWidth * b.unitX),
                     b.y + static_cast<int>(kEyeTemplateHeight * b.unitY)};
  POINT narrowed[control::kGroupPointCount];
  NarrowOpening(eye.points, narrowed);
  KeepOpeningCover(slot, onPhoto, narrowed, control::kGroupPointCount);
  if (photo) {
    FadeOffTheIris(slot, onPhoto, photo, fit.iris);
    KeepBelowLashLine(slot, onPhoto, photo, eye.points, fit.iris);
  }
  return slot;
}

Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, Gdiplus::Bitmap* photo, const ControlPointSet& cp, int which,
                               POINT offset, int sliderPosition) {
  return DrawLensOnEye(lens, photo, LensEyeOf(cp, which), offset, sliderPosition);
}
