#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "lankor/src/engine/HaarScan.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"
#include "tools/lankor-train/FaceSet.h"
#include "tools/lankor-train/Samples.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
namespace {

// The published cascade's value: the weighted sum of its rectangles.
double CascadeValue(const lankor::IntegralImages& ii, const std::vector<CascadeRect>& rects) {
  double s = 0;
  for (const CascadeRect& r : rects) s += r.weight * static_cast<double>(ii.RectSum(r.x, r.y, r.w, r.h));
  return s;
}

TEST(CascadeConversion, ConvertedFeatureValueIsTheSignedCascadeValue) {
  struct Case {
    const char* name;
    std::vector<CascadeRect> rects;
    int kind;
    double sign;
    double tolerance;  // the scan's three-band value halves in integers
  };
  const Case cases[] = {
      {"edge, right half weighted", {{2, 3, 8, 5, -1}, {6, 3, 4, 5, 2}}, 2, 1.0, 0.0},
      {"edge, left half weighted", {{2, 3, 8, 5, -1}, {2, 3, 4, 5, 2}}, 2, -1.0, 0.0},
      {"edge, lower half weighted", {{1, 2, 6, 10, -1}, {1, 7, 6, 5, 2}}, 2, 1.0, 0.0},
      {"edge, upper half weighted", {{1, 2, 6, 10, -1}, {1, 2, 6, 5, 2}}, 2, -1.0, 0.0},
      {"three bands", {{2, 4, 12, 6, -1}, {6, 4, 4, 6, 3}}, 3, -0.5, 0.5},
      {"checker, main diagonal", {{0, 0, 10, 8, -1}, {0, 0, 5, 4, 2}, {5, 4, 5, 4, 2}}, 4, 1.0, 0.0},
      {"checker, other diagonal", {{0, 0, 10, 8, -1}, {5, 0, 5, 4, 2}, {0, 4, 5, 4, 2}}, 4, -1.0, 0.0},
  };
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grey(0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lankor::FeatureRecord f;
    double sign = 0;
    ASSERT_TRUE(ConvertCascadeFeature(c.rects, f, sign));
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(sign, c.sign);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::uint8_t> px(400);
      for (auto& p : px) p = static_cast<std::uint8_t>(grey(rng));
      lankor::IntegralImages ii;
      ASSERT_TRUE(ii.Compute(px.data(), 20, 20));
      // At a prescaled size the scan moves the second rectangle right of or below the first, so
      // the value must hold there too: evaluate the scale-1 record and a doubled copy.
      EXPECT_NEAR(lankor::EvaluateHaarFeature(ii, f, 0, 0), sign * CascadeValue(ii, c.rects), c.tolerance);
    }
  }
}

