/*
 * Holds the editing state for placing 56 control points and up to nine contour points on a photo,
 * and turns mouse input into changes to them. Open copies in the points and frames the face, using
 * the photo pane of a layout that must be set beforehand. Press hit-tests the mouse position and
 * picks a drag mode, Move applies that mode, and Release ends it and reports what the caller has
 * to do. Points are stored in photo pixels, while hit tests and drags convert through displayRect,
 * which is relative to the photo pane. The five group arrays are working copies that Move writes
 * back into the flat point list.
 */
#include "kalyra/intake/FacePosModel.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/ViewZoom.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Region.h"

using namespace facepos;

namespace {

// The groups by their place in the 56 control points.
int GroupOfPoint(int i) {
  // The bounds are running totals of 9 face, 16 eye, 16 brow, 7 nose and 8 mouth points, so index
  // 30 is a brow point. SyncGroupsToPoints and the write-back in Move use the same offsets, and
  // all three must change together.
  if (i < 9) return kFace;
  if (i < 25) return kEyes;
  if (i < 41) return kBrows;
  if (i < 48) return kNose;
  return kMouth;
}

// Decides which groups a step lets the user grab. Step 4 opens every group except the contour,
// which belongs to step 1 alone.
bool StepEdits(int step, int group) {
  switch (group) {
    case kFace: return step == 0 || step == 4;
    case kContour: return step == 1;
    case kEyes:
    case kBrows: return step == 2 || step == 4;
    case kNose:
    case kMouth: return step == 3 || step == 4;
    default: return false;
  }
}

// Shifts p by the way from one position to another: (50, 60) with a move from (100, 100) to (110,
// 95) gives (60, 55).
POINT Offset(POINT p, POINT from, POINT to) { return POINT{p.x + to.x - from.x, p.y + to.y - from.y}; }

}  // namespace

// Splits a client area of cx by cy into the step column on the left, the photo pane and the 40
// pixel strip below it. At 1000 by 700 the photo pane is 200..997 by 0..660 and the next button
// spans 556..652.
FacePosLayout ComputeFacePosLayout(int cx, int cy, int step, int sliderWidth, int sliderHeight) {
  FacePosLayout l;
  l.stepPane = CRect(3, 0, 200, cy - 2);
  l.photoPane = CRect(200, 0, cx - 3, cy - 40);
  l.buttonBar = CRect(200, cy - 40, cx - 3, cy - 2);
  for (int i = 0; i < kFacePosStepCount; ++i) {
    const int top = 5 + 32 * i + (i > step ? kExpandedHeight : 0);
    l.stepRows[i] = CRect(20, top, 20 + 160, top + 29);
  }
  l.zoomOutIcon = CRect(240, cy - 30, 240 + 17, cy - 30 + 16);
  l.zoomSlider = CRect(260, cy - 30, 260 + sliderWidth, cy - 30 + sliderHeight);
  l.zoomInIcon = CRect(408, cy - 30, 408 + 17, cy - 30 + 16);
  l.previousButton = CRect(440, cy - 34, 440 + 96, cy - 34 + 24);
  l.nextButton = CRect(l.previousButton.right + 20, cy - 34, l.previousButton.right + 20 + 96, cy - 34 + 24);
  return l;
}

void FacePosModel::Open(const ControlPointSet& controlPoints, const std::vector<POINT>& viewContour, int w, int h,
                        const int faceRect[4]) {
  points = controlPoints;
  // The groups must match the new points before the first drag, because Move copies every group
  // back over points, not just the one that was dragged.
  SyncGroupsToPoints();
  // A contour list shorter than nine points is edited as far as it goes, never beyond it.
  contour.assign(viewContour.begin(), viewContour.begin() + std::min<size_t>(viewContour.size(), 9));
  contourAtPress = contour;
  dragMode = kIdle;
  step = 0;
  zoomPercent = 100;
  photoWidth = w;
  photoHeight = h;
  const CRect pane(0, 0, layout.photoPane.Width(), layout.photoPane.Height());
  std::optional<ZoomedView> z = ::ZoomToRegion({faceRect[0], faceRect[1], faceRect[2], faceRect[3]}, {w, h}, pane);
  // When no zoom onto the face box can be worked out, the whole photo is fitted instead. If that
  // fails too, the photo is placed at its own size in the pane's corner.
  if (!z) z = FitWholePhoto(w, h, pane);
  displayRect = z ? z->display : CRect(0, 0, w, h);
}

