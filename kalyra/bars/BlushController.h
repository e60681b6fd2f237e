// The blush tab's controller: template rules placed on both cheeks, each template's shape kept by
// the blush panel, the panel's two shape buttons (turning template 0's ellipses, or switching the
// view between moving, adding and deleting blush points), the colour mode and the cheek layers.
#pragma once
#include <vector>

#include "kalyra/bars/FeatureController.h"
#include "platform/core/Geometry.h"

class CChildDlgSaiHong;
class CWnd;
struct LeftBarPanels;
struct EditPanels;
struct DragPanels;

class BlushController {
 public:
  BlushController(BarLinks links, CChildDlgSaiHong& panel, ControllerHost& host)
      : links_(links), panel_(panel), host_(host) {}

  // Template n (0 to 10) on both cheeks, listed, named and selected at half strength.
  void ApplyBlushTemplate(int n);
  // The panel's shape button k (0 or 1).
  void EditBlushShape(int k);
  // The panel's colour mode, its dial and the number of colours the colour bar offers; a value
  // that is no fill changes nothing but the panel's repaint.
  void SetBlushColorMode(BlushFill mode);
  // One cheek layer made again from its points: 0 the left (the image's left), 1 the right.
  void BuildCheek(int side);
  void BuildBlushLayerLeft() { BuildCheek(0); }
  void BuildBlushLayerRight() { BuildCheek(1); }
  // The tab's panel step: its folder, its first dial, shown among the bar's panels; its brush tab
  // opened again with the palette variant (the bar repainted).
  void PreparePanel(LeftBarPanels& panels, int paletteVariant, CWnd& bar);
  // The cheek points the view left after a drag, kept as the current template's shape.
  void KeepShape(const std::vector<POINT>& left, const std::vector<POINT>& right);
  // A new photo: every template's shape forgotten, the default angle from the new face.
  void ForgetForNewPhoto();
  void SetDefaultAngle(int angle);
  // The press and drag shares of the view's editing.
  void StoreEditPanels(const EditPanels& panels);

  // Template 0's ellipse centres (the view moves them) and angles (the right one is 180 minus the
  // left one).
  POINT blushCenterLeft{0, 0}, blushCenterRight{0, 0};
  int blushAngleLeft = 0, blushAngleRight = 0;

 private:
  BarLinks links_;
  CChildDlgSaiHong& panel_;
  ControllerHost& host_;
};
