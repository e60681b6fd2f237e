// Brush strokes taken into the hair dye (add, erase with its whole-mask re-dye) on a 900 x 1200
// photo, and both double-eyelid creases rendered from five points each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

// Times hair strokes and eyelid creases on a synthetic photo, driving the view's own methods
// without a real window session. Each benchmark builds a fresh session that wires view, frame and
// bars together and registers the frame globally. The stroke benchmarks then draw marks straight
// into the work photo and call the view, which takes them from there. The eyelid benchmark also
// needs a template image on disk, so it redirects the program folder for its duration.
constexpr int kW = 900, kH = 1200;

// The pattern depends only on the pixel index, so runs are comparable. Byte 2 stays within 120 to
// 149, well below the 250 that Mark writes there. The caller owns the returned bitmap.
Gdiplus::Bitmap* Photo(int w, int h) {
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.resize(p.Count() * 4);
  for (size_t i = 0; i < p.Count(); ++i) {
    p.bytes[i * 4] = static_cast<BYTE>(60 + i % 50);
    p.bytes[i * 4 + 1] = static_cast<BYTE>(80 + (i / w) % 40);
    p.bytes[i * 4 + 2] = static_cast<BYTE>(120 + i % 30);
    p.bytes[i * 4 + 3] = 255;
  }
  return NewBitmapFromPixels(p);
}

// A brush mark over [x0, x1) x [y0, y1), as the brush engine leaves it on the work photo.
void Mark(Gdiplus::Bitmap* photo, int x0, int y0, int x1, int y1) {
  // The lock both reads and writes because only byte 2 of the marked pixels changes; the rest must
  // survive. Nothing clips the rectangle, so callers must keep it inside the photo.
  Gdiplus::BitmapData d;
  Gdiplus::Rect r(0, 0, static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()));
  photo->LockBits(&r, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &d);
  for (int y = y0; y < y1; ++y) {
    BYTE* row = static_cast<BYTE*>(d.Scan0) + static_cast<size_t>(y) * d.Stride;
    for (int x = x0; x < x1; ++x) row[x * 4 + 2] = 250;
  }
  photo->UnlockBits(&d);
}

struct HairSession {
  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarLeft bar{ToolContext()};
  CBarColor colors{ToolContext()};
  HairSession() {
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barLeft = &bar.viewSide;
    frame.barColor = &colors;
    SetMainFrame(&frame);
    LinkBars(frame, bar, colors);
    view.workPhoto.reset(Photo(kW, kH));
    view.faceRegion.reset(new Gdiplus::Region(Gdiplus::Rect(250, 350, 400, 600)));
    colors.currentRed[0] = 150;
    // Takes the work photo, so the photo must already be set.
    PreparePaintedLayerSet(view.hairPaint, view.workPhoto.get());
    bar.currentFeature = 1;
  }
  // Runs before the members are destroyed, so the global pointer never outlives the frame.
  ~HairSession() { SetMainFrame(nullptr); }
};

// A stroke 40 pixels wide down the side of the head.
void BM_AddHairStroke(benchmark::State& state) {
  HairSession s;
  for (auto _ : state) {
    // Redrawn within the timed loop, so writing its 40 x 600 = 24,000 pixels counts towards the
    // result.
    Mark(s.view.workPhoto.get(), 150, 200, 190, 800);
    benchmark::DoNotOptimize(s.view.AddHairStroke());
  }
}
BENCHMARK(BM_AddHairStroke)->Unit(benchmark::kMillisecond);

// An eraser stroke through hair painted over a third of the photo: the whole mask is re-dyed.
void BM_EraseHairStroke(benchmark::State& state) {
  HairSession s;
  // Untimed setup: 900 x 350 of 900 x 1200 pixels, about 29%. The 20 x 20 eraser mark below falls
  // inside this band.
  Mark(s.view.workPhoto.get(), 0, 0, kW, 350);
  s.view.AddHairStroke();
  for (auto _ : state) {
    Mark(s.view.workPhoto.get(), 400, 100, 420, 120);
    benchmark::DoNotOptimize(s.view.EraseHairStroke());
  }
}
BENCHMARK(BM_EraseHairStroke)->Unit(benchmark::kMillisecond);

void BM_RenderDoubleEyelid(benchmark::State& state) {
  HairSession s;
  CChildDlgShuangYanPi panel{ToolContext()};
  s.bar.eyelid.eyelidPanel = &panel;
  const POINT first[5] = {{250, 470}, {290, 452}, {330, 446}, {370, 452}, {410, 470}};
  // The first crease moved 240 pixels right.
  const POINT second[5] = {{490, 470}, {530, 452}, {570, 446}, {610, 452}, {650, 470}};
  std::copy(first, first + 5, panel.firstEyelidPoints);
  std::copy(second, second + 5, panel.secondEyelidPoints);

  // The process id keeps simultaneous runs out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("bench-eyelid-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "SkinBag" / "Default");
  std::unique_ptr<Gdiplus::Bitmap> templ(Photo(320, 40));
  SaveImageFile(templ.get(), (folder / "SkinBag" / "Default" / "x.bmp").string(), L"image/bmp");
  platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string() + "/"));
  for (auto _ : state) s.view.RenderDoubleEyelid();
  // Reset before the folder is deleted, so the program path never names a removed folder.
  platform::SetProgramFolderForTesting(L"");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RenderDoubleEyelid)->Unit(benchmark::kMillisecond);

}  // namespace
