// lankor-eval FACES MODEL [all]
//
// Locates the 103 landmarks of every held-out face of FACES (lankor-annotate's face files, split by
// person as the trainer splits them; "all" takes every face) through the library's exported
// functions, on the portrait the program would hand over, and prints per set of faces: the mean
// error of all 103 points and of each group, divided by the eye distance; the error of each key
// point the detectors found; how often the location fell back to the mean shape on the eyes; and
// the processor time of one location.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <time.h>

#include "lankor.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "tools/lankor-train/FaceSet.h"
#include "tools/lankor-train/Samples.h"

using namespace lankor_train;

namespace {

struct Group {
  const char* name;
  std::vector<int> points;
};

std::vector<Group> Groups() {
  auto range = [](int a, int b, std::vector<int> extra = {}) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  return {{"outline", range(0, 24)},       {"brows", range(25, 40, {100, 101})},
          {"eyes", range(41, 60, {96, 97})}, {"nose", range(61, 73, {98, 99, 102})},
          {"outer lip", range(74, 85)},     {"inner lip", range(86, 95)}};
}

constexpr int kKeyTruth[lankor::kKeyPointCount] = {96, 97, 102, 74, 80};
const char* const kKeyNames[lankor::kKeyPointCount] = {"eye L", "eye R", "nose", "mouth L", "mouth R"};

struct Tally {
  int faces = 0, fellBack = 0;
  double all = 0;
  std::vector<double> groups = std::vector<double>(6, 0.0);
  double key[lankor::kKeyPointCount] = {};
  int keyFound[lankor::kKeyPointCount] = {};
  double ms = 0;
};

// Processor time of this thread: one location runs on one core, whatever else the machine does.
double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string SetOf(const Face& f) {
  if (f.group == "photo") return "photos";
  if (f.group == "video-cap13_edit2") return "video session";
  return "video frames";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: lankor-eval FACES MODEL [all]\n");
    return 2;
  }
  const bool everyFace = argc == 4 && std::string(argv[3]) == "all";
  std::vector<Face> faces = ReadFaces(argv[1]);
  SplitByPerson(faces, HeldOutThird());

  if (!LankorInitialize(argv[2], 1)) {
    std::fprintf(stderr, "lankor-eval: cannot read the model %s\n", argv[2]);
    return 1;
  }
  double applied = 0;
  LankorSetAccuracy(0.95, applied);
  lankor::LandmarkLibrary engine;
  engine.Initialize(argv[2], 1);
  engine.SetAccuracy(0.95, applied);

  const auto groups = Groups();
  std::map<std::string, Tally> tallies;
  GreySource images;
  const cv::Rect box = PortraitBox();
  for (const Face& f : faces) {
    if ((!f.test && !everyFace) || f.group == "thumbs") continue;
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    const cv::Mat m = PortraitTransform(f.box);
    const cv::Mat portrait = MakePortrait(grey, m);
    const FACEINFO face{box.x, box.y, box.width, box.height, 1.0};
    int count = 0;
    const double start = CpuMilliseconds();
    const bool ok = LankorLocateLandmarks(portrait.data, portrait.cols, portrait.rows, 8, face, count);
    const double ms = CpuMilliseconds() - start;
    LANDMARKINFO points[LANKOR_POINT_COUNT];
    if (!ok || !LankorGetLandmarks(points, count)) {
      std::fprintf(stderr, "lankor-eval: location failed on %s\n", f.source.c_str());
      continue;
    }
    Layout truth;
    for (int i = 0; i < lankor::kPointCount; ++i) truth[i] = Apply(m, f.p103[i]);
    const double iod = std::hypot(truth[97].x - truth[96].x, truth[97].y - truth[96].y);
    auto error = [&](int i, double x, double y) { return std::hypot(x - truth[i].x, y - truth[i].y) / iod; };

    engine.Locate(portrait.data, portrait.cols, portrait.rows, face);
    const auto keys = engine.KeyPoints();
    lankor::ActiveShapeModel& shape = engine.ShapeModel();
    // The location fell back when its points are the mean shape placed on the eyes.
    std::vector<lankor::FloatPoint> located(lankor::kPointCount);
    for (int i = 0; i < lankor::kPointCount; ++i) located[i] = shape.Point(i);
    shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
    bool fellBack = true;
    for (int i = 0; i < lankor::kPointCount; ++i)
      fellBack = fellBack && shape.Point(i).x == located[i].x && shape.Point(i).y == located[i].y;

    for (const std::string& set : {SetOf(f), std::string("all held out")}) {
      Tally& t = tallies[set];
      ++t.faces;
      t.ms += ms;
      t.fellBack += fellBack;
      double sum = 0;
      for (int i = 0; i < lankor::kPointCount; ++i) sum += error(i, points[i].x, points[i].y);
      t.all += sum / lankor::kPointCount;
      for (size_t g = 0; g < groups.size(); ++g) {
        double gs = 0;
        for (int i : groups[g].points) gs += error(i, points[i].x, points[i].y);
        t.groups[g] += gs / groups[g].points.size();
      }
      for (int k = 0; k < lankor::kKeyPointCount; ++k) {
        t.key[k] += error(kKeyTruth[k], keys[k].x, keys[k].y);
        t.keyFound[k] += keys[k].score >= 10;
      }
    }
  }
  for (const auto& [set, t] : tallies) {
    if (t.faces == 0) continue;
    std::printf("%s: %d faces\n", set.c_str(), t.faces);
    std::printf("  NME of 103 points %.4f\n  by group:", t.all / t.faces);
    for (size_t g = 0; g < groups.size(); ++g) std::printf(" %s %.4f;", groups[g].name, t.groups[g] / t.faces);
    std::printf("\n  key points (error / found in the normal pass):");
    for (int k = 0; k < lankor::kKeyPointCount; ++k)
      std::printf(" %s %.4f / %.0f %%;", kKeyNames[k], t.key[k] / t.faces, 100.0 * t.keyFound[k] / t.faces);
    std::printf("\n  fall-back to the mean shape on the eyes %.1f %%\n  %.2f ms of processor time per location\n",
                100.0 * t.fellBack / t.faces, t.ms / t.faces);
  }
  LankorClose();
  return 0;
}
