/*
 * Holds the steps that turn a template picture into a pair of eye layers, plus the colouring of a
 * lens picture. A picture is loaded as an independent copy, placed by the eye boxes and scales of
 * the view, and mirrored for the second eye; regions and history rows are added by separate calls.
 * Functions returning a bitmap or region pointer hand ownership to the caller.
 */
#include "kalyra/bars/EyeTemplates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/PaletteRecolor.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

Gdiplus::Bitmap* LoadTemplatePicture(const CString& path) {
  std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromFile(path.GetString()));
  // FromFile can return an object even when reading failed, so the status and size are checked as
  // well as the pointer.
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
  // The scales lie in pairs, x then y, so eye 1 uses unit[2] and unit[3]. A width of 71 at scale
  // 1.5 gives 106.5, truncated to 106.
  return RECT{o.x, o.y, o.x + static_cast<int>(width * eyes.unit[2 * which]),
              o.y + static_cast<int>(height * eyes.unit[2 * which + 1])};
}

Gdiplus::Region* EyeOutlineRegion(const ControlPointSet& cp, int which) {
  return ClosedCurveRegion(&cp[which == 0 ? 9 : 17], 8);
}

Gdiplus::Bitmap* ColourLensSlot(Gdiplus::Bitmap* slot, COLORREF colour) {
  if (!slot) return nullptr;
  const int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
  // Equal channels mean a grey, black or white, which has no hue to colourise with.
  if (std::max({red, green, blue}) == std::min({red, green, blue})) {
    // Each pixel keeps its offset from the lens's mean colour, so the iris keeps its pattern. The
    // mean is the lens's own: the toolkit's shift samples the picture's middle column, which in
    // an eye template misses the lens (it lies right or left of the middle) and gives black.
    PackedPixels p;
    if (!ReadPixels(slot, p)) return nullptr;
    long long sum[3] = {0, 0, 0}, count = 0;
    for (size_t i = 0; i < p.Count(); ++i) {
      const BYTE* q = &p.bytes[i * 4];
      // Only pixels with alpha above 100 count towards the mean, so the faint edge does not pull
      // it away from the lens's own colour.
      if (q[3] <= 100) continue;
      for (int c = 0; c < 3; ++c) sum[c] += q[c];
      ++count;
    }
    if (count > 0) {
      // In the order of the pixel bytes, which is blue, green, red, alpha.
      const int target[3] = {blue, green, red};
      for (size_t i = 0; i < p.Count(); ++i) {
        BYTE* q = &p.bytes[i * 4];
        // A lower limit than for the mean, so the soft edge shifts along with the lens while
        // nearly clear pixels stay as they are.
        if (q[3] <= 5) continue;
        // With a target of 120 and a mean of 80, a byte of 100 becomes 140, and one of 230 would
        // be 270 and is held at 255.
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
  bar.controllerHost.ShowColorBarOverBottom(*colors);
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

EyeGeometry CurrentEyes(const CKalyraView& view) {
  return view.CurrentEyes();
}

void GiveEyeRegions(MakeupLayer pair[2], const ControlPointSet& cp) {
  for (int i = 0; i < 2; ++i) {
    pair[i].region.reset(EyeOutlineRegion(cp, i));
  }
}

void FillEyePair(MakeupLayer pair[2], Gdiplus::Bitmap* picture, const EyeGeometry& eyes, const CString& leftName,
                 const CString& rightName) {
  const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
  FillMakeupLayer(pair[0], picture, EyeBoxRect(eyes, 0, w, h), {.name = leftName});
  std::unique_ptr<Gdiplus::Bitmap> mirror(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  // Reads the image the line above put into the left slot, so the left slot must be filled first.
  MirrorHorizontal(mirror.get(), pair[0].image.get());
  FillMakeupLayer(pair[1], mirror.get(), EyeBoxRect(eyes, 1, w, h), {.name = rightName});
}
