// The double-eyelid tab's controller: the eyelid points the view places kept in the eyelid panel
// (the renderer draws the crease from them) and forgotten with a new photo.
#pragma once
#include "kalyra/bars/FeatureController.h"

class CChildDlgShuangYanPi;
struct EditPanels;

class EyelidController {
 public:
  explicit EyelidController(CChildDlgShuangYanPi* panel) : eyelidPanel(panel) {}

  // The points the view's editing placed, kept only when it edited the double eyelid.
  void StoreEditPanels(const EditPanels& panels);
  // A new photo or the history emptied: no eyelid points are left.
  void ForgetPoints();

  // The panel the eyelid points go to: the bar's own unless replaced (null: none).
  CChildDlgShuangYanPi* eyelidPanel;
};
