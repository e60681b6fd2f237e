// Template brows: the brow layers' geometry from the brow control points, and brow removal,
// which paints the photo's own brows over with forehead skin before a template brow is drawn.
#include <algorithm>
#include <memory>

#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/renderer/BrowLayers.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {
constexpr int kRightBrowLandmark = 28;
constexpr int kLeftBrowLandmark = 36;
constexpr int kLeftBrowControl = 25;
constexpr int kRightBrowControl = 33;
}  // namespace

const BrowRemovalPass kLeftBrowBlendPass{229, 25, 2.0, true, true};
const BrowRemovalPass kLeftBrowPlainPass{0, 0, 2.0, false, true};
const BrowRemovalPass kRightBrowBlendPass{252, 2, 4.0, true, false};
const BrowRemovalPass kRightBrowPlainPass{0, 0, 4.0, false, false};

BYTE BrowCoverByte(BYTE brow, BYTE skin) { return static_cast<BYTE>(skin + (brow - skin) * 75 / 255.0); }

RECT BrowSamplePatch(const RECT& r, bool leftBrow) {
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  const LONG left = leftBrow ? r.right - w / 2 : r.left - w;
  return RECT{left, r.top - h, left + w, r.top};
}

RECT ClampToPhoto(const RECT& r, int photoWidth, int photoHeight) {
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, photoWidth),
         std::min<LONG>(r.bottom, photoHeight)};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

bool RemoveBrow(Gdiplus::Bitmap* photo, const RECT& rect, const POINT controlPoints[8], const BrowRemovalPass& pass) {
  if (!photo) return false;
  const int photoW = static_cast<int>(photo->GetWidth()), photoH = static_cast<int>(photo->GetHeight());
  const RECT r = ClampToPhoto(rect, photoW, photoH);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  const RECT s = BrowSamplePatch(r, pass.leftBrow);
  if (s.left < 0 || s.top < 0 || s.right > photoW || s.bottom > photoH) return false;

  std::unique_ptr<Gdiplus::Bitmap> underBrow(photo->Clone(r.left, r.top, w, h, PixelFormat32bppARGB));
  std::unique_ptr<Gdiplus::Bitmap> patch(photo->Clone(s.left, s.top, w, h, PixelFormat32bppARGB));
  PackedPixels a, b;
  if (!ReadPixels(underBrow.get(), a) || !ReadPixels(patch.get(), b)) return false;
  const PackedPixels brow = a;

  std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(controlPoints, 8));
  std::unique_ptr<Gdiplus::Region> band(ClosedCurveBandRegion(controlPoints, 8, 8.0f));
  const auto inCurve = RegionInsideMask(curve.get(), -r.left, -r.top, w, h);
  const auto onBand = RegionInsideMask(band.get(), -r.left, -r.top, w, h);
  auto inside = [&](size_t i) { return inCurve[i] || onBand[i]; };

  for (size_t i = 0; i < a.Count(); ++i) {
    BYTE* q = &a.bytes[i * 4];
    if (inside(i)) {
      for (int c = 0; c < 3; ++c) q[c] = BrowCoverByte(q[c], b.bytes[i * 4 + c]);
      q[3] = 255;
    } else {
      q[3] = 0;
    }
  }

  std::unique_ptr<Gdiplus::Bitmap> soft;
  if (pass.blend) {
    PackedPixels c = brow, d = a;
    for (size_t i = 0; i < d.Count(); ++i) {
      d.bytes[i * 4 + 3] = inside(i) ? static_cast<BYTE>(pass.coverAlpha) : 0;
      c.bytes[i * 4 + 3] = inside(i) ? static_cast<BYTE>(pass.browAlpha) : 0;
    }
    std::unique_ptr<Gdiplus::Bitmap> cb(NewBitmapFromPixels(c)), db(NewBitmapFromPixels(d));
    std::unique_ptr<Gdiplus::Bitmap> e(
        CBarLeft::BlendLayer(cb.get(), 0, 0, db.get(), 0, 0, w, h, BlendMode::Normal, true, nullptr));
    if (!e) return false;
    soft.reset(GaussianBlur(e.get(), pass.sigma));
  } else {
    std::unique_ptr<Gdiplus::Bitmap> cover(NewBitmapFromPixels(a));
    soft.reset(GaussianBlur(cover.get(), pass.sigma));
  }
  if (!soft) return false;
  Gdiplus::Graphics g(photo);
  g.DrawImage(soft.get(), static_cast<INT>(r.left), static_cast<INT>(r.top), w, h);
  return true;
}

