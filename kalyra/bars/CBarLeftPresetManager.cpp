/*
 * Opens the preset manager as a modal dialog, but answers with a message instead while
 * thumbnailThreadState is 1 or the preset worker runs.
 */
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/panels/CPopOutManageMakeUp.h"

void CBarLeft::ShowPresetManager() {
  CMainFrame* frame = mainFrame;
  if (frame && (frame->thumbnailThreadState == 1 || frame->presetWorker.Running())) {
    AfxMessageBox(context.Text("KYBarLeftSaveBtnTip25"), MB_OK);
    return;
  }
  CPopOutManageMakeUp manager(context);
  manager.presetPanel = presetPanel;
  manager.DoModal();
}
