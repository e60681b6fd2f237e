// The boosted window scan: window sizes, grid steps, prescaled features, feature values against a
// slow reference, integral-image overflow, the cascade with its fall-back, and the centre votes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include "lankor/src/engine/Alerts.h"
#include "lankor/src/engine/HaarScan.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

std::vector<std::uint8_t> RandomCrop(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> crop(static_cast<size_t>(w) * h);
  for (auto& v : crop) v = static_cast<std::uint8_t>(rng() & 0xFF);
  return crop;
}

SectionModel Section(const DetectorBlockData& block) {
  ModelFileWriter w;
  w.AddDetectorBlock(block);
  std::int64_t offset = 0;
  SectionModel s;
  EXPECT_TRUE(ReadDetectorBlock({w.Bytes().data(), w.Bytes().size()}, offset, block.section, s));
  return s;
}

// Stage 0 takes every window, stage 1 none: the scan always ends in its dense fall-back.
SectionModel PassThenFail(int window) {
  DetectorBlockData b;
  b.windowWidth = window;
  b.windowHeight = window;
  b.stages = {{0, 0.0}, {0, 1.0}};
  return Section(b);
}

TEST(HaarScanTest, WindowSizesOfTheTwelveScales) {
  const WindowSizes s = ComputeWindowSizes(20, 24);
  const std::array<int, 12> widths = {20, 25, 32, 39, 49, 61, 77, 96, 120, 149, 187, 233};
  EXPECT_EQ(s.width, widths);
  EXPECT_EQ(s.height[0], 24);
  EXPECT_EQ(s.height[1], 30);
  EXPECT_EQ(s.height[11], 280);  // trunc(24 * 11.6415 + 0.9)
}

TEST(HaarScanTest, GridStepGrowsWithTheScale) {
  for (int s = 0; s <= 8; ++s) EXPECT_EQ(GridStep(s, 1.0 - 0.95), 0) << s;
  for (int s = 9; s <= 11; ++s) EXPECT_EQ(GridStep(s, 1.0 - 0.95), 1) << s;
  for (int s = 0; s < 12; ++s) EXPECT_EQ(GridStep(s, 0.0), 0);
  // Factors that would stop the grid are held at a step of one pixel.
  EXPECT_EQ(GridStep(5, -0.3), 0);
  EXPECT_EQ(GridStep(5, NAN), 0);
  EXPECT_EQ(GridStep(3, 1.0), 5);  // trunc(1.953125 * 3)
}

TEST(HaarScanTest, PrescalingRoundsSizesAndPlacesTheSecondRectangle) {
  DetectorBlockData b;
  b.stages = {{5, 0.0}};
  auto feature = [](int kind, int x1, int y1, int x2, int y2, int w, int h, int transposed) {
    FeatureData f;
    f.record = {};
    f.record.kind = kind;
    f.record.x1 = x1;
    f.record.y1 = y1;
    f.record.x2 = x2;
    f.record.y2 = y2;
    f.record.w = w;
    f.record.h = h;
    f.record.transposed = transposed;
    f.record.threshold = 1.0f;
    return f;
  };
  b.features = {feature(3, 2, 3, 0, 0, 10, 4, 0),   // kind 3, width 10
                feature(2, 2, 2, 2, 5, 5, 3, 0),    // second below (same x)
                feature(2, 2, 2, 7, 2, 5, 3, 0),    // second right (same y)
                feature(4, 1, 1, 0, 0, 5, 7, 0),    // checker, odd sizes
                feature(2, 4, 6, 0, 0, 8, 2, 1)};   // transposed: shares the first one's centre
  const SectionModel s = Section(b);
  const FeatureRecord* one = s.Block(1);
  EXPECT_EQ(one[0].w, 12);  // sc(10) = 13, trunc(13 / 3) * 3
  EXPECT_EQ(one[0].h, 5);
  EXPECT_FLOAT_EQ(one[0].threshold, 60.0f / 40.0f);
  EXPECT_EQ(one[1].x2, one[1].x1);
  EXPECT_EQ(one[1].y2, one[1].y1 + one[1].h);
  EXPECT_EQ(one[1].w % 2, 0);
  EXPECT_EQ(one[2].x2, one[2].x1 + one[2].w);
  EXPECT_EQ(one[2].y2, one[2].y1);
  EXPECT_EQ(one[3].w % 2, 0);
  EXPECT_EQ(one[3].h % 2, 0);
  for (int scale = 1; scale < 12; ++scale) {
    const FeatureRecord& t = s.Block(scale)[4];
    EXPECT_EQ(t.h % 2, 0);
    // The second rectangle (h wide, w high) is centred where the first one is.
    EXPECT_EQ(2 * t.x2 + t.h, 2 * t.x1 + t.w - (t.w - t.h) % 2) << scale;
    EXPECT_EQ(2 * t.y2 + t.w, 2 * t.y1 + t.h + (t.w - t.h) % 2) << scale;
  }
}

