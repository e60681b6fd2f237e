// Replays the rules by which the history list, the bottom bar, the left bar and the preset and
// project writers recognise records, on record names built from the generated texts the way the
// apply controllers and the preset applier build them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/language/tests/LanguageFixture.h"
#include "platform/core/CString.h"
#include "platform/core/CodePage.h"

namespace {

using std::wstring;

// One row of the history list together with the answers the rules below must give for it. The
// tests compare their replayed rules with these fields, so a new kind of record needs all of them
// filled in.
struct Record {
  wstring name;
  int side;         // 0 single, 1 left, 2 right
  int kind;         // PresetComponentKind; 8 foundation; -2 left out of presets
  wstring number;   // expected CZNUM text (foundation: the area code)
  int tab;          // FeatureKind the history list switches to
  int area;         // powder area the history list selects, -1 none
  int selectCode;   // SelectFeatureRecord code that must find this record first, 0 none
  int foundationArea;  // foundationRecordArea for code 1
};

// The test parameter is the section name, and all texts are read from that section. Each rule
// therefore runs on names and search texts of the same language.
class RecordNames : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  wstring T(const wstring& key) const { return langtest::Text(key, GetParam()); }
  // Appends the number with two digits, so T(L"KYBarLeftTip", 8) reads KYBarLeftTip08.
  wstring T(const wchar_t* stem, int n) const {
    wchar_t buffer[8];
    swprintf(buffer, 8, L"%.2d", n);
    return T(stem + wstring(buffer));
  }
  // An empty text never matches. Without that check a missing key would match every record, since
  // find gives position 0 for an empty string.
  static bool Has(const wstring& name, const wstring& text) { return !text.empty() && name.find(text) != wstring::npos; }

  // The history list as the controllers leave it, newest first (right record above its left one).
  std::vector<Record> History() const {
    std::vector<Record> applied;  // oldest first
    // Appends the left record before the right one, so after the final reversal the right one
    // stands directly above. The select code goes to the right record alone, because a search from
    // the top reaches it first.
    const auto pair = [&](const wstring& left, const wstring& right, int kind, const wstring& number, int tab, int code) {
      applied.push_back({left, 1, kind, number, tab, -1, 0, 0});
      applied.push_back({right, 2, kind, number, tab, -1, code, 0});
    };
    const wstring label = T(L"KYBarLeftTip00");
    // Liquid foundation, template 1 (code -2).
    applied.push_back({T(L"KYBarLeftTip19"), 0, 8, L"-2", 2, -1, 1, 0});
    // Powder areas 1..7, then all areas (area 0).
    const wstring left = T(L"KYBarLeftTip16"), right = T(L"KYBarLeftTip17");
    for (int a = 1; a <= 7; ++a) {
      // Area a is named by key 15 - a: area 1 by KYBarLeftTip14, area 7 by KYBarLeftTip08. Key 15
      // itself names the record for all areas, added after the loop.
      const wstring area = T(L"KYBarLeftTip", 15 - a);
      // Areas 2 to 5 exist on both sides of the face and give two records; 1, 6 and 7 give one.
      // WritePass depends on the same range when it skips partners.
      if (a >= 2 && a <= 5) {
        applied.push_back({area + left, 1, 8, std::to_wstring(a), 2, a, 0, a});
        applied.push_back({area + right, 2, 8, std::to_wstring(a), 2, a, 1, a});
      } else {
        applied.push_back({area, 0, 8, std::to_wstring(a), 2, a, 1, a});
      }
    }
    applied.push_back({T(L"KYBarLeftTip15"), 0, -2, L"", 2, -1, 0, 0});
    pair(T(L"KYBarLeftTip26") + L"050103", T(L"KYBarLeftTip27") + L"050103", 0, L"050103", 4, 4);
    pair(T(L"KYBarLeftTip24") + L"060102", T(L"KYBarLeftTip25") + L"060102", 1, L"060102", 5, 5);
    pair(T(L"KYBarLeftTip22") + L"070104", T(L"KYBarLeftTip23") + L"070104", 2, L"070104", 6, 6);
    pair(T(L"KYBarLeftTip28") + L"040105", T(L"KYBarLeftTip29") + L"040105", 6, L"040105", 3, 3);
    // This kind comes in two forms, one with a six-digit material number and one with a template
    // number after the label. The next pair carries the same leading texts and ends up higher in
    // the list, so a search stops there; that is why this pair has select code 0.
    pair(T(L"KYBarLeftTip30") + L"--" + L"070103", T(L"KYBarLeftTip31") + L"--" + L"070103", 3, L"070103", 7, 0);
    pair(T(L"KYBarLeftTip30") + L"--" + label + L"2", T(L"KYBarLeftTip31") + L"--" + label + L"2", 3, L"2", 7, 2);
    applied.push_back({T(L"KYBarLeftTip06") + L"--" + label + L"3", 0, 4, L"3", 8, -1, 7, 0});
    applied.push_back({T(L"KYBarLeftTip07") + L"--" + label + L"1", 0, 5, L"1", 8, -1, 0, 0});
    pair(T(L"KYBarLeftTip04") + L"--" + label + L"7", T(L"KYBarLeftTip05") + L"--" + label + L"7", 7, L"7", 9, 8);
    // Reverses the order of application, giving the newest record first. The rules that skip or
    // look up a partner depend on this order.
    return {applied.rbegin(), applied.rend()};
  }

