// Every photo effect on a 900 x 1200 photo (target: each under 100 ms on one core), and the two
// heaviest against OpenCV doing the same kernels, in one run so that ratios hold on a busy machine.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/effects/PhotoEffectList.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"
#include "tools/bench/imaging/RatioReporter.h"

namespace {

constexpr int kWidth = 900, kHeight = 1200;

std::vector<BYTE> Photo() {
  std::vector<BYTE> p(static_cast<size_t>(kWidth) * kHeight * 4);
  unsigned s = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      s = s * 1103515245u + 12345u;
      BYTE* px = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
      px[0] = static_cast<BYTE>(x * 255 / kWidth + (s >> 28));
      px[1] = static_cast<BYTE>(y * 255 / kHeight + (s >> 27 & 15));
      px[2] = static_cast<BYTE>(((x / 40 + y / 30) % 2) ? 200 : 60);
      px[3] = 255;
    }
  return p;
}

std::unique_ptr<Gdiplus::Bitmap> ToBitmap(const std::vector<BYTE>& p) {
  auto b = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
  imaging::BitmapLock lock(b.get());
  if (lock.ok()) std::memcpy(lock.bits(), p.data(), p.size());
  return b;
}

// Textures of a typical installation size in a program folder of the benchmark's own.
void WriteTextures() {
  static bool done = false;
  if (done) return;
  done = true;
  const auto root = std::filesystem::temp_directory_path() / "bench-photo-effects";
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

void BM_Effect(benchmark::State& state, photofx::NamedEffect effect) {
  WriteTextures();
  const auto pixels = Photo();
  auto source = ToBitmap(pixels), destination = ToBitmap(pixels);
  for (auto _ : state) effect.run(destination.get(), source.get());
}

cv::Mat PhotoMat() {
  static const auto pixels = Photo();
  return cv::Mat(kHeight, kWidth, CV_8UC4, const_cast<BYTE*>(pixels.data())).clone();
}

// The unsharp mask as OpenCV would run it: an 11 x 11 Gaussian of sigma 2, then 2 s - blur.
void BM_OpenCvUnsharp(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat source = PhotoMat();
  cv::Mat blur, out;
  for (auto _ : state) {
    cv::GaussianBlur(source, blur, cv::Size(11, 11), 2.0);
    cv::addWeighted(source, 2, blur, -1, 0, out);
    benchmark::DoNotOptimize(out.data);
  }
}

// The pencil sketch's kernels as OpenCV filters over the grey picture.
void BM_OpenCvPencil(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat source = PhotoMat();
  const cv::Mat k1 = (cv::Mat_<float>(3, 3) << 1, 1, 1, 1, -8, 1, 1, 1, 1);
  const cv::Mat k2 = (cv::Mat_<float>(3, 3) << 1, 1, -1, 1, 0, -1, 1, -1, -1);
  const cv::Mat k3 = (cv::Mat_<float>(3, 3) << 1, 1, 1, -1, 0, 1, -1, -1, -1);
  const cv::Mat k4 = (cv::Mat_<float>(3, 3) << 1, 1, 1, 1, 4, 1, 1, 1, 1) / 12;
  cv::Mat grey, l, e1, e2, a1, a2, edges, mask, sketch, out;
  for (auto _ : state) {
    cv::cvtColor(source, grey, cv::COLOR_BGRA2GRAY);
    cv::filter2D(grey, l, CV_16S, k1);
    cv::filter2D(grey, e1, CV_16S, k2);
    cv::filter2D(grey, e2, CV_16S, k3);
    a1 = cv::abs(e1);
    a2 = cv::abs(e2);
    cv::max(a1, a2, edges);
    mask = edges >= 25;
    l.convertTo(sketch, CV_8U, -2.0, 255);
    sketch.setTo(255, ~mask);
    cv::filter2D(sketch, out, CV_8U, k4);
    benchmark::DoNotOptimize(out.data);
  }
}

// "Ours/<effect>" and "OpenCV/<effect>": the ratio table pairs them by name.
const bool kRegistered = [] {
  for (const auto& effect : photofx::kAllEffects)
    benchmark::RegisterBenchmark((std::string("Ours/") + effect.name).c_str(), BM_Effect, effect)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OpenCV/unsharp", BM_OpenCvUnsharp)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OpenCV/pencil", BM_OpenCvPencil)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
