// The history list's rules: adding, pages and pairs, selection, delete, clear, undo and redo.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "kalyra/bars/HistoryModel.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

CString Text(const char* key) {
  static const std::map<std::string, const wchar_t*> texts = {
      {"KYDlgRecordTip03", L"美瞳"},   {"KYDlgRecordTip06", L"眉毛"},   {"KYDlgRecordTip07", L"粉"},
      {"KYDlgRecordTip08", L"粉底液"}, {"KYDlgRecordTip09", L"额头"},   {"KYDlgRecordTip16", L"眼影"},
      {"KYDlgRecordTip17", L"眼线"},   {"KYDlgRecordTip19", L"唇彩"},   {"KYDlgRecordTip21", L"腮红"},
      {"KYBarBottomTip01", L"粉底液"}, {"KYBarBottomTip02", L"唇彩"},   {"KYBarBottomTip03", L"额头"}};
  auto it = texts.find(key);
  return it == texts.end() ? CString() : CString(it->second);
}

Gdiplus::Bitmap* Solid(int w, int h, BYTE alpha) {
  auto* b = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Gdiplus::Color(alpha, 10, 20, 30));
  return b;
}

// Slots owned by the test, as the view owns them; each named slot gets an image.
struct Slots {
  std::vector<std::unique_ptr<MakeupLayer>> layers;
  MakeupLayer* Make(const wchar_t* name, bool image = true) {
    layers.push_back(std::make_unique<MakeupLayer>());
    MakeupLayer* l = layers.back().get();
    l->name = name;
    if (image) {
      l->image.reset(Solid(2, 2, 200));
      l->sourceImage.reset(Solid(2, 2, 200));
    }
    return l;
  }
};

HistoryModel List(int height = 600) {
  HistoryModel h;
  h.clientHeight = height;
  h.sliderHeight = 16;
  return h;
}

// Names of the visible records, top first, joined by '|'.
std::wstring Names(const MakeupLayerList& list) {
  std::wstring out;
  for (const MakeupLayer* l : list) out += std::wstring(static_cast<const wchar_t*>(l->name)) + L"|";
  return out;
}

// Applies a two-sided feature as the controllers do: left first, right second.
void AddPair(HistoryModel& h, Slots& s, const wchar_t* feature) {
  h.AddRecord(s.Make((std::wstring(L"左") + feature).c_str()));
  h.AddRecord(s.Make((std::wstring(L"右") + feature).c_str()));
}

}  // namespace

TEST(HistoryRecords, SidesAndPairsFollowTheNames) {
  Slots s;
  EXPECT_EQ(GetRecordSide(nullptr), -1);
  EXPECT_EQ(GetRecordSide(s.Make(L"左眼影01")), 1);
  EXPECT_EQ(GetRecordSide(s.Make(L"右眼影01")), 2);
  EXPECT_EQ(GetRecordSide(s.Make(L"粉底液01")), 0);
  EXPECT_FALSE(NameHas(L"眼影", CString()));  // a missing text matches nothing
}

TEST(HistoryRecords, AddingPutsTheNewRecordOnTopOfPageOneAndSkipsEmptySlots) {
  Slots s;
  HistoryModel h = List(280);  // (280 - 160) / 40 = 3 rows per page
  for (int i = 0; i < 4; ++i) h.AddRecord(s.Make(L"粉底液"));
  h.SelectRecord(2, Text);
  h.currentPage = 2;
  MakeupLayer* top = s.Make(L"腮红");
  EXPECT_TRUE(h.AddRecord(top));
  EXPECT_EQ(h.visibleRecords.front(), top);
  EXPECT_EQ(h.currentPage, 1);
  EXPECT_EQ(h.pageCount, 2);
  EXPECT_EQ(h.selectedRecord, -1);
  for (const RecordRow& r : h.rows) EXPECT_EQ(r.expanded, 0);
  EXPECT_EQ(h.allRecords, h.visibleRecords);
  // A slot that holds no image is never listed.
  EXPECT_FALSE(h.AddRecord(s.Make(L"眼影", false)));
  EXPECT_FALSE(h.AddRecord(nullptr));
  EXPECT_EQ(h.visibleRecords.size(), 5u);
}

