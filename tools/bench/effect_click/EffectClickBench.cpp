// A click on each catalogue entry with an effect, as the catalogue runs it: the effect from the
// photo at opening into the result (900 x 1200) and the preview drawn again from the result.
// Target: every click under 200 ms on one core; read the medians.
#include <benchmark/benchmark.h>

#include <string>

#include "kalyra/effects/CPopOutJiaoSe.h"
#include "tools/common/ToolFace.h"
#include "tools/bench/photo_effects/EffectBenchPictures.h"

namespace {

using effectbench::kHeight;
using effectbench::kWidth;

void BM_Click(benchmark::State& state, photofx::CatalogueEntry entry) {
  effectbench::UseTextureFolder("bench-effect-click");
  CPopOutJiaoSe catalogue{ToolContext()};
  catalogue.layout = photofx::LayoutCatalogue(706, 577);
  catalogue.pages.SetCellsPerPage(catalogue.layout.cellsPerPage);
  catalogue.pages.SelectTab(entry.tab);
  catalogue.entryNames.resize(static_cast<size_t>(catalogue.pages.entryCount()));
  const auto pixels = effectbench::PhotoPixels();
  catalogue.originalBitmap = effectbench::PhotoBitmap(pixels);
  catalogue.resultBitmap = effectbench::PhotoBitmap(pixels);
  const CRect preview = catalogue.layout.previewRect;
  catalogue.displayRect = photofx::ZoomPhotoToRegion({250, 300, 400, 450}, {kWidth, kHeight},
                                                     CRect(0, 0, preview.Width(), preview.Height()));
  for (auto _ : state) {
    catalogue.ApplyPhotoEffect(entry.tab, entry.index, catalogue.resultBitmap.get(), catalogue.originalBitmap.get());
    auto drawn = catalogue.RenderPreview();
    benchmark::DoNotOptimize(drawn.get());
  }
}

const bool kRegistered = [] {
  for (const photofx::CatalogueEntry& entry : photofx::CatalogueEntries()) {
    if (!entry.filter) continue;
    const std::string name = "click/tab" + std::to_string(entry.tab) + "/" + std::to_string(entry.index);
    benchmark::RegisterBenchmark(name.c_str(), BM_Click, entry)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
