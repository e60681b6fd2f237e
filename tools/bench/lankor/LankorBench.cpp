// Speed of the landmark library's hot paths. Compare the cases within one run (shared machines
// are noisy): the dense fall-back scan of a 200 x 150 crop, and one full location on a
// 400-pixel-wide portrait (target: under 30 ms on one core).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace {

lankor::SectionModel SectionOf(const lankor::DetectorBlockData& block) {
  lankor::ModelFileWriter w;
  w.AddDetectorBlock(block);
  std::int64_t offset = 0;
  lankor::SectionModel s;
  lankor::ReadDetectorBlock({w.Bytes().data(), w.Bytes().size()}, offset, block.section, s);
  return s;
}

// Worst case of the scan: stage 0 of the dark-spot cascade on every window of a noisy crop,
// nothing passing every stage, so that the fall-back repeats the scan densely.
void BM_DenseFallBack200x150(benchmark::State& state) {
  lankor::DetectorBlockData block = lankor::fixtures::DarkSpotBlock(0);
  block.stages = {{0, 0.0}, {2, 1.5}, {2, 99.0}};
  const lankor::SectionModel section = SectionOf(block);
  std::mt19937 rng(1);
  std::vector<std::uint8_t> crop(200 * 150);
  for (auto& v : crop) v = static_cast<std::uint8_t>(rng() & 0xFF);
  const int scales = static_cast<int>(state.range(0));
  for (auto _ : state) {
    lankor::CascadeResult r = lankor::RunCascade(crop.data(), 200, 150, section, 2, 2 + scales, 1.0 - 0.95);
    benchmark::DoNotOptimize(r.windows.data());
  }
}
BENCHMARK(BM_DenseFallBack200x150)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// One full location: six detectors, key points, and the shape model's iterations.
void BM_LocatePortrait400(benchmark::State& state) {
  const std::string path = lankor::fixtures::TempPath("lankor.dat");
  lankor::fixtures::WriteSyntheticModel(path);
  auto library = std::make_unique<lankor::LandmarkLibrary>();
  if (!library->Initialize(path.c_str(), 1)) state.SkipWithError("model not loaded");
  std::remove(path.c_str());
  double applied = 0;
  library->SetAccuracy(0.95, applied);
  const lankor::fixtures::Portrait p = lankor::fixtures::SyntheticPortrait(400, 420, static_cast<int>(state.range(0)));
  int count = 0;
  for (auto _ : state) {
    library->LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count);
    benchmark::DoNotOptimize(count);
  }
  state.counters["iterations"] = library->LastIterations();
}
BENCHMARK(BM_LocatePortrait400)->Arg(200)->Arg(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
