// One custom eye-shadow build, both eyes, on the default face model of a 720 x 900 portrait: the
// outlines, the windows and the layer images, by style (1 to 3 areas).
#include <benchmark/benchmark.h>

#include <memory>

#include "kalyra/renderer/CustomEyeShadow.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Fills an opaque B, G, R, A picture with tones that follow from the pixel index alone, so each
// run works on the same bytes. Blue stays within 120 to 179, green within 140 to 189 and red
// within 190 to 239, so no cast wraps.
std::unique_ptr<Gdiplus::Bitmap> SkinPhoto(int w, int h) {
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.resize(p.Count() * 4);
  for (size_t i = 0; i < p.Count(); ++i) {
    p.bytes[i * 4] = static_cast<BYTE>(120 + i * 7 % 60);
    p.bytes[i * 4 + 1] = static_cast<BYTE>(140 + i * 13 % 50);
    // Red steps once per 900 pixels, not once per row: at width 720, pixel 900 is row 1, column
    // 180, and gets 191.
    p.bytes[i * 4 + 2] = static_cast<BYTE>(190 + i / 900 % 50);
    p.bytes[i * 4 + 3] = 255;
  }
  return std::unique_ptr<Gdiplus::Bitmap>(NewBitmapFromPixels(p));
}

void BM_CustomEyeShadowBuild(benchmark::State& state) {
  const int w = 720, h = 900;
  auto photo = SkinPhoto(w, h);
  LandmarkSet landmarks{};
  ControlPointSet points{};
  DefaultFace(w / 400.0, landmarks, points);
  const int style = static_cast<int>(state.range(0));
  const ShadowColor colors[3] = {{163, 81, 72}, {196, 143, 55}, {236, 216, 153}};
  double pixels = 0;
  for (auto _ : state) {
    // Reset in every pass, so the counter reports one build of both eyes and not a sum over the
    // passes.
    pixels = 0;
    for (int eye = 0; eye < 2; ++eye) {
      ShadowOutlines o;
      if (eye == 0)
        ComputeLeftShadowOutlines(points, style, o);
      else
        ComputeRightShadowOutlines(points, style, o);
      RECT window;
      // An eye without a window is left out of both the build and the pixel count.
      if (!ShadowLayerWindow(o, w, h, window)) continue;
      std::unique_ptr<Gdiplus::Bitmap> layer(
          BuildShadowLayerImage(photo.get(), window, o, &points[eye == 0 ? 9 : 17], style, colors));
      benchmark::DoNotOptimize(layer.get());
      pixels += static_cast<double>(window.right - window.left) * (window.bottom - window.top);
    }
  }
  state.counters["window-pixels"] = pixels;
}
BENCHMARK(BM_CustomEyeShadowBuild)->DenseRange(0, 3)->ArgName("style")->Unit(benchmark::kMillisecond);

}  // namespace
