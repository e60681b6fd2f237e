/*
 * Connects the bars' requests to the windows that answer them. The constructor fills in the
 * callbacks for the preset name and the tool dialogs, and the Run methods build a dialog, run it
 * modally and let it go. A file photo and a camera shot both end in RunWizard, whose hooks reach
 * back into leftBar and projectReplay. The constructor's lambdas capture this, so the object has
 * to stay at its address while the bars can call them.
 */
#include "kalyra/program/ProgramServices.h"

#include "kalyra/app/CMainFrame.h"
#include "kalyra/effects/CPopOutRecoFail.h"
#include "kalyra/effects/CPopOutSuggestion.h"
#include "kalyra/effects/CPopoutDlgZRWebTip.h"
#include "kalyra/effects/CPopoutSaveMakeupTip.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/intake/CPopOutPaiZhaoNew.h"
#include "kalyra/intake/MakeupProjectReader.h"
#include "kalyra/program/ProgramApp.h"

ProgramServices::ProgramServices(const ProgramContext& context)
    : BarServices(context), seasonColorTest(context), reshape(context), photoEffects(context), facePositions(context) {
  leftBar.edition = &theApp.edition;
  // Any end other than IDOK returns false and leaves name as it was.
  presetSave.askName = [this](CString& name) {
    CPopoutSaveMakeupTip prompt(this->context);
    if (prompt.DoModal() != IDOK) return false;
    name = prompt.presetName;
    return true;
  };
  auto& tools = topBar.toolDialogs;
  tools[static_cast<int>(TopBarTool::SeasonColorTest)] = [this] {
    // Read at each run instead of in the constructor, so the dialog gets the frame leftBar holds
    // at that moment.
    seasonColorTest.mainFrame = leftBar.mainFrame;
    seasonColorTest.DoModal();
  };
  tools[static_cast<int>(TopBarTool::Reshape)] = [this] {
    reshape.mainFrame = leftBar.mainFrame;
    reshape.DoModal();
  };
  tools[static_cast<int>(TopBarTool::PhotoEffects)] = [this] {
    photoEffects.mainFrame = leftBar.mainFrame;
    photoEffects.DoModal();
  };
  tools[static_cast<int>(TopBarTool::FacePosition)] = [this] {
    facePositions.mainFrame = leftBar.mainFrame;
    facePositions.DoModal();
  };
}

void ProgramServices::RunSuggestion() {
  CPopOutSuggestion form(context);
  form.DoModal();
}

void ProgramServices::RunWebTipPage(const CString& title, const CString& page) {
  CPopoutDlgZRWebTip tip(context);
  tip.SetPage(title, page);
  tip.DoModal();
}

std::optional<WebTipSettings> ProgramServices::DailyWebTipUpdate() {
  // A non-zero value means an earlier start today, and the empty result then asks for no update.
  if (theApp.sameDayStart != 0) return std::nullopt;
  return DefaultWebTipSettings(theApp.databaseKey);
}

// The leading :: selects the free function, as the plain name would find this method. The shot's
// ownership moves on into RunWizard.
void ProgramServices::RunTakePhoto() {
  ::RunTakePhoto(context, leftBar.mainFrame,
                 [this](std::unique_ptr<Gdiplus::Bitmap> shot) { RunWizard(std::move(shot)); });
}

void ProgramServices::RunWizard(std::unique_ptr<Gdiplus::Bitmap> startPhoto) {
  CPopOutCZOpenFileNew wizard(context);
  wizard.OpenOver(leftBar.mainFrame);
  wizard.startPhoto = std::move(startPhoto);
  // A new photo: the first tabs, the blush's default angle, the panels' per-photo points.
  wizard.hooks.selectFirstTabs = [this] {
    // Without a left bar window there are no tabs to select.
    if (leftBar.GetSafeHwnd()) projectReplay.SelectStartTabs();
  };
  wizard.hooks.setBlushAngle = [this](int angle) { projectReplay.SetBlushDefaultAngle(angle); };
  wizard.hooks.clearPanelPointLists = [this] { projectReplay.ForgetStoredShapes(); };
  // The answers are copied out before the dialog is destroyed.
  wizard.hooks.runRecoFail = [this] {
    CPopOutRecoFail failed(context);
    failed.DoModal();
    return RecoFailChoice{failed.upperButtonHit, failed.manualPositioningChosen, failed.closeChosen,
                          failed.exampleChosen};
  };
  wizard.hooks.loadMakeupProject = [this](const CString& path) {
    if (CMainFrame* frame = leftBar.mainFrame) OpenMakeupProject(path, *frame, &projectReplay);
  };
  // All hooks have to be set by now, because they run inside this modal call.
  wizard.DoModal();
  // The frame is read again after the modal loop, and its mask window is hidden however the wizard
  // ended.
  if (CMainFrame* frame = leftBar.mainFrame; frame && frame->maskWnd.GetSafeHwnd()) frame->maskWnd.ShowWindow(SW_HIDE);
}
