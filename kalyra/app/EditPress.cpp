/*
 * Decides what a mouse press takes hold of and records what the following drag needs. Press runs
 * the handler of the current mode; a handler that finds a handle or a shape changes the edit mode
 * to the matching drag mode and stores the point's index, or the press point with a copy of the
 * shape. If the mode is still a selecting one afterwards, SelectByClick picks the makeup under the
 * pointer or starts a pan. Handles are tested in view pixels, regions and curves in photo pixels.
 * Work for the view, such as redrawing or changing the cursor, is returned in PressOutcome.
 */
#include "kalyra/app/EditPress.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

using RegionPtr = std::unique_ptr<Gdiplus::Region>;

// A null region holds nothing, so callers can pass regions that have not been built yet.
bool Holds(const Gdiplus::Region* region, POINT p) {
  return region && region->IsVisible(static_cast<INT>(p.x), static_cast<INT>(p.y));
}

// Left and top are inside, right and bottom are not: a rectangle from 10 to 20 holds x = 10 and x
// = 19 but not 20. An empty rectangle holds no point.
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Whether the closed curve through the points holds p; fewer than three points enclose nothing.
bool CurveHolds(const POINT* points, size_t count, POINT p) {
  if (count < 3) return false;
  RegionPtr region(ClosedCurveRegion(points, static_cast<int>(count)));
  return Holds(region.get(), p);
}

// A layer without an image can't be clicked, even if it still has a region.
bool LayerRegionHolds(const MakeupLayer& layer, POINT p) { return layer.image.get() && Holds(layer.region.get(), p); }

// The band of an outline as the insert and delete tools keep it: the closed curve, 8-pixel pen.
Gdiplus::Region* OutlineBand(const std::vector<POINT>& outline) {
  return ClosedCurveBandRegion(outline.data(), static_cast<int>(outline.size()), 8.0f);
}

// The open curve through one eye's placed eyelid points widened by a 5-pixel pen; null with
// fewer than two placed points.
RegionPtr EyelidBand(const POINT* points) {
  // Collects the points up to the first with x = -1, which ends the eye's list early.
  std::vector<Gdiplus::Point> placed;
  for (int i = 0; i < 5 && points[i].x != -1; ++i)
    placed.emplace_back(static_cast<INT>(points[i].x), static_cast<INT>(points[i].y));
  if (placed.size() < 2) return nullptr;
  Gdiplus::GraphicsPath path;
  path.AddCurve(placed.data(), static_cast<INT>(placed.size()));
  return RegionPtr(WidenedPathRegion(path, 5.0f));
}

bool FeatureIs(FeatureKind kind, std::initializer_list<FeatureKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

// The number of points per eye of a custom eye shadow style. An unknown style gives 0, which keeps
// loops over the points from running at all.
int CustomStylePointCount(int style) {
  switch (style) {
    case 0:
    case 1:
      return 8;
    case 2:
      return 5;
    default:
      return 0;
  }
}

// Puts p after the start of the segment it lies on and returns its index. With four points and p
// on the closing segment from 3 back to 0, k is 3 and p goes to the end as index 4. If no
// segment's band holds p, k stays 0 and p becomes index 1. An empty outline just receives p as
// index 0.
int InsertOutlinePoint(std::vector<POINT>& outline, POINT p, float segmentWidth) {
  const size_t n = outline.size();
  if (n == 0) {
    outline.push_back(p);
    return 0;
  }
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    const POINT a = outline[i], b = outline[(i + 1) % n];
    if (a.x == b.x && a.y == b.y) continue;  // a segment of no length has no band
    Gdiplus::GraphicsPath segment;
    segment.AddLine(static_cast<INT>(a.x), static_cast<INT>(a.y), static_cast<INT>(b.x), static_cast<INT>(b.y));
    RegionPtr band(WidenedPathRegion(segment, segmentWidth));
    if (Holds(band.get(), p)) k = i;  // the last segment that holds p wins
  }
  outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(k + 1), p);
  return static_cast<int>(k + 1);
}

POINT EditPress::ToPhoto(POINT q) const {
  const CPoint p = ViewToImagePoint(q.x, q.y, v_.displayRect.left, v_.displayRect.top, v_.zoomPercent);
  return {p.x, p.y};
}

