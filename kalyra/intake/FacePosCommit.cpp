#include "kalyra/intake/FacePosCommit.h"

#include <algorithm>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/intake/FacePosModel.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Region.h"

namespace {

bool SamePoints(const POINT* a, const POINT* b, int n) {
  return std::equal(a, a + n, b, [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

void CommitFacePositionsToView(const FacePosModel& model, CKalyraView& view, CMainFrame* frame) {
  MakeupDocument& doc = view.Document();
  const ControlPointSet before = doc.controlPoints;
  const auto moved = [&](int first, int count) { return !SamePoints(&before[first], &model.points[first], count); };
  const bool eyesMoved = moved(control::kLeftEye, 16), browsMoved = moved(control::kLeftBrow, 16);
  const auto write = [&] {
    doc.controlPoints = model.points;
    const size_t n = std::min(model.contour.size(), doc.contourPoints.size());
    std::copy(model.contour.begin(), model.contour.begin() + static_cast<std::ptrdiff_t>(n), doc.contourPoints.begin());
    const ControlPointSet& cp = model.points;
    doc.keyPoints = {cp[9], cp[21], cp[44], cp[48], cp[52]};
    // The landmarks follow the groups that were moved; the others keep what the detection found.
    LandmarkSet rebuilt{};
    LandmarksFromControlPoints(cp, rebuilt);
    for (int g = 0; g < kLandmarkGroupCount; ++g) {
      const LandmarkGroupInfo& info = GetLandmarkGroupInfo(static_cast<LandmarkGroup>(g));
      if (SamePoints(&before[info.controlFirst], &cp[info.controlFirst], info.controlCount)) continue;
      std::copy(rebuilt.begin() + info.landmarkFirst, rebuilt.begin() + info.landmarkFirst + info.landmarkCount,
                doc.landmarks.begin() + info.landmarkFirst);
    }
  };
  // The preset worker renders from the control points: it is stopped before they change and
  // started again on the new ones.
  if (frame && frame->view == &view)
    frame->HandOverNewPhoto(write);
  else
    write();

  if (doc.workPhoto)
    ComputeFaceRect(&doc.controlPoints[0], static_cast<int>(doc.workPhoto->GetWidth()),
                    static_cast<int>(doc.workPhoto->GetHeight()), doc.faceRect);
  const int n = static_cast<int>(doc.contourPoints.size());
  if (n >= 3) {
    ReplaceOwned(doc.faceRegion, ClosedCurveRegion(doc.contourPoints.data(), n));
    ReplaceOwned(doc.contourBand, ClosedCurveBandRegion(doc.contourPoints.data(), n, 8.0f));
  }

  // What the view rebuilds when its own drags of these points end: the eye outlines the eyeliner
  // is clipped to, and the brows.
  if (eyesMoved)
    for (int eye = 0; eye < 2; ++eye)
      ReplaceOwned(doc.eyelinerLayer[eye].region,
                    ClosedCurveRegion(doc.controlPoints.data() + control::kLeftEye + 8 * eye, 8));
  ViewPanelLink* panels = view.PanelLink();
  if (browsMoved && panels && (doc.browLayer[0].image || doc.browLayer[1].image)) panels->RebuildEyebrowLayers();

  // The view returns to the bottom bar's zoom, which its slider holds within its range.
  int zoom = view.ZoomPercent(), low = 0, high = 0;
  if (panels && panels->ZoomSliderRange(low, high)) zoom = std::clamp(zoom, low, high);
  view.ZoomTo(zoom);
  view.ComposeMakeupLayers();
  view.DrawEditOverlay();
  if (view.m_hWnd) view.Invalidate(TRUE);
}
