// The view's records built from the panels' answers: every field of a record's panel share is
// written here, so none keeps its default behind the view's back.
#include "kalyra/app/ViewPanelLink.h"

// Calls const getters only, so it can run for each repaint without changing the panels.
ComposePanels ComposeFromPanels(const ViewPanelLink& link) {
  ComposePanels p;
  p.eyeShadowTab = link.EyeShadowTab();
  p.eyelinerWidth = link.EyelinerWidth();
  p.browTab = link.BrowTab();
  p.browLift = link.BrowLift();
  p.lipsSecondOutline = link.LipsSecondOutline();
  p.lipsHighlight = link.LipsHighlight();
  p.lipsTab = link.LipsTab();
  p.blushTab = link.BlushTab();
  p.hairTab = link.HairTab();
  return p;
}

// Fills the four slider values only. pointerInLipsRegion keeps its default of false, and until the
// caller sets it BrushRadius answers 0 for the lips tab, whatever the slider says.
BrushSliders BrushFromPanels(const ViewPanelLink& link) {
  BrushSliders s;
  s.eyeShadow = link.EyeShadowBrushSize();
  s.lips = link.LipsBrushSize();
  s.blush = link.BlushBrushSize();
  s.hair = link.HairBrushSize();
  return s;
}

EditPanels PressFromPanels(const ViewPanelLink& link) {
  EditPanels p;
  p.featureKind = link.CurrentFeatureKind();
  p.lipsShapeHandles = link.LipsShapeHandles();
  p.lipsTab = link.LipsTab();
  p.lipsSecondOutline = link.LipsSecondOutline();
  p.lipsRegion = link.LipsRegion();
  p.lipsPaintRegion = link.LipsPaintRegion();
  for (int i = 0; i < 2; ++i) {
    p.lipAreas[i] = link.LipArea(i);
    p.lipEdges[i] = link.LipEdge(i);
    p.eyeShadowPaintRegion[i] = link.EyeShadowPaintRegion(i);
    p.blushAnchor[i] = link.BlushAnchor(i);
    p.customPointIndex[i] = link.CustomPointIndex(i);
  }
  p.browTab = link.BrowTab();
  p.protectCurveEditing = link.ProtectCurveEditing();
  p.contourEditing = link.ContourEditing();
  p.blushPaintRegion = link.BlushPaintRegion();
  p.customStyle = link.CustomStyle();
  // The outlines of all styles are fetched, not just those of the current one. They come by value,
  // so a change to the record reaches the panels only through StoreEditPanels.
  for (int style = 0; style < kCustomStyleCount; ++style)
    for (int eye = 0; eye < 2; ++eye) p.customPoints[style][eye] = link.CustomOutline(style, eye);
  p.eyelidCount = link.EyelidCount();
  p.eyelidSide = link.EyelidSide();
  for (int i = 0; i < kEyelidPointTotal; ++i) p.eyelidPoints[i] = link.EyelidPoint(i);
  return p;
}

// Fills a record the caller already holds, so the fields that belong to the view keep their
// values. The link is not const here because BrowList and LipList give access to the panels' own
// lists, and a null list is passed on untested.
void DragFromPanels(ViewPanelLink& link, DragPanels& drag) {
  for (int i = 0; i < 2; ++i) {
    drag.browLists[i] = link.BrowList(i);
    drag.lipLists[i] = link.LipList(i);
  }
  drag.blushKind = link.BlushKind();
  drag.eraseMode = link.EraseMode();
}
