#include "kalyra/bars/BarServices.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CPopOutTipSave.h"
#include "kalyra/panels/CFeaturePanel.h"

void RegisterLeftBarTemplate() {
  RegisterChildPanelTemplate(kLeftBarTemplate, 186, 93);
}

void LinkBars(CMainFrame& frame, CBarLeft& left, CBarColor& colors) {
  left.mainFrame = colors.mainFrame = &frame;
  left.kalyraView = colors.kalyraView = frame.view;
  left.colorBar = &colors;
  if (left.presetPanel) left.presetPanel->mainFrame = &frame;
  if (frame.view) frame.view->SetColorSource(&colors);
}

bool BarServices::CreateBars(CMainFrame& frame) {
  RegisterLeftBarTemplate();
  frame.barColor = &colorBar;
  LinkBars(frame, leftBar, colorBar);
  rightBar.recordList.kalyraView = topBar.kalyraView = bottomBar.kalyraView = frame.view;
  topBar.mainFrame = &frame;
  if (!leftBar.Create(&frame, kLeftBarTemplate, CBRS_LEFT | CBRS_FLYBY, kLeftBarId)) {
    frame.barColor = nullptr;
    return false;
  }
  frame.barLeft = &leftBar.viewSide;
  RegisterRightBarTemplates();
  if (!rightBar.Create(&frame, kRightBarTemplate, CBRS_RIGHT | CBRS_FLYBY, kRightBarId)) return false;
  RegisterTopBarTemplate();
  if (!topBar.Create(&frame, kTopBarTemplate, CBRS_TOP | CBRS_FLYBY, kTopBarId)) return false;
  RegisterBottomBarTemplate();
  bottomBar.recordList = &rightBar.recordList;
  if (!bottomBar.Create(&frame, kBottomBarTemplate, CBRS_BOTTOM | CBRS_FLYBY, kBottomBarId)) return false;
  leftBar.zoomSlider = &bottomBar.zoomSlider;
  // The colour bar, hidden until a feature with a layer shows it; the record operations reach the
  // history list and the undone records through these.
  RegisterColorBarTemplate();
  colorBar.Create(kColorBarTemplate, &frame);
  colorBar.leftBar = &leftBar;
  colorBar.bottomBar = &bottomBar;
  leftBar.recordList = &rightBar.recordList;
  rightBar.recordList.leftBar = &leftBar;
  leftBar.bottomBar = &bottomBar;
  leftBar.presetSave = &presetSave;
  if (frame.view) frame.view->SetPanelLink(&leftBar.viewSide);
  // The full-makeup panel, once the left bar holds one, applies presets through the bars and
  // takes the preset worker's results.
  if (leftBar.presetPanel) {
    leftBar.presetPanel->barLink = &fullMakeupLink;
    frame.presetPanel = leftBar.presetPanel;
    // A preset the user saved joins the browser's list.
    if (!presetSave.appendPreset)
      presetSave.appendPreset = [this](const CString& name, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                                       std::unique_ptr<Gdiplus::Bitmap> rendering) {
        leftBar.panelSet.fullMakeupPanel.AppendPreset(name, std::move(thumbnail), std::move(rendering));
      };
  }
  // As the frame's next size calculation would: the first tab is chosen (the lens slider hides).
  leftBar.SelectFeatureTab(leftBar.currentFeature);
  return true;
}

void BarServices::FrameLayoutChanged(CMainFrame& frame) {
  if (!leftBar.m_hWnd || frame.barLeft != &leftBar.viewSide) return;
  CKalyraView* view = frame.view;
  const CRect before = view ? view->DisplayRect() : CRect();
  leftBar.SelectFeatureTab(leftBar.currentFeature);
  // The tab is chosen again, but the user's framing is kept through a resize.
  if (view) view->KeepFramingThroughLayout(before, static_cast<FeatureKind>(leftBar.currentFeature));
}

void BarServices::FrameMoving(CMainFrame& frame, const RECT& proposed) {
  if (!colorBar.m_hWnd || !colorBar.IsWindowVisible() || !bottomBar.m_hWnd) return;
  // The bottom bar still stands where the frame was: the colour bar goes where it is going to be.
  CRect now, bottom;
  frame.GetWindowRect(&now);
  bottomBar.GetWindowRect(&bottom);
  bottom.OffsetRect(proposed.left - now.left, proposed.top - now.top);
  leftBar.controllerHost.PlaceColorBarAbove(colorBar, bottom);
}

bool BarServices::RunSaveDialog() {
  CPopOutTipSave dialog(context);
  dialog.view = leftBar.kalyraView;
  const MakeupLayerList& newestFirst = rightBar.recordList.history.visibleRecords;
  dialog.records.assign(newestFirst.rbegin(), newestFirst.rend());
  dialog.presetName = leftBar.window.presetName;
  dialog.blushFillMode = leftBar.panelSet.blushPanel.colorMode;
  for (int mode = 0; mode < 2; ++mode) dialog.presetLips[mode] = leftBar.lips.PresetDrawn(mode);
  return dialog.DoModal() == IDOK;
}

MakeupItemList BarServices::CurrentMakeupItems() {
  MakeupItemList items;
  if (leftBar.currentFeature != kTabFullMakeup) return items;
  items.tab = 0;
  items.names = leftBar.panelSet.fullMakeupPanel.ShownPresetNames();
  return items;
}