// Slow reference: the sum of the crop pixels of a rectangle, counting only pixels inside the crop.
std::int64_t SlowSum(const std::vector<std::uint8_t>& crop, int W, int H, int x, int y, int w, int h) {
  std::int64_t s = 0;
  for (int yy = std::max(y, 0); yy < std::min(y + h, H); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, W); ++xx) s += crop[static_cast<size_t>(yy) * W + xx];
  return s;
}

TEST(HaarScanTest, FeatureValuesMatchTheSlowReference) {
  const int W = 37, H = 29;
  const auto crop = RandomCrop(W, H, 7);
  IntegralImages ii;
  ASSERT_TRUE(ii.Compute(crop.data(), W, H));
  std::mt19937 rng(3);
  for (int n = 0; n < 300; ++n) {
    FeatureRecord f;
    f.kind = 2 + static_cast<int>(rng() % 3);
    f.x1 = static_cast<int>(rng() % 12);
    f.y1 = static_cast<int>(rng() % 12);
    f.x2 = static_cast<int>(rng() % 12);
    f.y2 = static_cast<int>(rng() % 12);
    f.w = 1 + static_cast<int>(rng() % 14);
    f.h = 1 + static_cast<int>(rng() % 14);
    f.transposed = static_cast<int>(rng() % 2);
    // Windows reach past the crop's right and bottom edges too.
    const int x = static_cast<int>(rng() % (W - 5)), y = static_cast<int>(rng() % (H - 5));
    auto R = [&](int a, int b, int w, int h) { return SlowSum(crop, W, H, x + a, y + b, w, h); };
    std::int64_t expected = 0;
    if (f.kind == 2) {
      expected = R(f.x2, f.y2, f.transposed ? f.h : f.w, f.transposed ? f.w : f.h) - R(f.x1, f.y1, f.w, f.h);
    } else if (f.kind == 3) {
      const int l = f.w / 3;
      expected = (R(f.x1, f.y1, l, f.h) + R(f.x1 + 2 * l, f.y1, f.w - 2 * l, f.h)) / 2 - R(f.x1 + l, f.y1, l, f.h);
    } else {
      const int hw = f.w / 2, hh = f.h / 2;
      expected = R(f.x1, f.y1, hw, hh) + R(f.x1 + hw, f.y1 + hh, f.w - hw, f.h - hh) -
                 R(f.x1 + hw, f.y1, f.w - hw, hh) - R(f.x1, f.y1 + hh, hw, f.h - hh);
    }
    ASSERT_EQ(EvaluateHaarFeature(ii, f, x, y), static_cast<double>(expected)) << "case " << n << " kind " << f.kind;
  }
  FeatureRecord other;
  other.kind = 9;
  EXPECT_EQ(EvaluateHaarFeature(ii, other, 0, 0), 4026531840.0);
}