void FacePosModel::SyncGroupsToPoints() {
  std::copy(points.begin(), points.begin() + 9, faceGroup.begin());
  std::copy(points.begin() + 9, points.begin() + 25, eyeGroup.begin());
  std::copy(points.begin() + 25, points.begin() + 41, browGroup.begin());
  std::copy(points.begin() + 41, points.begin() + 48, noseGroup.begin());
  std::copy(points.begin() + 48, points.begin() + 56, mouthGroup.begin());
}

// The scale is a whole percentage taken from the widths: a 1000 pixel photo shown 755 wide counts
// as 75. ToPhoto derives it the same way, so both directions agree. Without a photo the scale is
// 0, which also avoids dividing by zero.
POINT FacePosModel::ToClient(POINT photo) const {
  const int z = photoWidth > 0 ? displayRect.Width() * 100 / photoWidth : 0;
  const CPoint c = ImageToViewPoint(photo.x, photo.y, layout.photoPane.left + displayRect.left,
                                    layout.photoPane.top + displayRect.top, z);
  return POINT{c.x, c.y};
}

POINT FacePosModel::ToPhoto(POINT client) const {
  const int z = photoWidth > 0 ? displayRect.Width() * 100 / photoWidth : 0;
  const CPoint p = ViewToImagePoint(client.x, client.y, layout.photoPane.left + displayRect.left,
                                    layout.photoPane.top + displayRect.top, z);
  return POINT{p.x, p.y};
}

// Compares in client pixels, so the grab radius stays the same on screen at every zoom.
bool FacePosModel::Near(POINT photo, POINT q) const {
  const POINT c = ToClient(photo);
  return IsPointNear(c.x, c.y, kNearRadius, q.x, q.y);
}

bool FacePosModel::OnPhoto(POINT q) const {
  if (photoWidth <= 0) return false;
  CRect shown = displayRect;
  shown.OffsetRect(layout.photoPane.left, layout.photoPane.top);
  // Clipping to the pane matters once the photo is zoomed or panned: parts of it that lie under
  // the step column or the button bar do not count.
  CRect visible;
  visible.IntersectRect(shown, layout.photoPane);
  return visible.PtInRect(CPoint(q.x, q.y)) != FALSE;
}

bool FacePosModel::InsideGroup(const POINT* group, int count, POINT q) const {
  // Fewer than three points enclose no area. This also covers a short or empty contour.
  if (count < 3) return false;
  const std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(group, count));
  // The region is built from photo coordinates, so the mouse position has to be converted before
  // the test.
  const POINT p = ToPhoto(q);
  return region && region->IsVisible(p.x, p.y);
}

// Returns the group under the mouse that the current step may edit, or 0. Points are tested
// against mousePoint and areas against q, so the caller sets mousePoint first, as Press does.
int FacePosModel::HitTestControlPoint(POINT q) const {
  if (photoWidth <= 0) return 0;
  if (step == 1) {
    for (const POINT& p : contour)
      if (Near(p, mousePoint)) return kContour;
    if (InsideGroup(contour.data(), static_cast<int>(contour.size()), q)) return kContour;
  }
  for (int i = 0; i < kControlPointCount; ++i) {
    if (!Near(points[i], mousePoint)) continue;
    const int group = GroupOfPoint(i);
    if (StepEdits(step, group)) return group;
    // Leaving the loop still allows an area hit: in step 2, a face point lying inside an eye
    // outline blocks the point test, yet the eye can be grabbed.
    break;  // the nearest point belongs to a group this step leaves alone
  }
  const struct {
    const POINT* group;
    int count, value;
  } areas[] = {{&browGroup[0], 8, kBrows}, {&browGroup[8], 8, kBrows},    {&eyeGroup[0], 8, kEyes},
               {&eyeGroup[8], 8, kEyes},   {noseGroup.data(), 7, kNose}, {mouthGroup.data(), 8, kMouth},
               {faceGroup.data(), 9, kFace}};
  // The first matching area wins. The face comes last so that in step 4 a brow, eye, nose or mouth
  // inside its outline is picked before it.
  for (const auto& a : areas)
    if (StepEdits(step, a.value) && InsideGroup(a.group, a.count, q)) return a.value;
  return 0;
}

