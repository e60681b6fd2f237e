// Filling the alpha mask of a 900 x 1200 photo from a face-sized region: a closed curve with two
// excluded holes (the eyes), as the renderer builds its foundation mask. The fast way walks the
// region's row spans; the naive way asks the region about every pixel.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/gdiplus/Gdiplus.h"

using namespace Gdiplus;

namespace {

// Times three ways of producing the same alpha mask. Two go through FillMask, one with the region
// built before timing starts and one rebuilding it on every pass; the third asks IsVisible for
// each pixel. All of them write only the alpha byte and set it for the whole picture, so one
// bitmap serves every pass without a reset.
constexpr int kW = 900, kH = 1200;

std::unique_ptr<Region> FaceRegion() {
  const Point face[9] = {{450, 250}, {640, 330}, {700, 560}, {660, 820}, {450, 1000},
                         {240, 820}, {200, 560}, {260, 330}, {450, 250}};
  GraphicsPath outline;
  // The ninth point repeats the first, so only 8 are passed: a closed curve joins its last point
  // to its first by itself.
  outline.AddClosedCurve(face, 8);
  auto region = std::make_unique<Region>(&outline);
  const Point leftEye[4] = {{300, 520}, {360, 490}, {420, 520}, {360, 545}};
  const Point rightEye[4] = {{480, 520}, {540, 490}, {600, 520}, {540, 545}};
  GraphicsPath l, r;
  l.AddClosedCurve(leftEye, 4);
  r.AddClosedCurve(rightEye, 4);
  region->Exclude(&l);
  region->Exclude(&r);
  return region;
}

void FillMask(Bitmap& mask, const Region& region) {
  BitmapData d;
  Rect all(0, 0, kW, kH);
  mask.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &d);
  auto* base = static_cast<BYTE*>(d.Scan0);
  for (int y = 0; y < kH; ++y) {
    BYTE* row = base + static_cast<size_t>(y) * d.Stride;
    // The spans cover only the inside of the region, so alpha must be cleared first or old values
    // would survive outside it.
    for (int x = 0; x < kW; ++x) row[x * 4 + 3] = 0;
  }
  const SpanSet spans = region.GetSpans(all);
  for (int y = spans.Top(); y < spans.Bottom(); ++y)
    for (const Span& s : spans.Row(y)) {
      BYTE* row = base + static_cast<size_t>(y) * d.Stride;
      // Spans are half-open: x0 = 4, x1 = 7 sets pixels 4, 5 and 6, at row bytes 19, 23 and 27.
      for (int x = s.x0; x < s.x1; ++x) row[x * 4 + 3] = 255;
    }
  mask.UnlockBits(&d);
}

void BM_MaskFromSpans(benchmark::State& state) {
  auto region = FaceRegion();
  Bitmap mask(kW, kH);
  for (auto _ : state) {
    // GetSpans runs inside FillMask, so turning the region into spans is timed here too.
    FillMask(mask, *region);
    benchmark::DoNotOptimize(mask.PixelBytes());
  }
}

void BM_MaskWithRegionBuild(benchmark::State& state) {
  Bitmap mask(kW, kH);
  for (auto _ : state) {
    auto region = FaceRegion();
    FillMask(mask, *region);
    benchmark::DoNotOptimize(mask.PixelBytes());
  }
}

void BM_MaskPointByPoint(benchmark::State& state) {
  auto region = FaceRegion();
  Bitmap mask(kW, kH);
  for (auto _ : state) {
    BYTE* p = mask.PixelBytes();
    // The index takes rows as packed, 3600 bytes each: the alpha of x = 0, y = 1 is byte 3603.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p[(static_cast<size_t>(y) * kW + x) * 4 + 3] = region->IsVisible(x, y) ? 255 : 0;
    benchmark::DoNotOptimize(mask.PixelBytes());
  }
}

}  // namespace

BENCHMARK(BM_MaskFromSpans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskWithRegionBuild)->Unit(benchmark::kMillisecond);
// One pass already makes 1,080,000 IsVisible calls, so the count is fixed at 1.
BENCHMARK(BM_MaskPointByPoint)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
