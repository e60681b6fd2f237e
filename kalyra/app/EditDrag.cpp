/*
 * Turns pointer moves and the button's release into changes of the makeup's points, according to
 * the view's edit mode. Move shifts points, strokes or the split line and asks act_ for cursor and
 * repaint; Release leaves the drag mode and has the affected layers rebuilt and composed. Points
 * are stored in photo coordinates, while the pointer comes in view coordinates, so positions pass
 * through ToPhoto or Moved. Whole shapes are moved from the copies taken at the press, which must
 * therefore be filled before the first move. The same point can live in the control points, a
 * layer and a panel's list, and these are updated together.
 */
#include "kalyra/app/EditDrag.h"

#include <algorithm>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

bool Holds(const Gdiplus::Region* region, POINT p) {
  // A missing region holds no point, so MayPaint refuses painting where none has been built.
  return region && region->IsVisible(static_cast<INT>(p.x), static_cast<INT>(p.y));
}

// The point of the other eye or brow that pairs with index i of a group of 8.
int PairIndex(int i) { return i < 5 ? 4 - i : 12 - i; }

template <class V>
bool Valid(const V& list, int i) {
  // Guards against an index of -1 as well as a list that is shorter than the index expects.
  return i >= 0 && static_cast<size_t>(i) < list.size();
}

// Relies on the blush drag modes being consecutive in the enumeration.
bool IsBlushDrag(EditMode mode) { return mode >= EditMode::DragLeftBlushPoint && mode <= EditMode::DragRightBlush; }

}  // namespace