int FacePosModel::HoveredPoint(POINT q) const {
  for (int i = 0; i < kControlPointCount; ++i) {
    // The eye points are left out here and answered by HoveredEyePoint, whose result counts from 0
    // within the eyes: its 3 is control point 12.
    if (i >= 9 && i < 25) continue;
    if (Near(points[i], q)) return i;
  }
  return -1;
}

int FacePosModel::HoveredEyePoint(POINT q) const {
  for (int i = 0; i < 16; ++i)
    if (Near(eyeGroup[i], q)) return i;
  return -1;
}

int FacePosModel::HoveredContourPoint(POINT q) const {
  for (size_t i = 0; i < contour.size(); ++i)
    if (Near(contour[i], q)) return static_cast<int>(i);
  return -1;
}

void FacePosModel::Press(POINT q) {
  mousePoint = q;
  const int group = HitTestControlPoint(q);
  dragMode = group;
  if (group == 0) {
    // A press that hits no editable group moves the photo, provided it lands on a visible part of
    // it.
    if (OnPhoto(q)) dragMode = kPan;
    lastMousePoint = q;
    return;
  }
  const auto nearIn = [&](const POINT* g, int count) {
    for (int i = 0; i < count; ++i)
      if (Near(g[i], q)) return i;
    return -1;
  };
  int hit = -1;
  switch (group) {
    case kFace:
      // Single points are tried before the area, here and in the other groups, since a point on
      // the outline could otherwise be taken as a grab of the whole group. Each group keeps its
      // dragged index in its own slot of draggedPoint.
      if ((hit = nearIn(faceGroup.data(), 9)) >= 0) {
        dragMode = kDragFacePoint;
        draggedPoint[0] = hit;
      } else if (InsideGroup(faceGroup.data(), 9, q)) {
        dragMode = kDragFace;
        faceAtPress = faceGroup;
      }
      break;
    case kContour:
      if ((hit = nearIn(contour.data(), static_cast<int>(contour.size()))) >= 0) {
        dragMode = kDragContourPoint;
        draggedPoint[1] = hit;
      } else if (InsideGroup(contour.data(), static_cast<int>(contour.size()), q)) {
        dragMode = kDragContour;
        contourAtPress = contour;
      }
      break;
    case kEyes:
      if ((hit = nearIn(eyeGroup.data(), 16)) >= 0) {
        dragMode = kDragEyePoint;
        draggedPoint[2] = hit;
      } else if (InsideGroup(&eyeGroup[0], 8, q) || InsideGroup(&eyeGroup[8], 8, q)) {
        dragMode = InsideGroup(&eyeGroup[0], 8, q) ? kDragLeftEye : kDragRightEye;
        // The positions at the press are kept because Move computes a group drag from them, not
        // from the previous mouse position. Both eyes are saved although one moves.
        eyesAtPress = eyeGroup;
      }
      break;
    case kBrows:
      if ((hit = nearIn(browGroup.data(), 16)) >= 0) {
        dragMode = kDragBrowPoint;
        draggedPoint[3] = hit;
      } else if (InsideGroup(&browGroup[0], 8, q) || InsideGroup(&browGroup[8], 8, q)) {
        dragMode = InsideGroup(&browGroup[0], 8, q) ? kDragLeftBrow : kDragRightBrow;
        browsAtPress = browGroup;
      }
      break;
    case kNose:
      if ((hit = nearIn(noseGroup.data(), 7)) >= 0) {
        dragMode = kDragNosePoint;
        draggedPoint[4] = hit;
      } else if (InsideGroup(noseGroup.data(), 7, q)) {
        dragMode = kDragNose;
        noseAtPress = noseGroup;
      }
      break;
    case kMouth:
      if ((hit = nearIn(mouthGroup.data(), 8)) >= 0) {
        dragMode = kDragMouthPoint;
        draggedPoint[5] = hit;
      } else if (InsideGroup(mouthGroup.data(), 8, q)) {
        dragMode = kDragMouth;
        mouthAtPress = mouthGroup;
      }
      break;
    default:
      break;
  }
  // pressPoint is the anchor for whole-group drags in Move. The test goes by the last digit of the
  // mode number, so a new whole-group mode must end in 2 or 3, or it would be measured from an
  // earlier press.
  if (dragMode % 10 == 2 || dragMode % 10 == 3) pressPoint = q;
  lastMousePoint = q;
}

