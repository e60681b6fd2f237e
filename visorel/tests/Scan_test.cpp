#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/VectorUnits.h"
#include "visorel/src/DetectFaces.h"
#include "visorel/src/StumpScan.h"

using namespace visorel;
using namespace visorel_test;

namespace {

struct Storage {
  Storage() : p(cvCreateMemStorage(0)) {}
  ~Storage() { cvReleaseMemStorage(&p); }
  CvMemStorage* p;
};

// Stages whose stage sum is 0.5 on every window: "pass" stages have threshold 0.5, "fail" 0.6.
std::string ConstantStage(bool pass) {
  return std::string("1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 0.0 0 -1 0.5 0.5 ") + (pass ? "0.5" : "0.6");
}

// The scans compared: window by window, eight wide on AVX2 alone, and eight wide with the widest
// units the processor has (split rows then run their later stages sixteen windows at a time).
struct ScanKind {
  const char* name;
  bool eightWide;
  platform::VectorUnit ceiling;
};
const ScanKind kScans[] = {
    {"window by window", false, platform::VectorUnit::kAvx512Vbmi},
    {"eight wide, AVX2", true, platform::VectorUnit::kAvx2},
    {"eight wide, widest", true, platform::VectorUnit::kAvx512Vbmi},
};

// Runs the detection with one of kScans.
CvSeq* DetectWith(const ScanKind& kind, const IplImage* image, CvHidHaarClassifierCascade* cascade,
                  CvMemStorage* storage, double step, int minNeighbors, int knob) {
  platform::ScopedVectorCeiling ceiling(kind.ceiling);
  SetEightWideScan(kind.eightWide);
  CvSeq* seq = cvDetectFaces(image, cascade, storage, step, minNeighbors, 0, knob);
  SetEightWideScan(true);
  return seq;
}

std::vector<CvAvgComp> Faces(CvSeq* seq) {
  std::vector<CvAvgComp> v;
  for (int k = 0; seq && k < seq->total; ++k) v.push_back(*reinterpret_cast<CvAvgComp*>(cvGetSeqElem(seq, k)));
  return v;
}

}  // namespace

TEST(Scan, WindowGridOfEveryScale) {
  struct Case {
    std::vector<bool> stages;
    double step;
    int firstScaleWindows;
  };
  const Case cases[] = {
      {{true}, 1.2, 189 * 94},               // one pass, every other column
      {{true, true, true}, 1.2, 189 * 94},   // two passes hand over through the mask
      {{true}, 1.1, 189 * 188},              // step 1.1 scans every column
      {{true, true, false}, 1.2, 0},         // the stages after the split still decide
  };
  Image img = RandomGrey(400, 400, 11);
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    for (bool pass : c.stages) texts.push_back(ConstantStage(pass));
    LoadedCascade loaded = Parse(texts);
    HidBuffer hid(loaded.get());
    Storage storage;
    auto faces = Faces(cvDetectFaces(img.get(), hid.get(), storage.p, c.step, 0, 0, 10000));
    std::map<int, int> perWidth;
    std::set<int> rows, columns;
    for (const CvAvgComp& f : faces) {
      perWidth[f.rect.width] += 1;
      if (f.rect.width == 20) {
        rows.insert(f.rect.y);
        columns.insert(f.rect.x);
      }
    }
    EXPECT_EQ(perWidth[20], c.firstScaleWindows) << c.stages.size() << " " << c.step;
    EXPECT_EQ(hid.get()->count, static_cast<int>(c.stages.size()));  // restored after the scan
    if (c.firstScaleWindows == 0) continue;
    EXPECT_EQ(*rows.rbegin(), 376);
    EXPECT_EQ(*columns.rbegin(), c.step == 1.1 ? 374 : 372);
    // 17 sizes are scanned (20 x 1.2^16 < 390 < 20 x 1.2^17), but the largest (370) leaves no column.
    if (c.step == 1.2) {
      EXPECT_EQ(perWidth.size(), 16u);
      EXPECT_EQ(perWidth.rbegin()->first, 308);
    }
  }
}

