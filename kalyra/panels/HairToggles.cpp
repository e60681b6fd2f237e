/*
 * Turns a click into a complete state, so that the lit toggles, the edit mode and the flags change
 * together. No click leaves everything off: switching a toggle off falls back to brush or curve
 * editing.
 */
#include "kalyra/panels/HairToggles.h"

void HairToggles::Only(HairToggle t) {
  for (bool& b : on) b = false;
  on[static_cast<int>(t)] = true;
}

void HairToggles::BrushState() {
  Only(HairToggle::DyeBrush);
  editMode = EditMode::Brush;
  faceCurveEditing = 0;
  showEditOverlay = 0;
  erasing = 0;
}

void HairToggles::CurveState() {
  Only(HairToggle::ShowCurve);
  editMode = EditMode::Contour;
  faceCurveEditing = 1;
  showEditOverlay = 1;
  erasing = 0;
}

void HairToggles::AllOff() {
  for (bool& b : on) b = false;
  editMode = EditMode::Idle;
  faceCurveEditing = 0;
  showEditOverlay = 0;
  erasing = 0;
}

void HairToggles::Click(HairToggle t) {
  const bool was = Is(t);
  switch (t) {
    case HairToggle::DyeBrush:
      // Turning the brush off goes to curve editing, not to idle.
      if (was) CurveState();
      else BrushState();
      return;
    case HairToggle::MovePicture:
      if (was) {
        BrushState();
      } else {
        Only(HairToggle::MovePicture);
        editMode = EditMode::Idle;
        faceCurveEditing = showEditOverlay = erasing = 0;
      }
      return;
    case HairToggle::Erase:
      // BrushState goes first for its edit mode; Only then lights Erase in place of DyeBrush,
      // while editMode stays Brush.
      BrushState();
      if (!was) {
        Only(HairToggle::Erase);
        erasing = 1;
      }
      return;
    case HairToggle::ShowCurve:
      if (was) {
        BrushState();
      } else {
        // CurveState clears erasing, so the value is carried across the call.
        const int keep = erasing;
        CurveState();
        erasing = keep;
      }
      return;
    case HairToggle::AddPoint:
    case HairToggle::DeletePoint: {
      const int keep = erasing;
      CurveState();
      erasing = keep;
      if (!was) {
        // Added after CurveState, so ShowCurve stays lit beside it; a second click leaves plain
        // Contour mode.
        on[static_cast<int>(t)] = true;
        editMode = t == HairToggle::AddPoint ? EditMode::AddContourPoint : EditMode::DeleteContourPoint;
      }
      return;
    }
  }
}
