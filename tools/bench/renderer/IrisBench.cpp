// Finding the iris of one eye in a 900 x 1200 photo, the eye 60 and 300 pixels wide: the lens
// controller does it for both eyes at every lens redraw, so it should cost a few milliseconds
// whatever the photo's size; and far less when the same eye of the same photo is searched again
// (a lens slider drag redraws the lenses many times).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

std::unique_ptr<Gdiplus::Bitmap> EyePhoto(int eyeWidth, POINT (&eye)[8]) {
  const double s = static_cast<double>(eyeWidth) / 120.0;  // the eye is 120 units wide
  PackedPixels p;
  p.width = 900;
  p.height = 1200;
  p.bytes.assign(p.Count() * 4, 170);
  const POINT unit[8] = {{40, 60}, {70, 74}, {100, 80}, {130, 74}, {160, 60}, {130, 46}, {100, 40}, {70, 46}};
  std::copy(unit, unit + 8, eye);
  for (POINT& q : eye) q = POINT{static_cast<LONG>(100 + q.x * s), static_cast<LONG>(300 + q.y * s)};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double ux = (x - 100) / s, uy = (y - 300) / s;
      if (ux < 45 || ux > 155 || uy < 42 || uy > 78) continue;
      BYTE* q = p.At(x, y);
      q[0] = q[1] = q[2] = std::hypot(ux - 110, uy - 60) < 22 ? 80 : 225;
    }
  return std::unique_ptr<Gdiplus::Bitmap>(NewBitmapFromPixels(p));
}

// A new photo every time: one grey level of the eye's surroundings changes, so no kept result
// serves.
void BM_FindIrisInPhoto(benchmark::State& state) {
  POINT eye[8];
  std::unique_ptr<Gdiplus::Bitmap> photo = EyePhoto(static_cast<int>(state.range(0)), eye);
  BYTE* corner = photo->PixelBytes() + (static_cast<size_t>(eye[6].y) * photo->GetWidth() + eye[0].x) * 4;
  BYTE level = 0;
  for (auto _ : state) {
    level = static_cast<BYTE>(level + 3);
    for (int c = 0; c < 3; ++c) corner[c] = level;
    benchmark::DoNotOptimize(FindIrisInPhoto(photo.get(), eye, 2.0 * state.range(0)));
  }
}
BENCHMARK(BM_FindIrisInPhoto)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);

// The same eye of the same photo again, as a lens slider drag asks for it.
void BM_FindIrisInPhotoAgain(benchmark::State& state) {
  POINT eye[8];
  std::unique_ptr<Gdiplus::Bitmap> photo = EyePhoto(static_cast<int>(state.range(0)), eye);
  for (auto _ : state) benchmark::DoNotOptimize(FindIrisInPhoto(photo.get(), eye, 2.0 * state.range(0)));
}
BENCHMARK(BM_FindIrisInPhotoAgain)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
