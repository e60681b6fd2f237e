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
  const MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  ComputeMakeupAnchors(doc->controlPoints.data(), anchors, originX, originY, scale);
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