int WheelZoom(int zoom, int delta, int minZoom, int maxZoom) {
  // A step stops at the limit: from 15 with a minimum of 10 the zoom becomes 10, not 5.
  if (delta == -120) return std::max(zoom - 10, minZoom);
  if (delta == 120) return std::min(zoom + 10, maxZoom);
  return zoom;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow; an inverted rectangle then yields its left edge.
int ClampSplitX(int x, const CRect& display) { return std::clamp(x, static_cast<int>(display.left), std::max(static_cast<int>(display.left), static_cast<int>(display.right))); }

POINT EditDrag::ToPhoto(POINT q) const {
  const CPoint p = ViewToImagePoint(q.x, q.y, v_.displayRect.left, v_.displayRect.top, v_.zoomPercent);
  return {p.x, p.y};
}

POINT EditDrag::Moved(POINT s, POINT q) const {
  // The shift is added in view coordinates and converted back, so the shape follows the pointer at
  // any zoom: 20 pixels of pointer travel at 200 percent are 10 photo pixels. Measuring from the
  // press each time keeps rounding errors from adding up over many moves.
  const CPoint sv = ImageToViewPoint(s.x, s.y, v_.displayRect.left, v_.displayRect.top, v_.zoomPercent);
  const POINT& press = v_.fields.pressPoint;
  return ToPhoto({sv.x + (q.x - press.x), sv.y + (q.y - press.y)});
}

POINT EditDrag::Mirror(POINT p) const {
  // The nose tip's column is the mirror axis: with the axis at 300, x 260 becomes 340 and y stays.
  const LONG axis = v_.controlPoints[control::kNoseTip].x;
  return {2 * axis - p.x, p.y};
}

void EditDrag::Move(POINT q) {
  ViewEditFields& f = v_.fields;
  v_.mousePoint = q;
  const int hw = v_.splitHandleSize.cx, hh = v_.splitHandleSize.cy;
  // The handle's top lies five handle heights above the bottom: with a client height of 700 and a
  // handle 36 high it spans 520 to 556.
  const int top = v_.clientHeight - 5 * hh;
  f.splitHandleRect = CRect(v_.splitX - 18, top, v_.splitX - 18 + hw, top + hh);

  // Panning comes first, so no point is dragged by the same move.
  if (v_.panning == 1) {
    act_.ConfineToWindow();
    act_.HideColorBar();
    act_.PanBy(f.lastMousePoint, q);
    // The display rectangle moves by the same step as the picture; the conversions between view
    // and photo depend on it.
    v_.displayRect.OffsetRect(q.x - f.lastMousePoint.x, q.y - f.lastMousePoint.y);
    act_.SetCursorSizeAll();
    act_.Repaint();
  } else if (DragStep(q)) {
    act_.RedrawOverlay();
    act_.Repaint();
  } else if (v_.editMode == EditMode::Brush) {
    act_.Repaint();
  } else if (v_.editMode == EditMode::Stroke) {
    StrokeStep(q);
  }
  // These four steps run after every branch above, and each one checks for itself whether the mode
  // concerns it.
  EyelidStep(q);
  HoverRefresh(q);
  SplitStep(q);
  CustomStep(q);
  // Must stay last: panning, the hover test and the split compare q with the previous position.
  f.lastMousePoint = q;
}

void EditDrag::MoveControlPoint(int first, int index, POINT p, int symmetric, std::vector<POINT>* const lists[2]) {
  // Indexes 0 to 7 are the first eye or brow, 8 to 15 the second.
  if (index < 0 || index > 15) return;
  ControlPointSet& cp = v_.controlPoints;
  cp[first + index] = p;
  // The partner lies in the other group with its order reversed across the face: index 0 pairs
  // with 12, 2 with 10, 5 with 15 and 9 with 3.
  const int pair = (index < 8 ? 8 : 0) + PairIndex(index % 8);
  if (symmetric == 1) cp[first + pair] = Mirror(p);
  // The panel's lists follow only when both exist and hold points; eye drags pass none.
  if (lists && lists[0] && lists[1] && !lists[0]->empty() && !lists[1]->empty()) {
    auto put = [&](int i, POINT value) {
      std::vector<POINT>& list = *lists[i / 8];
      if (Valid(list, i % 8)) list[i % 8] = value;
    };
    put(index, p);
    if (symmetric == 1) put(pair, Mirror(p));
  }
}

void EditDrag::MoveControlGroup(int first, const POINT* atPress, POINT q) {
  // Computed from the positions at the press. Starting from the current points would add the whole
  // shift again on every move.
  for (int k = 0; k < 8; ++k) v_.controlPoints[first + k] = Moved(atPress[k], q);
}

void EditDrag::MoveLipPoint(int outline, POINT p) {
  std::vector<POINT>* outlines[2] = {&v_.slots.lipLayer.points, &v_.slots.lipLayer2.points};
  const int i = v_.fields.lipPointIndex[outline];
  // Nothing is changed when no valid point is held.
  if (!Valid(*outlines[outline], i)) return;
  (*outlines[outline])[i] = p;
  auto putList = [&](int which) {
    if (std::vector<POINT>* list = drag_.lipLists[which]; list && Valid(*list, i)) (*list)[i] = p;
  };
  putList(outline);
  // Only the first outline feeds the mouth's control points, and only with its first eight points.
  if (outline == 0 && i < 8) v_.controlPoints[control::kMouth + i] = p;
  // Points 0 and 4 are shared by both outlines, so the other one is moved along; otherwise the two
  // would come apart there.
  if (i == 0 || i == 4) {
    const int other = 1 - outline;
    if (Valid(*outlines[other], i)) (*outlines[other])[i] = p;
    if (outline == 0) putList(1);
  }
}

// Answers true when the mode is one of the drags handled here, even if an invalid index left the
// points unchanged; Move then repaints. A single point is confined to the photo, a whole shape
// only to the window.
bool EditDrag::DragStep(POINT q) {
  ViewEditFields& f = v_.fields;
  const POINT p = ToPhoto(q);
  std::vector<POINT>* const noLists[2] = {nullptr, nullptr};
  switch (v_.editMode) {
    case EditMode::DragEyePoint:
      act_.ConfineToPhoto();
      MoveControlPoint(control::kLeftEye, f.eyePointIndex, p, drag_.eyesSymmetric, noLists);
      return true;
    case EditMode::DragLeftEye:
    case EditMode::DragRightEye: {
      // The step from the left mode selects the group: 0 takes the first eight points, 1 the next
      // eight.
      const int g = StepFrom(v_.editMode, EditMode::DragLeftEye);
      act_.ConfineToWindow();
      MoveControlGroup(control::kLeftEye + 8 * g, f.eyePointsAtPress + 8 * g, q);
      return true;
    }
    case EditMode::DragLeftBlushPoint:
    case EditMode::DragRightBlushPoint: {
      const int side = StepFrom(v_.editMode, EditMode::DragLeftBlushPoint);
      act_.ConfineToPhoto();
      std::vector<POINT>& cheek = v_.slots.blushLayer[side].points;
      std::vector<POINT>& other = v_.slots.blushLayer[1 - side].points;
      const int i = f.blushPointIndex[side];
      if (Valid(cheek, i)) cheek[i] = p;
      // The cheeks use the same index for mirrored points, unlike eyes and brows, where the order
      // is reversed.
      if (drag_.blushSymmetric == 1 && Valid(other, i)) other[i] = Mirror(p);
      return true;
    }
    case EditMode::DragLeftBlush:
    case EditMode::DragRightBlush: {
      const int side = StepFrom(v_.editMode, EditMode::DragLeftBlush);
      act_.ConfineToWindow();
      std::vector<POINT>& cheek = v_.slots.blushLayer[side].points;
      const std::vector<POINT>& atPress = f.blushPointsAtPress[side];
      // The cheek takes the count it had at the press, so the loop below writes within its bounds.
      cheek.resize(atPress.size());
      for (size_t k = 0; k < atPress.size(); ++k) cheek[k] = Moved(atPress[k], q);
      // The anchor takes the same shift, or it would stay behind while the cheek's points move.
      panels_.blushAnchor[side] = Moved(f.blushAnchorsAtPress[side], q);
      return true;
    }
    case EditMode::DragLipPoint:
    case EditMode::DragLipPoint2:
      act_.ConfineToPhoto();
      MoveLipPoint(StepFrom(v_.editMode, EditMode::DragLipPoint), p);
      return true;
    case EditMode::DragLips: {
      act_.ConfineToWindow();
      std::vector<POINT>* outlines[2] = {&v_.slots.lipLayer.points, &v_.slots.lipLayer2.points};
      for (int o = 0; o < 2; ++o) {
        const std::vector<POINT>& atPress = f.lipPointsAtPress[o];
        outlines[o]->resize(atPress.size());
        for (size_t k = 0; k < atPress.size(); ++k) (*outlines[o])[k] = Moved(atPress[k], q);
      }
      // Keeps the mouth's control points equal to the first outline; an outline with fewer than
      // eight points updates just those it has.
      for (size_t k = 0; k < 8 && k < outlines[0]->size(); ++k)
        v_.controlPoints[control::kMouth + static_cast<int>(k)] = (*outlines[0])[k];
      return true;
    }
    case EditMode::DragBrowPoint:
      act_.ConfineToPhoto();
      MoveControlPoint(control::kLeftBrow, f.browPointIndex, p, drag_.browsSymmetric, drag_.browLists);
      return true;
    case EditMode::DragLeftBrow:
    case EditMode::DragRightBrow: {
      const int g = StepFrom(v_.editMode, EditMode::DragLeftBrow);
      act_.ConfineToWindow();
      MoveControlGroup(control::kLeftBrow + 8 * g, f.browPointsAtPress + 8 * g, q);
      std::vector<POINT>* const* lists = drag_.browLists;
      // Copies the moved control points into the panel's list for this brow, under the same
      // condition as in MoveControlPoint.
      if (lists[0] && lists[1] && !lists[0]->empty() && !lists[1]->empty())
        for (size_t k = 0; k < 8 && k < lists[g]->size(); ++k)
          (*lists[g])[k] = v_.controlPoints[control::kLeftBrow + 8 * g + static_cast<int>(k)];
      return true;
    }
    case EditMode::DragContourPoint:
      act_.ConfineToPhoto();
      if (Valid(v_.contourPoints, f.contourPointIndex)) v_.contourPoints[f.contourPointIndex] = p;
      return true;
    case EditMode::DragContour:
      act_.ConfineToWindow();
      // An empty contour stays empty even if points are left from an earlier press.
      if (!v_.contourPoints.empty()) {
        v_.contourPoints.resize(f.contourPointsAtPress.size());
        for (size_t k = 0; k < f.contourPointsAtPress.size(); ++k)
          v_.contourPoints[k] = Moved(f.contourPointsAtPress[k], q);
      }
      return true;
    default:
      // Lets Move go on to its brush and stroke branches.
      return false;
  }
}

void EditDrag::EyelidStep(POINT q) {
  ViewEditFields& f = v_.fields;
  // Keeps the loop below inside the point array whatever the panel's count says.
  const int n = std::clamp(panels_.eyelidCount, 0, kEyelidPointTotal);
  switch (v_.editMode) {
    case EditMode::Eyelid:
      // With all points placed there is nothing left to add, so the cursor becomes the plain
      // arrow.
      if (n == kEyelidPointTotal)
        act_.SetCursorArrow();
      else
        act_.SetCursorPlacePoint();
      for (int j = 0; j < n; ++j) {
        const POINT e = f.eyelidPoints[j];
        const CPoint ev = ImageToViewPoint(e.x, e.y, v_.displayRect.left, v_.displayRect.top, v_.zoomPercent);
        if (IsPointNear(ev.x, ev.y, kEyelidPointRadius, q.x, q.y)) {
          // Points 0 to 4 belong to the first eye and the rest to the second; the other eye's
          // entry is set to -1. Point 7 gives -1 and 2. If no point is near, the last selection
          // stays.
          f.eyelidSelected[0] = j < 5 ? j : -1;
          f.eyelidSelected[1] = j < 5 ? -1 : j - 5;
          break;
        }
      }
      return;
    case EditMode::DragEyelidPoint:
    case EditMode::DragEyelidPoint2:
      if (f.eyelidPointIndex >= 0 && f.eyelidPointIndex < kEyelidPointTotal)
        f.eyelidPoints[f.eyelidPointIndex] = panels_.eyelidPoints[f.eyelidPointIndex] = ToPhoto(q);
      break;
    case EditMode::DragLeftEyelid:
    case EditMode::DragRightEyelid: {
      const int eye = StepFrom(v_.editMode, EditMode::DragLeftEyelid);
      for (int k = 0; k < 5; ++k)
        f.eyelidPoints[5 * eye + k] = panels_.eyelidPoints[5 * eye + k] = Moved(f.eyelidPointsAtPress[eye][k], q);
      break;
    }
    default:
      return;
  }
  // Reached only by the drag modes; the others have returned above.
  act_.RedrawOverlay();
  act_.Repaint();
}

// True when the pointer crossed the hover square of one of the points; the list stops there.
bool EditDrag::HoverChanged(const POINT* points, size_t count, POINT q) const {
  const POINT last = v_.fields.lastMousePoint;
  for (size_t k = 0; k < count; ++k) {
    const CPoint pv =
        ImageToViewPoint(points[k].x, points[k].y, v_.displayRect.left, v_.displayRect.top, v_.zoomPercent);
    // Compares near now with near at the last position. A move that stays inside a square or stays
    // outside it needs no redraw.
    if (IsPointNear(pv.x, pv.y, kHandleRadius, q.x, q.y) != IsPointNear(pv.x, pv.y, kHandleRadius, last.x, last.y))
      return true;
  }
  return false;
}

void EditDrag::HoverRefresh(POINT q) {
  if (v_.editHandlesShown != 1) return;
  // Drag modes count with the family they belong to, so one list of points serves them too.
  const EditMode family = FamilyOf(v_.editMode);
  std::vector<std::vector<POINT>> lists;
  const ControlPointSet& cp = v_.controlPoints;
  switch (family) {
    case EditMode::Eyes:
      lists.emplace_back(cp.begin() + control::kLeftEye, cp.begin() + control::kLeftEye + 16);
      break;
    case EditMode::Blush:
      lists.push_back(v_.slots.blushLayer[0].points);
      lists.push_back(v_.slots.blushLayer[1].points);
      break;
    case EditMode::Lips:
      lists.push_back(v_.slots.lipLayer.points);
      // The second outline is tested only while the panel uses it.
      if (panels_.lipsSecondOutline == 1) lists.push_back(v_.slots.lipLayer2.points);
      break;
    case EditMode::Brows:
      lists.emplace_back(cp.begin() + control::kLeftBrow, cp.begin() + control::kLeftBrow + 16);
      break;
    case EditMode::Contour:
      lists.push_back(v_.contourPoints);
      break;
    default:
      return;
  }
  for (const std::vector<POINT>& list : lists)
    if (HoverChanged(list.data(), list.size(), q)) {
      act_.RedrawOverlay();
      act_.Repaint();
    }
}

bool EditDrag::MayPaint(POINT p) const {
  switch (panels_.featureKind) {
    case FeatureKind::HairDye:
      // Hair dye may go anywhere; the other kinds are held to regions in photo coordinates.
      return true;
    case FeatureKind::EyeShadow:
      return Holds(panels_.eyeShadowPaintRegion[0], p) || Holds(panels_.eyeShadowPaintRegion[1], p);
    case FeatureKind::Lips:
      // With two outlines a point must lie inside one of the lip areas and off that same area's
      // edge.
      if (panels_.lipsSecondOutline != 0)
        return (Holds(panels_.lipAreas[0], p) && !Holds(panels_.lipEdges[0], p)) ||
               (Holds(panels_.lipAreas[1], p) && !Holds(panels_.lipEdges[1], p));
      return Holds(panels_.lipsPaintRegion, p);
    case FeatureKind::Blush:
      return Holds(panels_.blushPaintRegion, p);
    default:
      return false;
  }
}

void EditDrag::StrokeStep(POINT q) {
  act_.ConfineToWindow();
  const FeatureKind kind = panels_.featureKind;
  if (kind != FeatureKind::HairDye && kind != FeatureKind::EyeShadow && kind != FeatureKind::Lips &&
      kind != FeatureKind::Blush)
    return;
  const POINT p = ToPhoto(q);
  // Tested for each move, so a stroke goes on only while the pointer stays in the allowed area.
  if (MayPaint(p)) {
    act_.StrokeDab(p);
    act_.Repaint();
    return;
  }
  // Leaving the allowed area ends the stroke; what it painted so far goes into the layer now,
  // or it would stay on the working photo outside any layer.
  v_.editMode = EditMode::Brush;
  // The mode is already Brush here, so the later Release finds no stroke and does not commit it a
  // second time.
  act_.CommitStroke(kind);
}

void EditDrag::SplitStep(POINT q) {
  ViewEditFields& f = v_.fields;
  if (v_.editMode == EditMode::Compare) {
    if (f.splitHandleRect.PtInRect(q)) act_.SetCursorHand();
  } else if (v_.editMode == EditMode::DragSplit && q.x != f.lastMousePoint.x && f.buttonDown == 1) {
    act_.ConfineToWindow();
    act_.SetCursorHand();
    // The line stays within the displayed photo even when the pointer leaves it sideways.
    const int x = ClampSplitX(q.x, v_.displayRect);
    v_.splitPoint = {x, q.y};
    act_.DrawSplit(x);
  }
}

void EditDrag::CustomStep(POINT q) {
  const int s = panels_.customStyle;
  // A style outside the range means there are no custom points to index.
  if (s < 0 || s >= kCustomStyleCount) return;
  std::vector<POINT>* eyes[2] = {&panels_.customPoints[s][0], &panels_.customPoints[s][1]};
  if (v_.editMode == EditMode::CustomEyeShadow) {
    std::vector<POINT> list;
    // The shortest of the style's count and the two lists, so neither list is read past its end.
    const size_t n = std::min({static_cast<size_t>(CustomStylePointCount(s)), eyes[0]->size(), eyes[1]->size()});
    for (size_t i = 0; i < n; ++i) {
      list.push_back((*eyes[0])[i]);
      list.push_back((*eyes[1])[i]);
    }
    if (HoverChanged(list.data(), list.size(), q)) {
      act_.RedrawOverlay();
      act_.Repaint();
    }
  } else if (v_.editMode == EditMode::DragCustomLeft || v_.editMode == EditMode::DragCustomRight) {
    // The side is 0 for the left mode and 1 for the right, and it selects both the list and the
    // held index.
    const int side = StepFrom(v_.editMode, EditMode::DragCustomLeft);
    v_.editHandlesShown = 1;
    if (Valid(*eyes[side], panels_.customPointIndex[side])) (*eyes[side])[panels_.customPointIndex[side]] = ToPhoto(q);
    act_.RedrawOverlay();
    act_.Repaint();
  }
}

void EditDrag::ReleaseBlush(EditMode mode) {
  v_.editMode = EditMode::Blush;
  // True for a drag, false after adding or deleting a point; in the latter case both cheeks are
  // rebuilt, first 0, then 1.
  const bool halfStep = IsBlushDrag(mode);
  // The held cheek first, then the other one when it was mirrored.
  int order[2] = {0, 1};
  int count = 2;
  if (halfStep) {
    // The modes alternate between left and right, so the remainder is the side: DragRightBlush is
    // 3 steps on and gives 1, and the right cheek is rebuilt first.
    order[0] = StepFrom(mode, EditMode::DragLeftBlushPoint) % 2;
    order[1] = 1 - order[0];
    count = drag_.blushSymmetric != 0 ? 2 : 1;
  }
  // A point added or deleted may be on either cheek, so both are rebuilt: rebuilding one
  // alone would leave the other's layer out of step with its points.
  for (int k = 0; k < count; ++k) act_.RebuildBlush(order[k], halfStep && drag_.blushKind == 1);
  // Called once, after the last cheek has been rebuilt.
  act_.FinishBlush();
}

void EditDrag::ReleaseLips(EditMode mode) {
  v_.editMode = EditMode::Lips;
  // The images present decide what is rendered: both, the colour alone or the liner alone. With
  // neither, no lip layer is rendered, but the picture is still composed.
  if (drag_.lipsImage && drag_.lipsLinerImage)
    act_.RenderLips(LipKind::ColorAndLiner);
  else if (drag_.lipsImage)
    act_.RenderLips(LipKind::Color);
  else if (drag_.lipsLinerImage)
    act_.RenderLips(LipKind::Liner);
  // The paths are rebuilt only after a point of the first outline was dragged on tab 1.
  if (mode == EditMode::DragLipPoint && panels_.lipsTab == 1) act_.BuildLipPaths();
  act_.Compose();
  act_.Repaint();
}

void EditDrag::Release(POINT q) {
  ViewEditFields& f = v_.fields;
  (void)q;
  // Button, cursor and panning are reset for every mode, before the mode decides what to rebuild.
  f.buttonDown = 0;
  act_.FreeCursor();
  if (v_.panning == 1) v_.panning = 0;
  // Kept in a local because the cases overwrite editMode, while the blush, lip and contour code
  // still has to know which drag ended.
  const EditMode mode = v_.editMode;
  switch (mode) {
    case EditMode::DragEyePoint:
    case EditMode::DragLeftEye:
    case EditMode::DragRightEye:
      v_.editMode = EditMode::Eyes;
      act_.RebuildEyeRegions();
      // Composing follows the rebuild, here and in the cases below, so the picture shows the new
      // shape and not the old one.
      act_.Compose();
      act_.Repaint();
      break;
    case EditMode::DragLeftBlushPoint:
    case EditMode::DragRightBlushPoint:
    case EditMode::DragLeftBlush:
    case EditMode::DragRightBlush:
    case EditMode::AddBlushPoint:
    case EditMode::DeleteBlushPoint:
      ReleaseBlush(mode);
      break;
    case EditMode::DragLipPoint:
    case EditMode::DragLipPoint2:
    case EditMode::DragLips:
      ReleaseLips(mode);
      break;
    case EditMode::DragBrowPoint:
    case EditMode::DragLeftBrow:
    case EditMode::DragRightBrow:
      v_.editMode = EditMode::Brows;
      act_.RebuildBrows();
      act_.Compose();
      act_.Repaint();
      break;
    case EditMode::DragContourPoint:
    case EditMode::DragContour:
      act_.RebuildFaceRegion();
      v_.editMode = EditMode::Contour;
      // A point dragged while contour points were being added returns to adding. The saved mode is
      // then cleared, so it applies once.
      if (mode == EditMode::DragContourPoint && v_.savedEditMode == EditMode::AddContourPoint) {
        v_.editMode = EditMode::AddContourPoint;
        v_.savedEditMode = EditMode::Idle;
      }
      act_.Compose();
      act_.Repaint();
      break;
    case EditMode::DragCustomLeft:
    case EditMode::DragCustomRight:
      v_.editMode = EditMode::CustomEyeShadow;
      act_.BuildEyeShadowLayers();
      act_.Compose();
      act_.Repaint();
      break;
    case EditMode::DragEyelidPoint:
    case EditMode::DragEyelidPoint2:
    case EditMode::DragLeftEyelid:
    case EditMode::DragRightEyelid: {
      v_.editMode = EditMode::Eyelid;
      int& n = panels_.eyelidCount;
      // An index equal to the count is the point just being placed, so the count grows: with 4
      // placed, releasing index 4 makes 5. Moving an earlier point leaves the count alone.
      if (f.eyelidPointIndex == n && n < kEyelidPointTotal) {
        ++n;
        act_.Repaint();
      }
      // The eyelid is rendered once all points exist, and again after each later drag of one.
      if (n == kEyelidPointTotal) {
        act_.RenderDoubleEyelid();
        panels_.eyelidSide = 0;
        act_.Compose();
      }
      break;
    }
    case EditMode::Stroke: {
      v_.editMode = EditMode::Brush;
      const FeatureKind kind = panels_.featureKind;
      if (kind == FeatureKind::HairDye || kind == FeatureKind::EyeShadow || kind == FeatureKind::Lips ||
          kind == FeatureKind::Blush)
        act_.CommitStroke(kind);
      break;
    }
    case EditMode::DragSplit:
      v_.editMode = EditMode::Compare;
      break;
    default:
      break;
  }
}