// The photo point is brought to the view rather than q to the photo, so r is the same distance on
// screen at every zoom.
bool EditPress::Hit(POINT photoPoint, int r, POINT q) const {
  const CPoint c =
      ImageToViewPoint(photoPoint.x, photoPoint.y, v_.displayRect.left, v_.displayRect.top, v_.zoomPercent);
  return IsPointNear(c.x, c.y, r, q.x, q.y);
}

PressOutcome EditPress::Press(POINT q) {
  PressOutcome out;
  ViewEditFields& f = v_.fields;
  // A reference, so the tests further down see a mode that a handler has just changed. That is how
  // a handler can return false after starting a drag: the new drag mode matches none of the later
  // cases.
  EditMode& mode = v_.editMode;
  f.buttonDown = 1;
  // In this mode the press only asks for the view to be restored; no handle is looked for.
  if (mode == EditMode::WholePhoto) {
    out.restoreView = true;
    return out;
  }
  const int hw = v_.splitHandleSize.cx, hh = v_.splitHandleSize.cy;
  // The handle's top sits five handle heights above the bottom of the window: with a client height
  // of 600 and a handle 20 high it covers y from 500 up to, but not including, 520.
  const int top = v_.clientHeight - 5 * hh;
  f.splitHandleRect = CRect(v_.splitX - 18, top, v_.splitX - 18 + hw, top + hh);
  if (mode == EditMode::Compare && f.splitHandleRect.PtInRect(q)) {
    mode = EditMode::DragSplit;
    v_.splitPoint = v_.mousePoint;
  }

  // From here on q serves the handle tests in view pixels and p the region tests in photo pixels.
  const POINT p = ToPhoto(q);
  if (mode == EditMode::Eyelid && PressEyelid(q, p, out)) return out;
  if (mode == EditMode::Contour && PressContour(q, p, out)) return out;
  if (mode == EditMode::AddContourPoint && PressAddContourPoint(q, p, out)) return out;
  if (mode == EditMode::DeleteContourPoint) PressDeleteContourPoint(q, out);
  if (mode == EditMode::Brows &&
      PressControlGroup({control::kLeftBrow, f.browPointIndex, f.browPointsAtPress, EditMode::DragBrowPoint,
                         EditMode::DragLeftBrow},
                        q, p, out))
    return out;
  if (mode == EditMode::Eyes) {
    if (PressControlGroup({control::kLeftEye, f.eyePointIndex, f.eyePointsAtPress, EditMode::DragEyePoint,
                           EditMode::DragLeftEye},
                          q, p, out))
      return out;
  } else if (mode == EditMode::Blush && PressBlush(q, p, out)) {
    return out;
  }
  if (mode == EditMode::AddBlushPoint && PressAddBlushPoint(q, p, out)) return out;
  if (mode == EditMode::DeleteBlushPoint) PressDeleteBlushPoint(q, out);
  if (mode == EditMode::Lips && PressLips(q, p, out)) return out;

  // Reached with one of these modes only if its handler took nothing, so the press may select
  // another feature. Add, delete, brush and drag modes are left as they are.
  switch (mode) {
    case EditMode::Idle:
    case EditMode::Eyes:
    case EditMode::Blush:
    case EditMode::Lips:
    case EditMode::Brows:
    case EditMode::Contour:
    case EditMode::Eyelid:
      SelectByClick(q, p, out);
      break;
    default:
      break;
  }

  // On the lips panel's painting tab a press either paints the lips or pans, whatever the mode.
  if (panels_.featureKind == FeatureKind::Lips && panels_.lipsTab == 1) {
    if (OnPaintableLips(p)) {
      mode = EditMode::Brush;
      // SelectByClick may have started a pan for this same press; painting has to cancel it.
      v_.panning = 0;
    } else {
      mode = EditMode::Idle;
      v_.panning = 1;
    }
  }

  // Also catches the Brush mode set just above, so on the lips a single press both picks the brush
  // and starts the stroke.
  if (mode == EditMode::Brush && v_.displayRect.PtInRect(q) && StrokeMayStart(p)) {
    mode = EditMode::Stroke;
    out.startStroke = true;
    out.strokePoint = p;
    out.invalidate = true;
  }
  if (mode == EditMode::CustomEyeShadow) PressCustomEyeShadow(q, p, out);
  return out;
}