TEST(HistoryPaging, RowsPerPageIsAtLeastOneForAnyHeight) {
  struct Case {
    int height, rowsPerPage, pages;
  } cases[] = {{0, 1, 3}, {100, 1, 3}, {199, 1, 3}, {200, 1, 3}, {240, 2, 2}, {600, 11, 1}};
  for (const Case& c : cases) {
    Slots s;
    HistoryModel h = List(c.height);
    for (int i = 0; i < 3; ++i) h.AddRecord(s.Make(L"粉底液"));
    EXPECT_EQ(h.rowsPerPage, c.rowsPerPage) << c.height;
    EXPECT_EQ(h.pageCount, c.pages) << c.height;
    for (int i = 0; i < 3; ++i) EXPECT_GE(h.rows[i].iconRect.top, 40) << c.height;
  }
}

TEST(HistoryPaging, APairSplitByThePageEndStartsTheNextPageWhenSelected) {
  Slots s;
  HistoryModel h = List(280);  // 3 rows per page
  h.AddRecord(s.Make(L"腮红1"));
  h.AddRecord(s.Make(L"腮红2"));
  AddPair(h, s, L"眼影01");       // right at 2, left at 3 after two more
  h.AddRecord(s.Make(L"粉底液1"));
  h.AddRecord(s.Make(L"粉底液2"));
  ASSERT_EQ(Names(h.visibleRecords), L"粉底液2|粉底液1|右眼影01|左眼影01|腮红2|腮红1|");
  // Collapsed, rows fill their pages in order: the right record is page 1's last row.
  EXPECT_EQ(h.rows[2].iconRect.top, 40 + 2 * 45);
  EXPECT_EQ(h.rows[3].iconRect.top, 40);
  // Clicking the left record on page 2 expands the pair, which moves to the top of that page.
  h.currentPage = 2;
  const FeatureSwitch sw = h.SelectRecord(3, Text);
  EXPECT_EQ(h.selectedRecord, 2);
  EXPECT_EQ(h.selectedViaLeft, 1);
  EXPECT_EQ(h.highlightedRecord, 2);
  EXPECT_EQ(sw.tab, 4);  // eye shadow
  EXPECT_EQ(h.rows[2].iconRect.top, 40);
  EXPECT_EQ(h.rows[3].iconRect.top, 40 + 20);  // the partner's eye inside the panel
  EXPECT_EQ(h.rows[4].iconRect.top, 10 + 45 * 2 + 40);
  EXPECT_EQ(h.PageRange(), std::make_pair(2, 6));
  // Collapsing keeps the highlight on that index.
  h.SelectRecord(2, Text);
  EXPECT_EQ(h.selectedRecord, -1);
  EXPECT_EQ(h.highlightedRecord, 2);
  EXPECT_EQ(h.PageRange(), std::make_pair(3, 6));
}