TEST(Scan, SmallImagesAreNotScanned) {
  LoadedCascade loaded = Parse({ConstantStage(true)});
  HidBuffer hid(loaded.get());
  Storage storage;
  Image img = RandomGrey(30, 30, 1);
  CvSeq* faces = cvDetectFaces(img.get(), hid.get(), storage.p, 1.2, 0, 0, 10000);
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(faces->total, 0);
}

TEST(Scan, ArgumentErrors) {
  LoadedCascade loaded = Parse({ConstantStage(true)});
  HidBuffer hid(loaded.get());
  Storage storage;
  Image img = RandomGrey(40, 40, 1);
  IplImage* header = cvCreateImageHeader(cvSize(40, 40), IPL_DEPTH_8U, 1);
  struct Case {
    const CvArr* image;
    CvHidHaarClassifierCascade* cascade;
    CvMemStorage* storage;
    double step;
    int status;
    const char* message;
  };
  int notAnImage[64] = {};
  const Case cases[] = {
      {nullptr, hid.get(), storage.p, 1.2, -5, "Invalid source image"},
      {notAnImage, hid.get(), storage.p, 1.2, -5, "Invalid source image"},
      {header, hid.get(), storage.p, 1.2, -5, "Invalid source image"},  // no pixel data
      {img.get(), nullptr, storage.p, 1.2, -5, "Invalid classifier cascade"},
      {img.get(), hid.get(), nullptr, 1.2, -27, "Null storage pointer"},
      {img.get(), hid.get(), storage.p, 1.0, -211, "Scale factor must be above 1"},
  };
  for (const Case& c : cases) {
    cv1::SetErrStatus(0);
    EXPECT_EQ(cvDetectFaces(c.image, c.cascade, c.storage, c.step, 2, 0, 10000), nullptr) << c.message;
    EXPECT_EQ(cv1::GetErrStatus(), c.status);
    EXPECT_EQ(cv1::LastError().message, c.message);
    EXPECT_EQ(cv1::LastError().function, "cvDetectFaces");
  }
  cvReleaseImageHeader(&header);
}

TEST(Grouping, CandidatePredicate) {
  const CvRect a = cvRect(100, 100, 25, 25);  // d = 5
  EXPECT_TRUE(CompareFaceCandidates(a, cvRect(105, 95, 25, 40)));  // heights are not compared
  EXPECT_FALSE(CompareFaceCandidates(a, cvRect(106, 100, 25, 25)));
  EXPECT_TRUE(CompareFaceCandidates(a, cvRect(100, 100, 30, 30)));   // 30 <= cvRound(30.0)
  EXPECT_FALSE(CompareFaceCandidates(a, cvRect(100, 100, 31, 31)));
  EXPECT_TRUE(CompareFaceCandidates(a, cvRect(100, 100, 21, 21)));   // cvRound(25.2) >= 25
  EXPECT_FALSE(CompareFaceCandidates(a, cvRect(100, 100, 20, 20)));  // cvRound(24.0) < 25
}

TEST(Grouping, AveragesClassesAndFiltersNestedFaces) {
  struct Case {
    std::vector<CvRect> hits;
    int nestThreshold;
    std::vector<CvAvgComp> faces;
  };
  const Case cases[] = {
      {{cvRect(100, 100, 24, 24), cvRect(102, 101, 24, 24), cvRect(101, 99, 29, 29)}, 3, {{cvRect(101, 100, 26, 26), 3}}},
      // A class of one hit is below minNeighbors 2.
      {{cvRect(10, 10, 24, 24), cvRect(200, 200, 24, 24)}, 3, {}},
      // Two-hit face inside another two-hit face: dropped when T = 3, kept when T = 1.
      {{cvRect(100, 100, 60, 60), cvRect(100, 100, 60, 60), cvRect(120, 120, 24, 24), cvRect(120, 120, 24, 24)},
       3,
       {{cvRect(100, 100, 60, 60), 2}}},
      {{cvRect(100, 100, 60, 60), cvRect(100, 100, 60, 60), cvRect(120, 120, 24, 24), cvRect(120, 120, 24, 24)},
       1,
       {{cvRect(100, 100, 60, 60), 2}, {cvRect(120, 120, 24, 24), 2}}},
      // A well-supported inner face survives an outer face with fewer hits.
      {{cvRect(100, 100, 60, 60), cvRect(100, 100, 60, 60), cvRect(120, 120, 24, 24), cvRect(120, 120, 24, 24),
        cvRect(120, 120, 24, 24), cvRect(120, 120, 24, 24)},
       3,
       {{cvRect(100, 100, 60, 60), 2}, {cvRect(120, 120, 24, 24), 4}}},
  };
  for (const Case& c : cases) {
    Storage storage;
    CvSeq* hits = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvRect), storage.p);
    for (const CvRect& r : c.hits) cvSeqPush(hits, &r);
    CvSeq* result = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.p);
    GroupRawHits(hits, storage.p, 2, c.nestThreshold, result);
    auto faces = Faces(result);
    ASSERT_EQ(faces.size(), c.faces.size()) << c.hits.size() << " hits, T " << c.nestThreshold;
    for (std::size_t k = 0; k < faces.size(); ++k) {
      EXPECT_EQ(faces[k].rect.x, c.faces[k].rect.x);
      EXPECT_EQ(faces[k].rect.y, c.faces[k].rect.y);
      EXPECT_EQ(faces[k].rect.width, c.faces[k].rect.width);
      EXPECT_EQ(faces[k].rect.height, c.faces[k].rect.height);
      EXPECT_EQ(faces[k].neighbors, c.faces[k].neighbors);
    }
  }
}