bool FacePosModel::Move(POINT q) {
  mousePoint = q;
  bool changed = false;
  if (dragMode == kIdle && OnPhoto(q)) {
    // Reports a change only when some point enters or leaves the grab radius between the last
    // mouse position and this one, so plain movement over the photo returns false.
    const auto hoverChanged = [&](const POINT& p) { return Near(p, q) != Near(p, lastMousePoint); };
    changed = std::any_of(points.begin(), points.end(), hoverChanged) ||
              std::any_of(contour.begin(), contour.end(), hoverChanged);
  } else if (dragMode == kPan) {
    displayRect.OffsetRect(q.x - lastMousePoint.x, q.y - lastMousePoint.y);
    changed = true;
  } else if (dragMode > kPan) {
    // Single-point drags put the point exactly under the mouse, whatever the small offset at the
    // press was.
    const POINT at = ToPhoto(q);
    // A whole group follows the pointer from where each point was shown at the press.
    const auto moved = [&](POINT atPress) { return ToPhoto(Offset(ToClient(atPress), pressPoint, q)); };
    changed = true;
    switch (dragMode) {
      case kDragFacePoint: faceGroup[draggedPoint[0]] = at; break;
      case kDragContourPoint:
        // The contour can hold fewer than nine points, so the index is checked against its present
        // length.
        if (draggedPoint[1] < static_cast<int>(contour.size())) contour[draggedPoint[1]] = at;
        break;
      case kDragEyePoint: eyeGroup[draggedPoint[2]] = at; break;
      case kDragBrowPoint: browGroup[draggedPoint[3]] = at; break;
      case kDragNosePoint: noseGroup[draggedPoint[4]] = at; break;
      case kDragMouthPoint: mouthGroup[draggedPoint[5]] = at; break;
      case kDragFace:
        for (int i = 0; i < 9; ++i) faceGroup[i] = moved(faceAtPress[i]);
        break;
      case kDragContour:
        for (size_t i = 0; i < contour.size() && i < contourAtPress.size(); ++i) contour[i] = moved(contourAtPress[i]);
        break;
      case kDragLeftEye:
      case kDragRightEye:
        for (int i = 0, first = dragMode == kDragLeftEye ? 0 : 8; i < 8; ++i)
          eyeGroup[first + i] = moved(eyesAtPress[first + i]);
        break;
      case kDragLeftBrow:
      case kDragRightBrow:
        for (int i = 0, first = dragMode == kDragLeftBrow ? 0 : 8; i < 8; ++i)
          browGroup[first + i] = moved(browsAtPress[first + i]);
        break;
      case kDragNose:
        for (int i = 0; i < 7; ++i) noseGroup[i] = moved(noseAtPress[i]);
        break;
      case kDragMouth:
        for (int i = 0; i < 8; ++i) mouthGroup[i] = moved(mouthAtPress[i]);
        break;
      default:
        changed = false;  // a group was hit but no drag started
        break;
    }
    if (changed) {
      // Hit tests and hovering read points, so the groups are copied back on every change. The
      // contour is not part of the 56 points and is edited in place.
      std::copy(faceGroup.begin(), faceGroup.end(), points.begin());
      std::copy(eyeGroup.begin(), eyeGroup.end(), points.begin() + 9);
      std::copy(browGroup.begin(), browGroup.end(), points.begin() + 25);
      std::copy(noseGroup.begin(), noseGroup.end(), points.begin() + 41);
      std::copy(mouthGroup.begin(), mouthGroup.end(), points.begin() + 48);
    }
  }
  lastMousePoint = q;
  return changed;
}

