// What the view reads of and asks from the panels and bars above it; the left bar implements it
// and hands it to the view (CKalyraView::panelLink). Without one the view uses the defaults of
// its records and skips the panels' share of a new photo.
//
// Every value the view's records take from the panels (the composition, the brush rings, a press
// and a drag) is a pure getter here, and the records are built from them in one place each (the
// functions at the end): a link cannot leave a value at a record's default without answering
// for it, and a new value is a new getter every link must answer.
#pragma once
#include <vector>

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/app/ViewZoom.h"

namespace Gdiplus {
class Region;
}

class ViewPanelLink {
 public:
  virtual ~ViewPanelLink() = default;

  // ---- Tabs and options (the composition and the press).
  virtual FeatureKind CurrentFeatureKind() const = 0;  // the left bar's tab
  virtual int EyeShadowTab() const = 0;                // 0 templates, 1 custom colours, 2 hand painting
  virtual int EyelinerWidth() const = 0;               // pixels added on every side of an eyeliner
  virtual int BrowTab() const = 0;
  virtual int BrowLift() const = 0;
  virtual int LipsTab() const = 0;
  virtual int LipsSecondOutline() const = 0;
  virtual int LipsHighlight() const = 0;
  virtual int BlushTab() const = 0;
  virtual int HairTab() const = 0;

  // ---- The brush-size sliders, and whether a photo point lies in the lips panel's paint region.
  virtual int EyeShadowBrushSize() const = 0;
  virtual int LipsBrushSize() const = 0;
  virtual int BlushBrushSize() const = 0;
  virtual int HairBrushSize() const = 0;
  virtual bool LipsPaintRegionHas(POINT photoPoint) const = 0;

  // ---- The panels' share of a press. Regions belong to the panels (null: holds nothing).
  virtual int LipsShapeHandles() const = 0;
  virtual const Gdiplus::Region* LipsRegion() const = 0;
  virtual const Gdiplus::Region* LipsPaintRegion() const = 0;
  virtual const Gdiplus::Region* LipArea(int which) const = 0;  // 0 upper, 1 lower
  virtual const Gdiplus::Region* LipEdge(int which) const = 0;
  virtual int ProtectCurveEditing() const = 0;  // the hair panel's protection curve
  virtual int ContourEditing() const = 0;       // the foundation tab's contour switch
  virtual const Gdiplus::Region* EyeShadowPaintRegion(int eye) const = 0;
  virtual const Gdiplus::Region* BlushPaintRegion() const = 0;
  virtual POINT BlushAnchor(int side) const = 0;
  virtual int CustomStyle() const = 0;
  virtual std::vector<POINT> CustomOutline(int style, int eye) const = 0;
  virtual int CustomPointIndex(int eye) const = 0;
  virtual int EyelidCount() const = 0;
  virtual int EyelidSide() const = 0;
  virtual POINT EyelidPoint(int index) const = 0;  // 0..4 first eyelid, 5..9 second
  // What a press or drag changed of the panels' share, kept.
  virtual void StoreEditPanels(const EditPanels& panels) = 0;

  // ---- The panels' share of a drag: their point lists (null: none), the blush kind and the
  // current tab's erase toggle.
  virtual std::vector<POINT>* BrowList(int side) = 0;
  virtual std::vector<POINT>* LipList(int outline) = 0;
  virtual int BlushKind() const = 0;  // 1: a dragged cheek shows at half strength
  virtual int EraseMode() const = 0;

  // ---- Questions and requests.
  // Whether the colour bar is visible (the palette button then hides).
  virtual bool ColorBarVisible() const = 0;
  // The full-makeup panel's sweep ended: its timer is stopped.
  virtual void StopPresetSweep() = 0;
  // A new photo entered the view: lens offsets (0, 0) and (1, 1), the history cleared, the
  // eyeliner and eyelash panels' cached parts freed, every panel's selected template none, the
  // brow-drawn flags and the double-eyelid panel's points cleared, the left bar repainted.
  virtual void ResetForNewPhoto() = 0;
  // What a release rebuilds on the bars' and panels' side.
  virtual void RebuildBlushCheek(int side) {}
  virtual void RefreshBlushStrength() {}  // the blush strength record, for the blush or full-makeup tab
  virtual void SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) {}
  virtual void RenderLipsForView(LipKind kind) {}
  virtual void BuildLipPaths() {}
  virtual void RebuildEyebrowLayers() {}
  virtual void BuildEyeShadowLayers() {}
  // The palette button was released on: the colour bar placed just above the bottom bar, as
  // wide as it, and shown.
  virtual void OpenColorBar() {}
  // The bottom bar's zoom slider: its range (false without one) and its position, set quietly.
  virtual bool ZoomSliderRange(int& minimum, int& maximum) const { return false; }
  virtual void SetZoomSliderPos(int pos) {}
};

// The records, each built from every getter of its share. The composition's opacity and photo
// and the drag's symmetry toggles and slot flags are the view's own and stay for it to set.
ComposePanels ComposeFromPanels(const ViewPanelLink& link);
BrushSliders BrushFromPanels(const ViewPanelLink& link);
EditPanels PressFromPanels(const ViewPanelLink& link);
void DragFromPanels(ViewPanelLink& link, DragPanels& drag);
