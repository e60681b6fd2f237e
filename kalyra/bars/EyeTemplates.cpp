#include "kalyra/bars/EyeTemplates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/imaging/Resample.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/PaletteRecolor.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

Gdiplus::Bitmap* LoadTemplatePicture(const CString& path) {
  std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromFile(path.GetString()));
  if (!file || file->GetLastStatus() != Gdiplus::Ok || file->GetWidth() == 0 || file->GetHeight() == 0) return nullptr;
  return CloneWholeBitmap(file.get());
}

int EyeShadowPartCount(const CString& path, int previous) {
  int parts = previous;
  if (MaterialPartHas(path, L"dan-")) parts = 1;
  if (MaterialPartHas(path, L"-d-")) parts = 2;
  if (MaterialPartHas(path, L"-t-")) parts = 3;
  return parts;
}

RECT EyeBoxRect(const EyeGeometry& eyes, int which, int width, int height) {
  const POINT o = eyes.box[which];
  return RECT{o.x, o.y, o.x + static_cast<int>(width * eyes.unit[2 * which]),
              o.y + static_cast<int>(height * eyes.unit[2 * which + 1])};
}

Gdiplus::Region* EyeOutlineRegion(const ControlPointSet& cp, int which) {
  return ClosedCurveRegion(&cp[which == 0 ? 9 : 17], 8);
}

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

LensFit LensOnIris(Gdiplus::Bitmap* photo, const ControlPointSet& cp, int which, POINT offset, int sliderPosition) {
  LensFit fit;
  fit.place = LensPlaceFor(which, offset);
  fit.radiusX = fit.radiusY = LensRadius(sliderPosition);
  const POINT* eye = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
  const double distance = EyeDistance(&cp[control::kLeftEye], &cp[control::kRightEye]);
  const IrisDisc iris = photo ? FindIrisInPhoto(photo, eye, distance) : IrisDisc{};
  if (!iris.found) return fit;
  const POINT pivot[2]{};
  const double angle[2]{};
  const EyeGeometry g = ComputeEyeGeometry(cp.data(), pivot, angle);
  const double ux = g.unit[2 * which], uy = g.unit[2 * which + 1];
  if (ux <= 0.0 || uy <= 0.0) return fit;
  const double cx = (iris.x - g.box[which].x) / ux, cy = (iris.y - g.box[which].y) / uy;
  // An iris outside the template box is no iris of this eye.
  if (cx < 0 || cy < 0 || cx >= kEyeTemplateWidth || cy >= kEyeTemplateHeight) return fit;
  // At size 100 the lens stops just inside the rim: drawn to the full radius, its soft edge
  // spills onto the white for every small error in the rim found, and the eye's own dark rim
  // left round it looks as a lens's does.
  constexpr double kShareOfIris = 0.85;
  const double r = kShareOfIris * iris.radius * std::clamp(sliderPosition, 10, 190) / 100.0;
  const POINT nudge{offset.x - kNewPhotoLensOffset[which].x, offset.y - kNewPhotoLensOffset[which].y};
  fit.place.centre = POINT{static_cast<LONG>(std::lround(cx)) + nudge.x, static_cast<LONG>(std::lround(cy)) + nudge.y};
  fit.radiusX = std::clamp(static_cast<int>(std::lround(r / ux)), 1, kEyeTemplateWidth);
  fit.radiusY = std::clamp(static_cast<int>(std::lround(r / uy)), 1, kEyeTemplateWidth);
  return fit;
}

Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, Gdiplus::Bitmap* photo, const ControlPointSet& cp, int which,
                               POINT offset, int sliderPosition) {
  const LensFit fit = LensOnIris(photo, cp, which, offset, sliderPosition);
  Gdiplus::Bitmap* slot = DrawLensSlot(lens, fit.radiusX, fit.radiusY, fit.place);
  if (!slot) return nullptr;
  const POINT pivot[2]{};
  const double angle[2]{};
  const EyeGeometry g = ComputeEyeGeometry(cp.data(), pivot, angle);
  const RECT onPhoto = EyeBoxRect(g, which, kEyeTemplateWidth, kEyeTemplateHeight);
  KeepOpeningCover(slot, onPhoto, &cp[which == 0 ? control::kLeftEye : control::kRightEye], control::kGroupPointCount);
  return slot;
}

Gdiplus::Bitmap* ColourLensSlot(Gdiplus::Bitmap* slot, COLORREF colour) {
  if (!slot) return nullptr;
  const int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
  if (std::max({red, green, blue}) == std::min({red, green, blue})) {
    // Each pixel keeps its offset from the lens's mean colour, so the iris keeps its pattern. The
    // mean is the lens's own: the toolkit's shift samples the picture's middle column, which in
    // an eye template misses the lens (it lies right or left of the middle) and gives black.
    PackedPixels p;
    if (!ReadPixels(slot, p)) return nullptr;
    long long sum[3] = {0, 0, 0}, count = 0;
    for (size_t i = 0; i < p.Count(); ++i) {
      const BYTE* q = &p.bytes[i * 4];
      if (q[3] <= 100) continue;
      for (int c = 0; c < 3; ++c) sum[c] += q[c];
      ++count;
    }
    if (count > 0) {
      const int target[3] = {blue, green, red};
      for (size_t i = 0; i < p.Count(); ++i) {
        BYTE* q = &p.bytes[i * 4];
        if (q[3] <= 5) continue;
        for (int c = 0; c < 3; ++c)
          q[c] = static_cast<BYTE>(std::clamp<long long>(target[c] + q[c] - sum[c] / count, 0, 255));
      }
    }
    return NewBitmapFromPixels(p);
  }
  std::unique_ptr<Gdiplus::Bitmap> colourised(
      CKalyraView::ColorizeBitmap(slot, PaletteHueDegrees(red, green, blue), 0, 50));
  return CloneWholeBitmap(colourised.get());
}

void ShowColorBarForTemplate(CBarLeft& bar, int variant) {
  ColorBarLink* colors = bar.colorBar;
  if (!colors) return;
  if (colors->Shown() || bar.currentFeature == kTabFullMakeup) {
    colors->Repaint();
    return;
  }
  bar.ShowColorBarOverBottom(*colors);
  colors->SetPalette(bar.currentFeature, variant);
}

// The slots that were empty become the history list's newest rows, left first. The list takes
// only slots with a picture, so they are added once filled.
void AddNewRecords(CChildDlgRecord* list, MakeupLayer pair[2], bool leftNew, bool rightNew) {
  if (!list) return;
  if (leftNew) list->AddRecord(&pair[0]);
  if (rightNew) list->AddRecord(&pair[1]);
  if ((leftNew || rightNew) && list->m_hWnd) list->Invalidate(FALSE);
}
