// What the main frame asks of the parts of the program above it (bars, intake, presets, effects):
// they implement this and hand it to the application object before the frame is made. Without
// them the frame runs alone: no bars, no history, nothing to save.
#pragma once
#include <optional>

#include "kalyra/app/MakeupItemName.h"
#include "kalyra/app/WebTipWorker.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

class CMainFrame;

class FrameServices {
 public:
  virtual ~FrameServices() = default;
  // The skin and the texts the frame and its prompts use (without the layers above: an empty
  // skin, no texts).
  virtual const ProgramContext& Context();
  // The web-tip update to run once a new photo's preset thumbnails are complete (none: no update).
  virtual std::optional<WebTipSettings> DailyWebTipUpdate() { return std::nullopt; }
  // Creates the bars with the frame as parent and docks them; false makes frame creation fail.
  virtual bool CreateBars(CMainFrame& frame) { return true; }
  // The history list holds at least one visible record.
  virtual bool HistoryHasRecords() { return false; }
  // The save dialog; true only when the work was saved.
  virtual bool RunSaveDialog() { return false; }
  virtual void RunOpenPhotoWizard() {}
  virtual void RunTakePhoto() {}
  virtual void RunSuggestion() {}
  // The web-tip page of a tip's view-details link, run modally: its title and page name.
  virtual void RunWebTipPage(const CString& title, const CString& page) {}
  // The colour bar: hidden when the frame is minimised.
  virtual void HideColorBar() {}
  // The left bar's current tab and its panel's item names (tab -1: none).
  virtual MakeupItemList CurrentMakeupItems() { return {}; }
  // Bars re-place what hangs on the frame's layout (the colour bar) after it changed.
  virtual void FrameLayoutChanged(CMainFrame& frame) {}
  // The frame is being dragged to `proposed` (screen coordinates): a shown colour bar follows it;
  // nothing else changes.
  virtual void FrameMoving(CMainFrame& frame, const RECT& proposed) {}
  // The top bar's overall makeup opacity, 0 to 100, that the composition applies.
  virtual int OverallOpacity() { return 100; }
};
