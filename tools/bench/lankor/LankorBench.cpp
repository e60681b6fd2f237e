// Speed of the landmark library's hot paths. Compare the cases within one run (shared machines
// are noisy): the dense fall-back scan of a 200 x 150 crop, and one full location on a
// 400-pixel-wide portrait (target: under 30 ms on one core), both with the model written by the
// test fixtures and, when the build's runtime tree holds a trained lankor.dat, on the sample
// portraits with the face Visorel finds. A location runs on one thread.
#include <benchmark/benchmark.h>

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/imaging/BitmapConversions.h"
#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"
#include "visorel.h"

namespace {

lankor::SectionModel SectionOf(const lankor::DetectorBlockData& block) {
  lankor::ModelFileWriter w;
  w.AddDetectorBlock(block);
  std::int64_t offset = 0;
  lankor::SectionModel s;
  lankor::ReadDetectorBlock({w.Bytes().data(), w.Bytes().size()}, offset, block.section, s);
  return s;
}

// Worst case of the scan: stage 0 of the dark-spot cascade on every window of a noisy crop,
// nothing passing every stage, so that the fall-back repeats the scan densely.
void BM_DenseFallBack200x150(benchmark::State& state) {
  lankor::DetectorBlockData block = lankor::fixtures::DarkSpotBlock(0);
  block.stages = {{0, 0.0}, {2, 1.5}, {2, 99.0}};
  const lankor::SectionModel section = SectionOf(block);
  std::mt19937 rng(1);
  std::vector<std::uint8_t> crop(200 * 150);
  for (auto& v : crop) v = static_cast<std::uint8_t>(rng() & 0xFF);
  const int scales = static_cast<int>(state.range(0));
  for (auto _ : state) {
    lankor::CascadeResult r = lankor::RunCascade(crop.data(), 200, 150, section, 2, 2 + scales, 1.0 - 0.95);
    benchmark::DoNotOptimize(r.windows.data());
  }
}
BENCHMARK(BM_DenseFallBack200x150)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// One full location: six detectors, key points, and the shape model's iterations.
void BM_LocatePortrait400(benchmark::State& state) {
  const std::string path = lankor::fixtures::TempPath("lankor.dat");
  lankor::fixtures::WriteSyntheticModel(path);
  auto library = std::make_unique<lankor::LandmarkLibrary>();
  if (!library->Initialize(path.c_str(), 1)) state.SkipWithError("model not loaded");
  std::remove(path.c_str());
  double applied = 0;
  library->SetAccuracy(0.95, applied);
  const lankor::fixtures::Portrait p = lankor::fixtures::SyntheticPortrait(400, 420, static_cast<int>(state.range(0)));
  int count = 0;
  for (auto _ : state) {
    library->LocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count);
    benchmark::DoNotOptimize(count);
  }
  state.counters["iterations"] = library->LastIterations();
}
BENCHMARK(BM_LocatePortrait400)->Arg(200)->Arg(120)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The 400-pixel-wide grey copy the program makes of a photo, and the largest face Visorel finds.
struct RealPortrait {
  std::vector<unsigned char> grey;
  int width = 400, height = 0;
  FACEINFO face{};
  bool found = false;
};

RealPortrait LoadPortrait(const std::string& path) {
  RealPortrait p;
  Gdiplus::Bitmap photo(platform::Utf8ToWide(path).c_str());
  if (photo.GetWidth() == 0) return p;
  IplImage* colour = BitmapToIplImage(&photo);
  p.height = static_cast<int>(photo.GetHeight() * 400 / photo.GetWidth());
  IplImage* small = cvCreateImage(cvSize(400, p.height), IPL_DEPTH_8U, colour->nChannels);
  cvResize(colour, small, CV_INTER_LINEAR);
  IplImage* grey = cvCreateImage(cvSize(400, p.height), IPL_DEPTH_8U, 1);
  cvCvtColor(small, grey, small->nChannels == 4 ? CV_BGRA2GRAY : CV_BGR2GRAY);
  p.grey.resize(static_cast<size_t>(400) * p.height);
  for (int y = 0; y < p.height; ++y)
    std::copy_n(reinterpret_cast<unsigned char*>(grey->imageData) + y * grey->widthStep, 400, &p.grey[y * 400]);
  cvReleaseImage(&grey);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  int count = 0;
  FACEINFO faces[VISOREL_MAX_FACES];
  if (FDInitialize(nullptr) && FDDetectFaces(p.grey.data(), 400, p.height, 8, count) && FDGetFaces(faces, count)) {
    for (int i = 0; i < count; ++i)
      if (!p.found || faces[i].width > p.face.width) p.face = faces[i], p.found = true;
  }
  return p;
}

const char* const kPortraits[] = {"model-default.jpg", "model-1.jpg", "model-2.jpg", "model-3.jpg", "model-4.jpg"};

// One full location with the trained model on a sample portrait of the runtime tree.
void BM_LocateTrainedModel(benchmark::State& state) {
  const std::string runtime = KALYRA_RUNTIME_DIR;
  const std::string model = runtime + "/lankor.dat";
  const std::string photo = runtime + "/Default Pic/" + kPortraits[state.range(0)];
  if (!std::filesystem::exists(model) || !std::filesystem::exists(photo)) {
    state.SkipWithError("no trained lankor.dat or sample portrait in the runtime tree");
    return;
  }
  const RealPortrait p = LoadPortrait(photo);
  if (!p.found) {
    state.SkipWithError("Visorel found no face");
    return;
  }
  auto library = std::make_unique<lankor::LandmarkLibrary>();
  if (!library->Initialize(model.c_str(), 1)) {
    state.SkipWithError("model not loaded");
    return;
  }
  double applied = 0;
  library->SetAccuracy(0.95, applied);  // as the program's face bridge sets it
  int count = 0;
  for (auto _ : state) {
    library->LocateLandmarks(p.grey.data(), p.width, p.height, 8, p.face, count);
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(kPortraits[state.range(0)]);
  state.counters["points"] = count;
  // A checksum of the located points, so that a speed change that moves a point shows.
  LANDMARKINFO points[LANKOR_POINT_COUNT];
  int got = 0;
  double checksum = 0;
  if (library->GetLandmarks(points, got))
    for (int i = 0; i < got; ++i) checksum += (points[i].x * 613 + points[i].y) * (i % 7 + 1);
  for (const lankor::KeyPoint& k : library->KeyPoints()) checksum += k.x * 0.001 + k.y * 0.000001;
  state.counters["checksum"] = checksum;
  state.counters["iterations"] = library->LastIterations();
}
BENCHMARK(BM_LocateTrainedModel)->DenseRange(0, 4)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
