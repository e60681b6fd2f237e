// The left bar's makeup builders: each gathers the view's photo, face model and layer slots and
// the panels' settings, and calls the renderer.
#include "kalyra/bars/CBarLeft.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/renderer/BrowLayers.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/LensLayers.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/SkinMask.h"
#include "platform/core/Path.h"

namespace {

// The colour bar's active colour; black without a colour bar.
COLORREF SelectedColor(const ColorBarLink* bar) {
  return bar ? bar->CurrentColor(bar->ActiveColor()) : 0;
}

}  // namespace

// --- Anchors and brow shapes.

void CBarLeft::ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale) {
  const CKalyraView* view = kalyraView;
  if (!view) return;
  ComputeMakeupAnchors(view->controlPoints.data(), anchors, originX, originY, scale);
}

void CBarLeft::ShapeBrowTemplateRight(POINT out[kBrowPointCount], BrowShape shape) {
  if (const CKalyraView* view = kalyraView)
    MoveBrowPoints(&view->landmarks[landmark::kRightBrow], out, shape, true);
}

void CBarLeft::ShapeBrowTemplateLeft(POINT out[kBrowPointCount], BrowShape shape) {
  if (const CKalyraView* view = kalyraView)
    MoveBrowPoints(&view->landmarks[landmark::kLeftBrow], out, shape, false);
}

void CBarLeft::ApplyBrowShapeRight(POINT polygon[kBrowPointCount], BrowShape shape) {
  MoveBrowPoints(polygon, polygon, shape, true);
}

void CBarLeft::ApplyBrowShapeLeft(POINT polygon[kBrowPointCount], BrowShape shape) {
  MoveBrowPoints(polygon, polygon, shape, false);
}

// --- Masks, block copy and blending.

bool CBarLeft::MultiplyAlphaByMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  return ::MultiplyAlphaByMask(mask, layer);
}

bool CBarLeft::MaskFromRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region) {
  return ::MaskFromRegion(bitmap, region);
}

bool CBarLeft::ClearAlphaInRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region) {
  return ::ClearAlphaInRegion(bitmap, region);
}

Gdiplus::Bitmap* CBarLeft::SubtractMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  return ::SubtractMask(mask, layer);
}

Gdiplus::Bitmap* CBarLeft::UnionMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) { return ::UnionMask(mask, layer); }

Gdiplus::Bitmap* CBarLeft::AlphaOverComposite(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base) {
  return ::AlphaOverComposite(layer, base);
}

Gdiplus::Bitmap* CBarLeft::CopyBitmapBlock(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target,
                                           const BlockPlacement& block, BlockCopyMode mode) {
  return ::CopyBitmapBlock(source, target, block, mode);
}

Gdiplus::Bitmap* CBarLeft::BlendLayer(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base, const BlendArea& at,
                                      BlendMode mode, bool blockOnly, RECT* outRect) {
  return ::BlendLayer(layer, base, at, mode, blockOnly, outRect);
}

// --- Coloured lenses.

void CBarLeft::BlendPupilLayers(BlendMode mode) {
  if (CKalyraView* view = kalyraView) BlendLensLayers(view->lensLayer, view->controlPoints, view->workPhoto, mode);
}

void CBarLeft::ApplyPupilLayersToPhoto(BlendMode mode, int which) {
  CKalyraView* view = kalyraView;
  if (!view) return;
  ApplyLensLayersToPhoto(view->lensLayer, view->controlPoints, view->workPhoto,
                         view->workPhotoCopy ? view->workPhotoCopy : view->originalPhoto, mode, which);
}

// --- Foundation and powder.

void CBarLeft::BuildFoundationRegion() {
  if (CKalyraView* view = kalyraView)
    ::BuildFoundationRegion(view->foundationLayer, view->foundationOrigin, view->controlPoints);
}

