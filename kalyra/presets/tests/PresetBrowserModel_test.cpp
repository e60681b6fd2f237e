#include "kalyra/presets/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include "kalyra/presets/tests/PresetFixture.h"

namespace {

// A thumbnail whose blue byte tells it apart.
BitmapPtr Tagged(BYTE tag, int w = 120, int h = 120) { return SolidBitmap(w, h, tag, 0, 0, 255); }
int TagOf(Gdiplus::Bitmap* b) {
  PackedPixels p;
  return b && ReadPixels(b, p) ? p.bytes[0] : -1;
}

// N presets of which the last D are the user's; built-in placeholders tagged 0 .. B - 1, the user
// placeholder tagged 99, names "p0" ...
void LoadBrowser(PresetBrowserModel& m, int total, int user) {
  PresetCounts counts{total, user};
  std::vector<BitmapPtr> placeholders;
  std::vector<CString> names;
  for (int i = 0; i < counts.BuiltIn(); ++i) placeholders.push_back(Tagged(static_cast<BYTE>(i)));
  for (int i = 0; i < total; ++i) names.push_back(CString((L"p" + std::to_wstring(i)).c_str()));
  BitmapPtr user99 = Tagged(99);
  m.Load(counts, std::move(placeholders), user99.get(), names);
}

std::vector<int> Shown(const PresetBrowserModel& m) {
  std::vector<int> r;
  for (int k = 0; k < m.ShownCount(); ++k) r.push_back(m.ShownPreset(k));
  return r;
}

POINT Centre(const CRect& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(PresetBrowserLayout, ThreeHundredBySixHundredEighty) {
  const PresetBrowserLayout l = LayoutPresetBrowser(300, 680);
  EXPECT_EQ(l.thumbnailWidth, 260);
  EXPECT_EQ(l.thumbnailHeight, 120);
  const int tops[] = {40, 190, 340, 490};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(l.slots[j], CRect(20, tops[j], 280, tops[j] + 120)) << j;
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.tabs[i], CRect(20 + 86 * i, 10, 106 + 86 * i, 28)) << i;
  EXPECT_EQ(l.upButton, CRect(75, 645, 140, 670));
  EXPECT_EQ(l.downButton, CRect(160, 645, 225, 670));
  EXPECT_EQ(PresetTipRect(l.slots[0], 16, 16), CRect(255, 140, 271, 156));
}

TEST(PresetBrowser, TabsListTheirPresetsAndClicksApplyThePresetHit) {
  PresetBrowserModel m;
  LoadBrowser(m, 10, 2);
  const PresetCounts counts{10, 2};
  const PresetBrowserLayout l = LayoutPresetBrowser(300, 680);
  const struct {
    int tab;
    std::vector<int> presets;
    int pages;
  } cases[] = {{1, {0, 1, 2, 3, 4, 5, 6, 7}, 1}, {2, {8, 9}, 0}, {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    m.NextPage();
    ASSERT_TRUE(m.SelectTab(c.tab, counts));
    EXPECT_EQ(Shown(m), c.presets);
    EXPECT_EQ(m.PageCount(), c.pages);
    EXPECT_EQ(m.CurrentPage(), 0);
    EXPECT_EQ(m.shownTab, c.tab);
  }
  // The first slot of the user tab is preset 8, with the user's tip; the fifth built-in preset
  // has its own.
  ASSERT_TRUE(m.SelectTab(2, counts));
  PresetClick click = m.Click(l, Centre(l.slots[0]), 16, 16);
  EXPECT_EQ(click.kind, PresetClick::Apply);
  EXPECT_EQ(click.preset, 8);
  EXPECT_EQ(m.selectedPreset, 0);
  m.hoverPoint = Centre(PresetTipRect(l.slots[1], 16, 16));
  click = m.Click(l, m.hoverPoint, 16, 16);
  EXPECT_EQ(click.kind, PresetClick::Tip);
  EXPECT_EQ(click.preset, 9);
  EXPECT_TRUE(click.userTip);
  ASSERT_TRUE(m.SelectTab(1, counts));
  m.NextPage();
  m.hoverPoint = Centre(PresetTipRect(l.slots[0], 16, 16));
  click = m.Click(l, m.hoverPoint, 16, 16);
  EXPECT_EQ(click.kind, PresetClick::Tip);
  EXPECT_EQ(click.preset, 4);
  EXPECT_FALSE(click.userTip);
  // A tab click.
  m.hoverPoint = POINT{-1, -1};
  click = m.Click(l, Centre(l.tabs[2]), 16, 16);
  EXPECT_EQ(click.kind, PresetClick::Tab);
  EXPECT_EQ(click.tab, 2);
}

TEST(PresetBrowser, TheCounterFileDecidesWhichPresetsAreTheUsers) {
  // Six built-in presets: the user tab starts at preset 6, and preset 6 gets the user's tip.
  PresetBrowserModel m;
  LoadBrowser(m, 9, 3);
  const PresetBrowserLayout l = LayoutPresetBrowser(300, 680);
  ASSERT_TRUE(m.SelectTab(2, PresetCounts{9, 3}));
  EXPECT_EQ(Shown(m), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(TagOf(m.ShownThumbnail(0)), 99);
  EXPECT_EQ(m.Click(l, Centre(l.slots[2]), 16, 16).preset, 8);
  ASSERT_TRUE(m.SelectTab(0, PresetCounts{9, 3}));
  m.NextPage();
  m.hoverPoint = Centre(PresetTipRect(l.slots[2], 16, 16));
  const PresetClick tip = m.Click(l, m.hoverPoint, 16, 16);
  EXPECT_EQ(tip.preset, 6);
  EXPECT_TRUE(tip.userTip);
  // A counter file that no longer agrees with the list changes nothing but the asked tab.
  EXPECT_FALSE(m.SelectTab(1, PresetCounts{12, 3}));
  EXPECT_EQ(m.currentTab, 1);
  EXPECT_EQ(m.shownTab, 0);
  EXPECT_EQ(m.ShownCount(), 9);
}

TEST(PresetBrowser, NinePresetsMakeThreePagesAndTheLastHasOneSlot) {
  PresetBrowserModel m;
  LoadBrowser(m, 9, 0);
  EXPECT_EQ(m.PageCount(), 2);
  EXPECT_FALSE(m.PreviousPage());
  EXPECT_TRUE(m.NextPage());
  EXPECT_TRUE(m.NextPage());
  EXPECT_FALSE(m.NextPage());
  EXPECT_EQ(m.CurrentPage(), 2);
  EXPECT_EQ(m.SlotIndex(0), 8);
  for (int j = 1; j < 4; ++j) EXPECT_EQ(m.SlotIndex(j), -1);
  // A click on an empty slot does nothing.
  const PresetBrowserLayout l = LayoutPresetBrowser(300, 680);
  EXPECT_EQ(m.Click(l, Centre(l.slots[2]), 16, 16).kind, PresetClick::None);
  EXPECT_TRUE(m.OnShownPage(8));
  EXPECT_FALSE(m.OnShownPage(7));
}

TEST(PresetBrowser, ARunReplacesThePlaceholdersOneByOneAndLoadingSlotsApplyNothing) {
  PresetBrowserModel m;
  LoadBrowser(m, 10, 2);
  const PresetCounts counts{10, 2};
  const PresetBrowserLayout l = LayoutPresetBrowser(300, 680);
  ASSERT_TRUE(m.SelectTab(2, counts));
  m.NextPage();
  // A new photo: every preset pending, back on "all", page 0.
  m.MarkAllPending();
  EXPECT_EQ(m.shownTab, 0);
  EXPECT_EQ(m.currentTab, 0);
  EXPECT_EQ(m.ShownCount(), 10);
  EXPECT_EQ(m.CurrentPage(), 0);
  EXPECT_TRUE(m.AnyPending());
  // A tab click while the run goes on leaves the list as it is.
  EXPECT_FALSE(m.SelectTab(1, counts));
  EXPECT_EQ(m.ShownCount(), 10);

  ASSERT_TRUE(m.Deliver(0, Tagged(200), Tagged(201, 8, 8)));
  EXPECT_EQ(TagOf(m.ShownThumbnail(0)), 200);
  EXPECT_EQ(TagOf(m.ShownThumbnail(1)), 1);  // still the placeholder
  EXPECT_EQ(TagOf(m.WholePhoto(0)), 201);
  PresetClick click = m.Click(l, Centre(l.slots[1]), 16, 16);
  EXPECT_EQ(click.kind, PresetClick::Loading);
  EXPECT_EQ(m.selectedPreset, 1);
  EXPECT_EQ(m.Click(l, Centre(l.slots[0]), 16, 16).kind, PresetClick::Apply);
  EXPECT_FALSE(m.Deliver(10, Tagged(1), nullptr));

  // A stopped run: placeholders back, renderings gone.
  m.RestorePlaceholders();
  EXPECT_EQ(TagOf(m.ShownThumbnail(0)), 0);
  EXPECT_EQ(m.WholePhoto(0), nullptr);
  for (int i = 0; i < 10; ++i) m.Deliver(i, Tagged(static_cast<BYTE>(100 + i)), nullptr);
  EXPECT_FALSE(m.AnyPending());
  EXPECT_TRUE(m.SelectTab(1, counts));
}

TEST(PresetBrowser, ASavedPresetShowsOnTheLastPageWhateverTheTab) {
  PresetBrowserModel m;
  LoadBrowser(m, 8, 0);
  ASSERT_TRUE(m.SelectTab(1, PresetCounts{8, 0}));
  ASSERT_TRUE(m.AppendPreset(CString(L"mine"), Tagged(77), Tagged(78, 8, 8)));
  EXPECT_EQ(m.ShownCount(), 9);
  EXPECT_EQ(m.PageCount(), 2);
  EXPECT_EQ(m.CurrentPage(), 2);
  EXPECT_EQ(m.ShownPreset(8), 8);
  EXPECT_EQ(m.ShownName(8), CString(L"mine"));
  EXPECT_EQ(TagOf(m.ShownThumbnail(8)), 77);
  EXPECT_EQ(TagOf(m.WholePhoto(8)), 78);
  // A new photo shows the user placeholder for it until the run renders it.
  m.MarkAllPending();
  EXPECT_EQ(m.PresetTotal(), 9);
  EXPECT_EQ(TagOf(m.Thumbnail(8)), 99);
  // No more presets than the store holds.
  PresetBrowserModel full;
  LoadBrowser(full, 60, 0);
  EXPECT_EQ(full.PresetTotal(), kPresetCapacity);
  EXPECT_FALSE(full.AppendPreset(CString(L"one too many"), Tagged(1)));
}

TEST_F(PresetFixture, CountsAndNamesComeFromTheFiles) {
  EXPECT_EQ(ReadPresetCounts().total, 0);
  const std::wstring counter = (folder / "Shangzhuang/quanzhuang/qznum.ini").wstring();
  WritePrivateProfileString(L"QZTotalNum", L"qztotalnum", L"10", counter.c_str());
  WritePrivateProfileString(L"DIYTotalNum", L"diytotalnum", L"12", counter.c_str());
  const PresetCounts c = ReadPresetCounts();
  EXPECT_EQ(c.total, 10);
  EXPECT_EQ(c.user, 10);
  EXPECT_EQ(c.BuiltIn(), 0);
  WritePreset(3, {});
  EXPECT_EQ(ReadPresetName(3), CString(L"test"));
  EXPECT_EQ(ReadPresetName(4), CString(L""));
}

}  // namespace