  // GetRecordSide of the history list.
  static int Side(const wstring& name) { return Has(name, L"左") ? 1 : Has(name, L"右") ? 2 : 0; }

  // Characters 3 and 4 of a record name.
  static wstring KindCode(const wstring& name) {
    // Cuts to four characters, then keeps the last two: "左侧眉毛--070103" gives "眉毛". A
    // three-character name yields its second and third characters, and anything shorter than two
    // is returned as it is.
    const wstring first = name.substr(0, 4);
    return first.size() >= 2 ? first.substr(first.size() - 2) : first;
  }

  // The preset writer's classification: kind 0..7 by code, 8 by the foundation mark, -2 left out, -1 unknown.
  int Classify(const wstring& name) const {
    // Kind k is recognised by key k + 1, so keys 01 to 08 stand for kinds 0 to 7. The foundation
    // mark is looked for anywhere in the name, but just after these exact comparisons have failed.
    for (int k = 0; k < 8; ++k) {
      if (KindCode(name) == T(L"KYBarLeftSaveBtnTip", k + 1)) return k;
    }
    if (Has(name, T(L"KYBarLeftSaveBtnTip09"))) return Has(name, T(L"KYBarLeftSaveBtnTip20")) ? -2 : 8;
    return -1;
  }

  // The first text found in the name decides, so the order of the list matters when a name holds
  // more than one of them. Liquid templates have negative codes, powder areas 1 to 7, and a name
  // with no match counts as area 5.
  int AreaCode(const wstring& name) const {
    const std::pair<const wchar_t*, int> order[] = {
        {L"KYBarLeftSaveBtnTip100", -4}, {L"KYBarLeftSaveBtnTip10", -3}, {L"KYBarLeftSaveBtnTip11", -2},
        {L"KYBarLeftSaveBtnTip12", -1},  {L"KYBarLeftSaveBtnTip13", 7},  {L"KYBarLeftSaveBtnTip14", 6},
        {L"KYBarLeftSaveBtnTip15", 5},   {L"KYBarLeftSaveBtnTip16", 4},  {L"KYBarLeftSaveBtnTip17", 3},
        {L"KYBarLeftSaveBtnTip18", 2},   {L"KYBarLeftSaveBtnTip19", 1}};
    for (auto [key, code] : order) {
      if (Has(name, T(key))) return code;
    }
    return 5;
  }

  // For a material record the number follows the two dashes: in "左眼眼影--050103" they start at index
  // 4, and the rest from index 6 is "050103". Template records are cut after the one-character
  // separator instead. Kind 3 uses the separator when there is one and the dashes otherwise, which
  // covers both of its forms.
  wstring Number(const wstring& name, int kind) const {
    if (kind == 8) return std::to_wstring(AreaCode(name));
    const wstring separator = T(L"KYBarLeftSaveBtnTip21");
    const size_t at = separator.empty() ? wstring::npos : name.find(separator);
    if (kind == 4 || kind == 5 || kind == 7) return at == wstring::npos ? name : name.substr(at + 1);
    if (kind == 3 && at != wstring::npos) return name.substr(at + 1);
    const size_t dash = name.find(L"--");
    return dash == wstring::npos ? name.substr(1) : name.substr(dash + 2);
  }