// Before all points are placed, each press takes or adds a point and starts its drag. Once they
// are complete, a press takes a point, else a whole curve. If it takes neither, the mode stays
// Eyelid and Press goes on to SelectByClick.
bool EditPress::PressEyelid(POINT q, POINT p, PressOutcome& out) {
  ViewEditFields& f = v_.fields;
  // The clamp keeps n usable as a loop bound and an index into the point arrays, whatever count
  // the panel holds.
  const int n = std::clamp(panels_.eyelidCount, 0, kEyelidPointTotal);
  const POINT v = ToPhoto(v_.mousePoint);
  // Writes the point to both the view's and the panel's copy, which must stay equal, and selects
  // it for one eye while clearing the other: k = 7 gives a selection of -1 and 2.
  auto take = [&](int k) {
    f.eyelidPointIndex = k;
    f.eyelidPoints[k] = v;
    panels_.eyelidPoints[k] = v;
    f.eyelidSelected[0] = k < 5 ? k : -1;
    f.eyelidSelected[1] = k < 5 ? -1 : k - 5;
  };
  if (n < kEyelidPointTotal) {
    // Placing: a press on a placed point takes it, any other press places the next one.
    int k = n;
    for (int i = 0; i < n; ++i)
      if (Hit(f.eyelidPoints[i], kEyelidPointRadius, q)) {
        out.cursor = PressCursor::PlacePoint;
        panels_.eyelidSide = n <= 5 ? 1 : 2;
        k = i;
        break;
      }
    take(k);
    v_.editMode = n <= 5 ? EditMode::DragEyelidPoint : EditMode::DragEyelidPoint2;
  } else {
    bool hit = false;
    for (int i = 0; i < kEyelidPointTotal; ++i)
      if (Hit(f.eyelidPoints[i], kEyelidPointRadius, q)) {
        out.cursor = PressCursor::Arrow;
        take(i);
        v_.editMode = i < 5 ? EditMode::DragEyelidPoint : EditMode::DragEyelidPoint2;
        panels_.eyelidSide = i < 5 ? 1 : 2;
        out.invalidate = true;
        hit = true;
        break;
      }
    // Built after the loop above, so the bands already include a point that this press has moved.
    RegionPtr first = EyelidBand(panels_.eyelidPoints);
    RegionPtr second = EyelidBand(panels_.eyelidPoints + 5);
    if (!hit) {
      for (int eye = 0; eye < 2; ++eye)
        if (Holds((eye == 0 ? first : second).get(), p)) {
          v_.editMode = eye == 0 ? EditMode::DragLeftEyelid : EditMode::DragRightEyelid;
          f.pressPoint = q;
          panels_.eyelidSide = eye + 1;
          // The drag moves this copy by the pointer's distance from pressPoint, so both have to be
          // saved at the press.
          std::copy(panels_.eyelidPoints + 5 * eye, panels_.eyelidPoints + 5 * eye + 5, f.eyelidPointsAtPress[eye]);
          break;
        }
    }
    Gdiplus::Region* combined = first ? first->Clone() : new Gdiplus::Region();
    // A new GDI+ region is infinite. Without this the combination would start from the whole plane
    // instead of from nothing.
    if (!first) combined->MakeEmpty();
    if (second) combined->Xor(second.get());
    ReplaceOwned(f.eyelidRegion, combined);
  }
  out.redrawOverlay = true;
  out.invalidate = true;
  return false;
}

// Handles are tested before the area, because a handle lies on the outline and a press on it could
// otherwise move the whole shape.
bool EditPress::PressContour(POINT q, POINT p, PressOutcome& out) {
  std::vector<POINT>& contour = v_.contourPoints;
  for (size_t i = 0; i < contour.size(); ++i)
    if (Hit(contour[i], kHandleRadius, q)) {
      v_.fields.contourPointIndex = static_cast<int>(i);
      v_.editMode = EditMode::DragContourPoint;
      out.invalidate = true;
      return true;
    }
  if (CurveHolds(contour.data(), contour.size(), p)) {
    v_.editMode = EditMode::DragContour;
    v_.fields.pressPoint = q;
    v_.fields.contourPointsAtPress = contour;
  }
  return false;
}

