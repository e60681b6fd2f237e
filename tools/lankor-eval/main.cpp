// lankor-eval FACES MODEL [all] [keys=MASK]
// lankor-eval table ROWS...
//
// Locates the 103 landmarks of every held-out face of FACES (lankor-annotate's face files, split as the
// trainer splits them: by person, or with LANKOR_HOLD_OUT_SOURCE one source held out whole; "all" takes
// every face) through the library's exported functions, on the portrait the program would hand over,
// and prints per set of faces and per source: the mean error of all 103 points and of each group,
// divided by the eye distance, and of the located eye centres (points 96 and 97, "iris centre"); the error of each key point the detectors found; how often the location
// fell back to the mean shape on the eyes; and the time of one location, on the clock and in processor time. Each held-out photo
// face is also located turned out of the picture either way ("turned 15" and "turned 25"), warped as a
// real head turns (TurnFace with kRealHead, fitted to the annotated photos) by 12.8 and 21.6 degrees,
// which moves its nose tip as far aside as a real head turned by 15 and 25 degrees. Faces whose own head
// is turned (the true nose tip 0.1 eye distances or more aside of the eyes' midpoint) are tallied again
// as "real turned photos" or "real turned video": the turned copies are warped, and a warp can favour
// what real heads do not. With LANKOR_EVAL_ROWS set, each face's result is also appended to that file,
// one line a face; "table" reads such files (for instance one per held-out source) and prints the same
// tallies over all of them. keys=MASK (five of 0 and 1: eye L, eye R, nose, mouth L, mouth R) fits the
// shape from the true key points the mask names and the detectors' others, which shows what better
// detectors would bring; the key point errors stay the detectors'. With LANKOR_EVAL_DUMP=DIR, every
// turned face's eye key points go to DIR/eyes.tsv (truth and chosen, in portrait pixels), and a turned
// face whose eye is off by more than 0.15 eye distances is drawn to DIR: truth green, chosen red, the
// eye search boxes blue. With LANKOR_EVAL_DRAW=DIR, every photo face and turned copy is drawn to DIR
// with its true points (green) and the located ones (red), for a contact sheet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <time.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "lankor.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "tools/lankor-train/FaceSet.h"
#include "tools/lankor-train/LandmarkMapping.h"
#include "tools/lankor-train/Samples.h"

using namespace lankor_train;

namespace {

struct Group {
  const char* name;
  std::vector<int> points;
};

std::vector<Group> Groups() {
  std::vector<Group> groups = {{"outline", {}}, {"brows", {}},     {"eyes", {}},
                               {"nose", {}},    {"outer lip", {}}, {"inner lip", {}}};
  for (int i = 0; i < lankor::kPointCount; ++i)
    groups[static_cast<size_t>(GroupOfPoint(i))].points.push_back(i);
  return groups;
}

constexpr int kKeyTruth[lankor::kKeyPointCount] = {96, 97, 102, 74, 80};
const char* const kKeyNames[lankor::kKeyPointCount] = {"eye L", "eye R", "nose", "mouth L", "mouth R"};

constexpr int kGroupCount = kPointGroupCount;

// One located face.
struct Result {
  std::string set, source;
  double all = 0;
  double groups[kGroupCount] = {};
  double key[lankor::kKeyPointCount] = {};
  int keyFound[lankor::kKeyPointCount] = {};
  int fellBack = 0;
  double ms = 0;      // of processor time
  double wallMs = 0;  // from the call to its return
  // How far the true nose tip stands aside of the eyes' midpoint, along the eyes' line, in eye
  // distances: the face's own turn (0 for turned copies, and in rows written before it was kept).
  double noseAside = 0;
  // Mean error of the located eye centres (points 96 and 97), where the lenses go (-1: not kept).
  double iris = -1;
};

// A face counts as really turned when its nose tip stands this far aside: on every such face of the
// training set the outline is also narrower on the side the nose points to, so the head turns.
constexpr double kRealTurnAside = 0.1;

std::string ToLine(const Result& r) {
  std::ostringstream s;
  s.precision(6);
  s << r.set << '\t' << r.source << '\t' << r.all;
  for (double g : r.groups) s << ' ' << g;
  for (double k : r.key) s << ' ' << k;
  for (int k : r.keyFound) s << ' ' << k;
  s << ' ' << r.fellBack << ' ' << r.ms << ' ' << r.noseAside << ' ' << r.wallMs << ' ' << r.iris;
  return s.str();
}

bool FromLine(const std::string& line, Result& r) {
  std::istringstream s(line);
  if (!std::getline(s, r.set, '\t') || !std::getline(s, r.source, '\t')) return false;
  s >> r.all;
  for (double& g : r.groups) s >> g;
  for (double& k : r.key) s >> k;
  for (int& k : r.keyFound) s >> k;
  s >> r.fellBack >> r.ms;
  if (!s) return false;
  if (!(s >> r.noseAside)) r.noseAside = 0;
  if (!(s >> r.wallMs)) r.wallMs = 0;
  if (!(s >> r.iris)) r.iris = -1;
  return true;
}

struct Tally {
  int faces = 0, fellBack = 0, irisFaces = 0;
  double all = 0, iris = 0;
  double groups[kGroupCount] = {};
  double key[lankor::kKeyPointCount] = {};
  int keyFound[lankor::kKeyPointCount] = {};
  double ms = 0, slowest = 0, wallMs = 0, slowestWall = 0;