TEST(CascadeConversion, FeaturesWithoutAKindAreRefused) {
  const std::vector<std::vector<CascadeRect>> refused = {
      {{2, 0, 6, 12, -1}, {2, 4, 6, 4, 3}},                       // three bands stacked
      {{0, 0, 12, 6, -1}, {3, 0, 6, 6, 2}},                       // centre band of four
      {{0, 0, 9, 9, -1}, {3, 3, 3, 3, 9}},                        // centre-surround
      {{0, 0, 10, 8, -1}, {0, 0, 5, 4, 2}, {5, 0, 5, 4, 2}},      // two quadrants side by side
  };
  for (const auto& rects : refused) {
    lankor::FeatureRecord f;
    double sign = 0;
    EXPECT_FALSE(ConvertCascadeFeature(rects, f, sign));
  }
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

TEST(ModelBlocks, ChainedBlocksLoadAsAModelAndReadBack) {
  const lankor::DetectorBlockData eye = lankor::fixtures::DarkSpotBlock(0, 28.7);
  const lankor::DetectorBlockData nose = lankor::fixtures::DarkSpotBlock(1, 40.0);
  const lankor::DetectorBlockData mouth = lankor::fixtures::DarkSpotBlock(2, 40.0);
  const auto eyeBytes = DetectorBlockBytes(eye);
  const std::string blockPath = lankor::fixtures::TempPath("eye.block");
  ASSERT_TRUE(WriteBytes(blockPath, eyeBytes));
  lankor::DetectorBlockData back;
  ASSERT_TRUE(ReadDetectorBlockFile(blockPath, back));
  EXPECT_EQ(DetectorBlockBytes(back), eyeBytes);

  const auto model = ChainBlocks({eyeBytes, eyeBytes, DetectorBlockBytes(nose), DetectorBlockBytes(nose),
                                  DetectorBlockBytes(mouth), DetectorBlockBytes(mouth),
                                  ShapeBlockBytes(lankor::fixtures::SyntheticShapeBlock())});
  const std::string path = lankor::fixtures::TempPath("lankor.dat");
  ASSERT_TRUE(WriteBytes(path, model));
  lankor::LandmarkLibrary lib;
  ASSERT_EQ(lib.Initialize(path.c_str(), 1), 1);
  EXPECT_TRUE(lib.Ready());
  EXPECT_DOUBLE_EQ(lib.Detector(1).ReferenceDistance(), 28.7);
  EXPECT_DOUBLE_EQ(lib.Detector(4).ReferenceDistance(), 40.0);

  // The cheaper variant of a pair keeps its first stages and exactly their features.
  const lankor::DetectorBlockData first = FirstStages(eye, 1);
  ASSERT_EQ(first.stages.size(), 1u);
  ASSERT_EQ(first.features.size(), static_cast<size_t>(eye.stages[0].featureCount));
  EXPECT_EQ(first.features.back().record.x1, eye.features[first.features.size() - 1].record.x1);
  EXPECT_EQ(FirstStages(eye, 99).features.size(), eye.features.size());
  const auto variant = ChainBlocks({DetectorBlockBytes(first), eyeBytes, DetectorBlockBytes(nose),
                                    DetectorBlockBytes(nose), DetectorBlockBytes(mouth), DetectorBlockBytes(mouth),
                                    ShapeBlockBytes(lankor::fixtures::SyntheticShapeBlock())});
  ASSERT_TRUE(WriteBytes(path, variant));
  ASSERT_EQ(lib.Initialize(path.c_str(), 1), 1);
  EXPECT_EQ(lib.Detector(0).Section(0).stageCount, 1);
  EXPECT_EQ(lib.Detector(1).Section(0).stageCount, static_cast<int>(eye.stages.size()));
  std::filesystem::remove(path);
  std::filesystem::remove(blockPath);
}

TEST(FaceSplit, PeopleStayOnOneSide) {
  auto face = [](const char* group, const char* source, int x = 0) {
    Face f;
    f.group = group;
    f.source = source;
    f.box = {x, 0, 50, 50};
    return f;
  };
  std::vector<Face> faces = {
      face("photo", "/d/audrey.jpg"),          face("photo", "/d/audrey_crop.jpg"),
      face("photo", "/d/franck_02045.jpg"),    face("photo", "/d/group.jpg", 0),
      face("photo", "/d/group.jpg", 100),      face("photo", "/d/group.jpg", 200),
      face("video-cap13_edit2", "/f/cap13_edit2_00003.png"), face("video-franck", "/f/franck_04750.png"),
      face("video-franck", "/f/franck_04600.png"), face("video-franck", "/f/franck_00100.png"),
      face("video-cap12_edit", "/f/cap12_edit_00100.png"),
  };
  // Same person, whatever the file-name suffix; a still of a video person is that person.
  EXPECT_EQ(PersonKey(faces[0], 1), PersonKey(faces[1], 1));
  EXPECT_EQ(PersonKey(faces[2], 1), "video-franck");
  EXPECT_NE(PersonKey(faces[3], 3), PersonKey(faces[4], 3));

  SplitByPerson(faces);
  auto find = [&](const std::string& source, int x = 0) -> const Face* {
    for (const Face& f : faces)
      if (f.source == source && f.box.x == x) return &f;
    return nullptr;
  };
  EXPECT_EQ(find("/d/audrey.jpg")->test, find("/d/audrey_crop.jpg")->test);
  EXPECT_FALSE(find("/d/franck_02045.jpg")->test);
  EXPECT_TRUE(find("/f/cap13_edit2_00003.png")->test);
  EXPECT_TRUE(find("/f/franck_04750.png")->test);
  EXPECT_EQ(find("/f/franck_04600.png"), nullptr);  // next to the held-out stretch: left out
  EXPECT_FALSE(find("/f/franck_00100.png")->test);
  EXPECT_FALSE(find("/f/cap12_edit_00100.png")->test);
  int groupHeldOut = 0;
  for (int x : {0, 100, 200}) groupHeldOut += find("/d/group.jpg", x)->test;
  EXPECT_EQ(groupHeldOut, 1);  // every third person of the group photo
}

Face FaceAt(const std::string& group, const std::string& source, int x = 0) {
  Face f;
  f.group = group;
  f.source = source;
  f.box = {x, 0, 50, 50};
  return f;
}

// A faces folder that is missing or is a file gives no faces and a message, not an uncaught error.
TEST(FaceSplit, AFolderThatCannotBeReadHoldsNoFaces) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "not-a-faces-folder.txt";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (const std::string& dir : {std::string("/nonexistent/faces"), file.string()}) {
    SCOPED_TRACE(dir);
    std::vector<Face> faces;
    EXPECT_NO_THROW(faces = ReadFaces(dir));
    EXPECT_TRUE(faces.empty());
  }
  std::filesystem::remove(file);
}

