// The view's two hot paths on one core: composing every kind of layer over a 900 x 1200 photo
// (face clip and opacity included), and painting a 1920 x 1080 client. Each runs repeatedly and
// is reported by its median; the composition also as a ratio to one plain source-over draw of a
// full-photo layer measured in the same run, which stays meaningful on a shared, noisy machine.
// Targets: composing under 30 ms, painting under 16 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "kalyra/app/OverlayComposer.h"
#include "kalyra/app/ViewPainting.h"
#include "kalyra/app/ViewZoom.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "tools/bench/imaging/MedianReporter.h"
#include "tools/common/ToolImages.h"

namespace {

constexpr int kW = 900, kH = 1200;
using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// A layer as the renderer leaves it: one colour, alpha fading from the middle to 0 at the edges.
Gdiplus::Bitmap* SoftLayer(int w, int h, std::uint32_t rgb) {
  auto* b = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  auto* p = reinterpret_cast<std::uint32_t*>(b->PixelBytes());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      const double r = dx * dx + dy * dy;
      const std::uint32_t a = r < 1 ? static_cast<std::uint32_t>(200 * (1 - r)) : 0;
      p[y * w + x] = (a << 24) | rgb;
    }
  return b;
}

void Put(MakeupLayer& layer, int x, int y, int w, int h, std::uint32_t rgb) {
  ReplaceBitmap(layer.image, SoftLayer(w, h, rgb));
  layer.rect = RECT{x, y, x + w, y + h};
}

// A 900 x 1200 portrait's face model and one layer of every kind at the sizes the renderer makes.
struct Scene {
  ViewSlots slots;
  std::array<POINT, 56> cp{};
  EyeGeometry eyes;
  std::unique_ptr<Gdiplus::Region> face;
  ComposePanels panels;

