/*
 * Checks how stage texts become a loaded cascade, and how that becomes the single-block evaluation
 * form. Texts come from the built-in tables, from strings in the tests or from numbered folders on
 * disk. The loaded cascade is inspected directly or handed to the builder, which writes into a
 * buffer sized by HidCascadeSize. Failures show as an empty result or as a status and message kept
 * in cv1, so the tests clear the status before a call whose outcome they read from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"

using namespace visorel;
using namespace visorel_test;

namespace {

int TotalClassifiers(const CvHaarClassifierCascade* c) {
  int total = 0;
  for (int i = 0; i < c->count; ++i) total += c->stage_classifier[i].count;
  return total;
}

}  // namespace

// Compares the built-in tables with fixed counts and thresholds, so a lost or altered entry shows
// up as a wrong stage count, total or sign.
TEST(BuiltinCascades, HaveThePublishedShape) {
  struct Case {
    bool frontal;
    std::vector<int> perStage;
    int total;
    float firstThreshold;
  };
  const Case cases[] = {
      {true, {3, 16, 21, 39, 33, 44, 50, 51, 56, 71, 80, 103, 111, 102, 135, 137, 140, 160, 177, 182, 211, 213}, 2135,
       0.822689f},
      {false, {3, 12, 27, 28, 28, 53, 54, 56, 68, 70, 85, 93, 79, 105, 114, 117, 121, 137, 153, 161, 159, 173, 169,
               178, 195, 171},
       2609, -1.185681f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frontal ? "frontal" : "profile");
    LoadedCascade cascade = LoadBuiltin(c.frontal);
    ASSERT_TRUE(cascade);
    // An assertion rather than an expectation: the loop below indexes perStage by stage and would
    // run off its end if the cascade had more stages than the list.
    ASSERT_EQ(cascade->count, static_cast<int>(c.perStage.size()));
    EXPECT_EQ(cascade->orig_window_size.width, 20);
    EXPECT_EQ(TotalClassifiers(cascade.get()), c.total);
    EXPECT_EQ(cascade->stage_classifier[0].threshold, c.firstThreshold);
    for (int i = 0; i < cascade->count; ++i) {
      const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
      EXPECT_EQ(stage.count, c.perStage[i]);
      // The sign tells the two cascades apart: frontal stage thresholds are above zero, profile
      // ones are not. This matters to the knob, which makes a positive threshold harder as it
      // grows but a negative one easier.
      EXPECT_EQ(c.frontal, stage.threshold > 0);
      for (int j = 0; j < stage.count; ++j) {
        // One node per classifier and no tilted feature is what lets the built form report
        // is_stump_based 1 and has_tilted_features 0 in the next test.
        ASSERT_EQ(stage.classifier[j].count, 1);
        EXPECT_EQ(stage.classifier[j].haar_feature[0].tilted, 0);
      }
    }
  }
  // Index 21 is the last of the 22 frontal stages. The temporary cascade lives until the end of
  // this statement, so reading through it here is valid.
  EXPECT_EQ(LoadBuiltin(true)->stage_classifier[21].threshold, 105.761101f);
}

TEST(BuiltinCascades, EvaluationFormHasItsExactSize) {
  for (bool frontal : {true, false}) {
    const std::size_t size = frontal ? kFrontalCascadeBytes : kProfileCascadeBytes;
    LoadedCascade loaded = LoadBuiltin(frontal);
    EXPECT_EQ(HidCascadeSize(loaded.get()), size);
    // Built through the public path into a buffer with a guard after it: nothing is written past the size.
    std::vector<unsigned char> mem(size + 64 + 32, 0xCD);
    // Moves up to the next multiple of 32: an address 5 past one skips 27 bytes, an aligned one
    // skips none. At most 31 of the 32 spare bytes go, so the 64 guard bytes behind the form still
    // lie within the vector.
    auto* buffer = mem.data() + (32 - reinterpret_cast<std::uintptr_t>(mem.data()) % 32) % 32;
    BuildBuiltinCascade(frontal, buffer);
    for (std::size_t k = size; k < size + 64; ++k) ASSERT_EQ(buffer[k], 0xCD) << k;
    auto* hid = reinterpret_cast<CvHidHaarClassifierCascade*>(buffer);
    EXPECT_EQ(hid->headerSize, 160);
    EXPECT_EQ(hid->count, loaded->count);
    EXPECT_EQ(hid->is_stump_based, 1);
    EXPECT_EQ(hid->has_tilted_features, 0);
    EXPECT_EQ(hid->scale, 1.0);
    // Equal to headerSize, so the stages begin directly behind the header. The position is held as
    // a number, which HidStages turns into a pointer.
    EXPECT_EQ(hid->stage_classifier, 160u);
    // The last alpha of the last classifier fills the buffer's last four bytes.
    const CvHaarStageClassifier& last = loaded->stage_classifier[loaded->count - 1];
    float alpha;
    // Copied bytewise because the buffer is raw bytes; this needs no float object or alignment at
    // that place.
    std::memcpy(&alpha, buffer + size - 4, 4);
    EXPECT_EQ(alpha, last.classifier[last.count - 1].alpha[1]);
    EXPECT_EQ(HidStages(hid)[0].threshold, loaded->stage_classifier[0].threshold);
    EXPECT_EQ(HidStages(hid)[0].two_rects, 1);
  }
}

// Pins the order of the words. A stage is its classifier count, the classifiers, then its
// threshold. A classifier is its node count, the nodes, then one alpha more than it has nodes. A
// node is its rectangle count, x y width height 0 weight for each rectangle, a feature word, a
// threshold, and the links for below and for not below it. In the first line here, 2 3 4 5 is the
// rectangle, 1.5 its weight, 0.25 the threshold and 1.0 2.0 the alphas.
TEST(StageText, WordsNodesAndClearedRectangles) {
  LoadedCascade c = Parse({
      "3\n"
      "1 1 2 3 4 5 0 1.5 tilted_x2 0.25 0 -1 1.0 2.0\n"
      "1 2 0 0 10 4 0 -1 0 2 10 2 0 2e0 tiltedXYZ 0.5 0 -1 3 4\n"
      "1 3 0 0 12 12 0 -1 0 0 6 6 0 2 6 6 6 6 0 2.000000 haar_x2_y2 -0.125 0 -1 5 6\n"
      "1.5\n"});
  ASSERT_TRUE(c);
  const CvHaarStageClassifier& s = c->stage_classifier[0];
  ASSERT_EQ(s.count, 3);
  EXPECT_EQ(s.threshold, 1.5f);
  const CvHaarFeature& one = s.classifier[0].haar_feature[0];
  EXPECT_EQ(one.tilted, 1);
  EXPECT_EQ(one.rect[0].r.x, 2);
  EXPECT_EQ(one.rect[0].r.height, 5);
  EXPECT_EQ(one.rect[0].weight, 1.5f);
  // Rectangles the text does not give must read as zero, since a width of 0 is what marks the end
  // of a node's rectangles.
  for (int k : {1, 2}) {
    // Or-ing the four numbers gives 0 only when each of them is 0.
    EXPECT_EQ(one.rect[k].r.x | one.rect[k].r.y | one.rect[k].r.width | one.rect[k].r.height, 0);
    EXPECT_EQ(one.rect[k].weight, 0.f);
  }
  // The word tiltedXYZ counts as tilted, so the start of the word decides and not the whole of it.
  EXPECT_EQ(s.classifier[1].haar_feature[0].tilted, 1);
  EXPECT_EQ(s.classifier[1].haar_feature[0].rect[1].weight, 2.f);
  EXPECT_EQ(s.classifier[2].haar_feature[0].tilted, 0);
  EXPECT_EQ(s.classifier[2].threshold[0], -0.125f);
  EXPECT_EQ(s.classifier[2].alpha[1], 6.f);

  LoadedCascade upright = Parse({"1\n1 2 0 0 4 4 0 -1 0 0 2 4 0 2 haar_x2 0.1 0 -1 1 2\n0.5\n"});
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->stage_classifier[0].classifier[0].haar_feature[0].tilted, 0);
}

TEST(StageText, MalformedTextsAreRefusedWithoutReadingPastThem) {
  // Links above 0 name a node, others an alpha by its negated value. A node linking to itself
  // would keep an evaluation going round forever, and -5 would read alpha 5 where a one-node
  // classifier has two.
  const char* bad[] = {
      "",                                                      // nothing at all
      "-1\n0.5",                                               // negative classifier count
      "999999999\n",                                           // more classifiers than the text could hold
      "1\n0\n0.5 0.5\n0.5",                                    // a classifier without nodes
      "1\n1 4 0 0 1 1 0 1 0 0 1 1 0 1 0 0 1 1 0 1 0 0 1 1 0 1 haar 0.1 0 -1 1 2\n0.5",  // four rectangles
      "1\n1 1 0 0 4 4 0 1 haar 0.1 0 -1 1\n",                  // alphas and threshold missing
      "1\n1 1 0 0 4 4 0 x haar 0.1 0 -1 1 2\n0.5",             // a word where a number belongs
      "1\n2 1 0 0 4 4 0 1 haar 0.1 0 1 1 0 0 4 4 0 1 haar 0.1 0 1 1 2 3\n0.5",  // link back to itself
      "1\n1 1 0 0 4 4 0 1 haar 0.1 0 -5 1 2\n0.5",             // link to an alpha that is not there
  };
  std::string longWord = "1\n1 1 0 0 4 4 0 1 " + std::string(100, 'w') + " 0.1 0 -1 1 2\n0.5";
  std::vector<std::string> all(std::begin(bad), std::end(bad));
  all.push_back(longWord);
  for (const std::string& text : all) {
    SCOPED_TRACE(text);
    // Cleared for each text, so that the negative status seen below comes from this text and not
    // from the one before.
    cv1::SetErrStatus(0);
    EXPECT_FALSE(Parse({text}));
    EXPECT_LT(cv1::GetErrStatus(), 0);
  }
}

// Gives each test a folder of its own, laid out as the loader reads it: one subfolder per stage,
// named by its number, with the stage text in a file of fixed name.
class StageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("visorel-stages-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left stage files behind; they would add stages to this
    // test, so the folder starts empty.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Stage(int d, const std::string& text) {
    std::filesystem::create_directories(dir_ / std::to_string(d));
    std::ofstream(dir_ / std::to_string(d) / "AdaBoostCARTHaarClassifier.txt", std::ios::binary) << text;
  }
  LoadedCascade Load() { return LoadedCascade(cvLoadHaarClassifierCascade(true, dir_.c_str(), cvSize(20, 20))); }
  std::filesystem::path dir_;
};

// Stage 2 is absent, so loading ends with two stages and the text in folder 3 has no effect. The
// stage texts also differ in layout: line breaks and spaces separate words alike.
TEST_F(StageFolder, LoadsUpToTheFirstMissingStage) {
  Stage(0, "1\n1\n2 0 0 4 4 0 -1 0 0 2 4 0 2 haar_x2\n0.1 0 -1\n-1 1\n0.5\n");
  Stage(1, "2 1 1 0 0 4 4 0 1 haar 0.2 0 -1 1 2 1 1 0 0 4 4 0 1 haar 0.3 0 -1 3 4 -0.25");
  Stage(3, "1 1 1 0 0 4 4 0 1 haar 0.2 0 -1 1 2 7");
  LoadedCascade c = Load();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->count, 2);
  EXPECT_EQ(c->stage_classifier[1].count, 2);
  EXPECT_EQ(c->stage_classifier[1].threshold, -0.25f);
}

TEST_F(StageFolder, WithoutStageZeroReportsInvalidPath) {
  Stage(1, "1 1 1 0 0 4 4 0 1 haar 0.2 0 -1 1 2 7");
  cv1::SetErrStatus(0);
  EXPECT_FALSE(Load());
  EXPECT_EQ(cv1::GetErrStatus(), -5);
  EXPECT_EQ(cv1::LastError().message, "Invalid path");
  EXPECT_EQ(cv1::LastError().function, "cvLoadHaarClassifierCascade");
}

// Unlike a missing stage file, which ends the cascade, one that breaks off in the middle fails the
// whole load, even though stage 0 is well formed.
TEST_F(StageFolder, MalformedStageFileFailsTheLoad) {
  Stage(0, "1 1 1 0 0 4 4 0 1 haar 0.2 0 -1 1 2 7");
  Stage(1, "1 1 1 0 0 4 4");
  EXPECT_FALSE(Load());
  EXPECT_LT(cv1::GetErrStatus(), 0);
}

// Only the last digit decides, so 11 gives "st" and 12 gives "nd". The builder's messages are
// compared word for word below, so the suffix is part of them.
TEST(EvaluationForm, OrdinalSuffixes) {
  const std::pair<int, const char*> cases[] = {{0, "th"}, {1, "st"}, {2, "nd"}, {3, "rd"}, {4, "th"},
                                               {11, "st"}, {12, "nd"}, {13, "rd"}, {21, "st"}, {110, "th"}};
  for (auto [n, s] : cases) EXPECT_STREQ(OrdinalSuffix(n), s) << n;
}

TEST(EvaluationForm, BuilderRefusesInvalidCascades) {
  struct Case {
    std::string text;
    int width;
    double scale;
    int status;
    std::string message;
  };
  const std::string ok = "1 1 1 0 0 4 4 0 1 haar 0.2 0 -1 1 2 7";
  // These texts all parse; it is the builder that refuses them. The rectangle at x 19 with width 2
  // ends at 21, outside a window of 20. The tilted one at x 2 with height 4 has its left corner at
  // 2 - 4 = -2.
  const Case cases[] = {
      {ok, 0, 1.0, -201, "Negative original window width or height"},
      {ok, 20, 0.0, -211, "Scale must be positive"},
      {"0 0.5", 20, 1.0, -27,
       "0-th stage classifier header is invalid (has null pointers or non-positive classfier count)"},
      {"1 1 2 0 0 4 4 0 1 19 0 2 4 0 1 haar 0.2 0 -1 1 2 7", 20, 1.0, -27,
       "1-st rectangle of 0-th classifier of 0-th stage classifier is invalid or is outside the original window"},
      {"1 1 1 2 0 4 4 0 1 tilted 0.2 0 -1 1 2 7", 20, 1.0, -27,
       "0-th rectangle of 0-th classifier of 0-th stage classifier is invalid or is outside the original window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LoadedCascade loaded = Parse({c.text}, c.width, 20);
    ASSERT_TRUE(loaded);
    std::vector<unsigned char> buffer(HidCascadeSize(loaded.get()) + 160);
    cv1::SetErrStatus(0);
    cvCreateHidHaarClassifierCascade1(loaded.get(), nullptr, nullptr, nullptr, c.scale, buffer.data());
    EXPECT_EQ(cv1::GetErrStatus(), c.status);
    EXPECT_EQ(cv1::LastError().message, c.message);
  }
  // A zero weight is validated too (the evaluation reads its corners), and the node keeps such a
  // rectangle unless it is the third.
  const Case zeroWeight[] = {
      {"1 1 2 0 0 4 4 0 1 50 50 2 2 0 0 haar 0.2 0 -1 1 2 7", 20, 1.0, -27,
       "1-st rectangle of 0-th classifier of 0-th stage classifier is invalid or is outside the original window"},
      {"1 1 3 0 0 4 4 0 1 2 2 2 2 0 1 1000000 0 3 3 0 0 haar 0.2 0 -1 1 2 7", 20, 1.0, -27,
       "2-nd rectangle of 0-th classifier of 0-th stage classifier is invalid or is outside the original window"},
      {"1 1 2 4 0 4 4 0 1 -2147483648 -1 2 2 0 0 tilted 0.2 0 -1 1 2 7", 20, 1.0, -27,
       "1-st rectangle of 0-th classifier of 0-th stage classifier is invalid or is outside the original window"},
  };
  // In the last of these cases x is the smallest 32-bit integer, so taking the height 2 from it
  // for the left corner does not fit in 32 bits; the rectangle must still be refused.
  for (const Case& c : zeroWeight) {
    SCOPED_TRACE(c.text);
    LoadedCascade loaded = Parse({c.text}, c.width, 20);
    ASSERT_TRUE(loaded);
    std::vector<unsigned char> buffer(HidCascadeSize(loaded.get()) + 160);
    cv1::SetErrStatus(0);
    cvCreateHidHaarClassifierCascade1(loaded.get(), nullptr, nullptr, nullptr, 1.0, buffer.data());
    EXPECT_EQ(cv1::GetErrStatus(), c.status);
    EXPECT_EQ(cv1::LastError().message, c.message);
  }
  cv1::SetErrStatus(0);
  LoadedCascade zero = Parse({"1 1 3 0 0 4 4 0 1 10 10 2 2 0 0 3 3 2 2 0 0 haar 0.2 0 -1 1 2 7"});
  HidBuffer hid(zero.get());
  EXPECT_EQ(cv1::GetErrStatus(), 0);
  EXPECT_EQ(hid.get()->headerSize, 160);
  // Follows the positions stored in the block: from the first stage to its classifier, and from
  // there to the node.
  const CvHaarFeature* node = HidAt<CvHaarFeature>(
      hid.get(), HidAt<CvHidHaarClassifier>(hid.get(), HidStages(hid.get())[0].classifier)->orig_feature);
  EXPECT_EQ(node->rect[1].r.x, 10);
  // The text gave this third rectangle x 3; reading 0 shows that the builder dropped it for its
  // zero weight, while the second above kept its 10.
  EXPECT_EQ(node->rect[2].r.x, 0);
  const char* none = nullptr;
  // With no stage texts the parser still returns a cascade. The builder refuses it, and its
  // message about a negative count covers zero too.
  LoadedCascade stage0(ParseCartCascade(&none, 0, 20, 20));
  ASSERT_TRUE(stage0);
  std::vector<unsigned char> buffer(400);
  cvCreateHidHaarClassifierCascade1(stage0.get(), nullptr, nullptr, nullptr, 1.0, buffer.data());
  EXPECT_EQ(cv1::LastError().message, "Negative classifier counter");
}
