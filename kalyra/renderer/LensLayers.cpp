#include "kalyra/renderer/LensLayers.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/Median.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// The lens resampled into its eye's frame; null when the eye is too small or degenerate.
BitmapPtr FitLens(Gdiplus::Bitmap* lens, const LensBox& box) {
  const int w = static_cast<int>(lens->GetWidth() * box.unitX);
  const int h = static_cast<int>(lens->GetHeight() * box.unitY);
  if (w <= 0 || h <= 0) return nullptr;
  return BitmapPtr(ResampleBitmap(w, h, lens));
}

double Luminance(const BYTE* q) { return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2]; }

// The eye's white in a lit photo is about this light; an eye whose white is darker lies in a
// shade, down to this share of it.
constexpr double kLitWhite = 160.0, kDeepestShade = 0.4;
// The opening's bright tenth counts as the eye's white only this much above the iris under the
// lens: an opening no brighter shows no white to tell the light by.
constexpr double kWhiteOverIris = 1.5;

// The bright tenth of the photo's lights inside the eye's opening (its eight points); 0 for an
// opening of fewer than 8 pixels.
double WhiteOfEye(const PackedPixels& photo, const POINT* eye) {
  double px[8], py[8];
  int x0 = photo.width, y0 = photo.height, x1 = -1, y1 = -1;
  for (int k = 0; k < 8; ++k) {
    px[k] = eye[k].x, py[k] = eye[k].y;
    x0 = std::min<int>(x0, eye[k].x), x1 = std::max<int>(x1, eye[k].x);
    y0 = std::min<int>(y0, eye[k].y), y1 = std::max<int>(y1, eye[k].y);
  }
  std::vector<double> lights;
  for (int y = std::max(0, y0); y <= std::min(photo.height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(photo.width - 1, x1); ++x)
      if (InPolygon(px, py, 8, x, y)) lights.push_back(Luminance(photo.At(x, y)));
  if (lights.size() < 8) return 0;
  const auto at = lights.begin() + static_cast<std::ptrdiff_t>(lights.size() * 9 / 10);
  std::nth_element(lights.begin(), at, lights.end());
  return *at;
}

// A lens drawn as it is (normal mode) would cover the eye's own pupil with an opaque disc and
// paint its own pupil, beside the real one wherever the lens does not sit exactly: its alpha
// falls off over its own dark centre and over the photo's pupil (pixels much darker than the
// iris the lens covers), so the real pupil shows through. Its colours are drawn as lit, so in an
// eye that lies in a shade they are darkened as the eye's white is (else the lens reads as a
// flat grey disc over a dark eye). The fitted lens lies at (x, y); eye is its eye's eight points.
void KeepPupilVisible(Gdiplus::Bitmap* fitted, int x, int y, Gdiplus::Bitmap* photo, const POINT* eye) {
  PackedPixels lens, under;
  if (!ReadPixels(fitted, lens) || !ReadPixels(photo, under)) return;
  auto photoAt = [&](int i, int j) -> const BYTE* {
    const int px = x + i, py = y + j;
    return px < 0 || py < 0 || px >= under.width || py >= under.height ? nullptr : under.At(px, py);
  };
  std::vector<double> art, iris;
  for (int j = 0; j < lens.height; ++j)
    for (int i = 0; i < lens.width; ++i) {
      const BYTE* q = lens.At(i, j);
      if (q[3] < 128) continue;
      art.push_back(Luminance(q));
      if (const BYTE* p = photoAt(i, j)) iris.push_back(Luminance(p));
    }
  if (art.size() < 8) return;
  const double artMid = UpperMedian(std::move(art)), irisMid = UpperMedian(std::move(iris));
  auto ramp = [](double v, double from, double to) { return std::clamp((v - from) / (to - from), 0.0, 1.0); };
  const double white = WhiteOfEye(under, eye);
  const double light = white > kWhiteOverIris * irisMid ? std::clamp(white / kLitWhite, kDeepestShade, 1.0) : 1.0;
  for (int j = 0; j < lens.height; ++j)
    for (int i = 0; i < lens.width; ++i) {
      BYTE* q = lens.At(i, j);
      if (q[3] == 0) continue;
      double keep = artMid > 0 ? ramp(Luminance(q) / artMid, 0.35, 0.6) : 1.0;
      if (const BYTE* p = photoAt(i, j); p && irisMid > 0) keep *= ramp(Luminance(p) / irisMid, 0.45, 0.75);
      q[3] = static_cast<BYTE>(q[3] * keep + 0.5);
      for (int c = 0; c < 3 && light < 1.0; ++c) q[c] = static_cast<BYTE>(q[c] * light + 0.5);
    }
  WritePixels(fitted, lens);
}

// Colour replace and soft light put the lens on every pixel it reaches at full strength whatever
// the lens's alpha there, so a lens's soft rim, the fades that keep it off the white and the lids,
// and the stray colours resampling leaves on nearly transparent pixels would all be painted as
// if opaque. The colour mode gives a pixel the lens's hue at the pixel's own lightness: a dark
// iris takes little of it, a lid or a shaded white much, so a faint rim lying over them tints them
// as much as the lens's body tints the iris. In these modes pixels under half the lens's strongest
// alpha are left out.
void CutFaintEdges(Gdiplus::Bitmap* fitted) {
  PackedPixels lens;
  if (!ReadPixels(fitted, lens)) return;
  BYTE strongest = 0;
  for (size_t i = 0; i < lens.Count(); ++i) strongest = std::max(strongest, lens.bytes[i * 4 + 3]);
  for (size_t i = 0; i < lens.Count(); ++i)
    if (2 * lens.bytes[i * 4 + 3] < strongest) lens.bytes[i * 4 + 3] = 0;
  WritePixels(fitted, lens);
}

// The lens layer re-blended against a copy of the photo.
void BlendLens(MakeupLayer& layer, const LensBox& box, const POINT* eye, Gdiplus::Bitmap* photo, BlendMode mode) {
  if (!layer.image || !photo) return;
  BitmapPtr fitted = FitLens(layer.image.get(), box);
  if (!fitted) return;
  if (mode == BlendMode::Normal) KeepPupilVisible(fitted.get(), box.x, box.y, photo, eye);
  if (mode != BlendMode::Normal) CutFaintEdges(fitted.get());
  BitmapPtr base(CloneWholeBitmap(photo));
  RECT clipped{};
  const BlendArea at{.baseX = box.x,
                     .baseY = box.y,
                     .width = static_cast<int>(fitted->GetWidth()),
                     .height = static_cast<int>(fitted->GetHeight())};
  BitmapPtr block(BlendLayer(fitted.get(), base.get(), at, mode, true, &clipped));
  if (block) {
    Gdiplus::Graphics g(fitted.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.DrawImage(block.get(), clipped.left, clipped.top, static_cast<INT>(block->GetWidth()),
                static_cast<INT>(block->GetHeight()));
  }
  Gdiplus::Bitmap* back = ResampleBitmap(static_cast<int>(layer.image->GetWidth()),
                                         static_cast<int>(layer.image->GetHeight()), fitted.get());
  if (!back) return;
  layer.image.reset(back);
}

// A whole photo with the lens blended in at its box; null when nothing of it was blended.
BitmapPtr BlendLensIntoPhoto(MakeupLayer& layer, const LensBox& box, const POINT* eye, Gdiplus::Bitmap* photo,
                             BlendMode mode) {
  if (!layer.image || !photo) return nullptr;
  BitmapPtr fitted = FitLens(layer.image.get(), box);
  if (!fitted) return nullptr;
  if (mode == BlendMode::Normal) KeepPupilVisible(fitted.get(), box.x, box.y, photo, eye);
  if (mode != BlendMode::Normal) CutFaintEdges(fitted.get());
  const BlendArea at{.baseX = box.x,
                     .baseY = box.y,
                     .width = static_cast<int>(fitted->GetWidth()),
                     .height = static_cast<int>(fitted->GetHeight())};
  return BitmapPtr(BlendLayer(fitted.get(), photo, at, mode, false, nullptr));
}

}  // namespace

LensBox LeftLensBox(const ControlPointSet& cp) {
  using namespace control;
  const POINT left = cp[kLeftEye + kEyeLeftCorner], right = cp[kLeftEye + kEyeRightCorner];
  const POINT lower = cp[kLeftEye + kEyeLowerLid], upper = cp[kLeftEye + kEyeUpperLid];
  LensBox b;
  b.unitX = (right.x - left.x) / 36.0;
  b.unitY = (lower.y - upper.y) / 16.0;
  b.x = static_cast<int>(left.x - 26 * b.unitX);
  b.y = static_cast<int>(upper.y - 19 * b.unitY);
  return b;
}

LensBox RightLensBox(const ControlPointSet& cp) {
  using namespace control;
  const POINT left = cp[kRightEye + kEyeLeftCorner], right = cp[kRightEye + kEyeRightCorner];
  const POINT lower = cp[kRightEye + kEyeLowerLid], upper = cp[kRightEye + kEyeUpperLid];
  LensBox b;
  b.unitX = (right.x - left.x) / 36.0;
  b.unitY = (lower.y - upper.y) / 16.0;
  b.x = static_cast<int>(left.x - 4 * b.unitX);
  b.y = static_cast<int>(upper.y - 18 * b.unitY);
  return b;
}

void BlendLensLayers(MakeupLayer lenses[2], const ControlPointSet& cp, Gdiplus::Bitmap* photo, BlendMode mode) {
  if (!lenses[0].image || !photo) return;
  BlendLens(lenses[0], LeftLensBox(cp), &cp[control::kLeftEye], photo, mode);
  BlendLens(lenses[1], RightLensBox(cp), &cp[control::kRightEye], photo, mode);
}

void ApplyLensLayersToPhoto(MakeupLayer lenses[2], const ControlPointSet& cp,
                            std::unique_ptr<Gdiplus::Bitmap>& workPhoto, Gdiplus::Bitmap* rebuildFrom, BlendMode mode,
                            int which) {
  if (!lenses[0].image) return;
  // Without a photo to rebuild from, the working photo is kept rather than lost.
  BitmapPtr rebuilt(CloneWholeBitmap(rebuildFrom));
  if (!rebuilt) return;
  workPhoto = std::move(rebuilt);
  if (which != 1 && which != 2 && which != 3) return;

  BitmapPtr result;
  if (which == 1 || which == 3)
    result = BlendLensIntoPhoto(lenses[0], LeftLensBox(cp), &cp[control::kLeftEye], workPhoto.get(), mode);
  if (which == 2 || which == 3) {
    Gdiplus::Bitmap* under = which == 3 && result ? result.get() : workPhoto.get();
    BitmapPtr right = BlendLensIntoPhoto(lenses[1], RightLensBox(cp), &cp[control::kRightEye], under, mode);
    if (right) result = std::move(right);
  }
  if (result) workPhoto = std::move(result);
}
