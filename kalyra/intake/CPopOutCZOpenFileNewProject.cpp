// The wizard's project action: the reader does the work; the wizard only tells the user when the
// project was refused.
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/intake/MakeupProjectReader.h"
#include "platform/core/Path.h"

void CPopOutCZOpenFileNew::LoadMakeupProject(CString path) {
  CMainFrame* frame = GetMainFrame();
  CKalyraView* view = GetKalyraView();
  if (!frame || !view) return;
  const CString appFolder = AppFolderPath.IsEmpty() ? CString(platform::ProgramFolder().c_str()) : AppFolderPath;
  MakeupProjectReplay* replay = frame->services ? frame->services->ProjectReplay() : nullptr;
  CString problem;
  if (!LoadMakeupProjectIntoView(path, appFolder, *view, frame, replay, problem)) AfxMessageBox(problem, MB_OK);
}
