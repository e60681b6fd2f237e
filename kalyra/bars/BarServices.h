// The bars the main frame docks, made when the frame asks for them: the left bar at the frame's
// left edge and the colour bar (hidden). The program and the tools hand this to the application
// object before the frame is made.
#pragma once
#include "kalyra/app/FrameServices.h"
#include "kalyra/bars/FullMakeupLink.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CBarRight.h"
#include "kalyra/bars/CBarTop.h"
#include "kalyra/bars/FullMakeupSave.h"
#include "kalyra/bars/LeftBarProjectReplay.h"

inline constexpr UINT kLeftBarTemplate = 133;
inline constexpr UINT kLeftBarId = 100;

class BarServices : public FrameServices {
 public:
  explicit BarServices(const ProgramContext& context)
      : context(context), leftBar(context), colorBar(context), rightBar(context), bottomBar(context), topBar(context) {}

  // What the bars and the dialogs they open paint and speak with.
  const ProgramContext& context;
  const ProgramContext& Context() override { return context; }
  bool CreateBars(CMainFrame& frame) override;
  bool HistoryHasRecords() override { return !rightBar.recordList.history.visibleRecords.empty(); }
  void HideColorBar() override { colorBar.ShowBar(false); }
  // The save dialog with the history records in the order applied; true when it wrote its file.
  bool RunSaveDialog() override;
  // The full-makeup tab's preset names, for the tip of a thumbnail.
  MakeupItemList CurrentMakeupItems() override;
  // The frame's non-client size changed: the current tab is chosen again (panel, view zoom).
  void FrameLayoutChanged(CMainFrame& frame) override;
  void FrameMoving(CMainFrame& frame, const RECT& proposed) override;

  CBarLeft leftBar;
  CBarColor colorBar;
  // What the full-makeup panel asks of the bars when it applies a preset (it keeps references).
  FullMakeupLink fullMakeupLink{leftBar, rightBar, colorBar};
  // Reading a makeup project back through the left bar's apply controllers.
  LeftBarProjectReplay projectReplay{leftBar, colorBar};
  CBarRight rightBar;
  CBarBottom bottomBar;
  // The top bar's overall opacity, which every composition applies.
  int OverallOpacity() override { return topBar.OverallOpacity(); }
  CBarTop topBar;
  // The name prompt and the preset panel's share of saving a preset (wired by the program).
  PresetSaveHooks presetSave;
};

// The links the frame's bars get when they are made: the left and colour bars are given the frame,
// its view and the colour bar, the view is given the colour bar. Tools and tests that build bars
// without a frame window link them with it too.
void LinkBars(CMainFrame& frame, CBarLeft& left, CBarColor& colors);

// The left bar's dialog template (186 x 93 dialog units, a child window), registered once.
void RegisterLeftBarTemplate();