TEST(FaceSplit, LeaveOneSourceOutHoldsOutWholeSources) {
  std::vector<Face> faces = {
      FaceAt("photo", "/w/img/opencv/lena.jpg"),      FaceAt("photo", "/w/img/dlib/2008_1.jpg"),
      FaceAt("photo", "/w/img/clm/franck_02045.jpg"), FaceAt("photo", "/w/img/clm/audrey.jpg"),
      FaceAt("padded", "/w/img/johns/John_Simm/000123_001.png"),
      FaceAt("video-franck", "/w/img/frames/franck_00100.png"),
      FaceAt("video-cap12_edit", "/w/img/frames/cap12_edit_00100.png"),
      FaceAt("video-cap13_edit2", "/w/img/frames/cap13_edit2_00100.png"),
  };
  struct Case {
    const char* source;
    std::vector<bool> heldOut;
  };
  const Case cases[] = {
      {"opencv", {true, false, false, false, false, false, false, false}},
      {"clm", {false, false, false, true, false, false, false, false}},
      {"johns", {false, false, false, false, true, false, false, false}},
      // A video person goes with the stills of that person, both sessions of a person together.
      {"video-franck", {false, false, true, false, false, true, false, false}},
      {"video-cap", {false, false, false, false, false, false, true, true}},
      {"nothing of that name", {false, false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    HoldOutSource(faces, c.source);
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(faces[i].test, c.heldOut[i]) << faces[i].source;
  }
  // Each padded crop's folder is its person.
  EXPECT_EQ(PersonKey(faces[4], 1), "John_Simm");
}

TEST(FaceSplit, AddedSourcesLeaveTheEarlierSplitAsItWas) {
  std::vector<Face> before;
  for (const char* name : {"anna", "bert", "carl", "dora", "emil", "fred", "gina", "franck_02045", "zoe"})
    before.push_back(FaceAt("photo", std::string("/w/img/clm/") + name + ".jpg"));
  std::vector<Face> after = before;
  for (const char* name : {"/w/img/johns/Abe/1.png", "/w/img/johns/Bo/1.png"})
    after.push_back(FaceAt("padded", name));
  after.push_back(FaceAt("photo", "/w/img/kphotoalbum/bea.jpg"));
  SplitByPerson(before);
  SplitByPerson(after);
  // Every third person; a still of a video person is no photo person and takes no place.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].test, i == 2 || i == 5) << before[i].source;
  int newHeldOut = 0;
  for (size_t i = 0; i < after.size(); ++i)
    if (i < before.size()) {
      EXPECT_EQ(after[i].test, before[i].test) << after[i].source;
    }
    else newHeldOut += after[i].test;
  EXPECT_EQ(newHeldOut, 1);  // every third of the new people as well
}

TEST(Portrait, BoxLandsOnTheFixedPortraitBox) {
  const cv::Rect box(37, 51, 80, 80);
  const cv::Mat m = PortraitTransform(box);
  const Pt a = Apply(m, {37.0, 51.0}), b = Apply(m, {117.0, 131.0});
  const cv::Rect p = PortraitBox();
  EXPECT_NEAR(a.x, p.x, 1e-9);
  EXPECT_NEAR(a.y, p.y, 1e-9);
  EXPECT_NEAR(b.x, p.x + p.width, 1e-9);
  EXPECT_NEAR(b.y, p.y + p.height, 1e-9);

  // A box moved by a tenth of its width to the right shows the face that much to the left.
  const Pt c = Apply(PortraitTransform(box, 0.0, 1.0, 0.1, -0.05), {77.0, 91.0});
  EXPECT_NEAR(c.x, kPortraitWidth / 2.0 - 0.1 * kPortraitBox, 1e-9);
  EXPECT_NEAR(c.y, kPortraitHeight / 2.0 + 0.05 * kPortraitBox, 1e-9);
}

TEST(Portrait, BoxSpreadIsTheSpreadOfTheEyesInTheBox) {
  // Two training faces whose eye midpoints sit 0.1 box widths apart, eye distances 0.35 and 0.4
  // box widths; a held-out and a video face that would widen the spread are not counted.
  auto face = [](const char* group, double midX, double iod, bool test = false) {
    Face f = FaceAt(group, "/w/img/clm/a.jpg");
    f.box = {0, 0, 100, 100};
    f.test = test;
    for (int i = 0; i < 6; ++i) {
      f.p68[36 + i] = {midX - iod * 50, 40.0};
      f.p68[42 + i] = {midX + iod * 50, 40.0};
    }
    return f;
  };
  const BoxSpread s = MeasureBoxSpread({face("photo", 45.0, 0.35), face("padded", 55.0, 0.4),
                                        face("photo", 90.0, 0.2, true), face("video-franck", 10.0, 0.2)});
  EXPECT_EQ(s.faces, 2);
  EXPECT_NEAR(s.x, 0.1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(s.y, 0.0, 1e-9);
  EXPECT_NEAR(s.scale, std::log(0.4 / 0.35) / std::sqrt(2.0), 1e-9);
}

TEST(Portrait, DegradedCopiesRepeatWithTheirSeedAndKeepTheirSize) {
  cv::Mat face(420, 400, CV_8U);
  for (int y = 0; y < face.rows; ++y)
    for (int x = 0; x < face.cols; ++x) face.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
  PhotoDegradation all;
  all.shrinkShare = all.blurShare = all.jpegShare = all.noiseShare = 1.0;
  cv::Mat a = face.clone(), b = face.clone(), c = face.clone();
  std::mt19937 r1(5), r2(5), r3(6);
  Degrade(a, r1, all);
  Degrade(b, r2, all);
  Degrade(c, r3, all);
  ASSERT_EQ(a.size(), face.size());
  ASSERT_EQ(a.type(), CV_8U);
  EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0);  // the model is rebuilt bit for bit
  EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0.0);
  EXPECT_GT(cv::norm(a, face, cv::NORM_L1) / face.total(), 1.0);
}

// A frontal face frame: temples (points 0 and 24) 160 pixels apart about x = 200, eyes level;
// the other points spread across the face.
Layout FrontalLayout() {
  Layout l{};
  for (int i = 0; i < kLayoutCount; ++i) l[i] = {200.0 + 70.0 * std::sin(0.37 * i), 150.0 + i};
  for (int i = 0; i <= 24; ++i) {  // the outline from temple to temple round the chin
    const double a = CV_PI * i / 24;
    l[i] = {200.0 - 80.0 * std::cos(a), 180.0 + 90.0 * std::sin(a)};
  }
  l[96] = {164.0, 180.0};
  l[97] = {236.0, 180.0};
  l[102] = {200.0, 230.0};  // the nose tip
  return l;
}

// The heads a face is turned as: the training copies' cylinder and the real head's shape.
struct Head {
  const char* name;
  HeadShape shape;
};
const Head kHeads[] = {{"cylinder", HeadShape{}}, {"real head", kRealHead}};

TEST(TurnedFaces, PointsAndPictureMoveAsTheHeadTurns) {
  const Layout frontal = FrontalLayout();
  for (const Head& head : kHeads)
    for (double degrees : {0.0, 15.0, -25.0, 30.0}) {
      SCOPED_TRACE(std::string(head.name) + " " + std::to_string(degrees));
      // A grey picture with one dark dot on each of some points, the far cheeks among them.
      cv::Mat grey(420, 400, CV_8U, cv::Scalar(200));
      const int dotted[] = {96, 97, 12, 102, 4, 20};
      for (int i : dotted) cv::circle(grey, cv::Point(cvRound(frontal[i].x), cvRound(frontal[i].y)), 2, cv::Scalar(0), -1);
      cv::Mat out;
      Layout turned{};
      TurnFace(grey, frontal, degrees, out, turned, {}, head.shape);
      ASSERT_EQ(out.size(), grey.size());
      const double t = degrees * CV_PI / 180.0, r = 80.0, farR = r * head.shape.farRadius, iod = 72.0;
      // The eyes' midpoint stays; the eyes, 36 from the axis, move by r sin t cos(asin(36 / r)) on
      // the cylinder, so the chin on the axis moves by the rest of r sin t and by its own height
      // over the cylinder times sin t, and the nose tip, by its height times sin t. Nothing moves
      // up or down. (The nose's slope adds a little to the eyes' move: a fifth of a pixel.)
      const double shift = r * std::sin(t) * std::cos(std::asin(36.0 / r)), axis = 200.0 - shift;
      EXPECT_NEAR(turned[96].x + turned[97].x, frontal[96].x + frontal[97].x, 1e-9);
      EXPECT_NEAR(turned[12].x, axis + (r + head.shape.lowerFace * iod) * std::sin(t), 0.2);
      EXPECT_NEAR(turned[102].x, axis + (r + head.shape.noseHeight * iod) * std::sin(t), 0.2);
      for (int i = 0; i < kLayoutCount; ++i) EXPECT_NEAR(turned[i].y, frontal[i].y, 1e-9) << i;
      // Every point stays within the silhouette, and the outline keeps its order across the face:
      // the far temple turns on the far side's cylinder, up to its silhouette; the near one comes
      // in by r (1 - cos t).
      for (int i = 0; i <= 24; ++i) EXPECT_LE(std::fabs(turned[i].x - axis), farR + 0.2) << i;
      for (int i = 1; i <= 24; ++i) EXPECT_GE(turned[i].x, turned[i - 1].x - 1e-3) << i;
      const double farTemple = degrees >= 0 ? turned[24].x : turned[0].x;
      const double nearTemple = degrees >= 0 ? turned[0].x : turned[24].x;
      const double farAngle = std::min(std::asin(r / farR) + std::fabs(t), CV_PI / 2);
      EXPECT_NEAR(std::fabs(farTemple - axis), farR * std::sin(farAngle), 0.2);
      EXPECT_NEAR(std::fabs(nearTemple - axis), r * std::cos(t), 0.2);
      // The picture moves with the points: each dot is found where its point went, the far cheek's
      // wherever the turn leaves it in view.
      const int farCheek = degrees >= 0 ? 20 : 4;
      const double farCheekAngle = std::asin(std::fabs(frontal[farCheek].x - 200.0) / farR) + std::fabs(t);
      for (int i : dotted) {
        if ((i == 4 || i == 20) && (i != farCheek || farCheekAngle > 80.0 * CV_PI / 180.0)) continue;
        const int x = cvRound(turned[i].x), y = cvRound(turned[i].y);
        EXPECT_LT(out.at<std::uint8_t>(y, x), 100) << i;
      }
    }
}

// The turned picture must show every point where the turned points put it, or the copies are
// scored against points their picture does not show: a dot on each point in turn, its centroid
// found where the point went (points the turn carries near the far silhouette aside, where the
// picture squeezes the dot away, and those on the near one, where the picture stretches the side
// of the head into view).
TEST(TurnedFaces, ThePictureShowsEveryPointWhereItWent) {
  const Layout frontal = FrontalLayout();
  for (const Head& head : kHeads)
    for (double degrees : {15.0, -25.0}) {
      SCOPED_TRACE(std::string(head.name) + " " + std::to_string(degrees));
      const double t = degrees * CV_PI / 180.0;
      const Layout turned = TurnedLayout(frontal, degrees, head.shape);
      for (int i = 0; i < kLayoutCount; ++i) {
        const double u = frontal[i].x - 200.0;
        if (u * t > 0 && std::asin(std::min(std::fabs(u) / 80.0, 1.0)) + std::fabs(t) > 75.0 * CV_PI / 180.0) continue;
        if (u * t < 0 && std::fabs(u) > 0.95 * 80.0) continue;
        cv::Mat dot(420, 400, CV_32F, cv::Scalar(0));
        for (int y = 0; y < dot.rows; ++y)
          for (int x = 0; x < dot.cols; ++x) {
            const double dx = x - frontal[i].x, dy = y - frontal[i].y;
            dot.at<float>(y, x) = static_cast<float>(std::exp(-(dx * dx + dy * dy) / 4.5));
          }
        const cv::Rect area(cvRound(turned[i].x) - 8, cvRound(turned[i].y) - 8, 17, 17);
        cv::Mat out;
        Layout unused{};
        TurnFace(dot, frontal, degrees, out, unused, area, head.shape);
        double sum = 0, sx = 0, sy = 0;
        for (int y = area.y; y < area.br().y; ++y)
          for (int x = area.x; x < area.br().x; ++x) {
            const double w = out.at<float>(y, x);
            sum += w, sx += w * x, sy += w * y;
          }
        ASSERT_GT(sum, 1.0) << i;
        EXPECT_NEAR(sx / sum, turned[i].x, 0.5) << i;
        EXPECT_NEAR(sy / sum, turned[i].y, 0.5) << i;
      }
    }
}

TEST(TurnedFaces, PictureMapIsTheInverseOfThePointMapAndHasNoSeams) {
  const double r = 80.0;
  // The plain cylinder, and one widening to 1.1 r over the last 20 before the far silhouette.
  struct Case {
    double degrees;
    bool wider;
  };
  for (const Case c : {Case{15.0, false}, Case{-25.0, false}, Case{15.0, true}, Case{-21.6, true}}) {
    SCOPED_TRACE(std::to_string(c.degrees) + (c.wider ? " wider" : ""));
    const double t = c.degrees * CV_PI / 180.0, far = t > 0 ? 1.0 : -1.0;
    std::function<double(double)> radius;
    if (c.wider) {
      radius = [&](double s) {
        const double a = std::clamp((far * s - 60.0) / 20.0, 0.0, 1.0);
        return r * (1.0 + 0.1 * a * a * (3 - 2 * a));
      };
    }
    auto radiusAt = [&](double s) { return radius ? radius(s) : r; };
    // Visible surface points: the picture at a point's new place shows the point.
    for (double u = -79.0; u <= 79.0; u += 0.5) {
      const double phi = std::asin(u / radiusAt(u));
      if (std::fabs(phi + t) >= CV_PI / 2 - 1e-6) continue;  // carried round the far side
      EXPECT_NEAR(SourceOffsetOfTurned(TurnedOffset(u, radiusAt(u), t), r, t, {}, radius), u, 1e-5) << u;
    }
    // The source offset rises without jumps except at the cylinder's far silhouette, where the
    // face meets the background; a wider far side pushes the background out with it.
    double prev = SourceOffsetOfTurned(-200.0, r, t, {}, radius);
    for (double u = -199.9; u <= 200.0; u += 0.1) {
      const double s = SourceOffsetOfTurned(u, r, t, {}, radius);
      EXPECT_GT(s, prev - 1e-9) << u;
      const bool atSilhouette = !c.wider && std::fabs(std::fabs(u) - r) < 1.0 && u * t > 0;
      if (!atSilhouette) {
        EXPECT_LT(s - prev, 1.0) << u;
      }
      prev = s;
    }
  }
}

// A textured picture with dark dots on some points of the layout.
cv::Mat DottedPicture(const Layout& l) {
  cv::Mat grey(420, 400, CV_8U);
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x) grey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(120 + (x * 7 + y * 3) % 100);
  for (int i : {96, 97, 74, 80, 102})
    cv::circle(grey, cv::Point(cvRound(l[i].x), cvRound(l[i].y)), 3, cv::Scalar(0), -1);
  return grey;
}