  void Add(const Result& r) {
    ++faces;
    fellBack += r.fellBack;
    if (r.iris >= 0) {
      iris += r.iris;
      ++irisFaces;
    }
    all += r.all;
    for (int g = 0; g < kGroupCount; ++g) groups[g] += r.groups[g];
    for (int k = 0; k < lankor::kKeyPointCount; ++k) {
      key[k] += r.key[k];
      keyFound[k] += r.keyFound[k];
    }
    ms += r.ms;
    slowest = std::max(slowest, r.ms);
    wallMs += r.wallMs;
    slowestWall = std::max(slowestWall, r.wallMs);
  }
};

// The sets a face is counted in: its kind of faces, its source, and all of them.
// Turned copies count only among the turned faces; faces whose own head is turned also count
// among the real turned ones of their kind.
std::vector<std::string> SetsOf(const Result& r, const std::string& allName) {
  if (r.set.rfind("turned", 0) == 0) return {"turned", r.set};
  std::vector<std::string> sets = {r.set, "source " + r.source, allName};
  if (std::abs(r.noseAside) >= kRealTurnAside) sets.push_back("real turned " + r.set);
  return sets;
}

double NoseAside(const Layout& truth) {
  const double ex = truth[97].x - truth[96].x, ey = truth[97].y - truth[96].y;
  const double iod2 = ex * ex + ey * ey;
  if (iod2 <= 0) return 0;
  const double nx = truth[102].x - (truth[96].x + truth[97].x) / 2, ny = truth[102].y - (truth[96].y + truth[97].y) / 2;
  return (nx * ex + ny * ey) / iod2;
}

void Print(const std::map<std::string, Tally>& tallies) {
  const auto groups = Groups();
  for (const auto& [set, t] : tallies) {
    if (t.faces == 0) continue;
    std::printf("%s: %d faces\n", set.c_str(), t.faces);
    std::printf("  NME of 103 points %.4f\n  by group:", t.all / t.faces);
    for (size_t g = 0; g < groups.size(); ++g) std::printf(" %s %.4f;", groups[g].name, t.groups[g] / t.faces);
    if (t.irisFaces > 0) std::printf(" iris centre %.4f;", t.iris / t.irisFaces);
    std::printf("\n  key points (error / found in the normal pass):");
    for (int k = 0; k < lankor::kKeyPointCount; ++k)
      std::printf(" %s %.4f / %.0f %%;", kKeyNames[k], t.key[k] / t.faces, 100.0 * t.keyFound[k] / t.faces);
    std::printf("\n  fall-back to the mean shape on the eyes %.1f %%\n"
                "  %.2f ms per location (slowest %.2f ms), %.2f ms of processor time (slowest %.2f ms)\n",
                100.0 * t.fellBack / t.faces, t.wallMs / t.faces, t.slowestWall, t.ms / t.faces, t.slowest);
  }
}

int Table(int argc, char** argv) {
  std::map<std::string, Tally> tallies;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::fprintf(stderr, "lankor-eval: cannot read %s\n", argv[i]);
      return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
      Result r;
      if (!FromLine(line, r)) {
        std::fprintf(stderr, "lankor-eval: bad line in %s: %s\n", argv[i], line.c_str());
        return 1;
      }
      for (const std::string& set : SetsOf(r, "all faces")) tallies[set].Add(r);
    }
  }
  Print(tallies);
  return 0;
}

// Processor time of the process: one location runs on one thread, and the evaluation's own work runs
// on that one only (see main).
double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string SetOf(const Face& f) { return f.IsVideo() ? "video" : "photos"; }

// The eyes' search boxes of the detectors, in the face box's image.
cv::Rect EyeSearchBox(int slot, const cv::Rect& box, const lankor::PointDetector& detector) {
  const lankor::PointDetector::Boxes boxes = detector.SearchBoxes(box.width, box.height);
  const lankor::IntPoint centre = boxes.expected[slot], size = boxes.size[slot];
  return {box.x + centre.x - size.x / 2, box.y + centre.y - size.y / 2, size.x, size.y};
}