// The scan's padded tables and compiled features against the clamping reads: random features of
// every kind (a transposed second rectangle may start left of or above the window), at every
// scale, on windows along all four crop edges.
TEST(HaarScanTest, CompiledStageSumsMatchTheClampingReads) {
  const int W = 61, H = 47;
  const auto crop = RandomCrop(W, H, 11);
  IntegralImages ii;
  ASSERT_TRUE(ii.Compute(crop.data(), W, H));
  std::mt19937 rng(5);
  SectionModel section;
  section.windowWidth = 16;
  section.windowHeight = 14;
  section.featureCount = 120;
  section.stageCount = 1;
  section.stageFeatureCounts = {120};
  section.stageFirstFeature = {0};
  section.stageThresholds = {0.0};
  section.features.resize(static_cast<size_t>(section.featureCount) * kScaleCount);
  for (int i = 0; i < section.featureCount; ++i) {
    FeatureRecord& f = section.features[static_cast<size_t>(i)];
    f.kind = 1 + static_cast<int>(rng() % 4);  // kind 1 reads nothing
    f.transposed = static_cast<int>(rng() % 2);
    f.w = 1 + static_cast<int>(rng() % 6);
    f.h = 1 + static_cast<int>(rng() % 6);
    f.x1 = static_cast<int>(rng() % (section.windowWidth - 12 + 1)) + 3;
    f.y1 = static_cast<int>(rng() % (section.windowHeight - 12 + 1)) + 3;
    f.x2 = static_cast<int>(rng() % 4);
    f.y2 = static_cast<int>(rng() % 4);
    f.threshold = static_cast<float>(static_cast<int>(rng() % 41) - 20) / 10.0f;
    f.polarity = static_cast<int>(rng() % 2);
    section.weights.push_back(static_cast<int>(rng() % 9) * 0.25);
  }
  PrescaleFeatures(section);
  const WindowSizes sizes = ComputeWindowSizes(section.windowWidth, section.windowHeight);
  for (int s = 0; s < kScaleCount; ++s) {
    const int ws = sizes.width[s], hs = sizes.height[s];
    if (ws > W || hs > H) continue;
    PaddedSums padded;
    ASSERT_TRUE(padded.Compute(ii, FeatureReach(section, s, ws, hs)));
    const auto compiled = CompileFeatures(section, s, padded.Stride());
    for (int y : {0, 1, (H - hs) / 2, H - hs - 1, H - hs})
      for (int x : {0, 1, (W - ws) / 2, W - ws - 1, W - ws}) {
        if (x < 0 || y < 0) continue;
        for (double variance : {6.0, 150.0, 2000.0}) {
          const size_t origin = padded.Origin(x, y);
          ASSERT_EQ(CompiledStageSum(padded, compiled.data(), compiled.data() + compiled.size(), origin, variance),
                    StageSum(ii, section, s, 0, x, y, variance))
              << "scale " << s << " at " << x << "," << y;
        }
      }
  }
}

TEST(HaarScanTest, VotesCompareSquaresWithoutARoot) {
  // v > t*sigma with sigma = 2 (variance 4).
  EXPECT_TRUE(FeatureVotes(7.0, 3.0f, 1, 4.0));
  EXPECT_FALSE(FeatureVotes(6.0, 3.0f, 1, 4.0));
  EXPECT_TRUE(FeatureVotes(-7.0, -3.0f, 0, 4.0));
  EXPECT_FALSE(FeatureVotes(-5.0, -3.0f, 0, 4.0));
  EXPECT_TRUE(FeatureVotes(-1.0, 0.5f, 0, 4.0));
}

std::vector<std::string> g_alerts;

TEST(HaarScanTest, IntegralOverflowAlertsAndStopsFilling) {
  const int W = 4096, H = 2100;  // 255 * W * H passes 2^31 in row 2056
  std::vector<std::uint8_t> crop(static_cast<size_t>(W) * H, 255);
  std::vector<std::int32_t> sums(crop.size(), 0);
  g_alerts.clear();
  SetAlertHook([](const char* text) { g_alerts.push_back(text); });
  EXPECT_FALSE(ComputeIntegralImage(crop.data(), W, H, sums.data()));
  SetAlertHook(nullptr);
  ASSERT_EQ(g_alerts.size(), 1u);
  EXPECT_EQ(g_alerts[0], "积分图溢出！");
  const std::int64_t lastRow = (std::int64_t(INT32_MAX) / (255 * W)) - 1;  // last row that fits whole
  EXPECT_EQ(sums[static_cast<size_t>(lastRow) * W + W - 1], 255 * W * (lastRow + 1));
  EXPECT_EQ(sums.back(), 0);
}

TEST(HaarScanTest, FlatCropFindsNothingAndScoresTheFallBack) {
  const SectionModel s = Section(fixtures::DarkSpotBlock(0));
  std::vector<std::uint8_t> flat(60 * 50, 128);
  const CascadeResult r = RunCascade(flat.data(), 60, 50, s, 0, 3, 0.05);
  EXPECT_TRUE(r.windows.empty());
  ASSERT_TRUE(r.scored);
  EXPECT_EQ(r.score, 1.0 - 2 + 10);
  // An empty scale range has depth 0.
  EXPECT_EQ(RunCascade(flat.data(), 60, 50, s, 3, 3, 0.05).score, 8.0);
}