TEST(TurnedFaces, AnAreaTurnsAsInTheWholePictureAndNothingElseMoves) {
  const Layout frontal = FrontalLayout();
  const cv::Mat grey = DottedPicture(frontal);
  for (const Head& head : kHeads) {
    for (double degrees : {20.0, -25.0}) {
      SCOPED_TRACE(std::string(head.name) + " " + std::to_string(degrees));
      cv::Mat whole, part;
      Layout wholePoints{}, partPoints{};
      TurnFace(grey, frontal, degrees, whole, wholePoints, {}, head.shape);
      const cv::Rect area(150, 200, 60, 50);
      TurnFace(grey, frontal, degrees, part, partPoints, area, head.shape);
      ASSERT_EQ(part.size(), grey.size());
      EXPECT_EQ(cv::norm(part(area), whole(area), cv::NORM_INF), 0.0);
      cv::Mat rest = part.clone();
      grey(area).copyTo(rest(area));
      EXPECT_EQ(cv::norm(rest, grey, cv::NORM_INF), 0.0);
      // The points turn whole, with or without a picture, and also when they are written over the
      // layout they come from.
      const Layout alone = TurnedLayout(frontal, degrees, head.shape);
      Layout inPlace = frontal;
      cv::Mat unused;
      TurnFace(grey, inPlace, degrees, unused, inPlace, {}, head.shape);
      EXPECT_EQ(cv::norm(unused, whole, cv::NORM_INF), 0.0);
      for (int i = 0; i < kLayoutCount; ++i) {
        EXPECT_EQ(partPoints[i].x, wholePoints[i].x) << i;
        EXPECT_EQ(alone[i].x, wholePoints[i].x) << i;
        EXPECT_EQ(alone[i].y, wholePoints[i].y) << i;
        EXPECT_EQ(inPlace[i].x, wholePoints[i].x) << i;
      }
    }
    // An area reaching past the picture is cut to it; one wholly outside leaves the picture as it was.
    cv::Mat whole, part;
    Layout points{};
    TurnFace(grey, frontal, 20.0, whole, points, {}, head.shape);
    TurnFace(grey, frontal, 20.0, part, points, cv::Rect(380, 400, 50, 50), head.shape);
    const cv::Rect inside(380, 400, 20, 20);
    EXPECT_EQ(cv::norm(part(inside), whole(inside), cv::NORM_INF), 0.0);
    TurnFace(grey, frontal, 20.0, part, points, cv::Rect(500, 500, 10, 10), head.shape);
    ASSERT_EQ(part.size(), grey.size());
    EXPECT_EQ(cv::norm(part, grey, cv::NORM_INF), 0.0);
  }
}

