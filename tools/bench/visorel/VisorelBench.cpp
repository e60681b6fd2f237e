// visorel_bench [--images=FOLDER] [--save-faces=FILE | --check-faces=FILE] [benchmark flags]
//
// Times FDDetectFaces against OpenCV's CascadeClassifier (same published frontal cascade, scale
// step 1.2, two neighbours, one thread) on grey copies 400 pixels wide: the photos of FOLDER
// (default: $VISOREL_BENCH_IMAGES) and a few drawn test pictures, and at about 4 megapixels the
// drawn faces and the first photo ("4mp-" names). Prints both times, their ratio and the faces
// each found.
//
// --save-faces writes the faces FDDetectFaces finds on every picture to FILE and times nothing;
// --check-faces compares them with such a file and exits with 1 on any difference, so that a
// change made for speed can be shown to find the very same rectangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "visorel.h"

namespace {

struct Sample {
  std::string name;
  cv::Mat grey;  // 400 pixels wide, continuous
};

std::vector<Sample> g_samples;
cv::CascadeClassifier g_opencv;
std::map<std::string, std::vector<cv::Rect>> g_found;

// The grey copy the program makes: 400 x trunc(height / (width / 400)).
cv::Mat GreyCopy(const cv::Mat& photo) {
  const double s = photo.cols / 400.0;
  cv::Mat scaled, grey;
  cv::resize(photo, scaled, cv::Size(400, std::max(1, static_cast<int>(photo.rows / s))), 0, 0, cv::INTER_LINEAR);
  if (scaled.channels() == 3)
    cv::cvtColor(scaled, grey, cv::COLOR_BGR2GRAY);
  else
    grey = scaled;
  return grey.clone();
}

// A grey copy of about 4 megapixels (the photo's own shape), for the detection of a full-size
// photo; its name starts with "4mp-".
cv::Mat FourMegapixels(const cv::Mat& photo) {
  const double s = std::sqrt(4.0e6 / (static_cast<double>(photo.cols) * photo.rows));
  cv::Mat scaled, grey;
  cv::resize(photo, scaled, cv::Size(static_cast<int>(photo.cols * s), static_cast<int>(photo.rows * s)), 0, 0,
             cv::INTER_LINEAR);
  if (scaled.channels() == 3)
    cv::cvtColor(scaled, grey, cv::COLOR_BGR2GRAY);
  else
    grey = scaled;
  return grey.clone();
}

bool IsFourMegapixels(const std::string& name) { return name.rfind("4mp-", 0) == 0; }

// A drawn face: light oval, dark eyes and brows, nose shadow and mouth.
void DrawFace(cv::Mat& img, cv::Point c, int size) {
  const double s = size / 100.0;
  auto P = [&](double dx, double dy) { return c + cv::Point(static_cast<int>(dx * s), static_cast<int>(dy * s)); };
  auto S = [&](double a, double b) { return cv::Size(static_cast<int>(a * s), static_cast<int>(b * s)); };
  cv::ellipse(img, P(0, 5), S(46, 60), 0, 0, 360, cv::Scalar(200), -1);
  for (int side : {-1, 1}) {
    cv::ellipse(img, P(20 * side, -12), S(11, 5), 0, 0, 360, cv::Scalar(40), -1);
    cv::ellipse(img, P(20 * side, -26), S(15, 3), 0, 0, 360, cv::Scalar(70), -1);
  }
  cv::ellipse(img, P(0, 14), S(6, 4), 0, 0, 360, cv::Scalar(140), -1);
  cv::ellipse(img, P(0, 34), S(18, 5), 0, 0, 360, cv::Scalar(80), -1);
}

void AddDrawnSamples() {
  cv::Mat faces(300, 400, CV_8UC1);
  cv::randu(faces, 60, 140);
  cv::GaussianBlur(faces, faces, cv::Size(9, 9), 3);
  DrawFace(faces, {100, 110}, 90);
  DrawFace(faces, {290, 160}, 60);
  cv::GaussianBlur(faces, faces, cv::Size(5, 5), 0);
  g_samples.push_back({"drawn-faces", faces});
  cv::Mat texture(400, 400, CV_8UC1);
  cv::randu(texture, 0, 256);
  cv::GaussianBlur(texture, texture, cv::Size(7, 7), 2);
  g_samples.push_back({"texture", texture});
  g_samples.push_back({"4mp-drawn-faces", FourMegapixels(faces)});
}

void AddPhotos(const std::string& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  bool first = true;
  for (const auto& f : files) {
    cv::Mat photo = cv::imread(f.string(), cv::IMREAD_COLOR);
    if (photo.empty()) continue;
    g_samples.push_back({f.stem().string(), GreyCopy(photo)});
    if (first) g_samples.push_back({"4mp-" + f.stem().string(), FourMegapixels(photo)});
    first = false;
  }
}

std::vector<cv::Rect> RunVisorel(const cv::Mat& grey) {
  int count = 0;
  std::vector<cv::Rect> out;
  if (!FDDetectFaces(grey.data, grey.cols, grey.rows, 8, count)) return out;
  std::vector<FACEINFO> faces(std::max(count, 1));
  FDGetFaces(faces.data(), count);
  for (int k = 0; k < count; ++k) out.emplace_back(faces[k].x, faces[k].y, faces[k].width, faces[k].height);
  return out;
}

std::vector<cv::Rect> RunOpenCV(const cv::Mat& grey) {
  std::vector<cv::Rect> faces;
  g_opencv.detectMultiScale(grey, faces, 1.2, 2, 0, cv::Size(20, 20));
  return faces;
}

void BM_Detect(benchmark::State& state, const Sample* sample, bool ours) {
  std::vector<cv::Rect> faces;
  for (auto _ : state) {
    faces = ours ? RunVisorel(sample->grey) : RunOpenCV(sample->grey);
    benchmark::DoNotOptimize(faces.data());
  }
  state.counters["faces"] = static_cast<double>(faces.size());
  g_found[(ours ? "visorel/" : "opencv/") + sample->name] = faces;
}

// Keeps each benchmark's time so that the ratio can be printed after all of them: the median
// of its repetitions where there are some (the only run reported with aggregates only), else
// its one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        fromMedian.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !fromMedian.count(name)) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> fromMedian;
};