  // Both passes of the preset writer; the project writer classifies the same way.
  struct Section {
    int kind;
    wstring number;
  };
  // Walks the list from the top and writes one section per record or pair. It relies on partners
  // being adjacent with the right one on top.
  std::vector<Section> WritePass(const std::vector<Record>& rows) const {
    std::vector<Section> sections;
    for (size_t i = 0; i < rows.size(); ++i) {
      const int kind = Classify(rows[i].name);
      // The all-areas record writes nothing and has no partner, so just this row is passed over.
      if (kind == -2) continue;
      const wstring number = Number(rows[i].name, kind);
      sections.push_back({kind, number});
      // The number of a foundation record is text made from AreaCode, so it always converts back.
      // Other kinds keep 0 and cannot be taken for a powder area.
      const int code = kind == 8 ? std::stoi(number) : 0;
      // Skips the partner row. Kinds 4, 5 and 8 are single records except for powder areas 2 to 5;
      // an unknown kind is treated as a pair. Liquid template 1 has code -2, falls outside 2 to 5
      // and so takes one row.
      if (kind == -1 || (kind != 4 && kind != 5 && kind != 8) || (kind == 8 && code >= 2 && code <= 5)) ++i;
    }
    return sections;
  }
  // Reaches the same total without classifying or extracting numbers: each visited row counts as
  // one, a pair's second row is skipped, and the all-areas record is taken off again. It has to
  // stay in step with WritePass.
  int CountPass(const std::vector<Record>& rows) const {
    int c = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      ++c;
      const wstring code = KindCode(rows[i].name);
      bool paired = false;
      // Keys 05 and 06, the kinds 4 and 5, are missing from this list because their records are
      // single.
      for (int k : {1, 2, 3, 4, 7, 8}) paired |= code == T(L"KYBarLeftSaveBtnTip", k);
      const bool lips = code == T(L"KYBarLeftSaveBtnTip05") || code == T(L"KYBarLeftSaveBtnTip06");
      if (paired) {
        ++i;
      } else if (!lips && Has(rows[i].name, T(L"KYBarLeftSaveBtnTip09"))) {
        // The two-sided powder areas. Keys 17 and 18 are the texts of areas 3 and 2 in AreaCode,
        // which leaves areas 4 and 5 to key 161.
        if (Has(rows[i].name, T(L"KYBarLeftSaveBtnTip161")) || Has(rows[i].name, T(L"KYBarLeftSaveBtnTip17")) ||
            Has(rows[i].name, T(L"KYBarLeftSaveBtnTip18"))) {
          ++i;
        } else if (Has(rows[i].name, T(L"KYBarLeftSaveBtnTip20"))) {
          // Undoes the count made at the top of the loop, matching the row that the write pass
          // leaves out.
          --c;
        }
      }
    }
    return c;
  }
};

TEST_P(RecordNames, SideMarksAndDeletePartners) {
  const std::vector<Record> rows = History();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Record& r = rows[i];
    // The side is found by the characters 左 and 右 in the code, not by a table text, so names in
    // both Chinese sections must use them.
    EXPECT_EQ(Side(r.name), r.side) << platform::WideToUtf8(r.name);
    // Deleting a record also removes the first other record holding its name without the first
    // two characters and the last one: that must be its partner, or nothing for a single record.
    const wstring key = r.name.size() > 3 ? r.name.substr(2, r.name.size() - 3) : wstring();
    // For "左眼眼影--050103" the key is "眼影--05010", which the right record holds too. A name of three
    // characters or fewer would leave no key.
    ASSERT_FALSE(key.empty());
    int found = -1;
    for (size_t j = 0; j < rows.size() && found < 0; ++j) {
      if (j != i && Has(rows[j].name, key)) found = static_cast<int>(j);
    }
    // The partner of a right record is one row below and that of a left record one row above. As
    // the search starts at the top, an unrelated newer record holding the key would be found first
    // and fail the comparison.
    const int partner = r.side == 2 ? static_cast<int>(i) + 1 : r.side == 1 ? static_cast<int>(i) - 1 : -1;
    EXPECT_EQ(found, partner) << platform::WideToUtf8(r.name);
  }
}

