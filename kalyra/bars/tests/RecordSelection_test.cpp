// How the left bar finds history rows: a feature's records for a strength (codes, pairs, the
// liquid and area-5 refinements), a record by name across pages, and the refreshed lips and blush.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "kalyra/bars/RecordSelection.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

CString Text(const char* key) {
  static const std::map<std::string, const wchar_t*> texts = {
      {"KYBarLeftRecTip01", L"粉底液"},      {"KYBarLeftRecTip02", L"眉毛"},        {"KYBarLeftRecTip03", L"美瞳"},
      {"KYBarLeftRecTip04", L"眼影"},        {"KYBarLeftRecTip05", L"眼线"},        {"KYBarLeftRecTip06", L"睫毛"},
      {"KYBarLeftRecTip07", L"唇彩"},        {"KYBarLeftRecTip077", L"唇线"},       {"KYBarLeftRecTip08", L"腮红"},
      {"KYBarLeftFendiRecTip01", L"额头粉"}, {"KYBarLeftFendiRecTip03", L"鼻翼粉"}, {"KYBarLeftFendiRecTip05", L"眉骨"},
      {"KYBarLeftFendiRecTip06", L"下巴粉"}, {"KYBarLeftTip30", L"眉毛"},         {"KYBarLeftTip03", L"唇"},
      {"KYBarLeftTip04", L"腮红"}};
  auto it = texts.find(key);
  return it == texts.end() ? CString() : CString(it->second);
}

// The list as the controllers leave it; names are given oldest first, so the last is row 0.
struct History {
  std::vector<std::unique_ptr<MakeupLayer>> layers;
  HistoryModel h;
  explicit History(std::initializer_list<const wchar_t*> oldestFirst, int height = 600) {
    h.clientHeight = height;
    h.sliderHeight = 16;
    for (const wchar_t* name : oldestFirst) {
      layers.push_back(std::make_unique<MakeupLayer>());
      layers.back()->name = name;
      layers.back()->image.reset(new Gdiplus::Bitmap(2, 2, PixelFormat32bppARGB));
      h.AddRecord(layers.back().get());
    }
  }
};

}  // namespace

TEST(FeatureRecords, StrengthIsTheFactorTruncated) {
  const struct {
    double factor;
    int strength;
  } cases[] = {{0.999, 99}, {0.8, 80}, {0.7, 70}, {1.0, 100}, {0.0, 0},
               // Strengths handed back as strength / 100.0 keep their value (0.29 x 100 is 28.99...).
               {29 / 100.0, 29}, {57 / 100.0, 57}, {0.005, 0}};
  for (const auto& c : cases) EXPECT_EQ(StrengthFromFactor(c.factor), c.strength) << c.factor;
}

TEST(FeatureRecords, EachCodeFindsItsRowsAndThePairRules) {
  History list({L"粉底液01", L"额头粉", L"左鼻翼粉", L"右鼻翼粉", L"下巴粉", L"左眉骨", L"右眉骨", L"左眉毛--眉骨",
                L"右眉毛--眉骨", L"左眼影050103", L"右眼影050103", L"唇彩--3", L"唇线--1"});
  // Rows, newest first: 0 唇线, 1 唇彩, 2 右眼影, 3 左眼影, 4 右眉毛, 5 左眉毛, 6 右眉骨, 7 左眉骨, 8 下巴粉,
  // 9 右鼻翼粉, 10 左鼻翼粉, 11 额头粉, 12 粉底液.
  struct Case {
    int code, area;
    LipMode lip;
    int feature;
    std::vector<int> rows;
  } cases[] = {
      {4, -1, LipMode::Color, 4, {2, 3}},   // the eye-shadow pair
      {4, -1, LipMode::Color, 8, {2}},      // on another tab only the found row
      {2, -1, LipMode::Color, 7, {4, 5}},   // the brow pair
      {1, 3, LipMode::Color, 2, {9, 10}},   // powder areas 2 to 5 have a record per side
      {1, 6, LipMode::Color, 2, {8}},       // area 6 has one
      {1, 1, LipMode::Color, 2, {11}},
      {1, 0, LipMode::Color, 2, {12}},      // liquid: rows holding a powder text are skipped
      {1, 5, LipMode::Color, 2, {6, 7}},    // area 5 skips the brow records that hold its text
      {1, 9, LipMode::Color, 2, {0, 1}},    // an area without a text takes the newest row
      {7, -1, LipMode::Color, 8, {1}},      // the lips tab has no pairs
      {7, -1, LipMode::Liner, 8, {0}},
      {7, -1, LipMode::Lipstick, 8, {0}},   // lipstick has no text: row 0
      {8, -1, LipMode::Color, 9, {}},       // no blush record
      {0, -1, LipMode::Color, 4, {}},
      {9, -1, LipMode::Color, 4, {}},
  };
  for (const Case& c : cases) {
    FeatureRecordQuery q;
    q.code = c.code;
    q.foundationRecordArea = c.area;
    q.lipMode = c.lip;
    q.currentFeature = c.feature;
    EXPECT_EQ(FeatureRecordRows(list.h, q, Text), c.rows) << "code " << c.code << " area " << c.area;
  }
  // A powder record that also holds the liquid text is not taken for the liquid foundation.
  History mixed({L"粉底液01", L"额头粉(粉底液)"});
  FeatureRecordQuery liquid;
  liquid.code = 1;
  liquid.foundationRecordArea = 0;
  liquid.currentFeature = 2;
  EXPECT_EQ(FeatureRecordRows(mixed.h, liquid, Text), std::vector<int>{1});
  // The found row is the last: its pair has no second row.
  History last({L"右眼影", L"眼线"});
  FeatureRecordQuery shadow;
  shadow.code = 4;
  shadow.currentFeature = 4;
  EXPECT_EQ(FeatureRecordRows(last.h, shadow, Text), std::vector<int>{1});
}

