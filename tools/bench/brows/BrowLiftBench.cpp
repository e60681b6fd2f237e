// One step of the eyebrow panel's warp slider on a 675 x 900 portrait with the default face model
// scaled to it and a liquid foundation applied: the photo rebuilt from the loaded one, the warp
// engine set up over it, the eight strokes, the lens-free copy and the view's composition.
#include <benchmark/benchmark.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

constexpr int kW = 675, kH = 900;

struct Portrait {
  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarColor colorBar{ToolContext()};
  CBarLeft bar{ToolContext()};
  Portrait() {
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barColor = &colorBar;
    frame.barLeft = &bar.viewSide;
    SetMainFrame(&frame);
    LinkBars(frame, bar, colorBar);
    DefaultFace(kW / 400.0, view.landmarks, view.controlPoints);
    Gdiplus::Bitmap* photo = SkinPattern(kW, kH);
    view.SetPhoto(photo);
    delete photo;
    bar.foundation.foundationMode = FoundationMode::Liquid;
    bar.foundation.ApplyFoundationTemplate(2);
    bar.panelSet.eyebrowPanel.view = &view;
    bar.panelSet.eyebrowPanel.host = &bar.panelHost;
  }
  ~Portrait() { SetMainFrame(nullptr); }
};

void BM_BrowLiftStep(benchmark::State& state) {
  Portrait p;
  if (!p.view.workPhoto || !p.view.foundationLayer.image) {
    state.SkipWithError("no photo or foundation");
    return;
  }
  int v = 3;
  for (auto _ : state) {
    p.bar.panelSet.eyebrowPanel.WarpBrows(v);
    v = v == 3 ? -3 : 3;
    benchmark::DoNotOptimize(p.view.makeupOverlay);
  }
  if (!p.view.makeupOverlay) state.SkipWithError("nothing composed");
}
BENCHMARK(BM_BrowLiftStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
