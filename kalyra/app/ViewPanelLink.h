// What the view reads of and asks from the panels and bars above it; the left bar implements it
// and hands it to the view (CKalyraView::panelLink). Without one the view uses the defaults of
// ComposePanels and BrushSliders and skips the panels' share of a new photo.
#pragma once
#include <vector>

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/app/ViewZoom.h"

class ViewPanelLink {
 public:
  virtual ~ViewPanelLink() = default;
  // The panels' states the composition reads.
  virtual void FillComposePanels(ComposePanels& panels) const = 0;
  // The brush-size sliders, and whether a photo point lies in the lips panel's paint region.
  virtual void FillBrushSliders(BrushSliders& sliders) const = 0;
  virtual bool LipsPaintRegionHas(POINT photoPoint) const = 0;
  // Whether the colour bar is visible (the palette button then hides).
  virtual bool ColorBarVisible() const = 0;
  // The full-makeup panel's sweep ended: its timer is stopped.
  virtual void StopPresetSweep() = 0;
  // A new photo entered the view: lens offsets (0, 0) and (1, 1), the history cleared, the
  // eyeliner and eyelash panels' cached parts freed, every panel's selected template none, the
  // brow-drawn flags and the double-eyelid panel's points cleared, the left bar repainted.
  virtual void ResetForNewPhoto() = 0;
  // The panels' share of a press over the photo (tabs, regions, custom eye-shadow and eyelid
  // points), and what the press changed of it to keep.
  virtual void FillEditPanels(EditPanels& panels) const {}
  virtual void StoreEditPanels(const EditPanels& panels) {}
  // The panels' share of a drag: their point lists, the blush kind and the current tab's erase
  // toggle.
  virtual void FillDragPanels(DragPanels& drag) {}
  // What a release rebuilds on the bars' and panels' side.
  virtual void RebuildBlushCheek(int side) {}
  virtual void RefreshBlushStrength() {}  // the blush strength record, for the blush or full-makeup tab
  virtual void SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) {}
  virtual void RenderLipsForView(LipKind kind) {}
  virtual void BuildLipPaths() {}
  virtual void RebuildEyebrowLayers() {}
  virtual void BuildEyeShadowLayers() {}
  // The colour bar placed just above the bottom bar, as wide as it, and shown.
  virtual void OpenColorBar() {}
  // The bottom bar's zoom slider: its range (false without one) and its position, set quietly.
  virtual bool ZoomSliderRange(int& minimum, int& maximum) const { return false; }
  virtual void SetZoomSliderPos(int pos) {}
};
