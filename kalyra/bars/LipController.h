// The lips tab's controller: a template applied on the panel's outlines (seeded from the face when
// the user left none), the lip layers rendered, listed, named and selected; the outline editing
// switch; what the view's editing reads of the lips panel.
#pragma once
#include "kalyra/bars/FeatureController.h"
#include "kalyra/bars/LeftBarModel.h"
#include "platform/core/Geometry.h"

class CChildDlgMouth;
class CWnd;
class CChildDlgFullMakeup;
struct EditPanels;
struct DragPanels;

class LipController {
 public:
  // `mode` is the bar's lip sub-tab; `presetPanel` the full-makeup panel whose stored-colour flag
  // a preset sets (null: none).
  LipController(BarLinks links, CChildDlgMouth& panel, LipMode& mode, CChildDlgFullMakeup* const& presetPanel,
                ControllerHost& host)
      : links_(links), panel_(panel), mode_(mode), presetPanel_(presetPanel), host_(host) {}

  // Template n of the current lip mode: outlines, the new lip record, the render, names, strength 70.
  void ApplyLipTemplate(int n);
  // Kind 0 lip colour, 1 liner, 2 lipstick, 3 lip colour after a point drag while a liner exists.
  void RenderLips(LipKind kind);
  // The four pearl highlight files scaled to width x height into the lips panel.
  void LoadLipHighlights(int width, int height);
  // The project reader's steps before a template: the lip mode (0 colour, 1 liner, 2 lipstick;
  // others leave it) and that mode's template chosen as a press on it would.
  void SetMode(int mode);
  void SelectTemplate(int mode, int n);
  // Editing of the outer (0) or inner (1) outline on or off.
  void ToggleLipEditing(int button);
  // The tab's panel step: its folder, its sliders, its brush tab opened again (the bar repainted).
  void PreparePanel(CWnd& bar);
  // The lip mode's folder loaded into the lips panel.
  void LoadThumbnails();
  bool PaintRegionHas(POINT photoPoint) const;
  // The press and drag shares of the view's editing.

  // Whether the lip colour (mode 0) or the liner (1) holds what the full-makeup preset renderer
  // drew: a preset laid it and this controller has not drawn it since. A project records it, so
  // that opening it draws those lips as the preset did.
  void MarkPresetDrawn(int mode);
  bool PresetDrawn(int mode) const { return mode >= 0 && mode <= 1 && presetDrawn_[mode]; }

 private:
  BarLinks links_;
  CChildDlgMouth& panel_;
  LipMode& mode_;
  CChildDlgFullMakeup* const& presetPanel_;
  ControllerHost& host_;
  bool presetDrawn_[2] = {false, false};
};