void CBarLeft::BuildFoundationLayer(int level) {
  CKalyraView* view = kalyraView;
  if (!view) return;
  ::BuildFoundationLayer(view->foundationLayer, view->foundationOrigin, view->controlPoints, view->faceRegion, level);
  // Only on skin: not on the hair, a cap or the background inside the face outline.
  ConfineLayerToSkin(view->foundationLayer, view->foundationOrigin.x, view->foundationOrigin.y, view->workPhoto,
                     SampleSkinModel(view->workPhoto, view->controlPoints), kSkinEdgeSoftening);
}

void CBarLeft::BuildPowderAreaRegion(int area) {
  CKalyraView* view = kalyraView;
  if (!view || area < 1 || area > 7) return;
  ::BuildPowderAreaRegion(view->powderLayer[area], view->powderLayer2[area], view->controlPoints, view->landmarks,
                          area);
}

void CBarLeft::ColorPowderArea(int area) {
  CKalyraView* view = kalyraView;
  if (!view || area < 1 || area > 7) return;
  // The second layer takes the colour bar's active colour, the first layer's without a colour bar.
  const ColorBarLink* bar = colorBar;
  const COLORREF second = bar ? bar->CurrentColor(bar->ActiveColor()) : view->powderLayer[area].colors[0];
  ::ColorPowderArea(view->powderLayer[area], view->powderLayer2[area], second, area);
  const SkinModel skin = SampleSkinModel(view->workPhoto, view->controlPoints);
  for (MakeupLayer* layer : {&view->powderLayer[area], &view->powderLayer2[area]})
    ConfineLayerToSkin(*layer, layer->rect.left, layer->rect.top, view->workPhoto, skin, kSkinEdgeSoftening);
}

// --- Brows.

namespace {

// The computed brows' colour: the layer's stored one while a preset applies, else the colour bar's.
COLORREF BrowColor(const CKalyraView& view, const CChildDlgFullMakeup* presetPanel, const ColorBarLink* bar) {
  if (presetPanel && presetPanel->useStoredColors == 1) return view.browLayer[0].colors[0];
  return SelectedColor(bar);
}

// The view's face and photos, for the template brows.
BrowFace BrowFaceOf(CKalyraView& view) {
  return {view.landmarks, view.controlPoints, view.browShape, view.workPhoto, view.originalPhoto};
}

}  // namespace

void CBarLeft::BuildBrowRegionRight() {
  if (CKalyraView* view = kalyraView) BuildBrowRegion(view->browLayer[1], view->landmarks, view->browShape, true);
}

void CBarLeft::BuildBrowRegionLeft() {
  if (CKalyraView* view = kalyraView) BuildBrowRegion(view->browLayer[0], view->landmarks, view->browShape, false);
}

void CBarLeft::CoverBrowRight() {
  if (CKalyraView* view = kalyraView)
    CoverBrow(view->browLayer[1], view->landmarks, view->workPhoto, true, BrowColor(*view, presetPanel, colorBar));
}

void CBarLeft::CoverBrowLeft() {
  if (CKalyraView* view = kalyraView)
    CoverBrow(view->browLayer[0], view->landmarks, view->workPhoto, false, BrowColor(*view, presetPanel, colorBar));
}

void CBarLeft::SetBrowLayerRight(Gdiplus::Bitmap* image) {
  if (CKalyraView* view = kalyraView) SetBrowImage(view->browLayer[1], image);
}

void CBarLeft::SetBrowLayerLeft(Gdiplus::Bitmap* image) {
  if (CKalyraView* view = kalyraView) SetBrowImage(view->browLayer[0], image);
}

void CBarLeft::DrawBrowRight() {
  if (CKalyraView* view = kalyraView)
    DrawTemplateBrow(view->browLayer[1], BrowFaceOf(*view), browPanel, true);
}

void CBarLeft::DrawBrowLeft() {
  if (CKalyraView* view = kalyraView)
    DrawTemplateBrow(view->browLayer[0], BrowFaceOf(*view), browPanel, false);
}

void CBarLeft::ShadeBrows(Gdiplus::Bitmap* photo) {
  if (CKalyraView* view = kalyraView)
    ::ShadeBrows(view->browLayer, view->controlPoints, browPanel && browPanel->browMode == 1, photo);
}
