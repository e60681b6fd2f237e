#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TestSupport.h"
#include "visorel/src/DetectFaces.h"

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
