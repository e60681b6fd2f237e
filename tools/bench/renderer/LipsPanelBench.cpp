// One step of the lips panel's gloss slider (3028), of its pearl strength slider (1049) and of the
// lip record's strength in the history list on a 720 x 900 portrait after a lip colour was
// applied, the view's composition included; the pearl highlight images are written to a folder of
// the benchmark's own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

namespace fs = std::filesystem;

// 256 x 128 highlights with alpha varying across them.
void WriteGloss(const fs::path& folder) {
  const fs::path dir = folder / "Shangzhuang" / "Chuncai" / "Zhuguang";
  fs::create_directories(dir);
  for (int n = 1; n <= 4; ++n) {
    std::vector<BYTE> px(256 * 128 * 4);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) {
        BYTE* q = &px[(y * 256 + x) * 4];
        q[0] = q[1] = q[2] = 255;
        q[3] = static_cast<BYTE>((x * n + y * 5) % 256);
      }
    std::vector<std::uint8_t> png;
    Gdiplus::codec::EncodePng(px.data(), 256, 128, false, png);
    std::ofstream(dir / ("Zhuguang" + std::to_string(n) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

// The frame, view, colour bar and left bar with a lip colour applied through the controller.
struct GlossPortrait {
  CMainFrame frame;
  CKalyraView view;
  CBarColor colorBar;
  CBarLeft bar;
  CChildDlgRecord records;
  CChildDlgMouth& lips = bar.lipsPanel;
  fs::path folder = fs::temp_directory_path() / "kalyra-lips-panel-bench";
  GlossPortrait() {
    frame.view = &view;
    frame.barColor = &colorBar;
    frame.barLeft = &bar;
    SetMainFrame(&frame);
    bar.recordList = &records;
    records.history.clientHeight = 600;
    records.history.sliderHeight = 16;
    lips.host = &bar;
    colorBar.currentRed[0] = 190;
    colorBar.currentGreen[0] = 45;
    colorBar.currentBlue[0] = 75;
    const FaceModel face = DefaultFaceModel(720 / 400.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    view.workPhoto = SkinPattern(720, 900);
    view.originalPhoto = SkinPattern(720, 900);
    fs::remove_all(folder);
    WriteGloss(folder);
    platform::SetProgramFolderForTesting(platform::Utf8ToWide(folder.string() + "/"));
    bar.currentFeature = kTabLips;
    lips.RecordTemplateChoice(0);
    bar.ApplyLipTemplate(0);
  }
  ~GlossPortrait() {
    platform::SetProgramFolderForTesting(L"");
    fs::remove_all(folder);
    SetMainFrame(nullptr);
  }
};

// Each step moves the slider between two positions in different stacking bands.
void BM_LipGlossSliderStep(benchmark::State& state) {
  GlossPortrait p;
  // A step that restacks and composes: four highlights at 80 and a new overlay.
  ReplaceBitmap(p.view.makeupOverlay, nullptr);
  p.lips.pearlSlider.SetPos(80);
  p.lips.OnSliderStrength(nullptr, nullptr);
  if (p.lips.highlightCount != 4 || !p.view.makeupOverlay) state.SkipWithError("the step did not restack and compose");
  int i = 0;
  for (auto _ : state) {
    p.lips.pearlSlider.SetPos(++i % 2 ? 40 : 80);
    p.lips.OnSliderStrength(nullptr, nullptr);
  }
}
BENCHMARK(BM_LipGlossSliderStep)->Unit(benchmark::kMillisecond);

void BM_LipPearlStrengthSliderStep(benchmark::State& state) {
  GlossPortrait p;
  ReplaceBitmap(p.view.makeupOverlay, nullptr);
  p.lips.pearlStrengthSlider.SetPos(70);
  p.lips.OnSliderPearlStrength(nullptr, nullptr);
  if (!p.view.lipHighlight || !p.view.makeupOverlay) state.SkipWithError("the step did not fade and compose");
  int i = 0;
  for (auto _ : state) {
    p.lips.pearlStrengthSlider.SetPos(++i % 2 ? 30 : 70);
    p.lips.OnSliderPearlStrength(nullptr, nullptr);
  }
}
BENCHMARK(BM_LipPearlStrengthSliderStep)->Unit(benchmark::kMillisecond);

// The lip record's strength in the history list (the record the controller selected).
void BM_LipRecordStrengthStep(benchmark::State& state) {
  GlossPortrait p;
  if (p.records.history.StrengthTargets().empty()) state.SkipWithError("no lip record selected");
  int i = 0;
  for (auto _ : state) {
    p.records.strengthSlider.SetPos(++i % 2 ? 40 : 80);
    p.records.OnSliderStrength(nullptr, nullptr);
  }
}
BENCHMARK(BM_LipRecordStrengthStep)->Unit(benchmark::kMillisecond);

}  // namespace
