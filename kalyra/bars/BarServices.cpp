#include "kalyra/bars/BarServices.h"

#include "kalyra/app/CKalyraView.h"
#include "platform/win/Dialog.h"

void RegisterLeftBarTemplate() {
  if (platform::win::FindDialogTemplate(kLeftBarTemplate)) return;
  platform::win::DialogTemplate t;
  t.style = WS_CHILD;
  t.cx = 186;
  t.cy = 93;
  platform::win::RegisterDialogTemplate(kLeftBarTemplate, t);
}

bool BarServices::CreateBars(CMainFrame& frame) {
  RegisterLeftBarTemplate();
  frame.barColor = &colorBar;
  if (!leftBar.Create(&frame, kLeftBarTemplate, CBRS_LEFT | CBRS_FLYBY, kLeftBarId)) {
    frame.barColor = nullptr;
    return false;
  }
  frame.barLeft = &leftBar;
  RegisterRightBarTemplates();
  if (!rightBar.Create(&frame, kRightBarTemplate, CBRS_RIGHT | CBRS_FLYBY, kRightBarId)) return false;
  RegisterBottomBarTemplate();
  bottomBar.recordList = &rightBar.recordList;
  if (!bottomBar.Create(&frame, kBottomBarTemplate, CBRS_BOTTOM | CBRS_FLYBY, kBottomBarId)) return false;
  leftBar.zoomSlider = &bottomBar.zoomSlider;
  if (frame.view) frame.view->panelLink = &leftBar;
  // The full-makeup panel, once the left bar holds one, applies presets through the bars and
  // takes the preset worker's results.
  if (leftBar.presetPanel) {
    leftBar.presetPanel->barLink = &fullMakeupLink;
    frame.presetPanel = leftBar.presetPanel;
  }
  // As the frame's next size calculation would: the first tab is chosen (the lens slider hides).
  leftBar.SelectFeatureTab(leftBar.currentFeature);
  return true;
}

void BarServices::FrameLayoutChanged(CMainFrame& frame) {
  if (leftBar.m_hWnd && frame.barLeft == &leftBar) leftBar.SelectFeatureTab(leftBar.currentFeature);
}