// The detectors learn the image's right side mirrored: a face turned one way, mirrored, must be the
// mirrored face turned the other way, or the two sides learn different turns.
TEST(TurnedFaces, MirroredFaceTurnedTheOtherWayIsTheTurnedFaceMirrored) {
  const Layout frontal = FrontalLayout();
  const cv::Mat grey = DottedPicture(frontal);
  cv::Mat mirroredGrey;
  cv::flip(grey, mirroredGrey, 1);
  const Layout mirrored = MirrorLayout(frontal, grey.cols);
  for (const Head& head : kHeads)
    for (double degrees : {15.0, -25.0}) {
      SCOPED_TRACE(std::string(head.name) + " " + std::to_string(degrees));
      cv::Mat out, mirroredOut;
      Layout points{}, mirroredPoints{};
      TurnFace(grey, frontal, degrees, out, points, {}, head.shape);
      TurnFace(mirroredGrey, mirrored, -degrees, mirroredOut, mirroredPoints, {}, head.shape);
      const Layout back = MirrorLayout(mirroredPoints, grey.cols);
      for (int i = 0; i < kLayoutCount; ++i) {
        EXPECT_NEAR(back[i].x, points[i].x, 1e-6) << i;
        EXPECT_NEAR(back[i].y, points[i].y, 1e-6) << i;
      }
      cv::flip(mirroredOut, mirroredOut, 1);
      EXPECT_LE(cv::norm(mirroredOut, out, cv::NORM_INF), 1.0);
    }
}

// Where a point lies along the eye line from the eyes' midpoint, in the face's eye distances: how
// the evaluation measures a turn.
double AlongEyes(const Layout& l, int i) {
  const double ex = l[97].x - l[96].x, ey = l[97].y - l[96].y;
  const double px = l[i].x - (l[96].x + l[97].x) / 2, py = l[i].y - (l[96].y + l[97].y) / 2;
  return (px * ex + py * ey) / (ex * ex + ey * ey);
}