bool EditPress::PressAddContourPoint(POINT q, POINT p, PressOutcome& out) {
  std::vector<POINT>& contour = v_.contourPoints;
  // Only a press on the outline's band counts; elsewhere the tool does nothing and stays active.
  if (!Holds(v_.contourBand.get(), p)) return false;
  for (size_t i = 0; i < contour.size(); ++i)
    if (Hit(contour[i], kAddPointRadius, q)) {
      v_.fields.contourPointIndex = static_cast<int>(i);
      v_.editMode = EditMode::DragContourPoint;
      v_.savedEditMode = EditMode::AddContourPoint;  // the release comes back to the add tool
      out.invalidate = true;
      return true;
    }
  // The band tested above follows the curve, while the insertion tests straight segments between
  // neighbouring points. The wider 16-pixel pen leaves room for the curve to bow away from them.
  InsertOutlinePoint(contour, p, 16.0f);
  // The band has to follow every change of the points, since the next press of the add tool is
  // tested against it.
  ReplaceOwned(v_.contourBand, OutlineBand(contour));
  out.redrawOverlay = true;
  out.invalidate = true;
  return false;
}

void EditPress::PressDeleteContourPoint(POINT q, PressOutcome& out) {
  std::vector<POINT>& contour = v_.contourPoints;
  if (contour.size() < 4) return;  // an outline keeps at least three points
  // Stops at the first point hit, so a press removes one point at most.
  for (size_t i = 0; i < contour.size(); ++i)
    if (Hit(contour[i], kDeletePointRadius, q)) {
      contour.erase(contour.begin() + static_cast<std::ptrdiff_t>(i));
      ReplaceOwned(v_.contourBand, OutlineBand(contour));
      out.redrawOverlay = true;
      out.invalidate = true;
      return;
    }
}

// Shared by eyes and brows. The index runs over both shapes, so 11 means point 3 of the second
// one. g is const, but its index and atPress refer to the caller's fields, which is where the
// results go.
bool EditPress::PressControlGroup(const ControlGroup& g, POINT q, POINT p, PressOutcome& out) {
  const ControlPointSet& cp = v_.controlPoints;
  for (int i = 0; i < 16; ++i)
    if (Hit(cp[g.first + i], kHandleRadius, q)) {
      g.index = i;
      v_.editMode = g.pointMode;
      out.invalidate = true;
      return true;
    }
  // Off the handles, a press inside a shape drags that shape alone, and only its eight points are
  // copied. Where the two overlap, the first wins.
  for (int group = 0; group < 2; ++group) {
    const POINT* points = &cp[g.first + 8 * group];
    if (CurveHolds(points, 8, p)) {
      v_.editMode = Shifted(g.leftMode, group);
      v_.fields.pressPoint = q;
      std::copy(points, points + 8, g.atPress + 8 * group);
      break;
    }
  }
  return false;
}

// The points of both cheeks are tried before either area, so a handle of the right cheek is found
// even where it lies over the left one.
bool EditPress::PressBlush(POINT q, POINT p, PressOutcome& out) {
  ViewEditFields& f = v_.fields;
  for (int side = 0; side < 2; ++side) {
    const std::vector<POINT>& outline = v_.slots.blushLayer[side].points;
    for (size_t i = 0; i < outline.size(); ++i)
      if (Hit(outline[i], kHandleRadius, q)) {
        f.blushPointIndex[side] = static_cast<int>(i);
        v_.editMode = Shifted(EditMode::DragLeftBlushPoint, side);
        out.invalidate = true;
        return true;
      }
  }
  for (int side = 0; side < 2; ++side) {
    const MakeupLayer& layer = v_.slots.blushLayer[side];
    if (Holds(layer.region.get(), p)) {
      v_.editMode = Shifted(EditMode::DragLeftBlush, side);
      f.pressPoint = q;
      f.blushPointsAtPress[side] = layer.points;
      // The panel's anchor is saved along with the outline, so that a drag can start both from
      // their state at the press.
      f.blushAnchorsAtPress[side] = panels_.blushAnchor[side];
      return true;
    }
  }
  return false;
}

// Returns true when an existing point is taken for dragging. After an insertion it returns false
// and the add mode stays on for the next press.
bool EditPress::PressAddBlushPoint(POINT q, POINT p, PressOutcome& out) {
  for (int side = 0; side < 2; ++side) {
    MakeupLayer& layer = v_.slots.blushLayer[side];
    if (!Holds(layer.region2.get(), p)) continue;  // the right cheek only when the left band misses
    for (size_t i = 0; i < layer.points.size(); ++i)
      if (Hit(layer.points[i], kAddPointRadius, q)) {
        v_.fields.blushPointIndex[side] = static_cast<int>(i);
        v_.editMode = Shifted(EditMode::DragLeftBlushPoint, side);
        out.invalidate = true;
        return true;
      }
    InsertOutlinePoint(layer.points, p, 12.0f);
    ReplaceOwned(layer.region2, OutlineBand(layer.points));
    out.redrawOverlay = true;
    out.invalidate = true;
    return false;
  }
  return false;
}