// The eight-wide scan must find every raw window the window-by-window scan finds, in the same
// order: the built-in cascade on faces, textures and nearly flat pictures at both scale steps and
// two knobs, with window grids of two-pixel and of fractional steps and rows whose columns do not
// fill the last eight; and on flat pictures, where the window sizes give zero, positive and
// rounding-negative variances, stages that a value equal to its threshold passes and stages that
// only a negative variance (a NaN norm) passes, early and late in the cascade.
TEST(Scan, EightWideScanFindsTheWindowsOfTheWindowByWindowScan) {
  if (!EightWideScanAvailable()) {
    GTEST_SKIP() << "no eight-wide scan on this processor";
  }
  LoadedCascade builtin = LoadBuiltin(true);
  HidBuffer frontal(builtin.get());
  // On a flat window the feature's value is exactly 0: "at" passes when the value is at its
  // threshold 0 x norm, "nan" only when the norm is NaN.
  const std::string at = "1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 0.0 0 -1 0.0 1.0 1.0";
  const std::string nan = "1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 0.0 0 -1 1.0 0.0 1.0";
  LoadedCascade atFirst = Parse({at, ConstantStage(true), ConstantStage(true)});
  LoadedCascade nanLast = Parse({ConstantStage(true), ConstantStage(true), nan});
  HidBuffer early(atFirst.get()), late(nanLast.get());
  // Soft noise, on which many neighbouring windows pass the first stages and go on deep.
  auto soft = [](int w, int h, unsigned seed) {
    Image img = RandomGrey(w, h, seed);
    for (int k = 0; k < 3; ++k) cvSmooth(img.get(), img.get(), CV_GAUSSIAN, 9, 9);
    return img;
  };
  auto flat = [](int w, int h, int v, int dots) {
    Image img(cvCreateImage(cvSize(w, h), IPL_DEPTH_8U, 1));
    cvSet(img.get(), cvScalarAll(v));
    for (int k = 0; k < dots; ++k)
      img->imageData[(k * 37 % h) * img->widthStep + k * 53 % w] = static_cast<char>(v + 1);
    return img;
  };
  struct Case {
    const char* name;
    HidBuffer* cascade;
    Image image;
    double step;
    int knob;
    bool expectFaces;
  };
  Case cases[] = {
      {"two faces", &frontal, SyntheticFace(237, 171, 70, 80, 90), 1.2, 10000, true},
      {"face, step 1.1", &frontal, SyntheticFace(237, 171, 150, 90, 70), 1.1, 10000, true},
      {"face, knob 0", &frontal, SyntheticFace(203, 203, 100, 100, 120, 60), 1.2, 0, true},
      {"texture", &frontal, RandomGrey(301, 187, 5), 1.2, 10000, false},
      {"texture, step 1.1", &frontal, RandomGrey(171, 133, 8), 1.1, 20000, false},
      {"small faces", &frontal, SyntheticFace(160, 120, 50, 50, 26), 1.2, 10000, true},
      {"soft texture", &frontal, soft(301, 223, 11), 1.2, 10000, false},
      {"soft texture, step 1.1", &frontal, soft(203, 150, 12), 1.1, 10000, false},
      {"nearly flat", &frontal, flat(123, 97, 200, 40), 1.2, 10000, false},
      {"flat, value at its threshold", &early, flat(140, 100, 77, 0), 1.2, 10000, true},
      {"flat, NaN norm", &late, flat(140, 100, 200, 0), 1.2, 10000, true},
      {"flat, NaN norm, step 1.1", &late, flat(90, 64, 77, 0), 1.1, 10000, true},
  };
  // A second face in the first picture.
  Image second = SyntheticFace(237, 171, 180, 100, 60);
  cvMax(cases[0].image.get(), second.get(), cases[0].image.get());
  for (const Case& c : cases) {
    // Per scan: the raw windows, then the grouped faces.
    std::vector<std::vector<CvAvgComp>> found;
    for (const ScanKind& kind : kScans) {
      Storage storage;
      found.push_back(Faces(DetectWith(kind, c.image.get(), c.cascade->get(), storage.p, c.step, 0, c.knob)));
      Storage grouped;
      found.push_back(Faces(DetectWith(kind, c.image.get(), c.cascade->get(), grouped.p, c.step, 2, c.knob)));
    }
    for (std::size_t m = 1; m < std::size(kScans); ++m) {
      const std::string name = std::string(c.name) + ", " + kScans[m].name;
      ASSERT_EQ(found[0].size(), found[2 * m].size()) << name;
      for (std::size_t k = 0; k < found[0].size(); ++k) {
        const CvRect &a = found[0][k].rect, &b = found[2 * m][k].rect;
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
            << name << " raw window " << k << ": " << a.x << "," << a.y << " " << a.width << " against " << b.x
            << "," << b.y << " " << b.width;
      }
      ASSERT_EQ(found[1].size(), found[2 * m + 1].size()) << name;
      for (std::size_t k = 0; k < found[1].size(); ++k) {
        EXPECT_EQ(found[1][k].rect.x, found[2 * m + 1][k].rect.x) << name;
        EXPECT_EQ(found[1][k].rect.width, found[2 * m + 1][k].rect.width) << name;
        EXPECT_EQ(found[1][k].neighbors, found[2 * m + 1][k].neighbors) << name;
      }
    }
    if (c.expectFaces) {
      EXPECT_GT(found[1].size(), 0u) << c.name;
    }
  }
}