  Scene() {
    cp[9] = {300, 500};
    cp[13] = {400, 500};
    cp[11] = {350, 520};
    cp[15] = {350, 480};
    cp[17] = {500, 500};
    cp[21] = {600, 500};
    cp[19] = {550, 520};
    cp[23] = {550, 480};
    const POINT pivots[2] = {{48, 28}, {23, 28}};
    const double angles[2] = {0.05, -0.05};
    eyes = ComputeEyeGeometry(cp.data(), pivots, angles);
    const POINT outline[9] = {{180, 380}, {230, 760}, {330, 900}, {450, 950}, {570, 900},
                              {670, 760}, {720, 380}, {450, 200}, {250, 230}};
    face.reset(ClosedCurveRegion(outline, 9));

    Put(slots.foundationLayer, 0, 0, 560, 760, 0xE0C0A8);
    slots.foundationOrigin = POINT{170, 190};
    for (int i = 0; i < 2; ++i) {
      Put(slots.lensLayer[i], 0, 0, 71, 47, 0x3060A0);
      Put(slots.eyeShadowLayer[i], 0, 0, 71, 47, 0xA060B0);
      Put(slots.eyelinerLayer[i], 0, 0, 71, 47, 0x101010);
      Put(slots.eyelashLayer[i], 0, 0, 71, 47, 0x000000);
      Put(slots.browLayer[i], 270 + 200 * i, 400, 150, 50, 0x403020);
      Put(slots.blushLayer[i], 220 + 330 * i, 580, 150, 120, 0xE06070);
      ReplaceBitmap(slots.eyelidLayer[i], SoftLayer(75, 55, 0x504040));
      slots.eyelidLayerRect[i] = RECT{300 + 200 * i, 460, 375 + 200 * i, 515};
      slots.eyelidLayerVisible[i] = 1;
    }
    Put(slots.lipLayer, 370, 740, 160, 70, 0xC02050);
    ReplaceBitmap(slots.lipHighlight, SoftLayer(160, 70, 0xFFFFFF));
    Put(slots.lipLinerLayer, 365, 735, 170, 80, 0x901030);
    Put(slots.lipShapeLayer, 370, 740, 160, 70, 0xB09080);
    for (int a = 1; a <= 7; ++a) {
      Put(slots.powderLayer[a], 200 + 40 * a, 300 + 50 * a, 200, 150, 0xF0D0C0);
      Put(slots.powderLayer2[a], 210 + 40 * a, 310 + 50 * a, 200, 150, 0xF0C8B8);
    }
    // Hand-painted hair: a full-photo layer and one earlier stroke layer.
    slots.hairPaint.layer.reset(SoftLayer(kW, kH, 0x903020));
    slots.hairPaint.committedLayers.emplace_back(SoftLayer(kW, kH, 0x802818));
    slots.hairPaint.present = 1;
    panels.opacity = 80;
    panels.lipsHighlight = 1;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ComposeAllLayers(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    ComposedOverlay o = ComposeOverlay(s.slots, {kW, kH}, s.eyes, s.panels, FaceClip{s.face.get(), nullptr, false});
    benchmark::DoNotOptimize(o.overlay);
    delete o.overlay;
    delete o.overlayFull;
  }
}

// The reference: one full-photo layer drawn 1:1 with source-over onto a transparent overlay.
void BM_PlainFullLayerDraw(benchmark::State& state) {
  BitmapPtr layer(SoftLayer(kW, kH, 0x903020));
  BitmapPtr overlay(new Gdiplus::Bitmap(kW, kH, PixelFormat32bppARGB));
  for (auto _ : state) {
    Gdiplus::Graphics g(overlay.get());
    g.DrawImage(layer.get(), 0, 0, kW, kH);
    benchmark::DoNotOptimize(overlay->PixelBytes());
  }
}

// One paint of a 1920 x 1080 client: the photo and its overlay (and the edit overlay) stretched
// into the display rectangle, the palette button, over a white background.
void Paint(benchmark::State& state, bool zoomedOnFace) {
  Scene& s = TheScene();
  BitmapPtr photo(SkinPattern(kW, kH));
  ComposedOverlay o = ComposeOverlay(s.slots, {kW, kH}, s.eyes, s.panels, FaceClip{s.face.get(), nullptr, false});
  BitmapPtr overlay(o.overlay), full(o.overlayFull);
  BitmapPtr edit(SoftLayer(kW, kH, 0x00FF00));
  BitmapPtr palette(SoftLayer(72, 30, 0x808080));
  const CRect client(0, 0, 1920, 1080);
  const auto zoom = zoomedOnFace ? ZoomToRegion({180, 200, 540, 750}, {kW, kH}, client) : FitWholePhoto(kW, kH, client);
  ViewPicture picture;
  picture.clientWidth = 1920;
  picture.clientHeight = 1080;
  picture.workPhoto = photo.get();
  picture.makeupOverlay = overlay.get();
  picture.editOverlay = edit.get();
  picture.displayRect = zoom->display;
  picture.paletteImage = palette.get();
  picture.paletteRect = PaletteButtonRect(1920, 1080);
  BitmapPtr buffer(new Gdiplus::Bitmap(1920, 1080, PixelFormat32bppARGB));
  for (auto _ : state) {
    PaintViewPicture(buffer.get(), picture);
    benchmark::DoNotOptimize(buffer->PixelBytes());
  }
  state.SetLabel("zoom " + std::to_string(zoom->percent) + "%");
}

void BM_Paint1920x1080_WholePhoto(benchmark::State& state) { Paint(state, false); }
void BM_Paint1920x1080_FaceZoom(benchmark::State& state) { Paint(state, true); }

constexpr int kRepetitions = 15;
BENCHMARK(BM_ComposeAllLayers)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_PlainFullLayerDraw)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_Paint1920x1080_WholePhoto)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_Paint1920x1080_FaceZoom)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

// The medians against the targets and the composition's ratio.
void PrintTargets(const bench::MedianReporter& medians) {
  const double compose = medians.Median("BM_ComposeAllLayers"), plain = medians.Median("BM_PlainFullLayerDraw");
  std::printf("\nmedians of %d repetitions\n", kRepetitions);
  std::printf("  compose all layers, 900 x 1200:   %7.2f ms (target < 30 ms: %s)\n", compose,
              compose < 30 ? "met" : "NOT met");
  std::printf("  plain full-layer draw:            %7.2f ms\n", plain);
  std::printf("  ratio compose / plain draw:       %7.2f\n", compose / plain);
  for (const char* paint : {"BM_Paint1920x1080_WholePhoto", "BM_Paint1920x1080_FaceZoom"}) {
    const double ms = medians.Median(paint);
    std::printf("  %-33s %7.2f ms (target < 16 ms: %s)\n", paint + 3, ms, ms < 16 ? "met" : "NOT met");
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithMedians(argc, argv, PrintTargets); }
