// The full-makeup panel over a program folder of preset files: the default face at twice its size
// in the view the main frame shows, and a history list that lists what a preset applies.
#pragma once
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/presets/tests/PresetFixture.h"

namespace panels_test {

// A preset component of a kind and template number with one colour.
inline Keys Component(int kind, const std::wstring& number) {
  return {{L"CZSTYLE", std::to_wstring(kind)}, {L"CZNUM", number}, {L"colorA", L"80"},
          {L"color0_0", L"180"},               {L"color1_0", L"60"}, {L"color2_0", L"90"}, {L"color_num", L"1"}};
}

// A history list that lists layers with an image, as the real one does, and counts the calls.
class HistoryLink : public PresetApplyLink {
 public:
  void ShowHistoryPane() override { ++panes; }
  void ClearHistory() override {
    ++clears;
    records.clear();
  }
  void AddHistoryRecord(MakeupLayer* layer) override {
    if (layer && layer->image) records.push_back(layer);
  }
  void HideColorBar() override { ++colorBarHides; }
  std::vector<MakeupLayer*> records;
  int panes = 0, clears = 0, colorBarHides = 0;
};

class FullMakeupPanelTest : public PresetFixture {
 protected:
  void SetUp() override {
    PresetFixture::SetUp();
    const FaceModel face = DefaultFaceModel(2.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    frame.view = &view;
    panel.barLink = &history;
    panel.mainFrame = &frame;
  }

  CMainFrame frame;
  CKalyraView view;
  OwnProgramContext own;
  CChildDlgFullMakeup panel{own.context};
  HistoryLink history;
};

}  // namespace panels_test
