// Every photo effect on a 900 x 1200 photo (target: each under 100 ms on one core), and the two
// heaviest against OpenCV doing the same kernels, in one run so that ratios hold on a busy machine.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "kalyra/effects/PhotoEffectList.h"
#include "tools/bench/imaging/RatioReporter.h"
#include "tools/bench/photo_effects/EffectBenchPictures.h"

namespace {

using effectbench::kHeight;
using effectbench::kWidth;

void BM_Effect(benchmark::State& state, photofx::NamedEffect effect) {
  effectbench::UseTextureFolder("bench-photo-effects");
  const auto pixels = effectbench::PhotoPixels();
  auto source = effectbench::PhotoBitmap(pixels), destination = effectbench::PhotoBitmap(pixels);
  for (auto _ : state) effect.run(destination.get(), source.get());
}

cv::Mat PhotoMat() {
  static const auto pixels = effectbench::PhotoPixels();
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