TEST(HistorySelection, SelectingARecordSwitchesTheTab) {
  struct Case {
    const wchar_t* name;
    int tab, foundationMode, powderArea, lipMode;
  } cases[] = {
      {L"眉毛01", 7, -1, -1, -1},   {L"粉底液01", 2, 0, -1, -1}, {L"粉额头", 2, 1, 7, -1},
      {L"粉", 2, 1, -1, -1},        {L"左美瞳", 3, -1, -1, -1},   {L"右眼线", 5, -1, -1, -1},
      {L"唇彩02", 8, -1, -1, 0},    {L"腮红", 9, -1, -1, -1},     {L"头发", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    Slots s;
    HistoryModel h = List();
    h.AddRecord(s.Make(c.name));
    const FeatureSwitch sw = h.SelectRecord(0, Text);
    EXPECT_EQ(sw.tab, c.tab) << c.name;
    EXPECT_EQ(sw.foundationMode, c.foundationMode) << c.name;
    EXPECT_EQ(sw.powderArea, c.powderArea) << c.name;
    EXPECT_EQ(sw.lipMode, c.lipMode) << c.name;
  }
  Slots s;
  HistoryModel h = List();
  h.AddRecord(s.Make(L"腮红"));
  EXPECT_EQ(h.SelectRecord(-1, Text).tab, -1);
  EXPECT_EQ(h.SelectRecord(5, Text).tab, -1);  // past the end: nothing
  EXPECT_EQ(h.selectedRecord, -1);
}

TEST(HistoryUndoRedo, SequencesOfPairsAndSingleSteps) {
  // u undo, r redo, d discard; the visible names and the undone count after each step.
  struct Step {
    char op;
    const wchar_t* visible;
    int undone;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"pair then single", {{'u', L"右眼影|左眼影|", 1}, {'u', L"", 3}, {'r', L"右眼影|左眼影|", 1},
                            {'r', L"粉底液|右眼影|左眼影|", 0}, {'r', L"粉底液|右眼影|左眼影|", 0}}},
      {"discard after undo", {{'u', L"右眼影|左眼影|", 1}, {'d', L"右眼影|左眼影|", 0}, {'r', L"右眼影|左眼影|", 0}}},
      {"undo past the end", {{'u', L"右眼影|左眼影|", 1}, {'u', L"", 3}, {'u', L"", 3}}},
  };
  for (const Case& c : cases) {
    Slots s;
    HistoryModel h = List();
    AddPair(h, s, L"眼影");
    MakeupLayer* single = s.Make(L"粉底液");
    h.AddRecord(single);
    for (const Step& st : c.steps) {
      if (st.op == 'u') h.Undo(Text);
      if (st.op == 'r') h.Redo(Text);
      if (st.op == 'd') h.DiscardRedo();
      EXPECT_EQ(Names(h.visibleRecords), st.visible) << c.what << " after " << st.op;
      EXPECT_EQ(h.UndoneCount(), st.undone) << c.what << " after " << st.op;
      for (const MakeupLayer* l : h.visibleRecords) EXPECT_EQ(l->visible, 1) << c.what;
    }
  }
}

TEST(HistoryUndoRedo, SingleStepsComeBackOnePerRedoLastUndoneFirst) {
  Slots s;
  HistoryModel h = List();
  MakeupLayer* a = s.Make(L"粉底液");
  MakeupLayer* b = s.Make(L"唇彩");
  h.AddRecord(a);
  h.AddRecord(b);
  h.Undo(Text);
  h.Undo(Text);
  EXPECT_EQ(a->visible, 0);
  EXPECT_EQ(b->visible, 0);
  EXPECT_TRUE(h.IsUndoneRecord(L"唇彩"));
  EXPECT_FALSE(h.IsUndoneRecord(L"腮红"));
  h.Redo(Text);
  EXPECT_EQ(Names(h.visibleRecords), L"粉底液|");
  h.Redo(Text);
  EXPECT_EQ(Names(h.visibleRecords), L"唇彩|粉底液|");
  // A discard resets the undone slots, so the next apply finds them empty.
  h.Undo(Text);
  h.DiscardRedo();
  EXPECT_EQ(b->image, nullptr);
  EXPECT_NE(a->image, nullptr);
}

TEST(HistoryDelete, RemovesThePartnerOfATwoSidedRecordByPositionOnly) {
  Slots s;
  HistoryModel h = List();
  AddPair(h, s, L"眼影01");
  h.AddRecord(s.Make(L"粉底液01"));
  h.AddRecord(s.Make(L"粉底液011"));  // holds the first key as a substring
  AddPair(h, s, L"眼影02");
  ASSERT_EQ(Names(h.visibleRecords), L"右眼影02|左眼影02|粉底液011|粉底液01|右眼影01|左眼影01|");
  // A one-sided record leaves alone, however its name reads.
  h.DeleteRecord(3);
  EXPECT_EQ(Names(h.visibleRecords), L"右眼影02|左眼影02|粉底液011|右眼影01|左眼影01|");
  // The right record takes the left one below it, not another record that holds the same key.
  h.DeleteRecord(0);
  EXPECT_EQ(Names(h.visibleRecords), L"粉底液011|右眼影01|左眼影01|");
  EXPECT_EQ(h.allRecords, h.visibleRecords);
  EXPECT_EQ(h.rows.size(), 3u);
}

