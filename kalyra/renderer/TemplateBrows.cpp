// Template brows: the brow layers' geometry from the brow control points, and brow removal,
// which paints the photo's own brows over with forehead skin before a template brow is drawn.
#include <algorithm>
#include <memory>

#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/renderer/BrowLayers.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {
constexpr int kRightBrowLandmark = landmark::kRightBrow;
constexpr int kLeftBrowLandmark = landmark::kLeftBrow;
constexpr int kLeftBrowControl = control::kLeftBrow;
constexpr int kRightBrowControl = control::kRightBrow;
}  // namespace

// The numbers are the alpha of the covered pixels, the alpha of the old brow's pixels and the
// blur's sigma; the flags say whether the two are blended and whether the skin patch is placed for
// the left brow.
const BrowRemovalPass kLeftBrowBlendPass{229, 25, 2.0, true, true};
// Without the blend, RemoveBrow reads neither alpha, so both are zero here.
const BrowRemovalPass kLeftBrowPlainPass{0, 0, 2.0, false, true};
const BrowRemovalPass kRightBrowBlendPass{252, 2, 4.0, true, false};
const BrowRemovalPass kRightBrowPlainPass{0, 0, 4.0, false, false};

// The skin weighs 180 parts of 255 and the brow 75, with the fraction dropped: brow 50 under skin
// 200 gives 200 - 44.1 = 155.9, stored as 155.
BYTE BrowCoverByte(BYTE brow, BYTE skin) { return static_cast<BYTE>(skin + (brow - skin) * 75 / 255.0); }

void CoverBrowPixel(BYTE* brow, const BYTE* skin) {
  // A patch darker than the pixel it would cover is hair or a hat above the brow, not forehead
  // skin: covering with it would paint a dark patch, so the pixel stays as it is.
  if (skin[0] + skin[1] + skin[2] < brow[0] + brow[1] + brow[2]) return;
  for (int c = 0; c < 3; ++c) brow[c] = BrowCoverByte(brow[c], skin[c]);
}

// The patch has the rectangle's own size, because RemoveBrow pairs its pixels with the brow's by
// index, and it ends where the rectangle begins. For {100, 80, 151, 100} it spans y 60 to 80, and
// x 126 to 177 for the left brow or 49 to 100 for the right one.
RECT BrowSamplePatch(const RECT& r, bool leftBrow) {
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  const LONG left = leftBrow ? r.right - w / 2 : r.left - w;
  return RECT{left, r.top - h, left + w, r.top};
}

RECT ClampToPhoto(const RECT& r, int photoWidth, int photoHeight) {
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, photoWidth),
         std::min<LONG>(r.bottom, photoHeight)};
  // A rectangle wholly off the photo would come out inverted. It collapses to zero size instead,
  // which RemoveBrow refuses: x 60 to 80 on a photo 50 wide becomes 60 to 60.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// The rectangle and the control points are both in photo coordinates. Each return of false comes
// before the photo is drawn on, so a refused removal leaves it unchanged.
bool RemoveBrow(Gdiplus::Bitmap* photo, const RECT& rect, const POINT controlPoints[8], const BrowRemovalPass& pass) {
  if (!photo) return false;
  const int photoW = static_cast<int>(photo->GetWidth()), photoH = static_cast<int>(photo->GetHeight());
  const RECT r = ClampToPhoto(rect, photoW, photoH);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  const RECT s = BrowSamplePatch(r, pass.leftBrow);
  // The patch is refused rather than clamped, since a smaller one would no longer match the brow
  // pixel for pixel. A brow rectangle from y 3 to 31 needs a patch from y -25, so it is not
  // removed.
  if (s.left < 0 || s.top < 0 || s.right > photoW || s.bottom > photoH) return false;

  std::unique_ptr<Gdiplus::Bitmap> underBrow(photo->Clone(r.left, r.top, w, h, PixelFormat32bppARGB));
  std::unique_ptr<Gdiplus::Bitmap> patch(photo->Clone(s.left, s.top, w, h, PixelFormat32bppARGB));
  PackedPixels a, b;
  if (!ReadPixels(underBrow.get(), a) || !ReadPixels(patch.get(), b)) return false;
  // Kept before the loop below overwrites the pixels with the cover, because the blend needs the
  // old brow as well.
  const PackedPixels brow = a;

  std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(controlPoints, 8));
  std::unique_ptr<Gdiplus::Region> band(ClosedCurveBandRegion(controlPoints, 8, 8.0f));
  // Shifting by the rectangle's corner makes entry i of each mask belong to pixel i of the
  // cut-out. The band along the outline extends the cover past the curve itself.
  const auto inCurve = RegionInsideMask(curve.get(), -r.left, -r.top, w, h);
  const auto onBand = RegionInsideMask(band.get(), -r.left, -r.top, w, h);
  auto inside = [&](size_t i) { return inCurve[i] || onBand[i]; };

  for (size_t i = 0; i < a.Count(); ++i) {
    BYTE* q = &a.bytes[i * 4];
    if (inside(i)) {
      CoverBrowPixel(q, &b.bytes[i * 4]);
      q[3] = 255;
    } else {
      // Transparent pixels add nothing when the result is drawn, so the photo around the brow
      // shows through.
      q[3] = 0;
    }
  }

  std::unique_ptr<Gdiplus::Bitmap> soft;
  // The blend lets a little of the old brow through; the plain pass draws the covered pixels at
  // full alpha.
  if (pass.blend) {
    PackedPixels c = brow, d = a;
    for (size_t i = 0; i < d.Count(); ++i) {
      d.bytes[i * 4 + 3] = inside(i) ? static_cast<BYTE>(pass.coverAlpha) : 0;
      c.bytes[i * 4 + 3] = inside(i) ? static_cast<BYTE>(pass.browAlpha) : 0;
    }
    std::unique_ptr<Gdiplus::Bitmap> cb(NewBitmapFromPixels(c)), db(NewBitmapFromPixels(d));
    std::unique_ptr<Gdiplus::Bitmap> e(
        BlendLayer(cb.get(), db.get(), {.width = w, .height = h}, BlendMode::Normal, true, nullptr));
    if (!e) return false;
    soft.reset(GaussianBlur(e.get(), pass.sigma));
  } else {
    std::unique_ptr<Gdiplus::Bitmap> cover(NewBitmapFromPixels(a));
    soft.reset(GaussianBlur(cover.get(), pass.sigma));
  }
  if (!soft) return false;
  Gdiplus::Graphics g(photo);
  // The size is passed because GDI+ would otherwise scale the image by its resolution.
  g.DrawImage(soft.get(), static_cast<INT>(r.left), static_cast<INT>(r.top), w, h);
  return true;
}