TEST_P(RecordNames, PresetWriterClassifiesEveryRecord) {
  const std::vector<Record> rows = History();
  std::vector<Section> expected;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Record& r = rows[i];
    // Checks left records as well, although the write pass skips them as second rows of their
    // pairs.
    EXPECT_EQ(Classify(r.name), r.kind) << platform::WideToUtf8(r.name);
    if (r.kind == -2) continue;
    EXPECT_EQ(Number(r.name, r.kind), r.number) << platform::WideToUtf8(r.name);
    if (r.side != 1) expected.push_back({r.kind, r.number});  // the top record of a pair writes the section
  }
  const std::vector<Section> sections = WritePass(rows);
  // The sizes must agree before the loop below uses one index for both lists.
  ASSERT_EQ(sections.size(), expected.size());
  for (size_t k = 0; k < sections.size(); ++k) {
    EXPECT_EQ(sections[k].kind, expected[k].kind) << k;
    EXPECT_EQ(sections[k].number, expected[k].number) << k;
  }
  // "totalnum" written by the count pass equals the sections the write pass writes.
  EXPECT_EQ(CountPass(rows), static_cast<int>(sections.size()));
}

TEST_P(RecordNames, FoundationNamesCarryTheirOwnToken) {
  const wchar_t* liquidKeys[] = {L"KYBarLeftTip18", L"KYBarLeftTip19", L"KYBarLeftTip20", L"KYBarLeftTip21"};
  for (int n = 0; n < 4; ++n) {
    const wstring name = T(liquidKeys[n]);
    EXPECT_EQ(Classify(name), 8);
    // Templates are counted from -1 downwards: KYBarLeftTip18 gives -1 and KYBarLeftTip21 gives
    // -4. Each name must also avoid the texts that AreaCode tries earlier.
    EXPECT_EQ(AreaCode(name), -(n + 1)) << platform::WideToUtf8(name);
  }
}

TEST_P(RecordNames, LeftBarFindsEachFeaturesRecords) {
  const std::vector<Record> rows = History();
  for (size_t expected = 0; expected < rows.size(); ++expected) {
    const Record& target = rows[expected];
    // Code 0 marks records that are not the first match of any search, such as left partners with
    // a right record above them.
    if (target.selectCode == 0) continue;
    // SelectFeatureRecord: the first row holding the code's text, with the liquid and area-5 refinements.
    const wchar_t* recKeys[] = {nullptr, nullptr, L"KYBarLeftRecTip02", L"KYBarLeftRecTip03", L"KYBarLeftRecTip04",
                                L"KYBarLeftRecTip05", L"KYBarLeftRecTip06", L"KYBarLeftRecTip07", L"KYBarLeftRecTip08"};
    // Code 1 covers all foundation records, so the area chooses the text; area 0 stands for
    // liquid. That is why the first two entries of recKeys are null and are not used.
    wstring text = target.selectCode == 1
                       ? (target.foundationArea == 0 ? T(L"KYBarLeftRecTip01") : T(L"KYBarLeftFendiRecTip", target.foundationArea))
                       : T(recKeys[target.selectCode]);
    int found = -1;
    for (size_t i = 0; i < rows.size() && found < 0; ++i) {
      if (!Has(rows[i].name, text)) continue;
      // The liquid record was applied first and lies at the bottom, under the powder records. Rows
      // that hold a powder area text are passed over so that one of them does not end the search
      // too early.
      if (target.selectCode == 1 && target.foundationArea == 0) {
        bool powder = false;
        for (int a = 1; a <= 8; ++a) powder |= Has(rows[i].name, T(L"KYBarLeftFendiRecTip", a));
        if (powder) continue;
      }
      // The search for area 5 passes over rows holding KYBarLeftTip30, the left eyebrow text,
      // which stand above the powder records.
      if (target.selectCode == 1 && text == T(L"KYBarLeftFendiRecTip05") && Has(rows[i].name, T(L"KYBarLeftTip30"))) continue;
      found = static_cast<int>(i);
    }
    EXPECT_EQ(found, static_cast<int>(expected)) << platform::WideToUtf8(target.name);
  }
  // The lip liner is found by its own text.
  const wstring liner = T(L"KYBarLeftTip07");
  // The lip liner must match its own key 077 and not key 07, the text searched for with select
  // code 7; otherwise that search could stop at a liner.
  EXPECT_TRUE(Has(liner, T(L"KYBarLeftRecTip077")));
  EXPECT_FALSE(Has(liner, T(L"KYBarLeftRecTip07")));
}

