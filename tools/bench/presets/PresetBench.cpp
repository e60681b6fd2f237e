// The preset renderer on the program folder's built-in presets: one full rendering on a 900 x 1200
// photo, and the thumbnails of all eight presets on a 120-pixel-wide face crop, with the default
// face model scaled to the photo.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/imaging/Resample.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/bench/presets/PresetBenchFace.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
using presetbench::Face;
using presetbench::kBuiltInPresets;

// FNV-1a over a bitmap's size and pixels, folded into h; a missing bitmap counts as one byte.
std::uint64_t Fold(std::uint64_t h, Gdiplus::Bitmap* b) {
  auto mix = [&h](std::uint8_t v) { h = (h ^ v) * 1099511628211ull; };
  if (!b) {
    mix(0xFF);
    return h;
  }
  const int w = static_cast<int>(b->GetWidth()), height = static_cast<int>(b->GetHeight());
  for (int v : {w, height})
    for (int k = 0; k < 4; ++k) mix(static_cast<std::uint8_t>(v >> (8 * k)));
  PackedPixels p;
  if (ReadPixels(b, p))
    for (std::uint8_t v : p.bytes) mix(v);
  return h;
}

// What a rendering made, for telling whether a change kept every byte: the picture and each kept
// layer's image and source image.
std::string Fingerprint(Gdiplus::Bitmap* out, const PresetLayerStore* store) {
  std::uint64_t h = Fold(14695981039346656037ull, out);
  if (store) {
    auto layers = [&](const MakeupLayerList& list) {
      for (const MakeupLayer* l : list) h = Fold(Fold(h, l->image.get()), l->sourceImage.get());
    };
    for (int s = 0; s < kPresetSlotCount; ++s) layers(store->List(static_cast<PresetSlot>(s)));
    layers(store->PowderList(false));
    layers(store->PowderList(true));
  }
  char text[32];
  std::snprintf(text, sizeof text, "bytes %016llx", static_cast<unsigned long long>(h));
  return text;
}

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
  BitmapPtr image(CloneWholeBitmap(face.photo.get()));
  BitmapPtr out(panel.RenderPresetWith(face.inputs, image.get(), index, {1.0, 0, 0}, 1));
  state.SetLabel(Fingerprint(out.get(), &panel.presetLayers));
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
  std::string label;
  for (int n = 0; n < kBuiltInPresets; ++n) {
    BitmapPtr image(CloneWholeBitmap(crop.get()));
    BitmapPtr out(panel.RenderPresetWith(face.inputs, image.get(), n, {scale, left, top}, 0));
    label += Fingerprint(out.get(), nullptr).substr(6, 8);
  }
  state.SetLabel("bytes " + label);
}
BENCHMARK(BM_AllThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
