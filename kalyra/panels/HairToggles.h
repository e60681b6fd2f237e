// The hair-dye panel's six toggles and what they set: the view's edit mode, whether the
// face-protect curve is edited and shown, and whether the brush erases.
#pragma once
#include "kalyra/renderer/MakeupVocabulary.h"

enum class HairToggle { DyeBrush, MovePicture, Erase, ShowCurve, AddPoint, DeletePoint };

inline constexpr int kHairToggleCount = 6;

struct HairToggles {
  bool on[kHairToggleCount] = {};  // indexed by HairToggle
  EditMode editMode = EditMode::Idle;  // 40 brush, 0 plain, 70 / 73 / 74 curve drag, add, remove
  int faceCurveEditing = 0;
  int showEditOverlay = 0;
  int erasing = 0;

  bool Is(HairToggle t) const { return on[static_cast<int>(t)]; }
  // Painting with the dye brush: brush on, everything else off, mode 40.
  void BrushState();
  // Editing the face-protect curve: show-curve on, everything else off, mode 70.
  void CurveState();
  // Nothing on, mode 0 (the tab without a photo).
  void AllOff();
  // A click on one toggle.
  void Click(HairToggle t);

 private:
  void Only(HairToggle t);
};
