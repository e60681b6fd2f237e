/*
 * Checks the effect catalogue from its table to its preview: which entries each tab holds, how
 * they fall into pages and cells, and how running one treats its bitmaps. The undo history for pen
 * strokes is tested through a fixture whose stack and hand-over picture stay visible to the tests.
 * The last two tests cover the geometry that zooms a photo onto a face and maps a preview point
 * back to a photo pixel. Most tests run a table of cases, with the case printed on failure.
 */
#include "kalyra/effects/EffectCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "kalyra/effects/PhotoEffectList.h"
#include "kalyra/effects/tests/EffectTestSupport.h"

namespace {

using fx_test::Pixels;
using imaging_test::Flat;
using imaging_test::PixelsOf;
using imaging_test::ToBitmap;
using namespace photofx;

// The counts add up to 51. Since no pair repeats, each index is below its tab's count and 51 pairs
// are seen, no tab can have a gap, provided no index is negative. With 36 filters, 15 entries are
// names only.
TEST(EffectCatalogue, EveryTabHoldsItsEntriesOnceAndInOrder) {
  const int counts[kCatalogueTabs] = {18, 10, 10, 8, 5, 0};
  std::set<std::pair<int, int>> seen;
  int filtered = 0;
  for (const CatalogueEntry& e : CatalogueEntries()) {
    EXPECT_TRUE(seen.insert({e.tab, e.index}).second) << e.tab << "/" << e.index;
    EXPECT_LT(e.index, counts[e.tab]) << e.tab;
    filtered += e.filter != nullptr;
  }
  EXPECT_EQ(seen.size(), 51u);
  EXPECT_EQ(filtered, 36);
  for (int t = 0; t < kCatalogueTabs; ++t) EXPECT_EQ(CatalogueEntryCount(t), counts[t]) << t;
  EXPECT_EQ(CatalogueEntryCount(6), 0);
  EXPECT_EQ(CatalogueEntryCount(-1), 0);
}

// A text key does not identify an entry: the vignette appears under two tabs with one key, and
// Tip38 names both an entry without a filter and one that runs CurveSet<5>.
TEST(EffectCatalogue, EntriesNameTheirEffectAndText) {
  struct Case {
    int tab, index;
    Filter filter;  // null: only a name
    const wchar_t* key;
  } cases[] = {
      {0, 8, EffectSepia, L"KYPopOutJiaoSeTip25"},       {0, 13, EffectInvert, L"KYPopOutJiaoSeTip30"},
      {0, 1, EffectVignette, L"KYPopOutJiaoSeTip18"},    {1, 0, EffectVignette, L"KYPopOutJiaoSeTip18"},
      {1, 4, nullptr, L"KYPopOutJiaoSeTip38"},           {2, 4, CurveSet<5>, L"KYPopOutJiaoSeTip38"},
      {2, 0, CurveSet<1>, L"KYPopOutJiaoSeTip19"},       {3, 2, EffectGradientScreen, L"KYPopOutJiaoSeTip54"},
      {4, 3, EffectRainDrops, L"KYPopOutJiaoSeTip63"},   {4, 4, nullptr, L"KYPopOutJiaoSeTip64"},
  };
  for (const Case& c : cases) {
    const CatalogueEntry* e = FindCatalogueEntry(c.tab, c.index);
    // Stops the test on a miss, because the next lines dereference the entry.
    ASSERT_NE(e, nullptr) << c.tab << "/" << c.index;
    EXPECT_EQ(e->filter, c.filter) << c.tab << "/" << c.index;
    EXPECT_EQ(std::wstring(e->nameKey), c.key) << c.tab << "/" << c.index;
  }
  // Index 18 and index 5 are one past the ends of tabs 0 and 4, and tab 5 is empty, so even its
  // index 0 finds nothing.
  for (auto [tab, index] : {std::pair{5, 0}, {0, 18}, {4, 5}, {-1, 0}, {0, -1}})
    EXPECT_EQ(FindCatalogueEntry(tab, index), nullptr) << tab << "/" << index;
}

TEST(EffectCatalogue, PagesAndLabelsAtEightCellsAPage) {
  struct Case {
    int tab;
    const wchar_t* labels;  // page by page with Next, then Next once more on the last page
    int lastPageEntries;
  } cases[] = {
      {0, L"1/3 2/3 3/3 3/3", 2}, {1, L"1/2 2/2 2/2", 2}, {2, L"1/2 2/2 2/2", 2},
      {3, L"1/1 1/1", 8},         {4, L"1/1 1/1", 5},     {5, L"1/1 1/1", 0},
  };
  // At 8 cells a page, the 18 entries of tab 0 make pages of 8, 8 and 2. An empty tab still counts
  // as one page and reads 1/1.
  for (const Case& c : cases) {
    CataloguePages pages;
    pages.SetCellsPerPage(8);
    pages.SelectTab(c.tab);
    EXPECT_FALSE(pages.PreviousPage()) << c.tab;
    std::wstring seen = pages.Label();
    while (pages.NextPage()) seen += L" " + pages.Label();
    // NextPage has just returned false; adding the label once more shows that the refused step did
    // not move the page.
    seen += L" " + pages.Label();
    EXPECT_EQ(seen, c.labels) << c.tab;
    int onLastPage = 0;
    for (int cell = 0; cell < 8; ++cell) onLastPage += pages.EntryAt(cell) >= 0;
    EXPECT_EQ(onLastPage, c.lastPageEntries) << c.tab;
    // Page numbers start at 0 here although the label starts at 1: the last page of tab 0 is 2, so
    // its first cell holds entry 16. A cell without an entry gives -1.
    EXPECT_EQ(pages.EntryAt(0), c.lastPageEntries ? pages.lastPage() * 8 : -1) << c.tab;
    if (pages.lastPage() > 0) {
      EXPECT_TRUE(pages.PreviousPage());
      EXPECT_EQ(pages.currentPage(), pages.lastPage() - 1);
    }
    // Tab 0 stands on its middle page at this point, so selecting the tab again must really go
    // back to page 0.
    pages.SelectTab(c.tab);
    EXPECT_EQ(pages.currentPage(), 0) << "a tab opens on its first page";
  }
}

// Zero cells can occur, since the layout yields none in a low window, and the page count must
// survive it without dividing by zero.
TEST(EffectCatalogue, APageWithoutCellsIsOnePageAndNoEntry) {
  CataloguePages pages;
  pages.SetCellsPerPage(0);
  pages.SelectTab(0);
  EXPECT_EQ(pages.Label(), L"1/1");
  EXPECT_FALSE(pages.NextPage());
  EXPECT_EQ(pages.EntryAt(0), -1);
  // Growing the window back gives the pages again.
  pages.SetCellsPerPage(4);
  // The selected tab is kept through the change: 18 entries at 4 a page are four full pages and
  // one of 2.
  EXPECT_EQ(pages.Label(), L"1/5");
}

TEST(EffectCatalogue, LayoutAtTheDialogsSizeAndWhenLow) {
  struct Case {
    int cx, cy, cells;
  } cases[] = {{706, 577, 8}, {706, 400, 6}, {706, 170, 2}, {706, 100, 0}};
  for (const Case& c : cases) {
    const CatalogueLayout l = LayoutCatalogue(c.cx, c.cy);
    EXPECT_EQ(l.cellsPerPage, c.cells) << c.cy;
    EXPECT_EQ(l.previewRect, CRect(34, 0, 450, c.cy - 70));
    EXPECT_EQ(l.catalogueRect, CRect(453, 0, c.cx - 3, c.cy - 68));
    EXPECT_EQ(l.tabRects[5], CRect(654, 5, 694, 29));
    // With no cells there is no last cell: the index below would be -1.
    if (c.cells == 0) continue;
    // Two columns row by row, gap (250 - 200) / 3 = 16; the page controls 18 below the last cell.
    EXPECT_EQ(l.cellRects[0], CRect(466, 46, 566, 146));
    EXPECT_EQ(l.cellRects[1], CRect(582, 46, 682, 146));
    const int bottom = l.cellRects[c.cells - 1].bottom;
    // Each row takes a 100 pixel cell and a 16 pixel gap, with no gap after the last one. Eight
    // cells are four rows, so the bottom is 46 + 464 - 16 = 494.
    EXPECT_EQ(bottom, 46 + (c.cells / 2) * 116 - 16);
    EXPECT_EQ(l.previousPageRect, CRect(480, bottom + 18, 555, bottom + 43));
    EXPECT_EQ(l.nextPageRect, CRect(595, bottom + 18, 670, bottom + 43));
  }
  const CatalogueLayout l = LayoutCatalogue(706, 577);
  // The strip from 30 down to the preview's bottom at 507 is shared by nine tools: 477 / 9 = 53,
  // so the first one ends at 83.
  EXPECT_EQ(l.toolRects[0], CRect(0, 30, 31, 30 + (507 - 30) / 9));
}

// The target is the first bitmap and the source the second. A null or a size mismatch on either
// side returns false before a pixel is written.
TEST(EffectCatalogue, AnEffectIsRefusedBitmapsOfAnotherSize) {
  const Pixels photo = Flat(4, 3, 10, 20, 30, 255);
  auto source = ToBitmap(photo, 4, 3);
  auto same = ToBitmap(photo, 4, 3);
  auto wider = ToBitmap(Flat(5, 3, 1, 2, 3, 255), 5, 3);
  const CatalogueEntry& invert = *FindCatalogueEntry(0, 13);
  EXPECT_FALSE(RunCatalogueEntry(invert, wider.get(), source.get()));
  EXPECT_EQ(PixelsOf(wider.get()), Flat(5, 3, 1, 2, 3, 255)) << "refused: nothing written";
  EXPECT_FALSE(RunCatalogueEntry(invert, source.get(), wider.get()));
  EXPECT_EQ(PixelsOf(source.get()), photo);
  EXPECT_FALSE(RunCatalogueEntry(invert, nullptr, source.get()));
  EXPECT_FALSE(RunCatalogueEntry(invert, source.get(), nullptr));
  EXPECT_TRUE(RunCatalogueEntry(invert, same.get(), source.get()));
  // Inverting takes each colour byte from 255, so 10, 20, 30 become 245, 235, 225, while alpha
  // stays 255.
  EXPECT_EQ(PixelsOf(same.get()), Flat(4, 3, 245, 235, 225, 255));
  // A name-only entry takes fitting bitmaps and writes nothing.
  auto untouched = ToBitmap(photo, 4, 3);
  EXPECT_TRUE(RunCatalogueEntry(*FindCatalogueEntry(1, 2), untouched.get(), same.get()));
  EXPECT_EQ(PixelsOf(untouched.get()), photo);
}

// One-pixel pictures told apart by their blue byte.
class PenStack : public ::testing::Test {
 protected:
  // A second history over the same stack can clear it, because the pictures live in the fixture's
  // members and not in the history object.
  void TearDown() override { PenHistory(stack, handOver).Clear(); }
  static std::unique_ptr<Gdiplus::Bitmap> Picture(std::uint8_t blue) { return ToBitmap(Flat(1, 1, blue, 0, 0, 255), 1, 1); }
  // Blue is the first byte of a pixel. A missing picture gives -1, which no byte value can equal.
  static int Blue(Gdiplus::Bitmap* b) { return b ? PixelsOf(b)[0] : -1; }
  std::vector<int> Blues() const {
    std::vector<int> v;
    for (const auto& b : stack) v.push_back(Blue(b.get()));
    return v;
  }
  // The history works directly on the stack and the hand-over picture, so both must be declared
  // before it.
  PictureStack stack;
  std::unique_ptr<Gdiplus::Bitmap> handOver;
  PenHistory history{stack, handOver};
  std::unique_ptr<Gdiplus::Bitmap> start = Picture(1), painted = Picture(2), painted2 = Picture(3);
};

// The opening picture is pushed when the stack is empty, and the result only when the mouse moved.
// A first press therefore leaves {1}, and a first moving stroke {1, 2}.
TEST_F(PenStack, StrokesFillTheStackFromThePictureAtOpening) {
  struct Step {
    Gdiplus::Bitmap* result;
    bool moved;
    std::vector<int> after;
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"a press alone leaves one entry", {{painted.get(), false, {1}}}},
      {"the first moving stroke leaves two", {{painted.get(), true, {1, 2}}}},
      {"one more per moving stroke", {{painted.get(), true, {1, 2}}, {painted2.get(), true, {1, 2, 3}}}},
      {"a press after strokes adds none", {{painted.get(), true, {1, 2}}, {painted2.get(), false, {1, 2}}}},
  };
  for (const auto& [what, steps] : cases) {
    // The cases share one history, so each has to start from an empty stack.
    history.Clear();
    for (const Step& s : steps) {
      history.StrokeEnded(start.get(), s.result, s.moved);
      EXPECT_EQ(Blues(), s.after) << what;
    }
  }
  // Entries are copies: changing the picture afterwards changes no entry.
  history.Clear();
  history.StrokeEnded(start.get(), painted.get(), true);
  for (const auto& b : stack) EXPECT_NE(b.get(), painted.get());
}

