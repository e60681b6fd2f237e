// The hair-dye tab's controller: what the view's editing reads of the hair panel (the face-protect
// curve being edited, the eraser), only while the hair tab shows. The dye itself is painted by
// the view into the tab's painted set.
#pragma once
#include "kalyra/bars/FeatureController.h"

class CChildDlgFaXing;
struct EditPanels;
struct DragPanels;

class HairController {
 public:
  HairController(CChildDlgFaXing& panel, ControllerHost& host) : panel_(panel), host_(host) {}

  // The face-protect curve as being edited, 0 off the hair tab.
  int ProtectCurveEditing() const;
  // A tab switch: the curve is no longer edited.
  void StopCurveEditing();
  // The tab's panel step: its first tab opened.
  void Prepare();

 private:
  CChildDlgFaXing& panel_;
  ControllerHost& host_;
};
