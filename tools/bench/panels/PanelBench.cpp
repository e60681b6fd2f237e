// The eyeliner panel's material list as the left bar loads it on every visit of the tab, from the
// assembled program folder: the first visit (an empty thumbnail cache) and a later one.
#include <benchmark/benchmark.h>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "platform/core/Path.h"

namespace {

CString LinerFolder() {
  return CString(platform::ProgramPath(BENCH_PROGRAM_FOLDER).c_str()) + L"\\Shangzhuang\\Yanxian";
}

// firstVisit: the cache emptied before every load; else the folder was loaded once before.
void VisitEyelinerTab(benchmark::State& state, bool firstVisit) {
  const CString folder = LinerFolder();
  OwnProgramContext own(CString(platform::ProgramPath(BENCH_PROGRAM_FOLDER).c_str()) + L"\\");
  CChildDlgYanXian panel{own.context};
  if (!firstVisit) panel.LoadThumbnails(folder, 0);
  int decoded = 0;
  for (auto _ : state) {
    if (firstVisit) panel.thumbnails.Clear();
    const int before = panel.thumbnails.decodeCount;
    panel.LoadThumbnails(folder, 0);
    decoded = panel.thumbnails.decodeCount - before;
    benchmark::DoNotOptimize(panel.grid.thumbnailImages.data());
  }
  if (panel.grid.Count() == 0) state.SkipWithError("no eyeliner materials in the program folder");
  state.counters["files"] = panel.grid.Count();
  state.counters["decoded"] = decoded;
}

void BM_EyelinerTabFirstVisit(benchmark::State& state) { VisitEyelinerTab(state, true); }
BENCHMARK(BM_EyelinerTabFirstVisit)->Unit(benchmark::kMillisecond);

void BM_EyelinerTabSecondVisit(benchmark::State& state) { VisitEyelinerTab(state, false); }
BENCHMARK(BM_EyelinerTabSecondVisit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