TEST(HistoryDelete, UndoneRecordsStayRedoable) {
  Slots s;
  HistoryModel h = List(600);
  h.AddRecord(s.Make(L"腮红"));
  AddPair(h, s, L"眼影");
  h.AddRecord(s.Make(L"粉底液"));
  h.Undo(Text);  // the foundation is undone
  ASSERT_EQ(Names(h.visibleRecords), L"右眼影|左眼影|腮红|");
  h.SelectRecord(0, Text);
  h.DeleteRecord(0);
  EXPECT_EQ(Names(h.visibleRecords), L"腮红|");
  EXPECT_EQ(Names(h.allRecords), L"粉底液|腮红|");
  EXPECT_EQ(h.selectedRecord, -1);
  EXPECT_EQ(h.currentPage, h.pageCount);
  h.Redo(Text);
  EXPECT_EQ(Names(h.visibleRecords), L"粉底液|腮红|");
}

TEST(HistoryClear, ResetsTheUndoneLayersToo) {
  Slots s;
  HistoryModel h = List();
  MakeupLayer* kept = s.Make(L"腮红");
  MakeupLayer* undone = s.Make(L"粉底液");
  h.AddRecord(kept);
  h.AddRecord(undone);
  h.Undo(Text);
  h.ClearAllRecords();
  EXPECT_EQ(kept->image, nullptr);
  EXPECT_EQ(undone->image, nullptr);  // no layer may stay without a row
  EXPECT_TRUE(h.allRecords.empty());
  EXPECT_TRUE(h.allRows.empty());
  EXPECT_EQ(h.currentPage, 1);
  EXPECT_EQ(h.pageCount, 1);
  EXPECT_FALSE(h.Redo(Text));
}

TEST(HistoryRecords, OperationsSkipSlotsWithoutAnImage) {
  Slots s;
  HistoryModel h = List();
  AddPair(h, s, L"眼影");
  h.visibleRecords[1]->visible = 1;
  ResetMakeupLayer(*h.visibleRecords[1]);  // emptied elsewhere, still listed
  h.visibleRecords[1]->visible = 0;
  EXPECT_FALSE(h.ToggleRecordVisible(1));
  EXPECT_EQ(h.visibleRecords[1]->visible, 0);
  EXPECT_TRUE(h.ToggleRecordVisible(0));
  EXPECT_EQ(h.visibleRecords[0]->visible, 0);
  h.SelectRecord(0, Text);
  EXPECT_EQ(h.StrengthTargets(), MakeupLayerList{h.visibleRecords[0]});
}

TEST(HistoryStrength, AlphaFollowsTheSourceTimesStrength) {
  struct Case {
    int source, v, alpha;
  } cases[] = {{200, 100, 200}, {200, 50, 100}, {255, 33, 84}, {199, 1, 1}, {99, 1, 0}, {255, 0, 0}, {255, 150, 255}};
  for (const Case& c : cases) {
    std::unique_ptr<Gdiplus::Bitmap> image(Solid(3, 2, 255)), source(Solid(3, 2, static_cast<BYTE>(c.source)));
    ASSERT_TRUE(ApplyStrengthAlpha(image.get(), source.get(), c.v));
    Gdiplus::Color px;
    image->GetPixel(2, 1, &px);
    EXPECT_EQ(px.GetA(), c.alpha) << c.source << " at " << c.v;
    EXPECT_EQ(px.GetR(), 10);
  }
  std::unique_ptr<Gdiplus::Bitmap> small(Solid(1, 1, 9)), big(Solid(2, 2, 9));
  EXPECT_FALSE(ApplyStrengthAlpha(small.get(), big.get(), 50));
  EXPECT_FALSE(ApplyStrengthAlpha(nullptr, big.get(), 50));
  // The strength of a pair touches both sides.
  Slots s;
  HistoryModel h = List();
  AddPair(h, s, L"眼影");
  h.SelectRecord(1, Text);
  EXPECT_EQ(h.StrengthTargets().size(), 2u);
}
