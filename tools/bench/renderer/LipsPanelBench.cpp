// One step of the lips panel's gloss slider (3028), of its pearl strength slider (1049) and of the
// lip record's strength in the history list on a 720 x 900 portrait after a lip colour was
// applied, the view's composition included; the pearl highlight images are written to a folder of
// the benchmark's own.
#include <benchmark/benchmark.h>

#include "kalyra/bars/CChildDlgRecord.h"
#include "tools/bench/renderer/LipBenchPortrait.h"
#include "tools/common/ToolFace.h"

namespace {

// The portrait with the history list beside the left bar and a lip colour applied through the
// controller.
struct GlossPortrait : lipbench::LipPortrait {
  CChildDlgRecord records{ToolContext()};
  GlossPortrait() : lipbench::LipPortrait("kalyra-lips-panel-bench", 5) {
    frame.barLeft = &bar.viewSide;
    bar.recordList = &records;
    records.leftBar = &bar;
    records.history.clientHeight = 600;
    records.history.sliderHeight = 16;
    lips.host = &bar.panelHost;
    const FaceModel face = DefaultFaceModel(720 / 400.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    bar.currentFeature = kTabLips;
    lips.RecordTemplateChoice(0);
    bar.lips.ApplyLipTemplate(0);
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
