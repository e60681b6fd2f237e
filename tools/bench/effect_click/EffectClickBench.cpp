// A click on each catalogue entry with an effect, as the catalogue runs it: the effect from the
// photo at opening into the result (900 x 1200) and the preview drawn again from the result.
// Target: every click under 200 ms on one core; read the medians.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"

namespace {

constexpr int kWidth = 900, kHeight = 1200;

std::unique_ptr<Gdiplus::Bitmap> Photo() {
  auto b = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
  imaging::BitmapLock lock(b.get());
  unsigned s = 12345;
  for (int y = 0; y < kHeight && lock.ok(); ++y)
    for (int x = 0; x < kWidth; ++x) {
      s = s * 1103515245u + 12345u;
      BYTE* px = lock.bits() + static_cast<ptrdiff_t>(y) * lock.stride() + x * 4;
      px[0] = static_cast<BYTE>(x * 255 / kWidth + (s >> 28));
      px[1] = static_cast<BYTE>(y * 255 / kHeight + (s >> 27 & 15));
      px[2] = static_cast<BYTE>(((x / 40 + y / 30) % 2) ? 200 : 60);
      px[3] = 255;
    }
  return b;
}

// Textures of a typical installation size, so the texture effects do their whole work.
void WriteTextures() {
  static bool done = false;
  if (done) return;
  done = true;
  const auto root = std::filesystem::temp_directory_path() / "bench-effect-click";
  std::filesystem::create_directories(root / "Imagesource");
  std::vector<BYTE> t(600 * 800 * 4);
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<BYTE>(i * 7 % 251);
  std::vector<std::uint8_t> png;
  Gdiplus::codec::EncodePng(t.data(), 600, 800, true, png);
  for (const char* name : {"ruvo_fzl_8c.jpg", "rupa_RainDrop.jpg", "rupa_cl_a.JPG", "rupa_cl_b.JPG", "rupa_cl_c.JPG",
                           "rupa_bl_a.jpg", "rupa_bl_b.jpg", "rupa_lzp_a.jpg", "rupa_lzp_b.jpg", "ruvo_071_a.jpg",
                           "ruvo_071_b.jpg"})
    std::ofstream(root / "Imagesource" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  platform::SetProgramFolderForTesting(platform::Utf8ToWide(root.string()));
}

void BM_Click(benchmark::State& state, photofx::CatalogueEntry entry) {
  WriteTextures();
  CPopOutJiaoSe catalogue;
  catalogue.layout = photofx::LayoutCatalogue(706, 577);
  catalogue.pages.SetCellsPerPage(catalogue.layout.cellsPerPage);
  catalogue.pages.SelectTab(entry.tab);
  catalogue.entryNames.resize(static_cast<size_t>(catalogue.pages.entryCount()));
  auto original = Photo(), result = Photo();
  catalogue.originalBitmap = original.get();
  catalogue.resultBitmap = result.get();
  const CRect preview = catalogue.layout.previewRect;
  catalogue.displayRect = photofx::ZoomPhotoToRegion(250, 300, 400, 450, kWidth, kHeight,
                                                     CRect(0, 0, preview.Width(), preview.Height()));
  for (auto _ : state) {
    catalogue.ApplyPhotoEffect(entry.tab, entry.index, catalogue.resultBitmap, catalogue.originalBitmap);
    auto drawn = catalogue.RenderPreview();
    benchmark::DoNotOptimize(drawn.get());
  }
  // The bitmaps are the benchmark's, not the dialog's.
  catalogue.originalBitmap = catalogue.resultBitmap = nullptr;
}

const bool kRegistered = [] {
  for (const photofx::CatalogueEntry& entry : photofx::CatalogueEntries()) {
    if (!entry.filter) continue;
    const std::string name = "click/tab" + std::to_string(entry.tab) + "/" + std::to_string(entry.index);
    benchmark::RegisterBenchmark(name.c_str(), BM_Click, entry)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