namespace {

// The brow's template points: the saved ones of this photo, else the control points (saved for
// the next call).
void TakeTemplatePoints(MakeupLayer& layer, std::vector<POINT>* saved, const POINT* control) {
  layer.points.assign(kBrowPointCount, POINT{0, 0});
  if (saved && !saved->empty()) {
    std::copy_n(saved->begin(), std::min<size_t>(saved->size(), kBrowPointCount), layer.points.begin());
    return;
  }
  for (int i = 0; i < kBrowPointCount; ++i) {
    layer.points[i] = control[i];
    if (saved) saved->push_back(control[i]);
  }
}

}  // namespace

namespace {

struct TemplateBrowSide {
  int landmark, control;
  int layer;  // index into the view's browLayer
  std::vector<POINT> CChildDlgMeiMao::*saved;
  int CChildDlgMeiMao::*covered;
  const BrowRemovalPass &blendPass, &plainPass;
};
const TemplateBrowSide kRightSide{kRightBrowLandmark, kRightBrowControl, 1,
                                  &CChildDlgMeiMao::rightBrowPoints, &CChildDlgMeiMao::rightBrowCovered,
                                  kRightBrowBlendPass, kRightBrowPlainPass};
const TemplateBrowSide kLeftSide{kLeftBrowLandmark, kLeftBrowControl, 0,
                                 &CChildDlgMeiMao::leftBrowPoints, &CChildDlgMeiMao::leftBrowCovered,
                                 kLeftBrowBlendPass, kLeftBrowPlainPass};

// The brow's geometry from its template points moved by the shape; in Auto mode, the first time
// for this photo, the photo's own brow is painted over in the working photo and the kept copy.
template <class Shape>
void DrawTemplateBrow(CKalyraView& view, CChildDlgMeiMao* panel, const TemplateBrowSide& side, Shape shape) {
  if (view.landmarks[side.landmark].x < 0) return;
  MakeupLayer& layer = view.browLayer[side.layer];
  const POINT* control = &view.controlPoints[side.control];
  TakeTemplatePoints(layer, panel ? &(panel->*side.saved) : nullptr, control);
  POINT shaped[kBrowPointCount];
  std::copy_n(layer.points.begin(), kBrowPointCount, shaped);
  shape(shaped, view.browShape);
  SetBrowGeometry(layer, shaped);
  if (panel && panel->browMode == 1 && panel->*side.covered == 0) {
    panel->*side.covered = 1;
    RemoveBrow(view.workPhoto, layer.rect, control, side.blendPass);
    RemoveBrow(view.originalPhoto, layer.rect, control, side.plainPass);
  }
}

}  // namespace

void CBarLeft::DrawBrowRight() {
  if (CKalyraView* view = GetKalyraView())
    DrawTemplateBrow(*view, browPanel, kRightSide,
                     [this](POINT* p, BrowShape shape) { ApplyBrowShapeRight(p, shape); });
}

void CBarLeft::DrawBrowLeft() {
  if (CKalyraView* view = GetKalyraView())
    DrawTemplateBrow(*view, browPanel, kLeftSide, [this](POINT* p, BrowShape shape) { ApplyBrowShapeLeft(p, shape); });
}

void CBarLeft::ShadeBrows(Gdiplus::Bitmap* photo) {
  CKalyraView* view = GetKalyraView();
  if (!view) return;
  const POINT* left = &view->controlPoints[kLeftBrowControl];
  const POINT* right = &view->controlPoints[kRightBrowControl];
  SetBrowGeometry(view->browLayer[0], left);
  SetBrowGeometry(view->browLayer[1], right);
  if (!browPanel || browPanel->browMode != 1) return;
  // The first brow whose skin patch leaves the photo stops the removal.
  if (!RemoveBrow(photo, view->browLayer[0].rect, left, kLeftBrowBlendPass)) return;
  RemoveBrow(photo, view->browLayer[1].rect, right, kRightBrowBlendPass);
}
