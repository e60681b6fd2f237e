// Finding the iris of one eye in a 900 x 1200 photo, the eye 60 and 300 pixels wide: the lens
// controller does it for both eyes at every lens redraw, so it should cost a few milliseconds
// whatever the photo's size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

void BM_FindIrisInPhoto(benchmark::State& state) {
  const double s = static_cast<double>(state.range(0)) / 120.0;  // the eye is 120 units wide
  PackedPixels p;
  p.width = 900;
  p.height = 1200;
  p.bytes.assign(p.Count() * 4, 170);
  POINT eye[8] = {{40, 60}, {70, 74}, {100, 80}, {130, 74}, {160, 60}, {130, 46}, {100, 40}, {70, 46}};
  for (POINT& q : eye) q = POINT{static_cast<LONG>(100 + q.x * s), static_cast<LONG>(300 + q.y * s)};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double ux = (x - 100) / s, uy = (y - 300) / s;
      if (ux < 45 || ux > 155 || uy < 42 || uy > 78) continue;
      BYTE* q = p.At(x, y);
      q[0] = q[1] = q[2] = std::hypot(ux - 110, uy - 60) < 22 ? 80 : 225;
    }
  std::unique_ptr<Gdiplus::Bitmap> photo(NewBitmapFromPixels(p));
  for (auto _ : state) benchmark::DoNotOptimize(FindIrisInPhoto(photo.get(), eye, 2.0 * state.range(0)));
}
BENCHMARK(BM_FindIrisInPhoto)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
