// Whether the main window may close: the one decision behind every way of closing it (caption
// button, Alt+F4, the window manager, a menu). Unsaved makeup asks first; "save and quit" quits
// only after the save succeeded; Escape or the prompt's close box mean stay.
#pragma once

enum class SavePromptAnswer { SaveAndQuit, Quit, Stay };

class CloseFlow {
 public:
  virtual ~CloseFlow() = default;
  // Runs the flow; true when the window may close now.
  bool MayClose();
  // Set once the history list held records at a close; never cleared, so every later close asks.
  int UnsavedChangesFlag = 0;

 protected:
  virtual bool HistoryHasRecords() = 0;
  virtual SavePromptAnswer RunSavePrompt() = 0;
  virtual bool Save() = 0;
};