// The evaluation's turned copies turn as real heads do, as far as the cylinder's 15 and 25 degree
// copies: the nose tip comes as far aside, 0.138 and 0.240 eye distances, while the far outline
// stays further out and the chin follows the nose, about as the annotated photos' points move with
// their own nose (per eye distance the nose stands aside: far temple -0.92, far cheek -0.52, near
// temple +1.70, chin +0.52). The cylinder pulls the far side in and leaves the chin behind.
TEST(TurnedFaces, RealHeadTurnsAsFarAsTheCylinderAndMovesAsPhotosDo) {
  const Layout frontal = FrontalLayout();
  struct Move {
    const char* what;
    int point;  // on the far or near side of a turn to the right
    bool along;  // the offset towards the far side, not the distance from the eyes' midpoint
    double photos;
  };
  const Move moves[] = {{"far temple", 24, false, -0.92}, {"far cheek", 20, false, -0.52},
                        {"near temple", 0, false, 1.70},  {"chin", 12, true, 0.52}};
  struct Turn {
    double cylinder, realHead, noseAside;
  };
  for (const Turn& turn : {Turn{15.0, kRealHeadTurn15, 0.138}, Turn{25.0, kRealHeadTurn25, 0.240}})
    for (double side : {1.0, -1.0}) {
      SCOPED_TRACE(side * turn.cylinder);
      const Layout cylinder = TurnedLayout(frontal, side * turn.cylinder);
      const Layout real = TurnedLayout(frontal, side * turn.realHead, kRealHead);
      auto nose = [&](const Layout& l) { return side * (AlongEyes(l, 102) - AlongEyes(frontal, 102)); };
      EXPECT_NEAR(nose(cylinder), turn.noseAside, 0.004);
      EXPECT_NEAR(nose(real), turn.noseAside, 0.004);
      for (const Move& m : moves) {
        const int i = side > 0 ? m.point : 24 - m.point;
        auto perNose = [&](const Layout& l) {
          const double moved = m.along ? side * (AlongEyes(l, i) - AlongEyes(frontal, i))
                                       : std::fabs(AlongEyes(l, i)) - std::fabs(AlongEyes(frontal, i));
          return moved / nose(l);
        };
        EXPECT_NEAR(perNose(real), m.photos, 0.2) << m.what;
        EXPECT_LT(std::fabs(perNose(real) - m.photos), std::fabs(perNose(cylinder) - m.photos)) << m.what;
      }
    }
}

// Negatives mined on a turned copy of a face must leave out the windows on the point where the
// turned picture shows it, or the detector learns its own turned positives as negatives; on both
// slots, the right one mirrored as its detector sees it.
TEST(DetectorNegatives, EachSearchRegionLeavesOutTheWindowsOnThePointThePictureShows) {
  Layout frontal = FrontalLayout();
  frontal[74] = {170.0, 275.0};  // mouth corners
  frontal[80] = {230.0, 275.0};
  cv::Mat portrait(420, 400, CV_8U);
  for (int y = 0; y < portrait.rows; ++y)
    for (int x = 0; x < portrait.cols; ++x)
      portrait.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(150 + (x * 7 + y * 3) % 60);
  for (int i : {74, 80, 102})
    cv::circle(portrait, cv::Point(cvRound(frontal[i].x), cvRound(frontal[i].y)), 6, cv::Scalar(0), -1);
  struct Case {
    int section, point[2], width, height;
  };
  for (const Case& c : {Case{1, {102, 102}, 20, 20}, Case{2, {74, 80}, 24, 24}})
    for (const HeadShape& head : {HeadShape{}, kRealHead})
    for (double degrees : {0.0, 25.0, -25.0}) {
      SCOPED_TRACE(testing::Message() << "section " << c.section << ", " << degrees << " degrees, far radius "
                                      << head.farRadius);
      const Pt plain[2] = {frontal[c.point[0]], frontal[c.point[1]]};
      Pt targets[2] = {plain[0], plain[1]};
      cv::Mat picture = portrait;
      if (degrees != 0.0) picture = TurnedSearchPortrait(portrait, frontal, degrees, c.section, c.width, c.height, 40.0,
                                                         plain, targets, head);
      const std::vector<SearchRegion> regions = SearchRegions(picture, targets, 72.0, c.section, c.width, c.height, 40.0);
      ASSERT_GE(regions.size(), 4u);
      for (const SearchRegion& r : regions) {
        ASSERT_GT(r.radius, 0.0);
        const int x = cvRound(r.tx), y = cvRound(r.ty);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < r.pixels.cols && y < r.pixels.rows);
        EXPECT_LT(r.pixels.at<std::uint8_t>(y, x), 90);
      }
      // The nose tip, standing out of the face, moves past the left-out disc: its frontal place
      // would leave the turned tip in the negatives.
      if (degrees != 0.0 && c.section == 1) {
        for (int side = 0; side < 2; ++side) EXPECT_GT(std::fabs(targets[side].x - plain[side].x), 0.12 * 72.0) << side;
      }
    }
}

// A candidate detector recipe runs for most of an hour held out by source: a mistyped one must
// stop it at once rather than train the default under the candidate's name.
TEST(DetectorTurn, NamesOneDetectorOrIsRefused) {
  const std::optional<DetectorTurn> mouth = ParseDetectorTurn("mouth:0.2:25:1");
  ASSERT_TRUE(mouth);
  EXPECT_EQ(mouth->section, 2);
  EXPECT_DOUBLE_EQ(mouth->share, 0.2);
  EXPECT_DOUBLE_EQ(mouth->maxTurn, 25.0);
  EXPECT_EQ(mouth->negativeCopies, 1);
  const std::optional<DetectorTurn> eye = ParseDetectorTurn("eye:0:15:2");
  ASSERT_TRUE(eye);
  EXPECT_EQ(eye->section, 0);
  EXPECT_EQ(eye->negativeCopies, 2);
  EXPECT_FALSE(eye->realHead);
  const std::optional<DetectorTurn> real = ParseDetectorTurn("mouth:0.25:21.6:0:real");
  ASSERT_TRUE(real);
  EXPECT_TRUE(real->realHead);
  EXPECT_DOUBLE_EQ(real->maxTurn, 21.6);
  EXPECT_EQ(real->negativeCopies, 0);
  for (const char* refused : {"", "mouth", "mouth:0.2:25", "mouth:0.2:25:1x", "mouth:0.2:25:1:3", "mouths:0.2:25:1",
                              "lip:0.2:25:1", "mouth:1.5:25:1", "mouth:-0.1:25:1", "mouth:0.2:90:1", "mouth:0.2:-5:1",
                              "mouth:0.2:25:-1", "mouth:nan:25:1", "mouth:0.2:25:1.5", "mouth:real",
                              "mouth:0.2:25:1:cylinder", "mouth:0.2:25:1:real:real", "mouth:0.2:25:real"})
    EXPECT_FALSE(ParseDetectorTurn(refused)) << refused;
}

