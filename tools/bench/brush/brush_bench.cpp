// Brush dabs on a 900 x 1200 photo and a liquify push stroke, each next to a reference of plain
// memory work on the same pixels, so the ratio shows on any machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/imaging/BrushStroke.h"
#include "foundation/imaging/Liquify.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr int kW = 900, kH = 1200;
constexpr double kScale60 = 60.0 / 29;  // a 60-pixel brush

Gdiplus::Bitmap* Photo() {
  static Gdiplus::Bitmap* photo = [] {
    auto* b = new Gdiplus::Bitmap(kW, kH, PixelFormat32bppARGB);
    std::uint8_t* p = b->PixelBytes();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x, p += 4) {
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = static_cast<std::uint8_t>(x + y);
        p[3] = 255;
      }
    return b;
  }();
  return photo;
}

// Dabs of a 60-pixel brush along horizontal strokes across the photo.
void BM_BrushDabs(benchmark::State& state) {
  Gdiplus::Bitmap* photo = Photo();
  PaintCoreCreate();
  const std::uint8_t rgb[3] = {230, 113, 149};
  PaintSetBrush(kScale60, 0.2, rgb);
  const double spacing = 0.25 * 19 * kScale60;
  std::int64_t dabs = 0;
  int row = 40;
  for (auto _ : state) {
    PointerCoords c{};
    c.x = 40;
    c.y = row;
    PaintStrokeBegin(&c, photo);
    c.x = kW - 40;
    PaintSetPointer(&c);
    PaintStrokeMotion(PaintCoreStroke(), photo, PaintCoreOptions(), 0);
    dabs += static_cast<std::int64_t>((kW - 80) / spacing);
    row = row + 37 > kH - 40 ? 40 : row + 37;
  }
  PaintCoreDestroy();
  state.SetItemsProcessed(dabs);
  state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrushDabs);

// Reference: copying each dab's area (64 x 64 pixels) once, as many times as there are dabs.
void BM_DabAreaCopyReference(benchmark::State& state) {
  Gdiplus::Bitmap* photo = Photo();
  std::vector<std::uint8_t> canvas(64 * 64 * 4);
  const double spacing = 0.25 * 19 * kScale60;
  const int perStroke = static_cast<int>((kW - 80) / spacing);
  std::int64_t dabs = 0;
  for (auto _ : state) {
    for (int d = 0; d < perStroke; ++d) {
      const std::uint8_t* src = photo->PixelBytes() + (static_cast<size_t>(100) * kW + 40 + d * 9) * 4;
      for (int r = 0; r < 64; ++r) std::memcpy(canvas.data() + r * 256, src + static_cast<size_t>(r) * kW * 4, 256);
      benchmark::DoNotOptimize(canvas.data());
    }
    dabs += perStroke;
  }
  state.SetItemsProcessed(dabs);
  state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DabAreaCopyReference);

// One push stroke of 200 pixels at radius 80 (six brush steps).
void BM_LiquifyPushStroke(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kW) * kH * 4;
  auto* src = new std::uint8_t[bytes];
  auto* dst = new std::uint8_t[bytes];
  std::memcpy(src, Photo()->PixelBytes(), bytes);
  std::memcpy(dst, src, bytes);
  LiquifyEngine engine;
  engine.Init(kW, kH, 4, src, dst);
  LiquifyBrush brush;
  brush.radius = 80;
  brush.strength = 0.3;
  brush.mode = kLiquifyMove;
  engine.SetBrush(brush);
  int y = 200;
  for (auto _ : state) {
    engine.Stroke(550, y, 350, y);
    y = y + 50 > kH - 200 ? 200 : y + 50;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiquifyPushStroke)->Unit(benchmark::kMillisecond);

// Reference: the copy of the whole destination back into the photo that follows every stroke.
void BM_PhotoCopyReference(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kW) * kH * 4;
  std::vector<std::uint8_t> copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), Photo()->PixelBytes(), bytes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhotoCopyReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
