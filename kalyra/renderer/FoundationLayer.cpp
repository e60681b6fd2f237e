#include "kalyra/renderer/FoundationLayer.h"

#include <algorithm>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// Anchor groups 1 to 6 as (first, count) in the anchor set.
constexpr int kAnchorGroups[6][2] = {{0, 6}, {6, 6}, {12, 10}, {22, 6}, {28, 6}, {34, 4}};

struct CoverageLevel {
  uint8_t base, middle, high;
};

CoverageLevel LevelValues(int level) {
  if (level == 1) return {90, 110, 120};
  if (level == 2) return {60, 80, 90};
  return {30, 50, 60};
}

}  // namespace

void ExcludeEyesBrowsMouth(Gdiplus::Region* region, const ControlPointSet& cp) {
  // LeftEye, RightEye, LeftBrow, RightBrow and Mouth, in that order.
  for (int first : {9, 17, 25, 33, 48}) {
    std::unique_ptr<Gdiplus::Region> hole(ClosedCurveRegion(&cp[first], 8));
    region->Exclude(hole.get());
  }
}

bool FillLayerColor(Gdiplus::Bitmap* bitmap, COLORREF color, const std::vector<uint8_t>& alpha) {
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return false;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  if (alpha.size() != static_cast<size_t>(w) * h) return false;
  const BYTE red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  for (int y = 0; y < h; ++y) {
    BYTE* p = lock.bits() + static_cast<size_t>(y) * lock.stride();
    const uint8_t* a = &alpha[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x, p += 4) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
      p[3] = a[x];
    }
  }
  return true;
}

bool PointBox(const POINT* points, int count, RECT& box) {
  if (count <= 0) return false;
  box = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return true;
}

void CBarLeft::BuildFoundationRegion() {
  CKalyraView* view = GetKalyraView();
  if (!view) return;
  MakeupLayer& layer = view->liquidFoundationLayer;
  const ControlPointSet& cp = view->controlPoints;
  RECT box;
  PointBox(cp.data(), 9, box);
  // An outline without width or height gives no layer; the old one stays.
  if (box.right - box.left <= 0 || box.bottom - box.top <= 0) return;

  delete layer.region;
  layer.region = ClosedCurveRegion(cp.data(), 9);
  ExcludeEyesBrowsMouth(layer.region, cp);

  delete layer.image;
  const int w = 2 * (box.right - box.left), h = 4 * (box.bottom - box.top);
  layer.image = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  view->foundationOrigin[0] = box.left - w / 4;
  view->foundationOrigin[1] = box.top - h / 2;
  layer.region->Translate(-view->foundationOrigin[0], -view->foundationOrigin[1]);
}

void CBarLeft::BuildFoundationLayer(int level) {
  CKalyraView* view = GetKalyraView();
  if (!view) return;
  MakeupLayer& layer = view->liquidFoundationLayer;
  if (!layer.image) return;
  const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
  const int ox = view->foundationOrigin[0], oy = view->foundationOrigin[1];

  POINT anchors[kMakeupAnchorCount];
  ComputeAnchorPoints(anchors, 0, 0, 1.0);
  // Foundation region (layer coordinates) within the face region; no face region limits nothing.
  std::vector<uint8_t> skin = RegionInsideMask(layer.region, 0, 0, w, h);
  if (view->faceRegion) {
    const std::vector<uint8_t> face = RegionInsideMask(view->faceRegion, -ox, -oy, w, h);
    for (size_t i = 0; i < skin.size(); ++i) skin[i] &= face[i];
  }
  std::vector<uint8_t> alpha(skin.size(), 0);
  const CoverageLevel values = LevelValues(level);
  for (size_t i = 0; i < skin.size(); ++i)
    if (skin[i]) alpha[i] = values.base;
  // Middle groups first, so the cheeks' high value wins where they overlap.
  for (int g : {2, 3, 4, 5, 0, 1}) {
    std::unique_ptr<Gdiplus::Region> area(ClosedCurveRegion(&anchors[kAnchorGroups[g][0]], kAnchorGroups[g][1]));
    const std::vector<uint8_t> in = RegionInsideMask(area.get(), -ox, -oy, w, h);
    const uint8_t value = g < 2 ? values.high : values.middle;
    for (size_t i = 0; i < skin.size(); ++i)
      if (skin[i] && in[i]) alpha[i] = value;
  }
  FillLayerColor(layer.image, layer.colors[0], alpha);

  Gdiplus::Bitmap* blurred = GaussianBlur(layer.image, 3.0);
  if (!blurred) return;
  delete layer.image;
  layer.image = blurred;
  delete layer.sourceImage;
  layer.sourceImage = CloneWholeBitmap(layer.image);
}