TEST(HaarScanTest, CropOnePixelLargerThanTheWindowIsScannedDenselyOnly) {
  const SectionModel s = PassThenFail(20);
  const auto crop = RandomCrop(21, 21, 11);
  const CascadeResult r = RunCascade(crop.data(), 21, 21, s, 0, 1, 0.0);
  ASSERT_EQ(r.windows.size(), 4u);
  const int expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.windows[i].x0, expected[i][0]);
    EXPECT_EQ(r.windows[i].y0, expected[i][1]);
    EXPECT_EQ(r.windows[i].x1, expected[i][0] + 20);
  }
  EXPECT_EQ(r.score, 9.0);  // depth 1 of two stages
}

TEST(HaarScanTest, DenseFallBackHandsOutAtMost1000Windows) {
  const SectionModel s = PassThenFail(20);
  const auto crop = RandomCrop(80, 60, 5);
  const CascadeResult r = RunCascade(crop.data(), 80, 60, s, 0, 2, 0.05);
  ASSERT_EQ(r.windows.size(), 1000u);
  // First the best candidate of each scale's sparse pass, then the dense pass in scan order.
  EXPECT_EQ(r.windows[0].x1, 20);
  EXPECT_EQ(r.windows[1].x1, 25);
  EXPECT_EQ(r.windows[2].x0, 0);
  EXPECT_EQ(r.windows[3].x0, 1);
  EXPECT_EQ(r.windows[3].x1, 21);
}

TEST(HaarScanTest, TiesGoToTheFirstAcceptedCentre) {
  // Two separate clusters of two windows each; the second cluster was accepted later.
  const std::vector<Window> windows = {{30, 30, 40, 40}, {30, 30, 40, 40}, {0, 0, 10, 10}, {0, 0, 10, 10}};
  int x = -1, y = -1;
  ASSERT_TRUE(VoteCentres(windows, 50, 50, 16.0, x, y));
  EXPECT_EQ(x, 35);
  EXPECT_EQ(y, 35);
  // With more votes the later cluster wins.
  std::vector<Window> more = windows;
  more.push_back({0, 0, 10, 10});
  ASSERT_TRUE(VoteCentres(more, 50, 50, 16.0, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_FALSE(VoteCentres({}, 50, 50, 16.0, x, y));
}

TEST(HaarScanTest, VotesAtTheCropBorderSumOnlyCellsInside) {
  // Centres on the crop's corner and edge; the radius (here 3) reaches past the border.
  const std::vector<Window> windows = {{0, 0, 0, 0}, {0, 1, 1, 1}, {18, 18, 20, 20}, {18, 18, 20, 20}, {19, 18, 19, 20}};
  int x = -1, y = -1;
  ASSERT_TRUE(VoteCentres(windows, 20, 20, 36.0, x, y));
  EXPECT_EQ(x, 19);
  EXPECT_EQ(y, 19);
}

TEST(HaarScanTest, DarkSpotCascadeFindsTheSpotWhereItIs) {
  const SectionModel s = Section(fixtures::DarkSpotBlock(0));
  const int W = 90, H = 80;
  for (const auto& spot : std::vector<std::array<int, 2>>{{30, 25}, {61, 50}, {45, 40}}) {
    std::vector<std::uint8_t> crop(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int dx = x - spot[0], dy = y - spot[1];
        crop[static_cast<size_t>(y) * W + x] =
            static_cast<std::uint8_t>(dx * dx + dy * dy <= 36 ? 40 : 200 + ((x * 7 + y * 13) % 5));
      }
    const CascadeResult r = RunCascade(crop.data(), W, H, s, 1, 4, 0.05);
    EXPECT_EQ(r.score, 10.0);
    int x = 0, y = 0;
    ASSERT_TRUE(VoteCentres(r.windows, W, H, 36.0, x, y));
    EXPECT_NEAR(x, spot[0], 2);
    EXPECT_NEAR(y, spot[1], 2);
  }
}

}  // namespace
}  // namespace lankor
