// The preset-thumbnail worker's whole run for one 900 x 1200 photo with the default face: the eight
// built-in presets rendered on the face crop and on the whole photo, from Start until the last
// result is delivered on the calling (user-interface) thread. Wall time; the target is under 1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/PresetThumbnailWorker.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/bench/presets/PresetBenchFace.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
using presetbench::Face;
using presetbench::kBuiltInPresets;

// The panel's job: the preset renderer on a copy of the face, with a layer store of its own.
class Job : public PresetRenderJob {
 public:
  explicit Job(const PresetInputs& inputs) : inputs_(inputs) {}
  Gdiplus::Bitmap* Render(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, bool whole) override {
    return RenderPresetOnImage(inputs_, image, index, {scale, dx, dy}, whole ? &store_ : nullptr, liquidType_);
  }

 private:
  PresetInputs inputs_;
  PresetLayerStore store_;
  int liquidType_ = 0;
};

// Keeps what a panel would keep.
class Panel : public PresetThumbnailPanel {
 public:
  explicit Panel(const PresetInputs& inputs) : inputs_(inputs) {}
  int PresetCount() const override { return kBuiltInPresets; }
  std::unique_ptr<PresetRenderJob> MakeRenderJob() override { return std::make_unique<Job>(inputs_); }
  void StartLoadingAnimation() override {}
  void MarkAllPending() override {}
  void DiscardThumbnailRun() override {}
  void BeginThumbnailRun() override { added = 0; }
  void AddPresetThumbnail(int, BitmapPtr thumbnail, BitmapPtr whole) override {
    ++added;
    benchmark::DoNotOptimize(thumbnail.get());
    benchmark::DoNotOptimize(whole.get());
  }
  void FinishThumbnailRun(std::unique_ptr<PresetRenderJob>) override {}
  int added = 0;

 private:
  const PresetInputs& inputs_;
};

class Queue {
 public:
  void Post(std::function<void()> call) {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back(std::move(call));
  }
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::deque<std::function<void()>> now;
      {
        std::lock_guard<std::mutex> g(lock_);
        now.swap(calls_);
      }
      if (now.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
      for (auto& c : now) c();
    }
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> calls_;
};

void BM_PresetWorkerRun(benchmark::State& state) {
  Face face;
  if (!face.HasPresets()) state.SkipWithError("no built-in presets in the program folder");
  Queue ui;
  Panel panel(face.inputs);
  PresetThumbnailWorker worker([&](std::function<void()> call) { ui.Post(std::move(call)); });
  for (auto _ : state) {
    worker.Start(&panel, *face.photo, face.view.controlPoints);
    ui.RunUntil([&] { return !worker.Running(); });
  }
  if (panel.added != kBuiltInPresets) state.SkipWithError("not every preset arrived");
}
BENCHMARK(BM_PresetWorkerRun)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