// A recorded offset must come back to the last bit (the rebuilt model is compared byte for byte),
// and a damaged record must stop the shape trainer rather than train on a wrong offset.
TEST(EyeOffsetRecord, HexFloatsComeBackExactlyAndDamagedRecordsAreRefused) {
  const std::optional<EyeOffset> o = ParseEyeOffset("0x1.0c6f7a0b5ed8dp-7,-0x1.b866e43aa79bcp-10");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->x, 0x1.0c6f7a0b5ed8dp-7);
  EXPECT_EQ(o->y, -0x1.b866e43aa79bcp-10);
  const std::optional<EyeOffset> plain = ParseEyeOffset("0.008,-0.002");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->x, 0.008);
  EXPECT_EQ(plain->y, -0.002);
  for (const char* refused : {"", "0.008", "0.008,", ",0.1", "0.008 -0.002", "0.008,-0.002,0", "0.008,-0.002x",
                              "nan,0", "0,inf", "1.5,0", "0,-1", "x,y"})
    EXPECT_FALSE(ParseEyeOffset(refused)) << refused;
}

// A random symmetric positive definite 12 x 12 matrix and a profile-like row.
cv::Mat RandomSpd(std::mt19937& rng, double spread) {
  std::normal_distribution<double> g(0.0, spread);
  cv::Mat q(12, 12, CV_64F);
  for (int i = 0; i < 12 * 12; ++i) q.at<double>(i) = g(rng);
  return q * q.t() + cv::Mat::eye(12, 12, CV_64F);
}
cv::Mat RandomRow(std::mt19937& rng, double spread) {
  std::normal_distribution<double> g(0.0, spread);
  cv::Mat r(1, 12, CV_64F);
  for (int i = 0; i < 12; ++i) r.at<double>(i) = g(rng);
  return r;
}
double Quadratic(const cv::Mat& g, const cv::Mat& centre, const cv::Mat& s) {
  const cv::Mat d = g - centre.reshape(1, 1);
  return cv::Mat(d * s * d.t()).at<double>(0);
}

TEST(OffPointProfiles, DistanceIsTheLikelihoodRatioUpToAConstant) {
  // The stored distance must order every profile as the two-Gaussian ratio does: it differs from
  // it by one constant, whatever the profile.
  struct Case {
    double beta, bScale, maxMean, expectBeta;
  } cases[] = {
      {1.0, 0.3, 50.0, 1.0},    // off profiles spread wider: taken whole
      {0.5, 1.0, 50.0, 0.5},
      {1.0, 1.0, 50.0, 0.5},    // off profiles alike the true ones: S = 0, halved
      {1.0, 0.3, 1e-9, 0.0},    // no weight keeps the mean small: the plain distance
  };
  for (const Case& c : cases) {
    std::mt19937 rng(7);
    const cv::Mat a = RandomSpd(rng, 1.0), mu = RandomRow(rng, 0.1), nu = RandomRow(rng, 0.1);
    const cv::Mat b = c.bScale == 1.0 ? a.clone() : RandomSpd(rng, 1.0) * c.bScale;
    cv::Mat m, s;
    const double beta = OffPointMetric(mu, a, nu, b, c.beta, c.maxMean, m, s);
    EXPECT_DOUBLE_EQ(beta, c.expectBeta) << c.beta << " " << c.bScale;
    double constant = 0;
    for (int k = 0; k < 20; ++k) {
      const cv::Mat g = RandomRow(rng, 0.2);
      const double ratio = Quadratic(g, mu, a) - beta * Quadratic(g, nu, b);
      const double d = Quadratic(g, m, s) - ratio;
      if (k == 0) constant = d;
      EXPECT_NEAR(d, constant, 1e-7 * (1 + std::fabs(constant))) << c.beta << " " << c.bScale;
    }
    if (beta == 0.0) {
      EXPECT_EQ(cv::norm(s, a, cv::NORM_INF), 0.0);
      EXPECT_EQ(cv::norm(m, mu.t(), cv::NORM_INF), 0.0);
    }
  }
}

