// The program's entry: opens the display and runs the application object.
#include <cstdio>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/effects/CPopOutRecoFail.h"
#include "kalyra/effects/CPopOutReshape.h"
#include "kalyra/effects/CPopOutSeasonColorTest.h"
#include "kalyra/effects/CPopOutSuggestion.h"
#include "kalyra/effects/CPopoutSaveMakeupTip.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/intake/CPopOutFacePos.h"
#include "kalyra/intake/MakeupProjectReader.h"
#include "kalyra/intake/CPopOutPaiZhaoNew.h"
#include "platform/backend/gtk/Desktop.h"

namespace {
// The bars, and the open-photo wizard that the frame's open button, start-up and the camera's shots run.
class ProgramServices : public BarServices {
 public:
  void RunOpenPhotoWizard() override { RunWizard(nullptr); }
  void RunSuggestion() override {
    CPopOutSuggestion form;
    form.DoModal();
  }
  // A chosen camera shot goes through the wizard like a file photo (detection, points, hand-over).
  void RunTakePhoto() override {
    ::RunTakePhoto(AfxGetMainWnd(), [this](std::unique_ptr<Gdiplus::Bitmap> shot) { RunWizard(std::move(shot)); });
  }

 private:
  void RunWizard(std::unique_ptr<Gdiplus::Bitmap> startPhoto) {
    CPopOutCZOpenFileNew wizard;
    wizard.startPhoto = std::move(startPhoto);
    // A new photo: the first tabs, the blush's default angle, the panels' per-photo points.
    wizard.hooks.selectFirstTabs = [this] {
      if (leftBar.GetSafeHwnd()) projectReplay.SelectStartTabs();
    };
    wizard.hooks.setBlushAngle = [this](int angle) { projectReplay.SetBlushDefaultAngle(angle); };
    wizard.hooks.clearPanelPointLists = [this] { projectReplay.ForgetStoredShapes(); };
    wizard.hooks.runRecoFail = [] {
      CPopOutRecoFail failed;
      failed.DoModal();
      return RecoFailChoice{failed.upperButtonHit, failed.manualPositioningChosen, failed.closeChosen,
                            failed.exampleChosen};
    };
    wizard.hooks.loadMakeupProject = [this](const CString& path) { OpenMakeupProject(path, &projectReplay); };
    wizard.DoModal();
    if (CMainFrame* frame = GetMainFrame(); frame && frame->maskWnd.GetSafeHwnd()) frame->maskWnd.ShowWindow(SW_HIDE);
  }
};
}  // namespace

int main() {
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "kalyra: no display could be opened (is DISPLAY set?)\n");
    return 1;
  }
  // The application object is built before main; the class library's entry runs it.
  if (AfxGetApp() != &theApp) return 1;
  static ProgramServices bars;
  theApp.frameServices = &bars;
  bars.presetSave.askName = [](CString& name) {
    CPopoutSaveMakeupTip prompt;
    if (prompt.DoModal() != IDOK) return false;
    name = prompt.presetName;
    return true;
  };
  // The top bar's tool dialogs, alive while the program runs.
  CPopOutSeasonColorTest seasonColorTest;
  CPopOutReshape reshape;
  CPopOutJiaoSe photoEffects;
  CPopOutFacePos facePositions;
  auto& tools = bars.topBar.toolDialogs;
  tools[static_cast<int>(TopBarTool::SeasonColorTest)] = [&] { seasonColorTest.DoModal(); };
  tools[static_cast<int>(TopBarTool::Reshape)] = [&] { reshape.DoModal(); };
  tools[static_cast<int>(TopBarTool::PhotoEffects)] = [&] { photoEffects.DoModal(); };
  tools[static_cast<int>(TopBarTool::FacePosition)] = [&] { facePositions.DoModal(); };
  return AfxWinMain();
}
