// The other half of the pointer editing: every mouse move while a press holds a handle, a shape,
// a brush stroke, the split or the photo, and the release that ends it and rebuilds what the
// moved points shape. A plain class over the same state as EditPress; what it asks of layers,
// panels, cursors and the window goes through DragActions, which the view implements.
#pragma once
#include <vector>

#include "kalyra/app/EditPress.h"

// What a move or a release asks the view to do. Rebuilds run only at the release.
class DragActions {
 public:
  virtual ~DragActions() = default;
  virtual void RedrawOverlay() = 0;  // the edit overlay is rebuilt
  virtual void Repaint() = 0;
  virtual void ConfineToPhoto() = 0;
  virtual void ConfineToWindow() = 0;
  virtual void FreeCursor() = 0;
  virtual void SetCursorSizeAll() = 0;
  virtual void SetCursorHand() = 0;
  virtual void SetCursorArrow() = 0;
  virtual void SetCursorPlacePoint() = 0;  // placing an eyelid point
  virtual void HideColorBar() = 0;
  virtual void DrawSplit(int x) = 0;
  virtual void PanBy(POINT from, POINT to) = 0;  // the display rectangle moves by to - from
  // Brush: one dab at p (photo pixels) onto the working photo; the stroke taken into the tab's
  // layer (or erased from it), which also restores the working photo.
  virtual void StrokeDab(POINT p) = 0;
  virtual void CommitStroke(FeatureKind featureKind) = 0;
  // Release rebuilds.
  virtual void RebuildEyeRegions() = 0;
  virtual void RebuildBlush(int side, bool halfStrength) = 0;
  virtual void FinishBlush() = 0;  // strength record, compose, repaint, the panel's shape
  virtual void RenderLips(LipKind kind) = 0;
  virtual void BuildLipPaths() = 0;
  virtual void RebuildBrows() = 0;
  virtual void RebuildFaceRegion() = 0;
  virtual void BuildEyeShadowLayers() = 0;
  virtual void RenderDoubleEyelid() = 0;
  virtual void Compose() = 0;
};

// Toggles and panel copies the drag keeps in step. Null or empty lists are left alone.
struct DragPanels {
  int eyesSymmetric = 0, browsSymmetric = 0, blushSymmetric = 0;
  std::vector<POINT>* browLists[2] = {nullptr, nullptr};  // eyebrow panel, 8 points per brow
  std::vector<POINT>* lipLists[2] = {nullptr, nullptr};   // lips panel, one per outline
  int blushKind = 0;                                      // 1: the cheeks show at half strength
  bool lipsImage = false, lipsLinerImage = false;         // which lip slots hold an image
  int eraseMode = 0;                                      // 1: the current tab's brush erases
};

class EditDrag {
 public:
  EditDrag(EditView& view, EditPanels& panels, DragPanels& drag, DragActions& act)
      : v_(view), panels_(panels), drag_(drag), act_(act) {}

  // One mouse move at q (view pixels), up to the palette button, which the view handles.
  void Move(POINT q);
  // The release at q, up to the palette button.
  void Release(POINT q);

  // The point of another shape that mirrors p about the nose tip.
  POINT Mirror(POINT p) const;

 private:
  POINT ToPhoto(POINT q) const;
  POINT Moved(POINT s, POINT q) const;  // a press-time copy moved by q minus the press point
  bool DragStep(POINT q);               // false when the mode has no drag step
  void MoveControlGroup(int first, const POINT* atPress, POINT q);
  void MoveControlPoint(int first, int index, POINT p, int symmetric, std::vector<POINT>* const lists[2]);
  void MoveLipPoint(int outline, POINT p);
  void EyelidStep(POINT q);
  void HoverRefresh(POINT q);
  bool HoverChanged(const POINT* points, size_t count, POINT q) const;
  void StrokeStep(POINT q);
  void SplitStep(POINT q);
  void CustomStep(POINT q);
  bool MayPaint(POINT p) const;
  void ReleaseBlush(EditMode mode);
  void ReleaseLips(EditMode mode);

  EditView& v_;
  EditPanels& panels_;
  DragPanels& drag_;
  DragActions& act_;
};

// The zoom after one wheel message: one notch (delta exactly +-120) steps by 10 within the
// slider's range; any other delta leaves it.
int WheelZoom(int zoom, int delta, int minZoom, int maxZoom);
// The split's x while its handle is dragged: the pointer's x within the display rectangle.
int ClampSplitX(int x, const CRect& display);