TEST_F(PenStack, UndoStopsAtTheFloorAndResetEmpties) {
  history.StrokeEnded(start.get(), painted.get(), true);
  history.StrokeEnded(start.get(), painted2.get(), true);
  ASSERT_EQ(Blues(), (std::vector<int>{1, 2, 3}));
  // Undo drops the newest entry and hands over the one below it: from {1, 2, 3} it leaves {1, 2}
  // and offers picture 2.
  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(Blues(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Blue(handOver.get()), 2);
  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(Blues(), (std::vector<int>{1}));
  EXPECT_EQ(Blue(handOver.get()), 1);
  // Taking the picture transfers ownership and empties the slot, so the null check after the
  // refused undo shows that nothing new was offered.
  std::unique_ptr<Gdiplus::Bitmap> taken(history.TakeHandOver());
  EXPECT_EQ(Blue(taken.get()), 1);
  EXPECT_EQ(handOver, nullptr);
  EXPECT_FALSE(history.Undo()) << "the picture at opening is never undone";
  EXPECT_EQ(Blues(), (std::vector<int>{1}));
  EXPECT_EQ(handOver, nullptr);

  history.StrokeEnded(start.get(), painted2.get(), true);
  // Reset hands over the bottom entry and empties the whole stack, whereas undo keeps that entry
  // as its floor. On an empty stack it returns false and leaves the earlier hand-over in place.
  EXPECT_TRUE(history.Reset());
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(Blue(handOver.get()), 1);
  EXPECT_FALSE(history.Reset()) << "a second reset does nothing";
  EXPECT_EQ(Blue(handOver.get()), 1);
  // After a reset the next stroke starts from the picture at opening again.
  history.StrokeEnded(start.get(), painted.get(), true);
  EXPECT_EQ(Blues(), (std::vector<int>{1, 2}));
  history.Clear();
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(handOver, nullptr);
}

// The scale is the smaller of target width over face width and target height over face height. In
// the first case 416 / 300 wins, so the 900 by 1200 photo becomes 1248 by 1664 and starts at -416,
// which puts the face's left edge at 0. In the second, 416 / 1664 shrinks the photo to a quarter.
TEST(EffectCatalogue, TheFaceFillsThePreview) {
  struct Case {
    int x, y, w, h, width, height;
    CRect target, expected;
  } cases[] = {
      // A face narrower than the preview's shape: its width fills the preview, centred.
      {300, 400, 300, 300, 900, 1200, CRect(0, 0, 416, 536), CRect(-416, -494, 832, 1170)},
      // A face bigger than the preview is shrunk until it fits, not left at its own size.
      {1000, 1000, 1664, 1664, 4000, 4000, CRect(0, 0, 416, 416), CRect(-250, -250, 750, 750)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoomPhotoToRegion({c.x, c.y, c.w, c.h}, {c.width, c.height}, c.target), c.expected) << c.w;
  // Without a face box the whole photo is fitted.
  EXPECT_EQ(ZoomPhotoToRegion({0, 0, 0, 0}, {900, 1200}, CRect(0, 0, 416, 536)), CRect(15, 10, 400, 525));
}

TEST(EffectCatalogue, APreviewPointFindsThePhotoPixelDrawnUnderIt) {
  // A 2400 x 1800 photo shrunk into 399 x 299, about one sixth: a whole-percent zoom (16 for
  // 16.6) would put the centre 43 pixels off. And a small photo shown at its own size.
  const CRect shrunk(8, 103, 407, 402), own(108, 178, 308, 328);
  // A 900 x 1200 photo enlarged 1248 / 900 onto its face, reaching far beyond the 416 x 536
  // preview: a whole percent (138) would put the preview's far corner 3 photo pixels off.
  const CRect zoomed(-416, -494, 832, 1170);
  // The expected values follow from the centre of the preview pixel. In the shrunk photo, x = 207
  // is 199.5 pixels in, and 199.5 * 2400 / 399 = 1200. One pixel left of the picture gives about
  // -3.01, which has to round down to -4; cutting off the fraction would give -3. The display of
  // zero width yields (0, 0) instead of a division by zero.
  struct Case {
    CRect display;
    int width, height;
    CPoint point, expected;
  } cases[] = {
      {shrunk, 2400, 1800, {8, 103}, {3, 3}},
      {shrunk, 2400, 1800, {207, 252}, {1200, 900}},
      {shrunk, 2400, 1800, {406, 401}, {2396, 1796}},
      // Just outside the picture stays outside the photo on every side.
      {shrunk, 2400, 1800, {7, 102}, {-4, -4}},
      {shrunk, 2400, 1800, {407, 402}, {2403, 1803}},
      {own, 200, 150, {108, 178}, {0, 0}},
      {own, 200, 150, {307, 327}, {199, 149}},
      {CRect(5, 5, 5, 9), 200, 150, {5, 5}, {0, 0}},
      {zoomed, 900, 1200, {0, 0}, {300, 356}},
      {zoomed, 900, 1200, {415, 535}, {599, 742}},
      {zoomed, 900, 1200, {-416, -494}, {0, 0}},
      {zoomed, 900, 1200, {-417, -495}, {-1, -1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewToPhotoPoint(c.point, c.display, c.width, c.height), c.expected)
        << c.point.x << "," << c.point.y;
}

}  // namespace
