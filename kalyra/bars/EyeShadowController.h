// The eye-shadow tab's controller: a template's parts drawn for the eye on the image's left and
// mirrored for the right, listed at strength 80; the custom tab's colour slots recoloured from the
// colour bar; what the view's editing reads and moves of the panel's custom outlines.
#pragma once
#include "kalyra/bars/FeatureController.h"
#include "platform/core/WinTypes.h"

class CChildDlgYanYing;
class EyeShadowColorHost;
struct EditPanels;

class EyeShadowController {
 public:
  EyeShadowController(BarLinks links, CChildDlgYanYing& panel, ControllerHost& host)
      : links_(links), panel_(panel), host_(host) {}

  // The template at `path` (its parts "-1.png" to "-3.png" in the png folder), named with the
  // material number; a template none of whose parts load changes nothing.
  void ApplyEyeShadowTemplateByName(const CString& path, const CString& materialNumber);
  // A current colour clicked on the colour bar: on the custom tab of the eye-shadow tab it becomes
  // the slot being edited.
  void SelectColorSlot(int slot);
  // The colour bar's colour for the custom tab's selected slot or the brush tab's brush.
  void Recolor(BYTE red, BYTE green, BYTE blue);
  // The tab's panel step: the colour bar as the panel sees it, its first kind, its open tab, the
  // symmetric look and the custom shape.
  void PreparePanel(EyeShadowColorHost& colors);
  void StoreEditPanels(const EditPanels& panels);

 private:
  BarLinks links_;
  CChildDlgYanYing& panel_;
  ControllerHost& host_;
};