void EditPress::PressDeleteBlushPoint(POINT q, PressOutcome& out) {
  MakeupLayer* cheeks[2] = {&v_.slots.blushLayer[0], &v_.slots.blushLayer[1]};
  // Both cheeks must have at least four points, so one that is down to three blocks deletion on
  // the other as well.
  if (cheeks[0]->points.size() < 4 || cheeks[1]->points.size() < 4) return;
  for (MakeupLayer* layer : cheeks)
    for (size_t i = 0; i < layer->points.size(); ++i)
      if (Hit(layer->points[i], kDeletePointRadius, q)) {
        layer->points.erase(layer->points.begin() + static_cast<std::ptrdiff_t>(i));
        ReplaceOwned(layer->region2, OutlineBand(layer->points));
        out.redrawOverlay = true;
        out.invalidate = true;
        // Leaves only the inner loop: a press within reach of points on both cheeks removes one
        // from each. Neither can fall below three, as both had at least four.
        break;
      }
}

bool EditPress::PressLips(POINT q, POINT p, PressOutcome& out) {
  ViewEditFields& f = v_.fields;
  const std::vector<POINT>& first = v_.slots.lipLayer.points;
  const std::vector<POINT>& second = v_.slots.lipLayer2.points;
  for (size_t i = 0; i < first.size(); ++i)
    if (Hit(first[i], kHandleRadius, q)) {
      f.lipPointIndex[0] = static_cast<int>(i);
      v_.editMode = EditMode::DragLipPoint;
      out.invalidate = true;
      return true;
    }
  // The second outline's points can be taken only while it is shown. The first outline's come
  // first, so they win where the two coincide.
  if (panels_.lipsSecondOutline == 1)
    for (size_t i = 0; i < second.size(); ++i)
      if (Hit(second[i], kHandleRadius, q)) {
        f.lipPointIndex[1] = static_cast<int>(i);
        v_.editMode = EditMode::DragLipPoint2;
        out.invalidate = true;
        return true;
      }
  if (CurveHolds(first.data(), first.size(), p)) {
    v_.editMode = EditMode::DragLips;
    f.pressPoint = q;
    f.lipPointsAtPress[0] = first;
    f.lipPointsAtPress[1] = second;  // moves with the first even while it is not shown
    return true;
  }
  return false;
}

// Tries the features in a fixed order, eyes, brows, blush, lips, contour, eyelids, and keeps the
// first match. Full makeup allows several of them, so the order decides where they overlap.
void EditPress::SelectByClick(POINT q, POINT p, PressOutcome& out) {
  const FeatureKind kind = panels_.featureKind;
  const ViewSlots& s = v_.slots;
  std::optional<EditMode> selected;
  bool skipRest = false;
  if (FeatureIs(kind, {FeatureKind::FullMakeup, FeatureKind::EyeShadow, FeatureKind::Eyeliner, FeatureKind::Eyelashes}))
    for (int eye = 0; eye < 2 && !selected; ++eye)
      for (const MakeupLayer* layer : {&s.eyeShadowLayer[eye], &s.eyelinerLayer[eye], &s.eyelashLayer[eye]})
        if (LayerRegionHolds(*layer, p)) {
          selected = EditMode::Eyes;
          break;
        }
  // Brows are matched by their layer's rectangle, not by a region, so a press beside the hairs but
  // inside the rectangle selects them too.
  if (!selected && panels_.browTab == 0 && FeatureIs(kind, {FeatureKind::FullMakeup, FeatureKind::Eyebrows}))
    for (const MakeupLayer& layer : s.browLayer)
      if (layer.image && InRect(layer.rect, p)) {
        selected = EditMode::Brows;
        break;
      }
  if (!selected && FeatureIs(kind, {FeatureKind::FullMakeup, FeatureKind::Blush}))
    for (const MakeupLayer& layer : s.blushLayer)
      if (LayerRegionHolds(layer, p)) {
        selected = EditMode::Blush;
        break;
      }
  if (!selected && panels_.lipsShapeHandles != 0 && FeatureIs(kind, {FeatureKind::FullMakeup, FeatureKind::Lips})) {
    // The painting tab tests the panel's lip region; the others need a rendered lip layer.
    const bool onLips = panels_.lipsTab == 1 ? Holds(panels_.lipsRegion, p) : LayerRegionHolds(s.lipLayer, p);
    if (onLips) selected = EditMode::Lips;
    // Under full makeup with the lip handles on, this also means that the contour can't be
    // selected by a click.
    skipRest = true;  // off the lips the press pans, whatever lies under it
  }
  if (!selected && !skipRest && (panels_.protectCurveEditing || panels_.contourEditing) && Holds(v_.faceRegion, p) &&
      FeatureIs(kind, {FeatureKind::FullMakeup, FeatureKind::HairDye, FeatureKind::Foundation}))
    selected = EditMode::Contour;
  if (!selected && !skipRest && kind == FeatureKind::DoubleEyelid && v_.fields.eyelidDrawing &&
      v_.fields.eyelidRegion && (InRect(s.eyelidRects[0], p) || InRect(s.eyelidRects[1], p)))
    selected = EditMode::Eyelid;

  // This press only selects. The handle tests in Press have already run, so dragging a point of
  // the newly selected shape takes another press.
  if (selected) {
    v_.editHandlesShown = 1;
    v_.editMode = *selected;
    out.redrawOverlay = true;
    out.invalidate = true;
    return;
  }
  // Nothing was hit: the press pans from q, and the tool is dropped along with its handles.
  v_.panning = 1;
  v_.editMode = EditMode::Idle;
  out.cursor = PressCursor::SizeAll;
  v_.fields.pressPoint = q;
  if (v_.editHandlesShown) {
    v_.editHandlesShown = 0;
    out.invalidate = true;
  }
}