void DumpEyes(const std::string& dir, const std::string& name, const cv::Mat& portrait, const Layout& truth,
              lankor::LandmarkLibrary& engine, const cv::Rect& box, double iod, std::ofstream& list) {
  const auto keys = engine.KeyPoints();
  double worst = 0;
  list << name;
  for (int k = 0; k < 2; ++k) {
    const double e = std::hypot(keys[k].x - truth[kKeyTruth[k]].x, keys[k].y - truth[kKeyTruth[k]].y) / iod;
    worst = std::max(worst, e);
    list << '\t' << e << ' ' << truth[kKeyTruth[k]].x << ' ' << truth[kKeyTruth[k]].y << ' ' << keys[k].x << ' '
         << keys[k].y << ' ' << keys[k].score;
  }
  list << '\t' << iod << '\n';
  if (worst <= 0.15) return;
  cv::Mat colour;
  cv::cvtColor(portrait, colour, cv::COLOR_GRAY2BGR);
  for (int slot : {0, 1}) cv::rectangle(colour, EyeSearchBox(slot, box, engine.Detector(1)), {255, 0, 0});
  for (int k = 0; k < 2; ++k) {
    cv::drawMarker(colour, {keys[k].x, keys[k].y}, {0, 0, 255}, cv::MARKER_CROSS, 9);
    const cv::Point t(static_cast<int>(truth[kKeyTruth[k]].x), static_cast<int>(truth[kKeyTruth[k]].y));
    cv::drawMarker(colour, t, {0, 255, 0}, cv::MARKER_TILTED_CROSS, 7);
  }
  cv::imwrite(dir + "/" + name + ".png", colour);
}