TEST_P(RecordNames, HistoryListSwitchesToTheRecordsTab) {
  for (const Record& r : History()) {
    int tab = -1, area = -1;
    // The first match wins, so the order is part of the rule. Keys 19 and 20 both lead to tab 8.
    const std::pair<const wchar_t*, int> order[] = {
        {L"KYDlgRecordTip06", 7},  {L"KYDlgRecordTip07", 2},  {L"KYDlgRecordTip03", 3},
        {L"KYDlgRecordTip16", 4},  {L"KYDlgRecordTip17", 5},  {L"KYDlgRecordTip18", 6},
        {L"KYDlgRecordTip19", 8},  {L"KYDlgRecordTip20", 8},  {L"KYDlgRecordTip21", 9}};
    for (auto [key, t] : order) {
      if (Has(r.name, T(key))) {
        tab = t;
        break;
      }
    }
    EXPECT_EQ(tab, r.tab) << platform::WideToUtf8(r.name);
    // The area is looked up just for foundation records without the text of key 08. The all-areas
    // record does get this far, but must match none of the area texts and keep -1.
    if (tab == 2 && !Has(r.name, T(L"KYDlgRecordTip08"))) {
      const std::pair<const wchar_t*, int> areas[] = {{L"KYDlgRecordTip09", 7}, {L"KYDlgRecordTip10", 6},
                                                      {L"KYDlgRecordTip12", 4}, {L"KYDlgRecordTip11", 5},
                                                      {L"KYDlgRecordTip13", 3}, {L"KYDlgRecordTip14", 2},
                                                      {L"KYDlgRecordTip15", 1}};
      for (auto [key, a] : areas) {
        if (Has(r.name, T(key))) {
          area = a;
          break;
        }
      }
    }
    EXPECT_EQ(area, r.area) << platform::WideToUtf8(r.name);
    // The strength slider treats powder records by area, everything else by its own layer.
    const bool powderBranch = Has(r.name, T(L"KYDlgRecordTip07")) && !Has(r.name, T(L"KYDlgRecordTip08")) &&
                              !Has(r.name, T(L"KYDlgRecordTip22"));
    // Expects the powder branch for kind 8 except the liquid record, whose number is -2 in this
    // list, and also for the all-areas record of kind -2.
    EXPECT_EQ(powderBranch, (r.kind == 8 && r.number != L"-2") || r.kind == -2) << platform::WideToUtf8(r.name);
  }
}

TEST_P(RecordNames, UndoTreatsSinglesAloneAndPairsTogether) {
  for (const Record& r : History()) {
    bool single = false;
    // A record counts as single when it holds any of the seven texts. A paired record that held
    // one would be undone without its partner.
    for (int k = 1; k <= 7; ++k) single |= Has(r.name, T(L"KYBarBottomTip", k));
    EXPECT_EQ(single, r.side == 0) << platform::WideToUtf8(r.name);
  }
}

TEST_P(RecordNames, RowTextsOfTheLeftBarMatchTheirRecords) {
  const std::vector<Record> rows = History();
  // Returns the topmost row that holds the text, which is the record a search in the list stops
  // at.
  const auto first = [&](const wstring& text) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (Has(rows[i].name, text)) return static_cast<int>(i);
    }
    return -1;
  };
  // Finds a row by its full name. The names passed in are put together as in History, so they have
  // to change along with it.
  const auto indexOf = [&](const wstring& name) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  const wstring leftLens = T(L"KYBarLeftTip28") + L"040105", rightLens = T(L"KYBarLeftTip29") + L"040105";
  // Both lens names hold this text, and the right one is found because it stands above the left.
  EXPECT_EQ(first(T(L"KYBarLeftTip01")), indexOf(rightLens));  // both lens rows follow
  EXPECT_TRUE(Has(leftLens, T(L"KYBarLeftTip01")));
  EXPECT_EQ(first(T(L"KYBarLeftTip28")), indexOf(leftLens));
  // The left row's text must not occur in the right record, or a search for the left lens would
  // stop one row too early.
  EXPECT_FALSE(Has(rightLens, T(L"KYBarLeftTip28")));
  const wstring label = T(L"KYBarLeftTip00");
  // The liner record is newer and stands above this one, so the text must not occur in the liner's
  // name.
  EXPECT_EQ(first(T(L"KYBarLeftTip03")), indexOf(T(L"KYBarLeftTip06") + L"--" + label + L"3"));
  EXPECT_EQ(first(T(L"KYDlgRecordTip19")), indexOf(T(L"KYBarLeftTip06") + L"--" + label + L"3"));
  EXPECT_EQ(first(T(L"KYBarLeftTip04")), indexOf(T(L"KYBarLeftTip04") + L"--" + label + L"7"));
  EXPECT_EQ(first(T(L"KYDlgRecordTip03")), indexOf(rightLens));

  // The separator is one character that stands only right before the template number.
  const wstring separator = T(L"KYBarLeftSaveBtnTip21");
  // Number continues one position after the separator, which is correct only for a single
  // character.
  ASSERT_EQ(separator.size(), 1u);
  for (const Record& r : rows) {
    // The length tells the two forms of kind 3 apart: template number "2" has one digit, material
    // number "070103" six.
    if (r.kind == 4 || r.kind == 5 || r.kind == 7 || (r.kind == 3 && r.number.size() < 3)) {
      // For a name ending in a one-digit number the separator must be the last character but one.
      // Since find returns the first occurrence, this also proves that there is no earlier one.
      EXPECT_EQ(r.name.find(separator), r.name.size() - r.number.size() - 1) << platform::WideToUtf8(r.name);
    } else {
      // A stray separator in a kind 3 name with a material number would make Number cut there
      // instead of after the dashes.
      EXPECT_EQ(r.name.find(separator), wstring::npos) << platform::WideToUtf8(r.name);
    }
  }
}

