// Each lip render kind and the brow builders on a 720 x 900 portrait with the default face model
// scaled to it; the four pearl highlight images are written to a folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "tools/bench/renderer/LipBenchPortrait.h"
#include "tools/common/ToolFace.h"

namespace {

// The portrait with brow and preset panels beside the left bar, and both lip outlines drawn.
struct LipPortrait : lipbench::LipPortrait {
  CChildDlgMeiMao brows{ToolContext()};
  CChildDlgFullMakeup preset{ToolContext()};
  LipPortrait() : lipbench::LipPortrait("kalyra-lip-bench", 3) {
    bar.brows.browPanel = &brows;
    bar.presetPanel = &preset;
    preset.mainFrame = &frame;
    DefaultFace(720 / 400.0, view.landmarks, view.controlPoints);
    // The outer lip: corners 73 and 79 of the mouth landmarks, three points of each edge between.
    for (int i : {73, 75, 76, 77, 79, 81, 82, 83}) view.lipLayer.points.push_back(view.landmarks[i]);
    // An opening inside the lips: each point halfway to the line between the corners.
    const POINT l = view.landmarks[73], r = view.landmarks[79];
    for (const POINT& p : view.lipLayer.points) {
      const int lineY = l.y + (r.y - l.y) * (p.x - l.x) / (r.x - l.x);
      view.lipLayer2.points.push_back(POINT{p.x == l.x ? p.x + 10 : p.x == r.x ? p.x - 10 : p.x,
                                                    lineY + (p.y - lineY) / 2});
    }
  }
};

// kind: 0-3 lip colour with that texture template, 4 liner, 5 lipstick; open: open mouth.
void BM_RenderLips(benchmark::State& state) {
  LipPortrait p;
  const int kind = static_cast<int>(state.range(0));
  p.lips.useInnerOutline = static_cast<int>(state.range(1));
  p.lips.colorStyle = p.lips.activeColorStyle = kind <= 3 ? kind : 0;
  const LipKind renderKind = kind <= 3 ? LipKind::Color : kind == 4 ? LipKind::Liner : LipKind::Lipstick;
  for (auto _ : state) p.bar.lips.RenderLips(renderKind);
}
BENCHMARK(BM_RenderLips)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->ArgNames({"kind", "open"})
    ->Unit(benchmark::kMillisecond);

void BM_ComputedBrows(benchmark::State& state) {
  LipPortrait p;
  for (auto _ : state) {
    p.bar.brows.BuildBrowRegionLeft();
    p.bar.brows.BuildBrowRegionRight();
    p.bar.brows.CoverBrowLeft();
    p.bar.brows.CoverBrowRight();
  }
}
BENCHMARK(BM_ComputedBrows)->Unit(benchmark::kMillisecond);

// Both brows' geometry and their removal from a 720 x 900 photo.
void BM_ShadeBrows(benchmark::State& state) {
  LipPortrait p;
  p.brows.browMode = 1;
  for (auto _ : state) p.bar.brows.ShadeBrows(p.view.workPhoto.get());
}
BENCHMARK(BM_ShadeBrows)->Unit(benchmark::kMillisecond);

}  // namespace
