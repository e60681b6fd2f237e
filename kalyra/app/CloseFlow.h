// Whether the main window may close: the one decision behind every way of closing it (caption
// button, Alt+F4, the window manager, a menu). Unsaved makeup asks first; "save and quit" quits
// only after the save succeeded; Escape or the prompt's close box mean stay. Makeup saved and not
// changed since closes without a word.
#pragma once

enum class SavePromptAnswer { SaveAndQuit, Quit, Stay };

class CloseFlow {
 public:
  virtual ~CloseFlow() = default;
  // Runs the flow; true when the window may close now.
  bool MayClose();
  // A save succeeded: the makeup counts as saved until its revision moves on.
  void MarkSaved();
  // Set once the history list held records at a close; never cleared, so every later close asks
  // unless nothing changed since a successful save.
  int UnsavedChangesFlag = 0;

 protected:
  virtual bool HistoryHasRecords() = 0;
  // Grows with every change of the photo or its makeup.
  virtual unsigned MakeupRevision() = 0;
  virtual SavePromptAnswer RunSavePrompt() = 0;
  virtual bool Save() = 0;

 private:
  bool saved_ = false;
  unsigned savedRevision_ = 0;
};