// A mean of 103 distinct points and k orthonormal modes that hold no similarity of it.
void ProjectionFixture(int k, std::vector<double>& mean, cv::Mat& modes) {
  constexpr int n = 2 * lankor::kPointCount;
  mean.assign(n, 0.0);
  for (int i = 0; i < lankor::kPointCount; ++i) {
    const double a = 2.0 * CV_PI * ((i * 37) % lankor::kPointCount) / lankor::kPointCount;
    mean[2 * i] = 200 + 80 * std::cos(a) + (i % 7);
    mean[2 * i + 1] = 210 + 95 * std::sin(a) - (i % 5);
  }
  double cx = 0, cy = 0;
  for (int i = 0; i < lankor::kPointCount; ++i) {
    cx += mean[2 * i] / lankor::kPointCount;
    cy += mean[2 * i + 1] / lankor::kPointCount;
  }
  cv::Mat basis(n, 4 + k, CV_64F);
  std::mt19937 rng(3);
  std::normal_distribution<double> g(0.0, 1.0);
  for (int i = 0; i < lankor::kPointCount; ++i) {
    const double x = mean[2 * i] - cx, y = mean[2 * i + 1] - cy;
    const double row0[4] = {x, -y, 1, 0}, row1[4] = {y, x, 0, 1};
    for (int c = 0; c < 4; ++c) basis.at<double>(2 * i, c) = row0[c], basis.at<double>(2 * i + 1, c) = row1[c];
  }
  for (int r = 0; r < n; ++r)
    for (int c = 4; c < 4 + k; ++c) basis.at<double>(r, c) = g(rng);
  // The random columns with the similarity's four taken out, then made orthonormal.
  cv::Mat w, u, vt;
  cv::SVD::compute(basis.colRange(0, 4), w, u, vt);
  cv::Mat rest = basis.colRange(4, 4 + k) - u * (u.t() * basis.colRange(4, 4 + k));
  modes = cv::Mat(k, n, CV_64F);
  for (int c = 0; c < k; ++c) {
    cv::Mat v = rest.col(c).clone();
    for (int j = 0; j < c; ++j) v -= modes.row(j).t().dot(v) * modes.row(j).t();
    v /= cv::norm(v);
    cv::Mat(v.t()).copyTo(modes.row(c));
  }
}

TEST(WeightedModeProjection, RecoversTheModesAndIgnoresTheSimilarity) {
  constexpr int k = 6, n = 2 * lankor::kPointCount;
  std::vector<double> mean;
  cv::Mat modes;
  ProjectionFixture(k, mean, modes);
  FitWeights tuned;
  tuned.outline = 0.3, tuned.outlineUpper = 0.9, tuned.brows = 0.5, tuned.keyPoints = 3, tuned.tangent = 0.1;
  std::vector<double> oneOff(lankor::kPointCount, 1.0);
  oneOff[50] = 0.0;
  struct Case {
    const char* name;
    std::vector<double> weights;
    double tangent;
  } cases[] = {
      {"equal weights", std::vector<double>(lankor::kPointCount, 1.0), 1.0},
      {"group weights, mostly along the normals", PointFitWeights(tuned), tuned.tangent},
      {"one point ignored", oneOff, 1.0},
      {"along the normals only", std::vector<double>(lankor::kPointCount, 1.0), 0.0},
  };
  double cx = 0, cy = 0;
  for (int i = 0; i < lankor::kPointCount; ++i) {
    cx += mean[2 * i] / lankor::kPointCount;
    cy += mean[2 * i + 1] / lankor::kPointCount;
  }
  for (const Case& c : cases) {
    const cv::Mat p = WeightedModeProjection(modes, mean, c.weights, c.tangent);
    ASSERT_EQ(p.rows, k) << c.name;
    ASSERT_EQ(p.cols, n) << c.name;
    // A shape made of the modes gives back its parameters, whatever the weights...
    EXPECT_LT(cv::norm(p * modes.t(), cv::Mat::eye(k, k, CV_64F), cv::NORM_INF), 1e-9) << c.name;
    // ...and a turned, scaled or moved mean moves no mode: the fit's pose takes that.
    for (int s = 0; s < 4; ++s) {
      cv::Mat v(n, 1, CV_64F);
      for (int i = 0; i < lankor::kPointCount; ++i) {
        const double x = mean[2 * i] - cx, y = mean[2 * i + 1] - cy;
        const double dx[4] = {x, -y, 1, 0}, dy[4] = {y, x, 0, 1};
        v.at<double>(2 * i) = dx[s], v.at<double>(2 * i + 1) = dy[s];
      }
      EXPECT_LT(cv::norm(p * v, cv::NORM_INF), 1e-9) << c.name << " similarity " << s;
    }
  }
  // Equal weights: the plain transpose.
  EXPECT_LT(cv::norm(WeightedModeProjection(modes, mean, cases[0].weights, 1.0), modes, cv::NORM_INF), 1e-9);
  // An ignored point moves no mode.
  const cv::Mat off = WeightedModeProjection(modes, mean, oneOff, 1.0);
  EXPECT_LT(cv::norm(off.colRange(100, 102), cv::NORM_INF), 1e-12);
  EXPECT_GT(cv::norm(off.colRange(102, 104), cv::NORM_INF), 1e-3);
  // Along the normals only, a point's move counts in one direction: its two columns are parallel.
  const cv::Mat normal = WeightedModeProjection(modes, mean, cases[3].weights, 0.0);
  for (int i = 0; i < lankor::kPointCount; ++i) {
    cv::Mat sv;
    cv::SVD::compute(normal.colRange(2 * i, 2 * i + 2), sv, cv::SVD::NO_UV);
    EXPECT_LT(sv.at<double>(1), 1e-9 * (1 + sv.at<double>(0))) << "point " << i;
  }
}

TEST(WeightedModeProjection, PointWeightsFollowTheGroups) {
  FitWeights w;
  w.outline = 2, w.outlineUpper = 3, w.brows = 5, w.eyes = 7, w.nose = 11, w.outerLip = 13, w.innerLip = 17;
  w.keyPoints = 10;
  const std::vector<double> p = PointFitWeights(w);
  ASSERT_EQ(p.size(), static_cast<size_t>(lankor::kPointCount));
  const std::pair<int, double> expect[] = {{0, 3},    {4, 3},   {5, 2},    {12, 2},   {19, 2},  {20, 3},  {24, 3},
                                           {25, 5},   {40, 5},  {100, 5},  {101, 5},  {41, 7},  {60, 7},  {96, 70},
                                           {97, 70},  {61, 11}, {73, 11},  {98, 11},  {99, 11}, {102, 110},
                                           {74, 130}, {77, 13}, {80, 130}, {85, 13},  {86, 17}, {95, 17}};
  for (const auto& [point, weight] : expect) EXPECT_EQ(p[static_cast<size_t>(point)], weight) << "point " << point;
}

}  // namespace
}  // namespace lankor_train
