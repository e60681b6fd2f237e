// Blending a whole-photo layer in each mode on 900 x 1200, and the foundation, powder and blush
// layers on a 900-pixel-high portrait's face model (the default template scaled to it).
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "tools/common/ToolFace.h"

namespace {

// Makes a repeatable picture whose colour bytes wrap modulo 256. The seed also picks the alpha: 0
// gives an opaque photo, any other value a layer whose alpha runs through all 256 levels. With
// seed 5, pixel 100 gets blue 705 mod 256 = 193 and alpha 300 & 255 = 44.
std::unique_ptr<Gdiplus::Bitmap> Pattern(int w, int h, int seed) {
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.resize(p.Count() * 4);
  for (size_t i = 0; i < p.Count(); ++i) {
    p.bytes[i * 4] = static_cast<BYTE>(i * 7 + seed);
    p.bytes[i * 4 + 1] = static_cast<BYTE>(i * 13 + seed);
    p.bytes[i * 4 + 2] = static_cast<BYTE>(i / 900 + seed);
    p.bytes[i * 4 + 3] = static_cast<BYTE>(seed ? (i * 3) & 0xFF : 255);
  }
  return std::unique_ptr<Gdiplus::Bitmap>(NewBitmapFromPixels(p));
}

void BM_BlendWholePhoto(benchmark::State& state) {
  auto base = Pattern(900, 1200, 0), layer = Pattern(900, 1200, 5);
  const auto mode = static_cast<BlendMode>(state.range(0));
  for (auto _ : state) {
    // Each pass owns its result and frees it, so the release of the blended bitmap is timed too.
    std::unique_ptr<Gdiplus::Bitmap> out(
        ::BlendLayer(layer.get(), base.get(), {.width = 900, .height = 1200}, mode, false, nullptr));
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_BlendWholePhoto)->Name("Ours/blend-whole-photo")->DenseRange(0, 3)->ArgName("mode")
    ->Unit(benchmark::kMillisecond);

// The peer of every mode: one source-over draw of the same layer onto the same photo.
void BM_SourceOverDraw(benchmark::State& state) {
  auto base = Pattern(900, 1200, 0), layer = Pattern(900, 1200, 5);
  for (auto _ : state) {
    // The base is not restored between passes: from the second on, the layer is drawn over the
    // earlier result, which stays opaque.
    Gdiplus::Graphics g(base.get());
    g.DrawImage(layer.get(), 0, 0);
    benchmark::DoNotOptimize(base.get());
  }
}
// The draw ignores the mode; the range is repeated so that each "Ours" run has a peer of the same
// case name.
BENCHMARK(BM_SourceOverDraw)->Name("Draw/blend-whole-photo")->DenseRange(0, 3)->ArgName("mode")
    ->Unit(benchmark::kMillisecond);

// A view with the default face model on a 720 x 900 portrait.
struct Portrait {
  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarColor colorBar{ToolContext()};
  CBarLeft bar{ToolContext()};
  Portrait() {
    // Frame and view point at each other, so a Portrait must stay where it was built.
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barColor = &colorBar;
    SetMainFrame(&frame);
    LinkBars(frame, bar, colorBar);
    // Must come before the face region, which is cut from the first 28 landmarks filled here at
    // scale 1.8.
    DefaultFace(720 / 400.0, view.landmarks, view.controlPoints);
    view.faceRegion.reset(ClosedCurveRegion(view.landmarks.data(), 28));
    view.workPhoto = Pattern(720, 900, 0);
    POINT anchors[kMakeupAnchorCount];
    bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
    // Six anchors go to each blush layer, so kMakeupAnchorCount must be at least 12.
    view.blushLayer[0].points.assign(anchors, anchors + 6);
    view.blushLayer[1].points.assign(anchors + 6, anchors + 12);
  }
  // This body runs before the members are destroyed, so the main frame is withdrawn while it still
  // exists.
  ~Portrait() { SetMainFrame(nullptr); }
};

void BM_LiquidFoundation(benchmark::State& state) {
  Portrait p;
  for (auto _ : state) {
    // The region is rebuilt in every pass, so the time covers both the region and the layer.
    p.bar.foundation.BuildFoundationRegion();
    p.bar.foundation.BuildFoundationLayer(1);
  }
  state.counters["pixels"] = static_cast<double>(p.view.foundationLayer.image->GetWidth()) *
                             p.view.foundationLayer.image->GetHeight();
}
BENCHMARK(BM_LiquidFoundation)->Unit(benchmark::kMillisecond);

void BM_PowderArea(benchmark::State& state) {
  Portrait p;
  const int area = static_cast<int>(state.range(0));
  for (auto _ : state) {
    p.bar.foundation.BuildPowderAreaRegion(area);
    p.bar.foundation.ColorPowderArea(area);
  }
}
BENCHMARK(BM_PowderArea)->DenseRange(1, 7)->ArgName("area")->Unit(benchmark::kMillisecond);

void BM_Blush(benchmark::State& state) {
  Portrait p;
  // Set once ahead of the loop, so the passes time only the layer build of the chosen side.
  p.bar.blush.SetBlushColorMode(static_cast<BlushFill>(state.range(1)));
  const bool right = state.range(0) == 1;
  for (auto _ : state) {
    if (right)
      p.bar.blush.BuildBlushLayerRight();
    else
      p.bar.blush.BuildBlushLayerLeft();
  }
}
BENCHMARK(BM_Blush)->ArgsProduct({{0, 1}, {1, 2}})->ArgNames({"right", "mode"})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The share of the foundation layer's time that is the four-channel blur of its bitmap.
void BM_FoundationBlurOnly(benchmark::State& state) {
  // Untimed preparation: the layer is built as in BM_LiquidFoundation, so the blur's time can be
  // set against that benchmark's.
  Portrait p;
  p.bar.foundation.BuildFoundationRegion();
  p.bar.foundation.BuildFoundationLayer(1);
  for (auto _ : state) {
    std::unique_ptr<Gdiplus::Bitmap> out(GaussianBlur(p.view.foundationLayer.image.get(), 3.0));
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_FoundationBlurOnly)->Unit(benchmark::kMillisecond);

}  // namespace
