// Each lip render kind and the brow builders on a 720 x 900 portrait with the default face model
// scaled to it; the four pearl highlight images are written to a folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

namespace fs = std::filesystem;


// 256 x 128 highlights: a soft band of alpha across the middle.
void WriteHighlights(const fs::path& folder) {
  const fs::path dir = folder / "Shangzhuang" / "Chuncai" / "Zhuguang";
  fs::create_directories(dir);
  for (int n = 1; n <= 4; ++n) {
    std::vector<BYTE> px(256 * 128 * 4);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) {
        BYTE* q = &px[(y * 256 + x) * 4];
        q[0] = q[1] = q[2] = 255;
        q[3] = static_cast<BYTE>((x * n + y * 3) % 256);
      }
    std::vector<std::uint8_t> png;
    Gdiplus::codec::EncodePng(px.data(), 256, 128, false, png);
    std::ofstream(dir / ("Zhuguang" + std::to_string(n) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

struct LipPortrait {
  CMainFrame frame;
  CKalyraView view;
  CBarColor colorBar;
  CChildDlgMeiMao brows;
  CChildDlgFullMakeup preset;
  CBarLeft bar;
  CChildDlgMouth& lips = bar.lipsPanel;
  fs::path folder = fs::temp_directory_path() / "kalyra-lip-bench";
  LipPortrait() {
    frame.view = &view;
    frame.barColor = &colorBar;
    SetMainFrame(&frame);
    bar.browPanel = &brows;
    bar.presetPanel = &preset;
    colorBar.currentRed[0] = 190;
    colorBar.currentGreen[0] = 45;
    colorBar.currentBlue[0] = 75;
    DefaultFace(720 / 400.0, view.landmarks, view.controlPoints);
    view.workPhoto = SkinPattern(720, 900);
    view.originalPhoto = SkinPattern(720, 900);
    // The outer lip: corners 73 and 79 of the mouth landmarks, three points of each edge between.
    for (int i : {73, 75, 76, 77, 79, 81, 82, 83}) view.lipLayer.points.push_back(view.landmarks[i]);
    // An opening inside the lips: each point halfway to the line between the corners.
    const POINT l = view.landmarks[73], r = view.landmarks[79];
    for (const POINT& p : view.lipLayer.points) {
      const int lineY = l.y + (r.y - l.y) * (p.x - l.x) / (r.x - l.x);
      view.lipLayer2.points.push_back(POINT{p.x == l.x ? p.x + 10 : p.x == r.x ? p.x - 10 : p.x,
                                                    lineY + (p.y - lineY) / 2});
    }
    fs::remove_all(folder);
    WriteHighlights(folder);
    platform::SetProgramFolderForTesting(platform::Utf8ToWide(folder.string() + "/"));
  }
  ~LipPortrait() {
    platform::SetProgramFolderForTesting(L"");
    fs::remove_all(folder);
    SetMainFrame(nullptr);
  }
};

// kind: 0-3 lip colour with that texture template, 4 liner, 5 lipstick; open: open mouth.
void BM_RenderLips(benchmark::State& state) {
  LipPortrait p;
  const int kind = static_cast<int>(state.range(0));
  p.lips.useInnerOutline = static_cast<int>(state.range(1));
  p.lips.colorStyle = p.lips.activeColorStyle = kind <= 3 ? kind : 0;
  const int renderKind = kind <= 3 ? 0 : kind == 4 ? 1 : 2;
  for (auto _ : state) p.bar.RenderLips(renderKind);
}
BENCHMARK(BM_RenderLips)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->ArgNames({"kind", "open"})
    ->Unit(benchmark::kMillisecond);

void BM_ComputedBrows(benchmark::State& state) {
  LipPortrait p;
  for (auto _ : state) {
    p.bar.BuildBrowRegionLeft();
    p.bar.BuildBrowRegionRight();
    p.bar.CoverBrowLeft();
    p.bar.CoverBrowRight();
  }
}
BENCHMARK(BM_ComputedBrows)->Unit(benchmark::kMillisecond);

// Both brows' geometry and their removal from a 720 x 900 photo.
void BM_ShadeBrows(benchmark::State& state) {
  LipPortrait p;
  p.brows.browMode = 1;
  for (auto _ : state) p.bar.ShadeBrows(p.view.workPhoto);
}
BENCHMARK(BM_ShadeBrows)->Unit(benchmark::kMillisecond);

}  // namespace
