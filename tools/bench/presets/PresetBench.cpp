// The preset renderer on the program folder's built-in presets: one full rendering on a 900 x 1200
// photo, and the thumbnails of all eight presets on a 120-pixel-wide face crop, with the default
// face model scaled to the photo.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/imaging/Resample.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/bench/presets/PresetBenchFace.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
using presetbench::Face;
using presetbench::kBuiltInPresets;

void BM_FullPreset(benchmark::State& state) {
  Face face;
  if (!face.HasPresets()) state.SkipWithError("no built-in presets in the program folder");
  CChildDlgFullMakeup panel{ToolContext()};
  const int index = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BitmapPtr image(CloneWholeBitmap(face.photo.get()));
    BitmapPtr out(panel.RenderPresetWith(face.inputs, image.get(), index, {1.0, 0, 0}, 1));
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_FullPreset)->DenseRange(0, kBuiltInPresets - 1)->Unit(benchmark::kMillisecond);

void BM_AllThumbnails(benchmark::State& state) {
  Face face;
  if (!face.HasPresets()) state.SkipWithError("no built-in presets in the program folder");
  // The face and brows with a margin, 120 pixels wide.
  const int left = 200, top = 280, width = 500, height = 620;
  BitmapPtr cut(face.photo->Clone(left, top, width, height, PixelFormat32bppARGB));
  const double scale = 120.0 / width;
  BitmapPtr crop(ResampleBitmap(120, static_cast<int>(height * scale), cut.get()));
  CChildDlgFullMakeup panel{ToolContext()};
  for (auto _ : state) {
    for (int n = 0; n < kBuiltInPresets; ++n) {
      BitmapPtr image(CloneWholeBitmap(crop.get()));
      BitmapPtr out(panel.RenderPresetWith(face.inputs, image.get(), n, {scale, left, top}, 0));
      benchmark::DoNotOptimize(out.get());
    }
  }
}
BENCHMARK(BM_AllThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
