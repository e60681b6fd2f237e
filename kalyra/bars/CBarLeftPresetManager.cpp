#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CPopOutManageMakeUp.h"

void CBarLeft::ShowPresetManager() {
  CMainFrame* frame = GetMainFrame();
  if (frame && (frame->thumbnailThreadState == 1 || frame->presetWorker.Running())) return;
  CPopOutManageMakeUp manager;
  manager.presetPanel = presetPanel;
  manager.DoModal();
}
