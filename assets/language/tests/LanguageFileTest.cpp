/*
 * Checks the language file on disk and the table it is generated from against each other and
 * against what the program needs. Expected keys, item counts, label lengths and format
 * placeholders are spelled out here by hand, so a table change that breaks one of them shows up as
 * a mismatch. Lookups of many keys go through the fixture, which reads a section once and caches
 * it; the last test calls the profile function directly. The generated Language.ini has to be
 * under the runtime folder before the tests run.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/language/LanguageTable.h"
#include "assets/language/tests/LanguageFixture.h"
#include "platform/core/CodePage.h"

namespace {

using langtest::FullText;
using langtest::kSections;
using langtest::Text;

std::wstring W(const std::string& s) { return platform::Utf8ToWide(s); }

// The keys the program builds, written down independently of the table: stems with number ranges
// (two digits as the callers format them) and the keys without a number.
std::vector<std::wstring> ExpectedKeys() {
  // One stem with the numbers that may follow it. Gaps are written as separate spans: {{1, 1}, {3,
  // 3}} expects 01 and 03 but not 02.
  struct Range {
    const wchar_t* stem;
    std::vector<std::pair<int, int>> spans;  // inclusive, two digits
    std::vector<const wchar_t*> extra;       // numbers spelled as they stand
  };
  const Range ranges[] = {
      {L"KYBarBottomBtn", {{1, 5}}, {}},
      {L"KYBarBottomTip", {{1, 7}}, {}},
      {L"KYBarColorTip", {{1, 2}}, {}},
      {L"KYBarLeftBtn", {{1, 11}}, {}},
      {L"KYBarLeftFenDiTabBtn", {{1, 1}, {3, 3}}, {}},
      {L"KYBarLeftFendiRecTip", {{1, 8}}, {}},
      {L"KYBarLeftMouthTabBtn", {{1, 2}}, {}},
      {L"KYBarLeftRecTip", {{1, 8}}, {L"077"}},
      {L"KYBarLeftSaveBtnTip", {{0, 25}}, {L"100", L"161"}},
      {L"KYBarLeftTip", {{0, 1}, {3, 31}}, {}},
      {L"KYBarLeftTongKongBtn", {{1, 2}}, {}},
      {L"KYBarTopBtn", {{1, 4}}, {}},
      {L"KYDlgFullMakeupTip", {{6, 31}}, {L"241"}},
      {L"KYDlgJieMaoBtn", {{1, 2}}, {}},
      {L"KYDlgJieMaoTip", {{1, 3}}, {}},
      {L"KYDlgMeiMaoBtn", {{1, 3}}, {}},
      {L"KYDlgMeiMaoTip", {{1, 1}}, {}},
      {L"KYDlgMouthBtn", {{1, 4}}, {}},
      {L"KYDlgMouthTip", {{1, 2}}, {}},
      {L"KYDlgRecordMixType", {{1, 2}}, {}},
      {L"KYDlgRecordTip", {{1, 1}, {3, 3}, {6, 22}}, {}},
      {L"KYDlgSaiHongBtn", {{1, 8}}, {}},
      {L"KYDlgSaiHongTip", {{1, 3}}, {}},
      {L"KYDlgTipSaveasBtn", {{1, 3}}, {}},
      {L"KYDlgTipSaveasTip", {{1, 5}}, {}},
      {L"KYDlgYanXianBtn", {{1, 2}}, {}},
      {L"KYDlgYanXianTip", {{1, 5}}, {}},
      {L"KYDlgYanYingBtn", {{1, 7}}, {}},
      {L"KYDlgYanYingTip", {{1, 10}, {12, 12}}, {}},
      {L"KYFrmToolbarTitle", {{1, 6}}, {}},
      {L"KYPopOutCZOpenTip", {{1, 19}}, {L"111", L"120"}},
      {L"KYPopOutEyePartMoreBtn", {{1, 12}}, {}},
      {L"KYPopOutEyePartMoreTip", {{1, 12}}, {}},
      {L"KYPopOutFacePosTip", {{1, 1}}, {}},
      {L"KYPopOutJiaoSePenBlending", {{1, 1}}, {}},
      {L"KYPopOutJiaoSePenBtn", {{1, 3}}, {}},
      {L"KYPopOutJiaoSePenTip", {{1, 6}}, {}},
      {L"KYPopOutJiaoSeTip", {{1, 64}}, {}},
      {L"KYPopOutManageMakeupTip", {{1, 3}}, {}},
      {L"KYPopOutPaiZhaoNewBtn", {{1, 3}}, {}},
      {L"KYPopOutPaiZhaoNewTip", {{1, 17}}, {}},
      {L"KYPopOutRecoFailTip", {{1, 1}}, {}},
      {L"KYPopOutReshapeTip", {{1, 13}}, {}},
      {L"KYPopOutSaveMakeupTip", {{1, 1}}, {}},
      {L"KYPopOutSeasonClrQuestion", {{1, 7}}, {}},
      {L"KYPopOutSuggestionTip", {{1, 1}}, {}},
      {L"KYPopOutTipSaveTip", {{1, 9}}, {}},
      // Built at run time from the preset index and the material running numbers.
      {L"KYPopOutTipWndFullMakeup", {{1, 8}}, {}},
  };
  std::vector<std::wstring> keys;
  // Eight characters are exactly enough for the longest number written here, "07Tip04" with its
  // terminator.
  wchar_t number[8];
  for (const Range& r : ranges) {
    for (auto [a, b] : r.spans) {
      for (int n = a; n <= b; ++n) {
        // The precision pads to two digits, so 5 becomes "05". Spellings that do not follow this
        // pattern, such as "077", go through extra instead.
        swprintf(number, 8, L"%.2d", n);
        keys.push_back(std::wstring(r.stem) + number);
      }
    }
    for (const wchar_t* e : r.extra) keys.push_back(std::wstring(r.stem) + e);
  }
  // Adds 28 keys, from KYPopOutSeasonClrQuestion01Tip01 to KYPopOutSeasonClrQuestion07Tip04. The
  // same stem also occurs with a plain number in the ranges above and with no number in the list
  // below.
  for (int q = 1; q <= 7; ++q) {
    for (int a = 1; a <= 4; ++a) {
      swprintf(number, 8, L"%.2dTip%.2d", q, a);
      keys.push_back(L"KYPopOutSeasonClrQuestion" + std::wstring(number));
    }
  }
  for (const wchar_t* k :
       {L"KYBarLeftColorPan", L"KYBarLeftDeleteBtn", L"KYBarLeftSaveBtn", L"KYBarLeftUpdateBtn",
        L"KYDlgFullMakeupBtnDown", L"KYDlgFullMakeupBtnUp", L"KYDlgJieMaoBtnDown", L"KYDlgJieMaoBtnUp",
        L"KYDlgMeiMaoBtnArtificial", L"KYDlgMeiMaoBtnAuto", L"KYDlgMeiMaoBtnDown", L"KYDlgMeiMaoBtnUp",
        L"KYDlgMouthBtnDown", L"KYDlgMouthBtnUp", L"KYDlgRecordDeleteBtn", L"KYDlgRecordPageDown",
        L"KYDlgRecordPageUp", L"KYDlgSaiHongBtnDown", L"KYDlgSaiHongBtnUp", L"KYDlgStyleBtnDown",
        L"KYDlgStyleBtnUp", L"KYDlgYanXianBtnDown", L"KYDlgYanXianBtnUp", L"KYDlgYanYingBtnDown",
        L"KYDlgYanYingBtnUp", L"KYFrmLogoText", L"KYPopOutCZOpenTitleText", L"KYPopOutEyePartMoreTitleText",
        L"KYPopOutFacePosTitleText", L"KYPopOutJiaoSeBtnDown", L"KYPopOutJiaoSeBtnUp", L"KYPopOutJiaoSeTitleText",
        L"KYPopOutManageMakeupBtnClose", L"KYPopOutManageMakeupBtnDelete", L"KYPopOutManageMakeupBtnDown",
        L"KYPopOutManageMakeupBtnUp", L"KYPopOutManageMakeupTitleText", L"KYPopOutPaiZhaoNewBtnReset",
        L"KYPopOutPaiZhaoNewTitleText", L"KYPopOutReshapeBtnAllReset", L"KYPopOutReshapeBtnReshapeOk",
        L"KYPopOutReshapeTitleText", L"KYPopOutSaveMakeupTipCancel", L"KYPopOutSaveMakeupTipOK",
        L"KYPopOutSeasonClrQuestion", L"KYPopOutSuggestionOK", L"KYPopOutTipSaveCancel",
        L"KYPopOutTipSaveChoosePath", L"KYPopOutTipSaveConfirm"}) {
    keys.push_back(k);
  }
  return keys;
}

// Keys made from a material's running number: every item of every series of the library.
std::vector<std::wstring> MaterialTipKeys() {
  // These keys come from the table itself, so looking them up proves that the file on disk is in
  // step with the table. That the table holds enough items is checked separately by
  // MaterialSeriesCoverTheLibraryFolders.
  std::vector<std::wstring> keys;
  for (const assets::MaterialSeries& s : assets::MaterialSeriesTable()) {
    for (size_t i = 1; i <= s.items.size(); ++i) {
      keys.push_back(W(std::string(assets::kTipKeyPrefix) + s.tipStem + assets::RunningNumber(static_cast<int>(i))));
    }
  }
  return keys;
}

TEST(LanguageFile, HoldsEveryKeyInEverySection) {
  // Stops here when the file has not been generated; otherwise each key in each section would
  // report its own failure.
  ASSERT_TRUE(std::filesystem::exists(langtest::LanguageFile()));
  std::vector<std::wstring> keys = ExpectedKeys();
  const std::vector<std::wstring> tips = MaterialTipKeys();
  keys.insert(keys.end(), tips.begin(), tips.end());
  for (const wchar_t* section : kSections) {
    for (const std::wstring& key : keys) {
      // The fixture returns an empty text both for a missing key and for a key with nothing after
      // the equals sign, so either one fails here.
      EXPECT_FALSE(Text(key, section).empty()) << platform::WideToUtf8(key) << " in " << platform::WideToUtf8(section);
    }
  }
}

TEST(LanguageFile, MaterialSeriesCoverTheLibraryFolders) {
  // Counts the panels rely on: paging needs at least 9, fixed lists are exact, lenses from
  // index 24 on blend in Color mode.
  struct Want {
    // Equal min and max ask for an exact count. The upper bound of 99 keeps running numbers at two
    // digits, since item 100 would get a three-digit key. MeiTong needs 25 items because index 24
    // is the 25th.
    const char* stem;
    size_t min, max;
  };
  const Want wants[] = {{"YanYingDanse", 9, 99},  {"YanYingDuose", 9, 99}, {"YanYingZhuguang", 9, 99},
                        {"YanXian", 9, 99},       {"JieMao", 9, 99},       {"MeiMaoYi", 9, 99},
                        {"MeiMaoEr", 4, 4},       {"MeiTong", 25, 99},     {"FenDiFenDiYe", 4, 4},
                        {"FenDiFenBing", 8, 8},   {"SaiHong", 11, 11},     {"ChunCai", 4, 99},
                        {"ChunXian", 2, 99}};
  // Collects the distinct stems. Each wanted stem must be found below, and the number of distinct
  // stems must equal the number of wanted ones, so a new series fails the test until it is added
  // to the list.
  std::set<std::string> seen;
  for (const assets::MaterialSeries& s : assets::MaterialSeriesTable()) seen.insert(s.tipStem);
  for (const Want& w : wants) {
    bool found = false;
    for (const assets::MaterialSeries& s : assets::MaterialSeriesTable()) {
      if (std::string(s.tipStem) != w.stem) continue;
      found = true;
      EXPECT_GE(s.items.size(), w.min) << w.stem;
      EXPECT_LE(s.items.size(), w.max) << w.stem;
    }
    EXPECT_TRUE(found) << w.stem;
  }
  EXPECT_EQ(seen.size(), std::size(wants));
  EXPECT_EQ(assets::BuiltInPresets().size(), 8u);
}

TEST(LanguageFile, IsUtf8WithBomAndEveryValueFitsTheLookup) {
  std::ifstream in(KALYRA_RUNTIME_DIR "/Language/Language.ini", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  // A file that cannot be opened leaves bytes empty and ends the test here.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  // Converting to wide characters and back must give the same bytes, BOM included, so a sequence
  // that does not survive decoding shows up as a difference.
  EXPECT_EQ(platform::WideToUtf8(platform::Utf8ToWide(bytes)), bytes) << "not valid UTF-8";

  std::set<std::string> keys;
  for (const assets::LanguageLine& line : assets::AllLanguageLines()) {
    // The fixture keeps the first value of a repeated key, so a duplicate with the same text would
    // pass the comparison below; the set catches it here.
    EXPECT_TRUE(keys.insert(line.key).second) << "duplicate key " << line.key;
    const std::wstring key = W(line.key);
    // The order has to follow kSections (Simplified, Traditional, English), because the same index
    // picks the expected text and the section it is read from.
    const std::string* texts[] = {&line.simplified, &line.traditional, &line.english};
    for (int s = 0; s < 3; ++s) {
      const std::wstring expected = W(*texts[s]);
      // Read back through the profile reader: the encoding survives, nothing is cut at 259.
      EXPECT_LE(expected.size(), 259u) << line.key;
      // Uses the uncut text, so the comparison covers the whole stored value. The limit of 259
      // above is what a 260-character buffer holds beside its terminator.
      EXPECT_EQ(FullText(key, kSections[s]), expected) << line.key;
      EXPECT_EQ(expected.find_first_of(L"\r\n"), std::wstring::npos) << line.key;
      EXPECT_EQ(expected.find(L"\\"), std::wstring::npos) << line.key << ": escapes would turn into line breaks";
    }
  }
}

TEST(LanguageFile, FormatsHoldExactlyTheirOneNumber) {
  // The texts that are passed to a formatting call with one integer. A new text with a "%d" must
  // be added here, or the test counts its percent sign as an error.
  const std::set<std::string> formats = {"KYDlgFullMakeupTip31", "KYDlgYanXianTip05", "KYPopOutManageMakeupTip02"};
  for (const assets::LanguageLine& line : assets::AllLanguageLines()) {
    for (const std::string* text : {&line.simplified, &line.traditional, &line.english}) {
      size_t percents = 0;
      // Counts each percent sign, so "%%" counts as two and fails for formats too. A "%s" left
      // over in a material tip gives 1 where 0 is expected.
      for (size_t at = text->find('%'); at != std::string::npos; at = text->find('%', at + 1)) ++percents;
      if (formats.count(line.key)) {
        EXPECT_EQ(percents, 1u) << line.key;
        // With exactly one percent sign in the text, finding "%d" proves that this sign belongs to
        // the integer placeholder.
        EXPECT_NE(text->find("%d"), std::string::npos) << line.key;
      } else {
        EXPECT_EQ(percents, 0u) << line.key;
      }
    }
  }
}

TEST(LanguageFile, LabelsFitTheirDrawnLength) {
  // Labels drawn as their first n characters should have exactly n; messages and captions with a
  // room of n characters at most n.
  struct Limit {
    // One label with its length in wide characters. An exact label must have n of them; the others
    // may have from 1 to n.
    const wchar_t* key;
    size_t n;
    bool exact;
  };
  const Limit limits[] = {
      {L"KYDlgYanXianTip01", 4, true},       {L"KYDlgYanXianTip02", 4, true},       {L"KYDlgYanXianTip03", 2, true},
      {L"KYDlgYanXianTip04", 4, true},       {L"KYDlgJieMaoTip01", 4, true},        {L"KYDlgJieMaoTip02", 4, true},
      {L"KYDlgJieMaoTip03", 2, true},        {L"KYDlgYanYingTip10", 2, true},       {L"KYDlgYanYingTip12", 9, true},
      {L"KYDlgMeiMaoTip01", 2, true},        {L"KYPopOutJiaoSePenTip01", 6, false}, {L"KYPopOutJiaoSePenTip02", 4, false},
      {L"KYPopOutJiaoSePenTip03", 4, false}, {L"KYPopOutJiaoSePenTip04", 4, false}, {L"KYPopOutJiaoSePenTip05", 3, false},
      {L"KYPopOutJiaoSePenTip06", 4, false}, {L"KYPopOutRecoFailTip01", 14, false}, {L"KYPopOutCZOpenTip19", 13, false},
      {L"KYPopOutEyePartMoreTip05", 7, false}, {L"KYPopOutEyePartMoreTip06", 3, false},
      {L"KYPopOutEyePartMoreTip07", 3, false}, {L"KYPopOutEyePartMoreTip08", 22, false},
      {L"KYPopOutEyePartMoreTip09", 9, false}, {L"KYPopOutEyePartMoreTip10", 4, false},
      {L"KYPopOutEyePartMoreTip11", 4, false}, {L"KYPopOutEyePartMoreTip12", 4, false},
  };
  // The limits apply to the Chinese sections; English texts are not measured here.
  for (const wchar_t* section : {L"Simplified", L"Traditional"}) {
    for (const Limit& l : limits) {
      const size_t length = Text(l.key, section).size();
      if (l.exact) {
        EXPECT_EQ(length, l.n) << platform::WideToUtf8(l.key);
      } else {
        EXPECT_LE(length, l.n) << platform::WideToUtf8(l.key);
        // A missing key reads as length 0, which would satisfy the upper limit. Exact labels need
        // no such check, as their n is above 0.
        EXPECT_GT(length, 0u) << platform::WideToUtf8(l.key);
      }
    }
  }
}

TEST(LanguageFile, EveryKeyTheSourcesAskForIsThere) {
  // Scans the program's sources for string literals that start with a text key: a whole key must
  // be in the file; a stem the code completes at run time must begin some key.
  std::set<std::wstring> fileKeys;
  // Taken from the table rather than the disk. The set is sorted, which the prefix search below
  // relies on.
  for (const assets::LanguageLine& line : assets::AllLanguageLines()) fileKeys.insert(W(line.key));
  size_t seen = 0;
  for (const char* dir : {"kalyra", "foundation", "platform"}) {
    const std::filesystem::path root = std::filesystem::path(KALYRA_SOURCE_DIR) / dir;
    // A source folder that does not exist is passed over without a failure.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      // Test sources spell keys of their own, such as the lower-case or deliberately listed ones
      // here, and are not part of what the program asks for.
      if (entry.path().string().find("/tests/") != std::string::npos) continue;
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string source = ss.str();
      // Matches at the opening quote, so a wide literal is found as well: in L"KYBarTopBtn01" the
      // hit is the quote after the L.
      for (size_t at = source.find("\"KY"); at != std::string::npos; at = source.find("\"KY", at + 1)) {
        // Starts on the K and runs to the first character that is not a letter or digit. For
        // "KYBarTopBtn%.2d" it stops at the percent sign, and the key is KYBarTopBtn.
        size_t end = at + 1;
        while (end < source.size() && std::isalnum(static_cast<unsigned char>(source[end]))) ++end;
        const std::wstring key = W(source.substr(at + 1, end - at - 1));
        // Drops literals with at most one character after KY, which are too short to identify a
        // text.
        if (key.size() < 4) continue;
        ++seen;
        // A literal that goes on ("...%.2d") or ends in a word is a stem the code completes.
        const bool completedLater = end >= source.size() || source[end] != '"' || !std::iswdigit(key.back());
        // The whole key is tried first, so a complete key that ends in a letter, such as
        // KYFrmLogoText, needs no prefix search. A closed literal that ends in a digit must match
        // in this way.
        bool found = fileKeys.count(key) > 0;
        if (!found && completedLater) {
          // Keys sharing a prefix stand together in the sorted set, and lower_bound gives the
          // first key not less than the stem. Looking at this one key is therefore enough: for
          // KYBarTopBtn it is KYBarTopBtn01.
          auto next = fileKeys.lower_bound(key);
          found = next != fileKeys.end() && next->compare(0, key.size(), key) == 0;
        }
        EXPECT_TRUE(found) << platform::WideToUtf8(key) << " asked for in " << entry.path();
      }
    }
  }
  // Puts the number of literals checked into the test report, where a change in the scan's reach
  // can be seen.
  RecordProperty("keys_in_sources", static_cast<int>(seen));
}

}  // namespace

namespace {

TEST(LanguageFile, ProgramLookupReadsTheSimplifiedSection) {
  // The program's own path: one key at a time into a 260-character buffer.
  wchar_t buffer[260] = {};
  // The empty default makes a missing key fail the comparison. This text ends in two dashes of its
  // own, so a material number can be appended to it directly.
  GetPrivateProfileString(L"Simplified", L"KYBarLeftTip26", L"", buffer, 260, langtest::LanguageFile().c_str());
  EXPECT_STREQ(buffer, L"左眼眼影--");
  // Section and key are written in lower case here to check that the lookup ignores case. This
  // text has no dashes at its end; code that builds a record name from it adds them.
  GetPrivateProfileString(L"simplified", L"kybarlefttip30", L"", buffer, 260, langtest::LanguageFile().c_str());
  EXPECT_STREQ(buffer, L"左侧眉毛");
}

}  // namespace
