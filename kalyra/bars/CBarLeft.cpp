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

// --- Anchors.

void CBarLeft::ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale) {
  const CKalyraView* view = kalyraView;
  const MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  ComputeMakeupAnchors(doc->controlPoints.data(), anchors, originX, originY, scale);
}