// One line per picture: its name, then each face as x y width height.
std::string FacesText() {
  std::ostringstream text;
  for (const Sample& s : g_samples) {
    text << s.name;
    for (const cv::Rect& r : RunVisorel(s.grey)) text << ' ' << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height;
    text << '\n';
  }
  return text.str();
}

// Saves the faces (check false) or compares them with the file; returns the exit status.
int SaveOrCheckFaces(const std::string& file, bool check) {
  const std::string found = FacesText();
  if (!check) {
    std::ofstream out(file);
    out << found;
    if (!out) {
      std::fprintf(stderr, "visorel_bench: cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("%s", found.c_str());
    return 0;
  }
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "visorel_bench: cannot read %s\n", file.c_str());
    return 1;
  }
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == found) {
    std::printf("faces as in %s on all %zu pictures\n", file.c_str(), g_samples.size());
    return 0;
  }
  std::printf("faces differ from %s\nexpected:\n%sfound:\n%s", file.c_str(), expected.str().c_str(), found.c_str());
  return 1;
}

bool Overlaps(const cv::Rect& a, const cv::Rect& b) {
  const double inter = (a & b).area();
  return inter > 0.4 * std::min(a.area(), b.area());
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = std::getenv("VISOREL_BENCH_IMAGES") ? std::getenv("VISOREL_BENCH_IMAGES") : "";
  std::string facesFile;
  bool checkFaces = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--images=", 9) == 0) {
      folder = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--save-faces=", 13) == 0) {
      facesFile = argv[i] + 13;
    } else if (std::strncmp(argv[i], "--check-faces=", 14) == 0) {
      facesFile = argv[i] + 14;
      checkFaces = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());

  cv::setNumThreads(1);
  if (!g_opencv.load(VISOREL_CASCADE_XML)) {
    std::fprintf(stderr, "visorel_bench: cannot load %s\n", VISOREL_CASCADE_XML);
    return 1;
  }
  if (!FDInitialize(nullptr)) {
    std::fprintf(stderr, "visorel_bench: FDInitialize failed (%d)\n", FDGetLastError());
    return 1;
  }
  AddDrawnSamples();
  if (!folder.empty()) AddPhotos(folder);
  if (!facesFile.empty()) {
    const int status = SaveOrCheckFaces(facesFile, checkFaces);
    FDClose();
    return status;
  }

  for (const Sample& s : g_samples) {
    benchmark::RegisterBenchmark(("visorel/" + s.name).c_str(), BM_Detect, &s, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("opencv/" + s.name).c_str(), BM_Detect, &s, false)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-16s %9s %9s %7s  %s\n", "image", "visorel", "opencv", "ratio", "faces (visorel / opencv / matched)");
  // The 400-pixel copies and the 4-megapixel pictures are totalled apart.
  double sumOurs = 0, sumTheirs = 0, sumOurs4 = 0, sumTheirs4 = 0;
  for (const Sample& s : g_samples) {
    const std::string a = "visorel/" + s.name, b = "opencv/" + s.name;
    if (!reporter.times.count(a) || !reporter.times.count(b)) continue;
    const double ours = reporter.times[a], theirs = reporter.times[b];
    (IsFourMegapixels(s.name) ? sumOurs4 : sumOurs) += ours;
    (IsFourMegapixels(s.name) ? sumTheirs4 : sumTheirs) += theirs;
    int matched = 0;
    for (const cv::Rect& f : g_found[a])
      for (const cv::Rect& g : g_found[b])
        if (Overlaps(f, g)) {
          ++matched;
          break;
        }
    std::printf("%-16s %7.2fms %7.2fms %7.3f  %zu / %zu / %d\n", s.name.c_str(), ours, theirs, ours / theirs,
                g_found[a].size(), g_found[b].size(), matched);
    for (const auto* key : {&a, &b}) {
      if (g_found[*key].empty()) continue;
      std::printf("  %-8s", key == &a ? "visorel" : "opencv");
      for (const cv::Rect& r : g_found[*key]) std::printf(" (%d,%d %dx%d)", r.x, r.y, r.width, r.height);
      std::printf("\n");
    }
  }
  if (sumTheirs > 0) std::printf("%-16s %7.2fms %7.2fms %7.3f\n", "all", sumOurs, sumTheirs, sumOurs / sumTheirs);
  if (sumTheirs4 > 0)
    std::printf("%-16s %7.2fms %7.2fms %7.3f\n", "all 4 MP", sumOurs4, sumTheirs4, sumOurs4 / sumTheirs4);
  FDClose();
  benchmark::Shutdown();
  return 0;
}