// The eight-wide scan decides most windows in floats and leaves the close calls to doubles: for
// thresholds a few float steps either side of where a window's decision turns, it must keep every
// decision of the window-by-window scan, for stumps of two and of three rectangles, in the first
// stage (both scale steps) and in later ones, with every scan of kScans.
TEST(Scan, EightWideScanKeepsTheDecisionsAtTheThresholdWhereAWindowTurns) {
  if (!EightWideScanAvailable()) {
    GTEST_SKIP() << "no eight-wide scan on this processor";
  }
  Image img = RandomGrey(64, 48, 21);
  CvMat* sum = cvCreateMat(img->height + 1, img->width + 1, CV_32SC1);
  CvMat* sqsum = cvCreateMat(img->height + 1, img->width + 1, CV_64FC1);
  cvIntegral(img.get(), sum, sqsum, nullptr);
  const char* features[] = {"2 0 0 6 4 0 -1 3 0 3 4 0 2", "3 0 0 6 6 0 -1 2 0 2 6 0 3 1 1 2 2 0 1"};
  // Visited by the first pass when every earlier stage passes: columns four pixels apart.
  const CvPoint windows[] = {{8, 8}, {20, 14}, {28, 20}, {4, 24}, {36, 2}};
  for (const char* feature : features) {
    // Stage 2 is the first of the later stages, 12 one that neighbouring windows reach together.
    for (int at : {0, 2, 12}) {
      const auto cascade = [&](float threshold) {
        char stump[160];
        std::snprintf(stump, sizeof stump, "1 1 %s haar %.9g 0 -1 0 1 0.5", feature, threshold);
        std::vector<std::string> stages(std::max(3, at + 2), ConstantStage(true));
        stages[at] = stump;
        return Parse(stages);
      };
      for (const CvPoint& w : windows) {
        const auto passes = [&](float threshold) {
          LoadedCascade loaded = cascade(threshold);
          HidBuffer hid(loaded.get());
          cvSetImagesForHaarClassifierCascade(hid.get(), sum, sqsum, nullptr, 1.0);
          return cvRunHaarClassifierCascade(hid.get(), w.x, w.y, 0, 10000) > 0;
        };
        // The last threshold that the window passes, by bisection over the floats.
        float lo = -64, hi = 64;
        ASSERT_TRUE(passes(lo) && !passes(hi)) << feature << " at " << w.x << "," << w.y;
        while (std::nextafter(lo, hi) != hi) {
          const float mid = lo / 2 + hi / 2;
          (passes(mid) ? lo : hi) = mid == lo ? std::nextafter(lo, hi) : mid;
        }
        float threshold = lo;
        for (int k = 0; k < 3; ++k) threshold = std::nextafter(threshold, -100.0f);
        for (int k = 0; k < 7; ++k, threshold = std::nextafter(threshold, 100.0f)) {
          LoadedCascade loaded = cascade(threshold);
          HidBuffer hid(loaded.get());
          for (double step : {1.2, 1.1}) {
            std::vector<std::vector<CvAvgComp>> found;
            for (const ScanKind& kind : kScans) {
              Storage storage;
              found.push_back(Faces(DetectWith(kind, img.get(), hid.get(), storage.p, step, 0, 10000)));
            }
            for (std::size_t m = 1; m < std::size(kScans); ++m) {
              ASSERT_EQ(found[0].size(), found[m].size())
                  << kScans[m].name << ": " << feature << " stage " << at << " window " << w.x << "," << w.y
                  << " threshold " << threshold << " step " << step;
              for (std::size_t i = 0; i < found[0].size(); ++i) {
                const CvRect &a = found[0][i].rect, &b = found[m][i].rect;
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width)
                    << kScans[m].name << ": " << feature << " stage " << at << " threshold " << threshold
                    << " raw window " << i;
              }
            }
          }
        }
      }
    }
  }
  cvReleaseMat(&sum);
  cvReleaseMat(&sqsum);
}

