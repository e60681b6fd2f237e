/*
 * Weighs the saved revision, the history and the prompt's answer to decide on closing; MarkSaved
 * records the revision that MayClose later compares.
 */
#include "kalyra/app/CloseFlow.h"

bool CloseFlow::MayClose() {
  if (saved_ && MakeupRevision() == savedRevision_) return true;
  if (HistoryHasRecords()) UnsavedChangesFlag = 1;
  if (UnsavedChangesFlag != 1) return true;
  switch (RunSavePrompt()) {
    case SavePromptAnswer::Quit: return true;
    case SavePromptAnswer::SaveAndQuit: return Save();
    case SavePromptAnswer::Stay: return false;
  }
  return false;
}

void CloseFlow::MarkSaved() {
  saved_ = true;
  savedRevision_ = MakeupRevision();
}
