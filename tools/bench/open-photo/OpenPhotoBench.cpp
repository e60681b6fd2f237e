// One click on a smoothing tile of the open-photo wizard: the selective blur of the working
// picture (a crop 900 pixels high, the largest the wizard meets) with its undo copies, and the
// blur alone, per radius of the four tiles.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/imaging/SelectiveBlur.h"
#include "kalyra/intake/OpenPhotoRules.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "tools/common/ToolImages.h"

namespace {

constexpr int kW = 675, kH = 900;

const Gdiplus::Bitmap* Crop() {
  static const std::unique_ptr<Gdiplus::Bitmap> crop(SkinPattern(kW, kH));
  return crop.get();
}

double Radius(const benchmark::State& state) { return static_cast<double>(state.range(0)); }

// As the tile runs it: copies for the blur and the undo stack included.
void SmoothingClick(benchmark::State& state) {
  SmoothingSteps steps;
  for (auto _ : state) {
    state.PauseTiming();
    steps.Reset(Crop());
    state.ResumeTiming();
    steps.Smooth(Radius(state));
    benchmark::DoNotOptimize(steps.Photo());
  }
}

void BlurOnly(benchmark::State& state) {
  std::unique_ptr<Gdiplus::Bitmap> source, destination;
  for (auto _ : state) {
    state.PauseTiming();
    source.reset(CloneWholeBitmap(Crop()));
    destination.reset(CloneWholeBitmap(Crop()));
    state.ResumeTiming();
    SelectiveGaussianBlur(destination.get(), source.get(), Radius(state), 15);
    benchmark::DoNotOptimize(source.get());
  }
}

}  // namespace

BENCHMARK(SmoothingClick)->Name("Wizard/smoothing-click-900px-radius")->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlurOnly)->Name("Wizard/selective-blur-900px-radius")->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