TEST_P(RecordNames, PresetApplierNamesMatchTheLeftBars) {
  // The preset applier names its records with its own keys; they must come out as the left bar's,
  // so that every rule above holds for applied presets too.
  const wstring label = T(L"KYBarLeftTip00");
  CString number;
  // The format text supplies what follows the feature name, so formatting 3 must complete the
  // names to the same strings that the left bar joins from dashes, label and number.
  number.Format(T(L"KYDlgFullMakeupTip31").c_str(), 3);
  const wstring n3 = number.GetString();
  EXPECT_EQ(T(L"KYDlgFullMakeupTip06") + n3, T(L"KYBarLeftTip06") + L"--" + label + L"3");
  EXPECT_EQ(T(L"KYDlgFullMakeupTip07") + n3, T(L"KYBarLeftTip07") + L"--" + label + L"3");
  EXPECT_EQ(T(L"KYDlgFullMakeupTip10") + n3, T(L"KYBarLeftTip04") + L"--" + label + L"3");
  EXPECT_EQ(T(L"KYDlgFullMakeupTip11") + n3, T(L"KYBarLeftTip05") + L"--" + label + L"3");
  EXPECT_EQ(T(L"KYDlgFullMakeupTip08"), T(L"KYBarLeftTip28"));
  EXPECT_EQ(T(L"KYDlgFullMakeupTip09"), T(L"KYBarLeftTip29"));
  // Pairs of key numbers, preset applier first and left bar second. The two sets run in different
  // orders, so there is no fixed offset between them.
  const std::pair<int, int> eyes[] = {{25, 26}, {26, 27}, {27, 24}, {28, 25}, {29, 22}, {30, 23}};
  for (auto [preset, bar] : eyes) EXPECT_EQ(T(L"KYDlgFullMakeupTip", preset), T(L"KYBarLeftTip", bar)) << preset;
  // The fourth template uses 241 because number 25 already belongs to an eye text in the list
  // above.
  const wchar_t* liquid[] = {L"KYDlgFullMakeupTip22", L"KYDlgFullMakeupTip23", L"KYDlgFullMakeupTip24", L"KYDlgFullMakeupTip241"};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(T(liquid[t]), T(L"KYBarLeftTip", 18 + t)) << t;
  // Both key sets count down in step: a = 0 compares keys 19 and 15, the all-areas text, and a = 7
  // compares keys 12 and 08.
  for (int a = 0; a < 8; ++a) {
    const wstring area = T(L"KYDlgFullMakeupTip", 19 - a);
    EXPECT_EQ(area, T(L"KYBarLeftTip", 15 - a)) << a;
    EXPECT_EQ(area + T(L"KYDlgFullMakeupTip21"), T(L"KYBarLeftTip", 15 - a) + T(L"KYBarLeftTip17")) << a;
    // The left suffix matters for the two-sided areas, the same range 2 to 5 that History builds
    // as pairs.
    if (a >= 2 && a <= 5) {
      EXPECT_EQ(area + T(L"KYDlgFullMakeupTip20"), T(L"KYBarLeftTip", 15 - a) + T(L"KYBarLeftTip16")) << a;
    }
  }
}

// Runs each test once per Chinese section; English is left out, as the side rule searches for
// Chinese characters. The section name becomes the suffix of the test name, which has to consist
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Chinese, RecordNames, ::testing::Values(L"Simplified", L"Traditional"),
                         [](const auto& info) { return platform::WideToUtf8(info.param); });

}  // namespace