void DrawPoints(const std::string& path, const cv::Mat& portrait, const Layout& truth, const LANDMARKINFO* points) {
  cv::Mat colour;
  cv::cvtColor(portrait, colour, cv::COLOR_GRAY2BGR);
  for (int i = 0; i < lankor::kPointCount; ++i) {
    cv::circle(colour, {static_cast<int>(truth[i].x), static_cast<int>(truth[i].y)}, 2, {0, 200, 0}, cv::FILLED);
    cv::circle(colour, {points[i].x, points[i].y}, 2, {0, 0, 255}, cv::FILLED);
  }
  cv::imwrite(path, colour);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "table") return Table(argc, argv);
  // OpenCV's worker threads would count in the location's processor time.
  cv::setNumThreads(0);
  bool everyFace = false;
  std::string keyMask(lankor::kKeyPointCount, '0');
  bool usage = argc < 3;
  for (int a = 3; a < argc && !usage; ++a) {
    const std::string arg = argv[a];
    if (arg == "all") everyFace = true;
    else if (arg.rfind("keys=", 0) == 0 && arg.size() == 5 + keyMask.size() &&
             arg.find_first_not_of("01", 5) == std::string::npos)
      keyMask = arg.substr(5);
    else usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: lankor-eval FACES MODEL [all] [keys=MASK]\n       lankor-eval table ROWS...\n");
    return 2;
  }
  std::vector<Face> faces = ReadFaces(argv[1]);
  if (faces.empty()) {
    std::fprintf(stderr, "lankor-eval: no annotated faces in %s\n", argv[1]);
    return 1;
  }
  SplitForRun(faces);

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
  std::map<std::string, int> perSource;
  for (const Face& f : faces) ++perSource[f.source];
  std::ofstream rows;
  if (const char* path = std::getenv("LANKOR_EVAL_ROWS"); path && *path) {
    rows.open(path, std::ios::app);
    if (!rows) {
      std::fprintf(stderr, "lankor-eval: cannot write %s\n", path);
      return 1;
    }
  }
  const char* dumpDir = std::getenv("LANKOR_EVAL_DUMP");
  std::ofstream dumpList;
  if (dumpDir && *dumpDir) {
    dumpList.open(std::string(dumpDir) + "/eyes.tsv", std::ios::app);
  }
  const char* drawDir = std::getenv("LANKOR_EVAL_DRAW");
  int faceNumber = 0;
  GreySource images;
  const cv::Rect box = PortraitBox();
  // Each held-out photo face is also located turned out of the picture's plane either way, in the
  // face box of the frontal face: warped as a real head turns, as far as one turned by 15 and 25
  // degrees.
  struct Pose {
    double turn;
    const char* set;
  };
  const Pose poses[] = {{0.0, nullptr},
                        {kRealHeadTurn15, "turned 15"},
                        {-kRealHeadTurn15, "turned 15"},
                        {kRealHeadTurn25, "turned 25"},
                        {-kRealHeadTurn25, "turned 25"}};
  for (const Face& f : faces) {
    if ((!f.test && !everyFace) || f.group == "thumbs") continue;
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    ++faceNumber;
    for (const Pose& pose : poses) {
      if (pose.set && f.IsVideo()) continue;
      const cv::Mat m = PortraitTransform(f.box);
      cv::Mat portrait = MakePortrait(grey, m);
      Layout truth;
      for (int i = 0; i < lankor::kPointCount; ++i) truth[i] = Apply(m, f.p103[i]);
      if (pose.set) {
        cv::Mat turned;
        TurnFace(portrait, truth, pose.turn, turned, truth, {}, kRealHead);
        portrait = turned;
      }
      const FACEINFO face{box.x, box.y, box.width, box.height, 1.0};
      int count = 0;
      const double start = CpuMilliseconds(), wallStart = WallMilliseconds();
      const bool ok = LankorLocateLandmarks(portrait.data, portrait.cols, portrait.rows, 8, face, count);
      const double ms = CpuMilliseconds() - start, wallMs = WallMilliseconds() - wallStart;
      LANDMARKINFO points[LANKOR_POINT_COUNT];
      if (!ok || !LankorGetLandmarks(points, count)) {
        std::fprintf(stderr, "lankor-eval: location failed on %s\n", f.source.c_str());
        continue;
      }
      const double iod = std::hypot(truth[97].x - truth[96].x, truth[97].y - truth[96].y);
      auto error = [&](int i, double x, double y) { return std::hypot(x - truth[i].x, y - truth[i].y) / iod; };

      engine.Locate(portrait.data, portrait.cols, portrait.rows, face);
      const auto keys = engine.KeyPoints();
      if (dumpList.is_open() && pose.set)
        DumpEyes(dumpDir, f.source.substr(f.source.find_last_of('/') + 1) + "-" + std::to_string(faceNumber) + "-" +
                              std::to_string(static_cast<int>(pose.turn)),
                 portrait, truth, engine, box, iod, dumpList);
      lankor::ActiveShapeModel& shape = engine.ShapeModel();
      // The location fell back when its points are the mean shape placed on the eyes.
      std::vector<lankor::FloatPoint> located(lankor::kPointCount);
      for (int i = 0; i < lankor::kPointCount; ++i) located[i] = shape.Point(i);
      shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
      bool fellBack = true;
      for (int i = 0; i < lankor::kPointCount; ++i)
        fellBack = fellBack && shape.Point(i).x == located[i].x && shape.Point(i).y == located[i].y;

      if (keyMask.find('1') != std::string::npos) {
        // The fit from the true key points where the mask says so, to show what better detectors
        // would give.
        auto given = keys;
        for (int k = 0; k < lankor::kKeyPointCount; ++k)
          if (keyMask[static_cast<size_t>(k)] == '1')
            given[k] = {static_cast<int>(truth[kKeyTruth[k]].x), static_cast<int>(truth[kKeyTruth[k]].y), 10.0};
        engine.FitShapeToKeyPoints(portrait.data, portrait.cols, portrait.rows, face, given);
        for (int i = 0; i < lankor::kPointCount; ++i) {
          points[i].x = static_cast<int>(shape.Point(i).x);
          points[i].y = static_cast<int>(shape.Point(i).y);
        }
      }
      if (drawDir && *drawDir && !f.IsVideo())
        DrawPoints(std::string(drawDir) + "/" + f.source.substr(f.source.find_last_of('/') + 1) + "-" +
                       std::to_string(faceNumber) + "-" + std::to_string(static_cast<int>(pose.turn)) + ".png",
                   portrait, truth, points);
      Result r;
      r.set = pose.set ? pose.set : SetOf(f);
      r.source = SourceOf(f, perSource[f.source]);
      r.ms = ms;
      r.wallMs = wallMs;
      r.fellBack = fellBack;
      if (!pose.set) r.noseAside = NoseAside(truth);
      for (int i = 0; i < lankor::kPointCount; ++i) r.all += error(i, points[i].x, points[i].y) / lankor::kPointCount;
      r.iris = (error(96, points[96].x, points[96].y) + error(97, points[97].x, points[97].y)) / 2;
      for (size_t g = 0; g < groups.size(); ++g) {
        for (int i : groups[g].points) r.groups[g] += error(i, points[i].x, points[i].y);
        r.groups[g] /= static_cast<double>(groups[g].points.size());
      }
      for (int k = 0; k < lankor::kKeyPointCount; ++k) {
        r.key[k] = error(kKeyTruth[k], keys[k].x, keys[k].y);
        r.keyFound[k] = lankor::FoundInNormalPass(keys[k].score);
      }
      for (const std::string& set : SetsOf(r, "all held out")) tallies[set].Add(r);
      if (rows) rows << ToLine(r) << '\n';
    }
  }
  Print(tallies);
  LankorClose();
  return 0;
}
