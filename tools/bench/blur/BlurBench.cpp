// Gaussian blurs against OpenCV's on the same 900 x 1200 BGRA photo, and the selective and
// run-length blurs on their own.
//   bench_blur [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "foundation/imaging/SelectiveBlur.h"
#include "tools/bench/imaging/BenchPictures.h"
#include "tools/bench/imaging/RatioReporter.h"

namespace {

// Times each blur over pixel buffers set up ahead of the timing loop, so picture building and the
// destination vectors stay out of the figures. Gaussian runs come in pairs whose names differ only
// before the slash and whose arguments match, which lets a row of one side be set against the same
// row of the other. The selective and run-length runs instead refill their input on every pass
// with the clock stopped. One lazily built photo serves the fixed-size runs, and main hands the
// registered set to the ratio runner.
constexpr int kW = 900, kH = 1200;

// Built on the first call and kept until exit, so later benchmarks share the same pixels. The
// reference is const: a benchmark needing writable pixels must take a copy.
const std::vector<std::uint8_t>& Photo() {
  static const auto photo = bench::MakePhoto(kW, kH);
  return photo;
}

double Sigma(const benchmark::State& state) { return static_cast<double>(state.range(0)); }

void Ours(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    gaussian::BlurPixels(dst.data(), src.data(), kW, kH, Sigma(state));
    benchmark::DoNotOptimize(dst.data());
  }
}

void OpenCV(benchmark::State& state) {
  // Plain auto drops the reference and copies the photo, because the cv::Mat constructor wants a
  // non-const pointer. The Mat only wraps that memory, so src has to outlive it. Note that Mat
  // takes rows first, hence kH before kW.
  auto src = Photo();
  const cv::Mat in(kH, kW, CV_8UC4, src.data());
  cv::Mat out;
  for (auto _ : state) {
    cv::GaussianBlur(in, out, cv::Size(0, 0), Sigma(state));  // 2 ceil(3 sigma) + 1 taps, as ours
    benchmark::DoNotOptimize(out.data);
  }
}

// Sigma 10 on photos 1200 high and as wide as the argument: the time per pixel should not step
// up with the width.
void OursWide(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const auto src = bench::MakePhoto(w, kH);
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    gaussian::BlurPixels(dst.data(), src.data(), w, kH, 10.0);
    benchmark::DoNotOptimize(dst.data());
  }
  // Dividing a row's time by this gives the time per pixel; it runs from 1,080,000 at width 900 to
  // 2,880,000 at width 2400.
  state.counters["pixels"] = static_cast<double>(w) * kH;
}

void OpenCVWide(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  auto src = bench::MakePhoto(w, kH);
  const cv::Mat in(kH, w, CV_8UC4, src.data());
  cv::Mat out;
  for (auto _ : state) {
    cv::GaussianBlur(in, out, cv::Size(0, 0), 10.0);
    benchmark::DoNotOptimize(out.data);
  }
}

void OursAlpha(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    gaussian::BlurAlphaPixels(dst.data(), src.data(), kW, kH, Sigma(state));
    benchmark::DoNotOptimize(dst.data());
  }
}

// OpenCV blurring the alpha plane alone, with the plane taken out and put back.
void OpenCVAlpha(benchmark::State& state) {
  auto src = Photo();
  const cv::Mat in(kH, kW, CV_8UC4, src.data());
  cv::Mat out = in.clone(), alpha(kH, kW, CV_8UC1), blurred;
  for (auto _ : state) {
    cv::extractChannel(in, alpha, 3);
    cv::GaussianBlur(alpha, blurred, cv::Size(0, 0), Sigma(state));
    // Must come before insertChannel: copyTo overwrites all four channels and would otherwise put
    // the unblurred alpha back over the result.
    in.copyTo(out);
    cv::insertChannel(blurred, out, 3);
    benchmark::DoNotOptimize(out.data);
  }
}

void Selective(benchmark::State& state) {
  const auto& photo = Photo();
  std::vector<std::uint8_t> src(photo), dst(photo.size());
  for (auto _ : state) {
    // The blur takes src through a writable pointer, so it is refilled from the photo to start
    // every pass from equal pixels, and the refill is not timed.
    state.PauseTiming();
    src = photo;
    state.ResumeTiming();
    selective::Blur(dst.data(), src.data(), kW, kH, static_cast<double>(state.range(0)), 15);
    benchmark::DoNotOptimize(dst.data());
  }
}

void RunLength(benchmark::State& state) {
  const auto& photo = Photo();
  std::vector<std::uint8_t> mask(photo);
  for (size_t i = 0; i < mask.size(); i += 4) {  // a soft-edged makeup mask: flat inside, 0 outside
    const size_t p = i / 4;
    const int x = static_cast<int>(p % kW), y = static_cast<int>(p / kW);
    // Alpha is 255 strictly within 300 pixels of (450, 600) and 0 elsewhere. Pixel (749, 600)
    // gives 299 * 299 = 89401, below 90000, so 255; (750, 600) gives exactly 90000, so 0. The
    // colour bytes stay those of the photo.
    mask[i + 3] = (x - 450) * (x - 450) + (y - 600) * (y - 600) < 300 * 300 ? 255 : 0;
  }
  std::vector<std::uint8_t> work(mask.size());
  for (auto _ : state) {
    state.PauseTiming();
    // The blur below works in place, so without this reset each pass would blur the output of the
    // one before.
    work = mask;
    state.ResumeTiming();
    runlength::BlurAlphaPixels(work.data(), kW, kH, static_cast<double>(state.range(0)),
                               static_cast<double>(state.range(0)));
    benchmark::DoNotOptimize(work.data());
  }
}

}  // namespace

// Wall-clock time is used because CPU time is by default counted for the main thread alone and
// would miss work done on other threads.
BENCHMARK(Ours)->Name("Ours/gaussian-sigma")->Arg(2)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCV)->Name("OpenCV/gaussian-sigma")->Arg(2)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursWide)->Name("Ours/gaussian-sigma10-width")->Arg(900)->Arg(1200)->Arg(1600)->Arg(2400)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVWide)->Name("OpenCV/gaussian-sigma10-width")->Arg(900)->Arg(1200)->Arg(1600)->Arg(2400)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursAlpha)->Name("Ours/gaussian-alpha-sigma")->Arg(2)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVAlpha)->Name("OpenCV/gaussian-alpha-sigma")->Arg(2)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Selective)->Name("Selective/radius")->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunLength)->Name("RunLength/radius")->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