namespace {

// The brow's template points: the saved ones of this photo, else the control points (saved for
// the next call).
void TakeTemplatePoints(MakeupLayer& layer, std::vector<POINT>* saved, const POINT* control) {
  // Sized in full first, so a saved list that is too short still leaves kBrowPointCount points,
  // the rest at (0, 0).
  layer.points.assign(kBrowPointCount, POINT{0, 0});
  if (saved && !saved->empty()) {
    std::copy_n(saved->begin(), std::min<size_t>(saved->size(), kBrowPointCount), layer.points.begin());
    return;
  }
  for (int i = 0; i < kBrowPointCount; ++i) {
    layer.points[i] = control[i];
    // Reached only while the saved list is empty, so the list is filled once and later calls take
    // the branch above.
    if (saved) saved->push_back(control[i]);
  }
}

}  // namespace

namespace {

// What differs between the two brows. The pointers to members pick that brow's saved points and
// covered flag out of whichever BrowOptions is passed in.
struct TemplateBrowSide {
  int landmark, control;
  std::vector<POINT> BrowOptions::*saved;
  int BrowOptions::*covered;
  const BrowRemovalPass &blendPass, &plainPass;
};
const TemplateBrowSide kRightSide{
    kRightBrowLandmark,  kRightBrowControl,  &BrowOptions::rightBrowPoints, &BrowOptions::rightBrowCovered,
    kRightBrowBlendPass, kRightBrowPlainPass};
const TemplateBrowSide kLeftSide{
    kLeftBrowLandmark,  kLeftBrowControl,  &BrowOptions::leftBrowPoints, &BrowOptions::leftBrowCovered,
    kLeftBrowBlendPass, kLeftBrowPlainPass};

}  // namespace

// Leaves the layer and both photos alone when the brow's first landmark has a negative x. Without
// options no points are saved and no brow is removed.
void DrawTemplateBrow(MakeupLayer& layer, const BrowFace& face, BrowOptions* options, bool rightBrow) {
  const TemplateBrowSide& side = rightBrow ? kRightSide : kLeftSide;
  if (face.landmarks[side.landmark].x < 0) return;
  const POINT* control = &face.controlPoints[side.control];
  TakeTemplatePoints(layer, options ? &(options->*side.saved) : nullptr, control);
  POINT shaped[kBrowPointCount];
  // The shape is applied to a copy, so the layer's and the saved points stay unshaped and another
  // shape starts from the same outline.
  std::copy_n(layer.points.begin(), kBrowPointCount, shaped);
  MoveBrowPoints(shaped, shaped, face.shape, rightBrow);
  SetBrowGeometry(layer, shaped);
  // The flag limits the removal to one attempt, since a second would cover pixels that are already
  // covered. The cover follows the control points, where the photo's own brow lies, not the shaped
  // ones.
  if (options && options->browMode == 1 && options->*side.covered == 0) {
    options->*side.covered = 1;
    RemoveBrow(face.workPhoto, layer.rect, control, side.blendPass);
    RemoveBrow(face.originalPhoto, layer.rect, control, side.plainPass);
  }
}

// Both layers get their geometry even when no brow is removed. Index 0 is the left brow and index
// 1 the right.
void ShadeBrows(MakeupLayer brows[2], const ControlPointSet& controlPoints, bool removeBrows, Gdiplus::Bitmap* photo) {
  const POINT* left = &controlPoints[kLeftBrowControl];
  const POINT* right = &controlPoints[kRightBrowControl];
  SetBrowGeometry(brows[0], left);
  SetBrowGeometry(brows[1], right);
  if (!removeBrows) return;
  // The first brow whose skin patch leaves the photo stops the removal.
  if (!RemoveBrow(photo, brows[0].rect, left, kLeftBrowBlendPass)) return;
  RemoveBrow(photo, brows[1].rect, right, kRightBrowBlendPass);
}