TEST(RecordByName, PagesToTheRowAndExpandsIt) {
  // (280 - 160) / 40 = 3 rows per page; row 7 lies on page 3.
  History list({L"a", L"右眼影x", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i"}, 280);
  ASSERT_EQ(list.h.rowsPerPage, 3);
  list.h.rows[2].expanded = 1;
  EXPECT_EQ(SelectRecordByName(list.h, L"b", 4), 7);
  EXPECT_EQ(list.h.currentPage, 3);
  EXPECT_EQ(list.h.selectedRecord, 7);
  EXPECT_EQ(list.h.highlightedRecord, 7);
  EXPECT_EQ(list.h.rows[7].expanded, 1);
  EXPECT_EQ(list.h.rows[2].expanded, 0);
  // A right record: the row after it is drawn 20 pixels under it.
  EXPECT_EQ(SelectRecordByName(list.h, L"右眼影x", 4), 8);
  EXPECT_EQ(list.h.rows[9].iconRect.top, list.h.rows[8].iconRect.top + 20);
  EXPECT_EQ(list.h.rows[7].expanded, 0);
  // Nothing for an empty or unknown name, or on the full-makeup tab.
  for (auto [name, tab] : {std::pair<const wchar_t*, int>{L"", 4}, {L"zz", 4}, {L"b", 0}})
    EXPECT_EQ(SelectRecordByName(list.h, name, tab), -1) << tab;
  EXPECT_EQ(list.h.selectedRecord, 8);
}

TEST(RecordByName, TwoRecordsOfOneNameTakeTheOlder) {
  History list({L"眼线1", L"x", L"眼线1", L"y"});
  EXPECT_EQ(SelectRecordByName(list.h, L"眼线1", 5), 3);
}

TEST(RefreshStrength, LipsBlushAndTheSelectedRow) {
  History list({L"左腮红", L"右腮红", L"唇彩--1", L"眼线"});
  // Rows: 0 眼线, 1 唇彩, 2 右腮红, 3 左腮红.
  list.h.selectedRecord = 0;
  EXPECT_EQ(RefreshStrengthRows(list.h, 8, Text), std::vector<int>{1});
  EXPECT_EQ(RefreshStrengthRows(list.h, 9, Text), (std::vector<int>{2, 1}));
  EXPECT_EQ(RefreshStrengthRows(list.h, 5, Text), std::vector<int>{0});
  EXPECT_TRUE(RefreshStrengthRows(list.h, 0, Text).empty());
  History none({L"眼线"});
  none.h.selectedRecord = -1;
  EXPECT_TRUE(RefreshStrengthRows(none.h, 9, Text).empty());
  EXPECT_TRUE(RefreshStrengthRows(none.h, 5, Text).empty());
}
