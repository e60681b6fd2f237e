// Resampling and colour conversions against OpenCV on the same pictures.
//   bench_imaging [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/Resample.h"
#include "foundation/imaging/ToneFilters.h"
#include "tools/bench/imaging/BenchPictures.h"
#include "tools/bench/imaging/RatioReporter.h"

namespace {

// Runs the project's resampler and colour filters, and for most cases an OpenCV or per-pixel
// counterpart, on generated BGRA pictures. Pictures and most buffers are prepared before the timed
// loop, so mainly the conversion itself is measured. The registrations at the end name each run as
// implementation, slash, case; the reporter started by main pairs runs by that case name and
// prints the ratios. The resampling runs take their sizes from one shared table through the
// benchmark argument.
struct Size {
  int W, H, w, h;
};
// Source width and height, then target width and height: reductions of about 3.33, 4.44 and 3
// times. The argument indexes this table, so the DenseRange(0, 2) registrations must change with
// its length.
const Size kSizes[] = {{4000, 3000, 1200, 900}, {3000, 4000, 675, 900}, {1200, 900, 400, 300}};

void Ours(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  const auto src = bench::MakePhoto(s.W, s.H);
  std::vector<std::uint8_t> dst(static_cast<size_t>(s.w) * s.h * 4);
  for (auto _ : state) {
    resampling::Resample(src.data(), s.W, s.H, dst.data(), s.w, s.h);
    benchmark::DoNotOptimize(dst.data());
  }
}

void OpenCV(benchmark::State& state, int interpolation) {
  const Size s = kSizes[state.range(0)];
  auto src = bench::MakePhoto(s.W, s.H);
  // The Mat wraps the vector's memory without copying, so src must outlive it. It also needs a
  // non-const pointer, which is why src is not const here.
  const cv::Mat in(s.H, s.W, CV_8UC4, src.data());
  // Already the size and type cv::resize produces, so no pass has to allocate the output.
  cv::Mat out(s.h, s.w, CV_8UC4);
  for (auto _ : state) {
    cv::resize(in, out, cv::Size(s.w, s.h), 0, 0, interpolation);
    benchmark::DoNotOptimize(out.data);
  }
}
// INTER_AREA averages all the source pixels under a target pixel, while INTER_LINEAR blends just
// four neighbours however strong the reduction, so the two bracket quality and cost.
void OpenCVArea(benchmark::State& state) { OpenCV(state, cv::INTER_AREA); }
void OpenCVLinear(benchmark::State& state) { OpenCV(state, cv::INTER_LINEAR); }

const std::vector<std::uint8_t>& Photo() {
  // Built once, on the first call, and shared by the colour benchmarks; callers ask for it before
  // their timed loop.
  static const auto photo = bench::MakePhoto(900, 1200);
  return photo;
}

// Colour conversions of a 900 x 1200 photo.
void OursColorize(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<std::uint8_t> dst(src.size());
  ColorizeFilter filter;
  ColorizeParams params;
  filter.InitParams(&params);
  params.hue = 20;
  params.saturation = 60;
  params.lightness = 10;
  for (auto _ : state) {
    // SetImage is inside the loop, so its cost counts. The output goes to a separate buffer, so
    // every pass starts from the same pixels.
    filter.SetImage(900, 1200, 4, src.data(), dst.data());
    filter.Apply(&params);
    benchmark::DoNotOptimize(dst.data());
  }
}

// The row forms, row by row as the renderer's colour blend takes them.
void OursHslRoundTrip(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<std::uint8_t> dst(src), h(900), l(900), s(900);
  for (auto _ : state) {
    for (size_t y = 0; y < 1200; ++y) {
      // A row is 900 pixels of 4 bytes, hence 3600. The planes go in the order h, l, s in both
      // calls; all three have the same type, so a swap would compile unnoticed.
      RgbToHslRow(src.data() + y * 3600, 900, h.data(), l.data(), s.data());
      HslToRgbRow(h.data(), l.data(), s.data(), 900, dst.data() + y * 3600);
    }
    benchmark::DoNotOptimize(dst.data());
  }
}

// The per-pixel forms, for comparison.
void PerPixelHslRoundTrip(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    for (size_t i = 0; i < src.size(); i += 4) {
      int r = src[i + 2], g = src[i + 1], b = src[i];
      // Both calls work in place: r, g and b hold the HSL values between them. Red is read from
      // byte 2 because pixels are BGRA.
      RgbToHslInt(r, g, b);
      HslToRgbInt(r, g, b);
      dst[i + 2] = static_cast<std::uint8_t>(r), dst[i + 1] = static_cast<std::uint8_t>(g);
      dst[i] = static_cast<std::uint8_t>(b);
    }
    benchmark::DoNotOptimize(dst.data());
  }
}

