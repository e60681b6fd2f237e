// lankor-train: trains the blocks of the landmark model file and chains them into it.
//   lankor-train convert FACES CASCADE.xml OUT.block  an eye block converted from a stump cascade
//   lankor-train boost FACES eye|nose|mouth OUT.block [SEED]   a block of our own boosting
//   lankor-train shape FACES EYE.block OUT.block     the shape-model block
//   lankor-train assemble EYE NOSE MOUTH SHAPE OUT.dat [LOWER_STAGES]
//   lankor-train split FACES                         how many faces train and how many are held out
//   lankor-train image pad|turn IN OUT N             a source photo made ready for the annotator:
//                                                    padded by N pixels of reflected border, or
//                                                    turned clockwise by N degrees (90, 180, 270)
// FACES is the folder of lankor-annotate's face files. Each step prints what it did; the rebuild
// script keeps that in the model's manifest.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tools/lankor-train/Training.h"

using namespace lankor_train;

namespace {

bool Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Face> TrainingFaces(const std::string& dir) {
  std::vector<Face> faces = ReadFaces(dir);
  if (faces.empty()) {
    std::fprintf(stderr, "lankor-train: no annotated faces in %s\n", dir.c_str());
    std::exit(1);
  }
  SplitForRun(faces);
  int test = 0;
  for (const Face& f : faces) test += f.test;
  std::printf("faces: %zu (%d held out)\n", faces.size(), test);
  return faces;
}

int Usage() {
  std::cerr << "usage: lankor-train convert FACES CASCADE.xml OUT.block\n"
               "       lankor-train boost FACES eye|nose|mouth OUT.block [SEED]\n"
               "       lankor-train shape FACES EYE.block OUT.block\n"
               "       lankor-train assemble EYE NOSE MOUTH SHAPE OUT.dat [LOWER_STAGES]\n"
               "       lankor-train split FACES\n"
               "       lankor-train image pad|turn IN OUT N\n";
  return 2;
}

// Reads "name=value,..." into the shape settings; false on an unknown name or a bad value.
bool ApplyShapeTry(const std::string& text, ShapeSettings& s) {
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = item.substr(0, eq);
    char* end = nullptr;
    const double v = std::strtod(item.c_str() + eq + 1, &end);
    if (end == item.c_str() + eq + 1 || *end != '\0') return false;
    if (name == "modes") s.modes = static_cast<int>(v);
    else if (name == "later") s.laterModeVariance = v;
    else if (name == "ridge") s.ridge = v;
    else if (name == "off") s.outlineOffWeight = v;
    else if (name == "weighted") s.weightedFit = v != 0;
    else if (name == "outline") s.fit.outline = v;
    else if (name == "upper") s.fit.outlineUpper = v;
    else if (name == "brows") s.fit.brows = v;
    else if (name == "eyes") s.fit.eyes = v;
    else if (name == "keys") s.fit.keyPoints = v;
    else if (name == "tangent") s.fit.tangent = v;
    else if (name == "angle") s.maxAngle = v;
    else if (name == "turn") s.turnShare = v;
    else if (name == "maxturn") s.maxTurn = v;
    else if (name == "copies") s.photoCopies = static_cast<int>(v);
    else if (name == "tshapes") s.turnedShapes = v != 0;
    else if (name == "tprofiles") s.turnedProfiles = v != 0;
    else return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // The trainers run their own threads (LANKOR_TRAIN_THREADS); OpenCV's would add more.
  cv::setNumThreads(1);
  const std::string cmd = argv[1];
  std::string log;
  if (cmd == "image" && argc == 6) {
    const std::string how = argv[2];
    const int n = std::atoi(argv[5]);
    const cv::Mat in = cv::imread(argv[3], cv::IMREAD_COLOR);
    if (in.empty()) {
      std::cerr << "cannot read " << argv[3] << "\n";
      return 1;
    }
    cv::Mat out;
    if (how == "pad" && n >= 0 && n < 4 * std::min(in.cols, in.rows))
      // Tight crops: reflecting the border gives the cascade and the portrait a frame around the face.
      cv::copyMakeBorder(in, out, n, n, n, n, cv::BORDER_REFLECT_101);
    else if (how == "turn" && (n == 90 || n == 180 || n == 270))
      cv::rotate(in, out, n == 90 ? cv::ROTATE_90_CLOCKWISE : n == 180 ? cv::ROTATE_180 : cv::ROTATE_90_COUNTERCLOCKWISE);
    else
      return Usage();
    if (!cv::imwrite(argv[4], out)) {
      std::cerr << "cannot write " << argv[4] << "\n";
      return 1;
    }
    return 0;
  }
  if (cmd == "split" && argc == 3) {
    TrainingFaces(argv[2]);
    return 0;
  }
  if (cmd == "convert" && argc == 5) {
    lankor::DetectorBlockData block;
    if (!ConvertEyeCascade(argv[3], TrainingFaces(argv[2]), 0.995, block, log)) {
      std::cerr << "cannot convert " << argv[3] << "\n";
      return 1;
    }
    block.referenceDistance = 20.0 / 0.697;  // the cascade's windows are 0.697 eye distances wide
    std::fputs(log.c_str(), stdout);
    return Save(argv[4], DetectorBlockBytes(block)) ? 0 : 1;
  }
  if (cmd == "boost" && (argc == 5 || argc == 6)) {
    BoostSettings s;
    const std::string kind = argv[3];
    if (kind != "eye" && kind != "nose" && kind != "mouth") return Usage();
    s.section = kind == "eye" ? 0 : kind == "nose" ? 1 : 2;
    // The eye window is wide and low; the mouth corner's takes in more of the lips and cheek than
    // the nose tip's, which placed the corners better on photos.
    if (s.section == 0) s.windowWidth = 24, s.windowHeight = 16;
    if (s.section == 2) s.windowWidth = 24, s.windowHeight = 24;
    // Eye and nose stages keep 99 % of their positives, which keeps those cascades short and the
    // location fast; mouth corners, the most varied windows in the largest search boxes, lose
    // accuracy that way and keep 99.5 %.
    s.stageHitRate = s.section == 2 ? 0.995 : 0.99;
    s.seed = argc == 6 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 1;
    // A candidate recipe for one detector, tried held out by source against the others' cached
    // blocks; the log names it, and so the manifest of a model trained with it.
    std::optional<DetectorTurn> turn;
    if (const char* text = std::getenv("LANKOR_DETECTOR_TURN")) {
      turn = ParseDetectorTurn(text);
      if (!turn) {
        std::cerr << "LANKOR_DETECTOR_TURN: expected eye|nose|mouth:SHARE:DEGREES:COPIES[:real], got " << text << "\n";
        return 2;
      }
    }
    const char* threads = std::getenv("LANKOR_TRAIN_THREADS");
    s.threads = threads ? std::max(1, std::atoi(threads)) : 3;
    const std::vector<Face> faces = TrainingFaces(argv[2]);
    // Eye windows cut from degraded portraits taught the eye detector to answer on the lower rim
    // of spectacles; the eye trains on the faces as they are.
    s.augment = AugmentedRecipe() && s.section != 0;
    if (s.augment && TurnedRecipe() && s.section == 2) {
      // Half the jittered mouth-corner copies also turned out of the picture by up to 30 degrees:
      // held out by source that placed turned faces better (with the turned shape copies), photos
      // worse.
      s.turnShare = 0.5;
      s.maxTurn = 30.0;
    }
    if (s.augment && s.section == 1) {
      // The nose's search boxes are also mined on each photo face turned by up to 15 degrees, its
      // positives left frontal: held out by source that placed the nose tip better on photos
      // (0.044 -> 0.041) and turned faces (0.112 -> 0.109), every figure a little better; turned
      // nose positives had made it worse.
      s.maxTurn = 15.0;
      s.turnedNegativeCopies = 1;
    }
    if (turn && turn->section == s.section) {
      s.turnShare = turn->share;
      s.maxTurn = turn->maxTurn;
      s.turnedNegativeCopies = turn->negativeCopies;
      if (turn->realHead) s.head = kRealHead;
      std::printf("turned windows: %.2f of the jittered positives, negatives mined on %d copies, up to %.1f degrees%s\n",
                  s.turnShare, s.turnedNegativeCopies, s.maxTurn, turn->realHead ? " of a real head" : "");
    }
    s.box = MeasureBoxSpread(faces);
    if (s.augment)
      std::printf("box spread on %d photo faces: eye midpoint x %.4f, y %.4f box widths; scale %.4f\n", s.box.faces,
                s.box.x, s.box.y, s.box.scale);
    lankor::DetectorBlockData block;
    if (!TrainBoostedDetector(faces, s, block, log)) {
      std::fputs(log.c_str(), stderr);
      return 1;
    }
    std::fputs(log.c_str(), stdout);
    std::printf("%s: %zu stages, %zu features\n", kind.c_str(), block.stages.size(), block.features.size());
    return Save(argv[4], DetectorBlockBytes(block)) ? 0 : 1;
  }
  if (cmd == "shape" && argc == 5) {
    lankor::DetectorBlockData eye;
    if (!ReadDetectorBlockFile(argv[3], eye)) {
      std::cerr << "cannot read " << argv[3] << "\n";
      return 1;
    }
    const std::vector<Face> faces = TrainingFaces(argv[2]);
    // The offset is measured with the scan as it runs now; a model trained before the scan changed
    // is rebuilt with the offset recorded beside its eye block (train-blocks.sh passes it).
    EyeOffset offset;
    if (const char* text = std::getenv("LANKOR_EYE_OFFSET")) {
      const std::optional<EyeOffset> recorded = ParseEyeOffset(text);
      if (!recorded) {
        std::cerr << "LANKOR_EYE_OFFSET: expected X,Y in eye distances, got " << text << "\n";
        return 2;
      }
      offset = *recorded;
      std::printf("eye detector offset from the eyelid centroid: (%.3f, %.3f) eye distances, as recorded\n", offset.x,
                  offset.y);
    } else {
      offset = MeasureEyeOffset(eye, faces);
      std::printf("eye detector offset from the eyelid centroid: (%.3f, %.3f) eye distances\n", offset.x, offset.y);
    }
    ShapeSettings s;
    s.photoCopies = 6;
    s.augment = AugmentedRecipe();
    if (s.augment) {
      // Held out by source, fewer modes and a stronger ridge fitted faces of new people better
      // (above all the outline); the faces' own split could not show it.
      s.modes = 12;
      s.ridge = 0.5;
      // Weighing the outline's profiles against those beside the true edge placed the outline
      // (and the shape it holds) better on every held-out source.
      s.outlineOffWeight = 1.0;
      // Moving the modes by the points the search places best (the eyes above all, the nose, the
      // lips and the key points) and along the search lines only, the outline's weak edges
      // following, placed every held-out source better, video by 15 %; so did letting the later
      // modes reach 1.4 standard deviations instead of 1.
      s.weightedFit = true;
      s.fit.outline = 0.3;
      s.fit.outlineUpper = 0.9;
      s.fit.brows = 0.5;
      s.fit.eyes = 2.0;
      s.fit.keyPoints = 3.0;
      s.fit.tangent = 0.1;
      s.laterModeVariance = 2.0;
    }
    if (s.augment && TurnedRecipe()) {
      // Heads tilt in the picture by up to 20 degrees and turn out of it by up to 30, but the
      // training photos are mostly frontal: half the jittered copies are turned (TurnFace). Held
      // out by source that placed the outline of turned faces and of photos better, but the video
      // people's brows and noses worse, so it is not the default yet.
      s.maxAngle = 20.0;
      s.turnShare = 0.5;
      s.maxTurn = 30.0;
    }
    // A candidate shape recipe, tried against the cached detector blocks; the log names it.
    if (const char* text = std::getenv("LANKOR_SHAPE_TRY")) {
      if (!ApplyShapeTry(text, s)) {
        std::cerr << "LANKOR_SHAPE_TRY: expected NAME=VALUE,... of modes, later, ridge, off, weighted, outline,"
                     " upper, brows, eyes, keys, tangent, angle, turn, maxturn, copies, tshapes, tprofiles; got " << text << "\n";
        return 2;
      }
      std::printf("shape recipe tried: %s\n", text);
    }
    s.box = MeasureBoxSpread(faces);
    const lankor::ShapeBlockData block = TrainShapeModel(faces, offset, s, log);
    std::fputs(log.c_str(), stdout);
    return Save(argv[4], ShapeBlockBytes(block)) ? 0 : 1;
  }
  if (cmd == "assemble" && (argc == 7 || argc == 8)) {
    lankor::DetectorBlockData blocks[3];
    for (int k = 0; k < 3; ++k)
      if (!ReadDetectorBlockFile(argv[2 + k], blocks[k])) {
        std::cerr << "cannot read " << argv[2 + k] << "\n";
        return 1;
      }
    const auto shape = Load(argv[5]);
    if (shape.empty()) {
      std::cerr << "cannot read " << argv[5] << "\n";
      return 1;
    }
    // Detectors 0-1 hold the eye, 2-3 the nose, 4-5 the mouth corner. The location takes each key
    // point from the higher detector of its pair, which always answers once it has scanned, so
    // the lower one may hold a cheaper variant: the first stages of the same cascade.
    const int lowerStages = argc == 8 ? std::atoi(argv[7]) : 0;
    std::vector<std::vector<std::uint8_t>> chain;
    for (const auto& b : blocks) {
      chain.push_back(DetectorBlockBytes(lowerStages > 0 ? FirstStages(b, lowerStages) : b));
      chain.push_back(DetectorBlockBytes(b));
    }
    chain.push_back(shape);
    return Save(argv[6], ChainBlocks(chain)) ? 0 : 1;
  }
  return Usage();
}
