// What the view reads of and asks from the panels and bars above it; the left bar implements it
// and hands it to the view (CKalyraView::panelLink). Without one the view uses the defaults of
// ComposePanels and BrushSliders and skips the panels' share of a new photo.
#pragma once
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
};