// Acts on where the button is released. Dragged points need no further work, since Move has
// already stored them.
FacePosAction FacePosModel::Release(POINT q) {
  dragMode = kIdle;
  const CPoint p(q.x, q.y);
  if (layout.stepPane.PtInRect(p))
    for (int i = 0; i < kFacePosStepCount; ++i)
      if (layout.stepRows[i].PtInRect(p)) {
        SelectStep(i);
        return FacePosAction::StepSelected;
      }
  if (layout.previousButton.PtInRect(p)) {
    // On the first step this selects step 0 again and still reports StepSelected.
    SelectStep(std::max(step - 1, 0));
    return FacePosAction::StepSelected;
  }
  if (layout.nextButton.PtInRect(p)) {
    if (step + 1 < kFacePosStepCount) {
      SelectStep(step + 1);
      return FacePosAction::StepSelected;
    }
    // On the last step the model changes nothing itself and leaves the commit to the caller.
    return FacePosAction::Commit;
  }
  if (layout.zoomOutIcon.PtInRect(p)) {
    ZoomBy(-kZoomStep);
    return FacePosAction::Zoomed;
  }
  if (layout.zoomInIcon.PtInRect(p)) {
    ZoomBy(kZoomStep);
    return FacePosAction::Zoomed;
  }
  return FacePosAction::None;
}

void FacePosModel::SelectStep(int s) {
  step = std::clamp(s, 0, kFacePosStepCount - 1);
  // The rows below the current one make room for its open area.
  for (int i = 0; i < kFacePosStepCount; ++i) {
    // Must stay the same formula as in ComputeFacePosLayout, or the rows would jump on the next
    // resize. With step 2 current, row 2 starts at 69 and row 3 at 101 plus kExpandedHeight.
    const int top = 5 + 32 * i + (i > step ? kExpandedHeight : 0);
    layout.stepRows[i] = CRect(20, top, 20 + 160, top + 29);
  }
}

void FacePosModel::ZoomBy(int delta) { SetZoom(zoomPercent + delta); }

void FacePosModel::Wheel(int delta) {
  if (delta == -120) zoomPercent = std::max(zoomPercent - kZoomStep, kZoomMin);
  if (delta == 120) zoomPercent = std::min(zoomPercent + kZoomStep, kZoomMax);
  Rezoom();
}

void FacePosModel::SetZoom(int percent) {
  zoomPercent = std::clamp(percent, kZoomMin, kZoomMax);
  Rezoom();
}

void FacePosModel::Rezoom() {
  if (photoWidth <= 0 || photoHeight <= 0) return;
  // The photo point at the pane's centre stays there: the face framed on opening stays in view
  // rather than the photo's own centre, which on a portrait is the neck.
  if (displayRect.Width() <= 0 || displayRect.Height() <= 0) {
    // An empty display rectangle has no centre point to hold and would mean dividing by zero
    // below, so the photo is centred instead.
    displayRect = CenterZoomedRect(displayRect, CRect(), photoWidth, photoHeight, zoomPercent);
    return;
  }
  const int cx = layout.photoPane.Width() / 2, cy = layout.photoPane.Height() / 2;
  // With an 800 pixel pane, the photo's left edge at -200 and 2000 photo pixels shown 1000 wide,
  // the centre is photo column (400 + 200) * 2000 / 1000 = 1200. The product is taken in 64 bits
  // so that large photos at high zoom cannot overflow it.
  const int x = static_cast<int>(static_cast<long long>(cx - displayRect.left) * photoWidth / displayRect.Width());
  const int y = static_cast<int>(static_cast<long long>(cy - displayRect.top) * photoHeight / displayRect.Height());
  displayRect = ZoomRectAboutImagePoint(displayRect, CRect(), photoWidth, photoHeight, x, y, zoomPercent);
}