// With two outlines, a point is paintable if it lies in one of the two areas and off that area's
// edge. Each edge limits only its own area.
bool EditPress::OnPaintableLips(POINT p) const {
  if (panels_.lipsSecondOutline == 0) return Holds(panels_.lipsPaintRegion, p);
  for (int i = 0; i < 2; ++i)
    if (Holds(panels_.lipAreas[i], p) && !Holds(panels_.lipEdges[i], p)) return true;
  return false;
}

// Hair dye may start anywhere on the photo; the other brushes need their region under p. A region
// that is null refuses the stroke, as does a tab without a brush.
bool EditPress::StrokeMayStart(POINT p) const {
  switch (panels_.featureKind) {
    case FeatureKind::HairDye:
      return true;
    case FeatureKind::EyeShadow:
      return Holds(panels_.eyeShadowPaintRegion[0], p) || Holds(panels_.eyeShadowPaintRegion[1], p);
    case FeatureKind::Lips:
      return OnPaintableLips(p);
    case FeatureKind::Blush:
      return Holds(panels_.blushPaintRegion, p);
    default:
      return false;
  }
}

// Shows the handles while the press is inside either eye's mask and hides them outside. A handle
// is then looked for in any case, as it may lie beyond the mask, and a hit shows the handles
// again.
void EditPress::PressCustomEyeShadow(POINT q, POINT p, PressOutcome& out) {
  const bool inMask = InRect(v_.slots.eyeShadowMaskLayer[0].rect, p) || InRect(v_.slots.eyeShadowMaskLayer[1].rect, p);
  if (v_.editHandlesShown != (inMask ? 1 : 0)) {
    v_.editHandlesShown = inMask ? 1 : 0;
    out.invalidate = true;
  }
  // Clears both eyes' indices first, so that after the press at most one eye has a point taken.
  panels_.customPointIndex[0] = panels_.customPointIndex[1] = -1;
  const int style = panels_.customStyle;
  const int n = CustomStylePointCount(style);
  for (int i = 0; i < n; ++i)
    for (int eye = 0; eye < 2; ++eye) {
      std::vector<POINT>& points = panels_.customPoints[style][eye];
      if (static_cast<size_t>(i) >= points.size() || !Hit(points[i], kHandleRadius, q)) continue;
      v_.editHandlesShown = 1;
      panels_.customPointIndex[eye] = i;
      // The point jumps to the pointer at once, so a press slightly off its centre already moves
      // it.
      points[i] = p;
      v_.editMode = Shifted(EditMode::DragCustomLeft, eye);
      out.redrawOverlay = true;
      out.invalidate = true;
      return;
    }
  // Outside the masks and off the handles the press pans, but the mode stays CustomEyeShadow,
  // unlike in SelectByClick, which falls back to Idle.
  if (!inMask) v_.panning = 1;
}
