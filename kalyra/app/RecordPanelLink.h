// A panel link that answers from plain records, for the tools and tests that drive the view
// without the left bar; the program's link is the left bar's (LeftBarViewSide), which answers
// each value from its panels.
#pragma once
#include "kalyra/app/ViewPanelLink.h"

// Answers the view's questions by reading four public records and a flag, which the caller fills
// directly. Data flows back in two ways: StoreEditPanels replaces the whole edit record, and the
// brow and lip lists are handed out as pointers for changes in place. Index arguments go straight
// into the records without a range check, so callers must keep them valid. Nothing is computed or
// kept in step between records.
class RecordPanelLink : public ViewPanelLink {
 public:
  // Its opacity and photo are read by no getter here, so setting them changes none of the answers.
  ComposePanels compose;
  BrushSliders brush;
  EditPanels edit;
  DragPanels drag;
  bool colorBarVisible = false;

  FeatureKind CurrentFeatureKind() const override { return edit.featureKind; }
  int EyeShadowTab() const override { return compose.eyeShadowTab; }
  int EyelinerWidth() const override { return compose.eyelinerWidth; }
  int BrowTab() const override { return compose.browTab; }
  int BrowLift() const override { return compose.browLift; }
  int LipsTab() const override { return compose.lipsTab; }
  int LipsSecondOutline() const override { return compose.lipsSecondOutline; }
  int LipsHighlight() const override { return compose.lipsHighlight; }
  int BlushTab() const override { return compose.blushTab; }
  int HairTab() const override { return compose.hairTab; }
  int EyeShadowBrushSize() const override { return brush.eyeShadow; }
  int LipsBrushSize() const override { return brush.lips; }
  int BlushBrushSize() const override { return brush.blush; }
  int HairBrushSize() const override { return brush.hair; }
  // The point is ignored: the flag answers for any position, so it has to be set to suit each
  // pointer position being tried.
  bool LipsPaintRegionHas(POINT) const override { return brush.pointerInLipsRegion; }
  int LipsShapeHandles() const override { return edit.lipsShapeHandles; }
  const Gdiplus::Region* LipsRegion() const override { return edit.lipsRegion; }
  const Gdiplus::Region* LipsPaintRegion() const override { return edit.lipsPaintRegion; }
  const Gdiplus::Region* LipArea(int which) const override { return edit.lipAreas[which]; }
  const Gdiplus::Region* LipEdge(int which) const override { return edit.lipEdges[which]; }
  int ProtectCurveEditing() const override { return edit.protectCurveEditing; }
  int ContourEditing() const override { return edit.contourEditing; }
  const Gdiplus::Region* EyeShadowPaintRegion(int eye) const override { return edit.eyeShadowPaintRegion[eye]; }
  const Gdiplus::Region* BlushPaintRegion() const override { return edit.blushPaintRegion; }
  POINT BlushAnchor(int side) const override { return edit.blushAnchor[side]; }
  int CustomStyle() const override { return edit.customStyle; }
  // Returned by value, so changing the result leaves the record as it was; a new outline has to
  // come in through StoreEditPanels.
  std::vector<POINT> CustomOutline(int style, int eye) const override { return edit.customPoints[style][eye]; }
  int CustomPointIndex(int eye) const override { return edit.customPointIndex[eye]; }
  int EyelidCount() const override { return edit.eyelidCount; }
  int EyelidSide() const override { return edit.eyelidSide; }
  POINT EyelidPoint(int index) const override { return edit.eyelidPoints[index]; }
  // The press's changes are the next press's state.
  void StoreEditPanels(const EditPanels& panels) override { edit = panels; }
  // Hands out the pointer stored in drag, so edits reach the list itself. The list belongs to
  // whoever put it there and must outlive its use.
  std::vector<POINT>* BrowList(int side) override { return drag.browLists[side]; }
  std::vector<POINT>* LipList(int outline) override { return drag.lipLists[outline]; }
  int BlushKind() const override { return drag.blushKind; }
  int EraseMode() const override { return drag.eraseMode; }
  bool ColorBarVisible() const override { return colorBarVisible; }
  void StopPresetSweep() override {}
  // The records keep their values across photos until the caller changes them.
  void ResetForNewPhoto() override {}
};