// The eight-wide scan scales only the stumps it reaches, in its own records: after a detection
// the cascade must still hold what the window-by-window scan leaves in it (every feature at the
// last window size), for pictures whose last size is scanned either way.
TEST(Scan, EightWideScanLeavesTheCascadeAsTheWindowByWindowScanDoes) {
  if (!EightWideScanAvailable()) {
    GTEST_SKIP() << "no eight-wide scan on this processor";
  }
  LoadedCascade builtin = LoadBuiltin(true);
  struct Case {
    const char* name;
    Image image;
    double step;
  };
  Case cases[] = {
      {"face", SyntheticFace(237, 171, 70, 80, 90), 1.2},
      {"texture, step 1.1", RandomGrey(171, 133, 8), 1.1},
      {"small", RandomGrey(41, 37, 3), 1.2},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<unsigned char>> after;
    for (bool eightWide : {false, true}) {
      HidBuffer hid(builtin.get());
      SetEightWideScan(eightWide);
      Storage storage;
      cvDetectFaces(c.image.get(), hid.get(), storage.p, c.step, 2, 0, 10000);
      const auto* bytes = reinterpret_cast<const unsigned char*>(hid.get());
      // The records after the header, and the header's scale and window corners.
      std::vector<unsigned char> kept(bytes + kHidHeaderSize, bytes + hid.size());
      const CvHidHaarClassifierCascade* h = hid.get();
      const double header[] = {h->scale, h->inv_window_area, double(h->real_window_size.width), double(h->p0),
                               double(h->p3), double(h->pq0), double(h->pq3)};
      kept.insert(kept.end(), reinterpret_cast<const unsigned char*>(header),
                  reinterpret_cast<const unsigned char*>(header + 7));
      after.push_back(kept);
    }
    SetEightWideScan(true);
    EXPECT_TRUE(after[0] == after[1]) << c.name;
  }
}