void OpenCVHlsRoundTrip(benchmark::State& state) {
  // Plain auto makes a copy, giving the Mat the writable pointer that the shared const photo
  // cannot.
  auto src = Photo();
  const cv::Mat in(1200, 900, CV_8UC4, src.data());
  cv::Mat hls, back;
  for (auto _ : state) {
    // The _FULL codes spread hue over the whole byte range instead of 0 to 180. The result has
    // three channels, so alpha is dropped.
    cv::cvtColor(in, hls, cv::COLOR_BGR2HLS_FULL);
    cv::cvtColor(hls, back, cv::COLOR_HLS2BGR_FULL);
    benchmark::DoNotOptimize(back.data);
  }
}

// The row forms into three planes.
void OursHsvRoundTrip(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<float> h(900), s(900), v(900), red(900 * 1200), green(900 * 1200), blue(900 * 1200);
  for (auto _ : state) {
    for (size_t y = 0; y < 1200; ++y) {
      RgbToHsvRow(src.data() + y * 3600, 900, h.data(), s.data(), v.data());
      // The planes hold one float per pixel, so their row step is 900, against 3600 bytes in the
      // source.
      HsvToRgbRow(h.data(), s.data(), v.data(), 900, red.data() + y * 900, green.data() + y * 900, blue.data() + y * 900);
    }
    benchmark::DoNotOptimize(red.data());
  }
}

// The per-pixel forms, for comparison.
void PerPixelHsvRoundTrip(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<float> dst(src.size());
  for (auto _ : state) {
    for (size_t i = 0; i < src.size(); i += 4) {
      float h, s, v;
      // Bytes are scaled to 0..1 first, so 51 becomes 0.2. The output stays interleaved, and its
      // alpha floats keep their initial 0.
      RgbToHsv(src[i + 2] / 255.0f, src[i + 1] / 255.0f, src[i] / 255.0f, h, s, v);
      HsvToRgb(h, s, v, dst[i + 2], dst[i + 1], dst[i]);
    }
    benchmark::DoNotOptimize(dst.data());
  }
}

void OpenCVHsvRoundTrip(benchmark::State& state) {
  auto src = Photo();
  const cv::Mat in(1200, 900, CV_8UC4, src.data());
  cv::Mat f, hsv, back;
  for (auto _ : state) {
    // For float pictures OpenCV's HSV conversion expects channels in 0..1, hence the scale before
    // it. This step is timed, as the other HSV runs also start from bytes.
    in.convertTo(f, CV_32FC4, 1 / 255.0);
    cv::cvtColor(f, hsv, cv::COLOR_BGRA2BGR);
    cv::cvtColor(hsv, hsv, cv::COLOR_BGR2HSV);
    cv::cvtColor(hsv, back, cv::COLOR_HSV2BGR);
    benchmark::DoNotOptimize(back.data);
  }
}

void OursAutoLevels(benchmark::State& state) {
  const auto& src = Photo();
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    AutoLevels(dst.data(), src.data(), 900, 1200);
    benchmark::DoNotOptimize(dst.data());
  }
}

}  // namespace

// The reporter splits a name at its first slash: Ours/resample/0 gives Ours and a case beginning
// resample/0. Case names must match exactly between implementations, or no ratio appears.
BENCHMARK(Ours)->Name("Ours/resample")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVArea)->Name("OpenCVArea/resample")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVLinear)->Name("OpenCVLinear/resample")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
// No run named Ours shares this case, so it gets a time but no ratio; the same holds for
// AutoLevels below.
BENCHMARK(OursColorize)->Name("Colorize/photo900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursHslRoundTrip)->Name("Ours/hsl-roundtrip-900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PerPixelHslRoundTrip)->Name("PerPixel/hsl-roundtrip-900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVHlsRoundTrip)->Name("OpenCV/hsl-roundtrip-900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursHsvRoundTrip)->Name("Ours/hsv-roundtrip-900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PerPixelHsvRoundTrip)->Name("PerPixel/hsv-roundtrip-900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCVHsvRoundTrip)->Name("OpenCV/hsv-roundtrip-900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursAutoLevels)->Name("AutoLevels/photo900x1200")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
