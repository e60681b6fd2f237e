// One final notification of a reshape slider on a 1200 x 900 photo (target: under 100 ms on one
// core): the engine starts again from the snapshot (two photo-sized buffers and the displacement
// field), the slider's strokes run and the result is copied into the shown picture.
//   BM_Release/k          slider k released again (the common case while the user drags it)
//   BM_ReleaseAfterSwitch/k  slider k released right after another slider: a snapshot copy first
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/effects/ReshapeModel.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

constexpr int kWidth = 1200, kHeight = 900;

// Skin-like noise, so the bilinear sampling meets real values.
std::unique_ptr<Gdiplus::Bitmap> Photo() {
  auto b = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
  imaging::BitmapLock lock(b.get());
  unsigned s = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      s = s * 1103515245u + 12345u;
      BYTE* p = lock.bits() + static_cast<size_t>(lock.stride()) * y + x * 4;
      p[0] = static_cast<BYTE>(120 + (s >> 27));
      p[1] = static_cast<BYTE>(150 + (x + y) % 40);
      p[2] = static_cast<BYTE>(200 + (s >> 29));
      p[3] = 255;
    }
  return b;
}

// The default face at twice its 400-pixel size, moved into the middle of the photo.
FaceModel Face() {
  FaceModel f = DefaultFaceModel(2.0);
  for (POINT& p : f.landmarks) p = {p.x + 200, p.y - 150};
  for (POINT& p : f.controlPoints) p = {p.x + 200, p.y - 150};
  return f;
}

void BM_Release(benchmark::State& state) {
  const int slider = static_cast<int>(state.range(0));
  const auto photo = Photo();
  const FaceModel face = Face();
  LiquifyReshapeWarp warp;
  ReshapeModel model(warp);
  model.Open(photo.get());
  model.ReleaseSlider(slider, reshape::SliderMaximum(slider), face.landmarks, face.controlPoints);
  int position = reshape::SliderMinimum(slider) < 0 ? -5 : 4;
  for (auto _ : state) {
    model.ReleaseSlider(slider, position, face.landmarks, face.controlPoints);
    position = position == 5 ? (reshape::SliderMinimum(slider) < 0 ? -5 : 4) : 5;
  }
}

void BM_ReleaseAfterSwitch(benchmark::State& state) {
  const int slider = static_cast<int>(state.range(0));
  const int other = slider == 0 ? 1 : 0;
  const auto photo = Photo();
  const FaceModel face = Face();
  LiquifyReshapeWarp warp;
  ReshapeModel model(warp);
  model.Open(photo.get());
  for (auto _ : state) {
    state.PauseTiming();
    model.ReleaseSlider(other, 0, face.landmarks, face.controlPoints);
    state.ResumeTiming();
    model.ReleaseSlider(slider, 5, face.landmarks, face.controlPoints);
  }
}

BENCHMARK(BM_Release)->DenseRange(0, reshape::kSliderCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleaseAfterSwitch)->DenseRange(0, reshape::kSliderCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
