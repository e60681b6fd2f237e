// Drawing a full-photo layer (900 x 1200) into the overlay: into a parallelogram, into a
// rectangle and 1:1 with source-over, each next to a naive scalar loop doing the same work
// (per-pixel double inverse map, double bilinear, double compositing) for the ratio. The
// "_per_pixel" cases run the portable per-pixel loops the vector loops stand in for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "platform/core/VectorUnits.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageDraw.h"

using namespace Gdiplus;

namespace {

constexpr int kW = 900, kH = 1200;

// A makeup layer as the renderer builds it: one colour, alpha fading from the middle to 0.
std::unique_ptr<Bitmap> TintLayer() {
  auto b = std::make_unique<Bitmap>(kW, kH);
  auto* p = reinterpret_cast<std::uint32_t*>(b->PixelBytes());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - kW / 2.0) / (kW / 2.5), dy = (y - kH / 2.0) / (kH / 2.5);
      const double r = dx * dx + dy * dy;
      const std::uint32_t a = r < 1 ? static_cast<std::uint32_t>(255 * (1 - r)) : 0;
      p[y * kW + x] = (a << 24) | 0xC86478u;
    }
  return b;
}

// The worst case: every pixel a different colour and alpha.
std::unique_ptr<Bitmap> NoisyLayer(unsigned seed) {
  auto b = std::make_unique<Bitmap>(kW, kH);
  auto* p = reinterpret_cast<std::uint32_t*>(b->PixelBytes());
  std::mt19937 rng(seed);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - kW / 2.0) / (kW / 2.5), dy = (y - kH / 2.0) / (kH / 2.5);
      const double r = dx * dx + dy * dy;
      const std::uint32_t a = r < 1 ? static_cast<std::uint32_t>(255 * (1 - r)) : 0;
      p[y * kW + x] = (a << 24) | (rng() & 0xFFFFFF);
    }
  return b;
}

// The overlay drawn on: partly covered by earlier layers (a third transparent, the rest half
// transparent), or fresh and fully transparent as each composition starts.
std::unique_ptr<Bitmap> Overlay(bool fresh) {
  auto b = std::make_unique<Bitmap>(kW, kH);
  auto* p = reinterpret_cast<std::uint32_t*>(b->PixelBytes());
  for (int i = 0; i < kW * kH; ++i) p[i] = (fresh || i % 3 == 0) ? 0 : 0x80406080u;
  return b;
}

// The naive loop: what the drawing would cost written plainly.
void NaiveDraw(Bitmap& dst, Bitmap& src, const PointF* p) {
  const int w = dst.GetWidth(), h = dst.GetHeight(), sw = src.GetWidth(), sh = src.GetHeight();
  auto* d = reinterpret_cast<std::uint32_t*>(dst.PixelBytes());
  const auto* s = reinterpret_cast<const std::uint32_t*>(src.PixelBytes());
  const double ax = (p[1].X - p[0].X) / sw, ay = (p[1].Y - p[0].Y) / sw;
  const double bx = (p[2].X - p[0].X) / sh, by = (p[2].Y - p[0].Y) / sh;
  const double det = ax * by - ay * bx;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double tx = x - p[0].X, ty = y - p[0].Y;
      const double u = (tx * by - ty * bx) / det, v = (ax * ty - ay * tx) / det;
      if (u < 0 || u >= sw || v < 0 || v >= sh) continue;
      const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
      const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
      const double fx = u - x0, fy = v - y0;
      double c[4] = {0, 0, 0, 0};
      const std::uint32_t q[4] = {s[y0 * sw + x0], s[y0 * sw + x1], s[y1 * sw + x0], s[y1 * sw + x1]};
      const double wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      for (int k = 0; k < 4; ++k) {
        const double a = (q[k] >> 24) * wt[k];
        c[3] += a;
        for (int ch = 0; ch < 3; ++ch) c[ch] += a * ((q[k] >> (8 * ch)) & 0xFF);
      }
      if (c[3] <= 0) continue;
      auto* dp = reinterpret_cast<std::uint8_t*>(&d[y * w + x]);
      const double sa = c[3] / 255, da = dp[3] / 255.0, ra = sa + da * (1 - sa);
      for (int ch = 0; ch < 3; ++ch)
        dp[ch] = static_cast<std::uint8_t>((c[ch] / c[3] * sa + dp[ch] * da * (1 - sa)) / ra + 0.5);
      dp[3] = static_cast<std::uint8_t>(ra * 255 + 0.5);
    }
}

const PointF kRect[3] = {PointF(-10, -20), PointF(kW + 15.5f, -20), PointF(-10, kH + 30.25f)};
// A slightly turned parallelogram, as eye templates are placed.
const PointF kPara[3] = {PointF(30, 10), PointF(30 + 860 * 0.9962f, 10 + 860 * 0.0872f),
                         PointF(30 - 1150 * 0.0872f, 10 + 1150 * 0.9962f)};
const PointF kOne[3] = {PointF(0, 0), PointF(kW, 0), PointF(0, kH)};

void BM_Draw(benchmark::State& state, const PointF* p, bool naive, bool noisy, bool fresh = false,
             bool perPixel = false) {
  const platform::ScopedVectorCeiling ceiling(perPixel ? platform::VectorUnit::kPortable : platform::VectorUnit::kAvx512Vbmi);
  auto layer = noisy ? NoisyLayer(1) : TintLayer();
  auto overlay = Overlay(fresh);
  auto dst = Overlay(fresh);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dst->PixelBytes(), overlay->PixelBytes(), static_cast<size_t>(kW) * kH * 4);
    state.ResumeTiming();
    if (naive) {
      NaiveDraw(*dst, *layer, p);
    } else {
      Graphics g(dst.get());
      g.DrawImage(layer.get(), p, 3);
    }
    benchmark::DoNotOptimize(dst->PixelBytes());
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Draw, parallelogram, kPara, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_per_pixel, kPara, false, false, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_naive, kPara, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, rectangle, kRect, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, rectangle_per_pixel, kRect, false, false, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, rectangle_naive, kRect, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, one_to_one, kOne, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, one_to_one_per_pixel, kOne, false, false, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, one_to_one_naive, kOne, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_noisy, kPara, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_noisy_per_pixel, kPara, false, true, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_noisy_naive, kPara, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, one_to_one_noisy, kOne, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_fresh, kPara, false, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_fresh_per_pixel, kPara, false, false, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Draw, parallelogram_fresh_naive, kPara, true, false, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
