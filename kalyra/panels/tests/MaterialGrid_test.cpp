// The material list: which files a folder gives, how they are numbered, reversed and paged, what
// a press hits, the tip keys, and the thumbnail cache that decodes each file once.
#include <gtest/gtest.h>

#include "kalyra/panels/MaterialGrid.h"
#include "kalyra/panels/ThumbnailCache.h"
#include "kalyra/panels/tests/PanelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using panels_test::TempFolder;
using panels_test::WritePicture;

std::vector<CString> Names(const std::vector<Thumbnail>& list) {
  std::vector<CString> names;
  for (const Thumbnail& t : list) names.push_back(t.name);
  return names;
}

// A list of n items without pictures, laid out as the frame does (8 per page).
MaterialGrid GridOf(int n) {
  MaterialGrid grid;
  grid.LayOutSlots(8, 20, 40);
  std::vector<Thumbnail> items(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) items[static_cast<size_t>(i)].name.Format(L"m%.2d.jpg", i);
  grid.Fill(L"F", items, L"0701", true);
  return grid;
}

TEST(ThumbnailName, OnlyTheNamedExtensionsAnywhereInTheNameInTheirExactCase) {
  const struct {
    const wchar_t* name;
    bool taken;
  } cases[] = {
      {L"a.png", true},       {L"b.jpg", true},      {L"c.gif", true},      {L"d.jpeg", true},
      {L"e.JPG", true},       {L"f.png.bak", true},  {L"g.JPEG", false},    {L"h.PNG", false},
      {L"notes.txt", false},  {L"LayerYanXian", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsThumbnailName(c.name), c.taken) << CString(c.name).str().size();
}

TEST(ThumbnailCache, FolderListedSortedFilteredDecodedSmallAndOnlyOnce) {
  TempFolder folder("kalyra_thumbs");
  // Written out of order: the list comes sorted whatever the file system returns.
  ASSERT_TRUE(WritePicture(folder.Path() / "c.png", 40, 40));
  ASSERT_TRUE(WritePicture(folder.Path() / "a.jpg", 300, 200));
  ASSERT_TRUE(WritePicture(folder.Path() / "b.png", 70, 85));
  panels_test::WriteBytes(folder.Path() / "broken.jpg", "not a picture");
  panels_test::WriteBytes(folder.Path() / "readme.txt", "x");
  ASSERT_TRUE(WritePicture(folder.Path() / "upper.JPEG", 10, 10));
  std::filesystem::create_directories(folder.Path() / "LayerYanXian");
  ASSERT_TRUE(WritePicture(folder.Path() / "LayerYanXian" / "a-1-l.png", 10, 10));

  ThumbnailCache cache;
  const std::vector<Thumbnail>& first = cache.Load(folder.Program());
  EXPECT_EQ(Names(first), (std::vector<CString>{L"a.jpg", L"b.png", L"broken.jpg", L"c.png"}));
  EXPECT_EQ(cache.decodeCount, 4);
  // The large picture is kept at its fitted size; one that fits stays 1:1 and centred.
  ASSERT_TRUE(first[0].image);
  EXPECT_EQ(first[0].fit, CRect(1, 20, 68, 64));  // 96 % of the width: 67 x 44, centred
  EXPECT_EQ(static_cast<int>(first[0].image->GetWidth()), first[0].fit.Width());
  EXPECT_EQ(static_cast<int>(first[0].image->GetHeight()), first[0].fit.Height());
  EXPECT_EQ(first[3].fit, CRect(15, 22, 55, 62));
  // A name that passes the filter but does not decode keeps its place without a picture.
  EXPECT_FALSE(first[2].image);

  Gdiplus::Bitmap* kept = first[1].image.get();
  const std::vector<Thumbnail>& second = cache.Load(folder.Program());
  EXPECT_EQ(cache.decodeCount, 4) << "a second visit decodes nothing";
  EXPECT_EQ(second[1].image.get(), kept);

  // A rewritten file is decoded again, a new one once, a removed one leaves.
  ASSERT_TRUE(WritePicture(folder.Path() / "b.png", 20, 20));
  ASSERT_TRUE(WritePicture(folder.Path() / "d.gif", 20, 20));
  std::filesystem::remove(folder.Path() / "c.png");
  const std::vector<Thumbnail>& third = cache.Load(folder.Program());
  EXPECT_EQ(Names(third), (std::vector<CString>{L"a.jpg", L"b.png", L"broken.jpg", L"d.gif"}));
  EXPECT_EQ(cache.decodeCount, 6);
  EXPECT_EQ(third[1].fit, CRect(25, 32, 45, 52));

  // A missing folder gives an empty list.
  EXPECT_TRUE(cache.Load(folder.Program("missing")).empty());
}

TEST(MaterialGrid, NumberedInEnumerationOrderShownReversedFirstTipCarriesTheHighestNumber) {
  TempFolder folder("kalyra_grid");
  for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(WritePicture(folder.Path() / name, 30, 30));
  ThumbnailCache cache;
  MaterialGrid grid;
  grid.LayOutSlots(8, 20, 40);
  const CString program = folder.Program();
  grid.Fill(program, cache.Load(program), L"0701", true);
  ASSERT_EQ(grid.Count(), 3);
  EXPECT_EQ(grid.thumbnailPaths[0], program + L"\\c.png");
  EXPECT_EQ(grid.thumbnailPaths[2], program + L"\\a.png");
  EXPECT_EQ(grid.materialNumbers, (std::vector<CString>{L"070103", L"070102", L"070101"}));
  EXPECT_EQ(grid.TipKey(L"JieMao", TipNumbering::MaterialNumber, 0), CString(L"KYPopOutTipWndJieMao03"));
  EXPECT_EQ(grid.TipKey(L"SaiHong", TipNumbering::ListPosition, 0), CString(L"KYPopOutTipWndSaiHong01"));
  // The four lists stay parallel.
  EXPECT_EQ(grid.thumbnailImages.size(), 3u);
  EXPECT_EQ(grid.thumbnailImageRects.size(), 3u);
  EXPECT_NE(grid.thumbnailImages[0], nullptr);

  // Unnumbered, unreversed (the blush folder): list order as enumerated, no numbers.
  grid.Fill(program, cache.Load(program), nullptr, false);
  EXPECT_EQ(grid.thumbnailPaths[0], program + L"\\a.png");
  EXPECT_TRUE(grid.materialNumbers.empty());
  EXPECT_EQ(grid.TipKey(L"SaiHong", TipNumbering::ListPosition, 2), CString(L"KYPopOutTipWndSaiHong03"));
}

TEST(MaterialGrid, PagingStaysWithinItsBoundsAndTheSelectionFramesOnlyFilledSlots) {
  const struct {
    int items, lastPage;
    int itemInSlot0OfLastPage, itemInSlot1OfLastPage;
  } cases[] = {
      {0, 0, -1, -1},
      {8, 0, 0, 1},
      {9, 1, 8, -1},
      {16, 1, 8, 9},
      {17, 2, 16, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    MaterialGrid grid = GridOf(c.items);
    EXPECT_EQ(grid.lastPage, c.lastPage);
    EXPECT_FALSE(grid.PreviousPage());
    for (int p = 0; p < c.lastPage; ++p) EXPECT_TRUE(grid.NextPage());
    EXPECT_FALSE(grid.NextPage()) << "no wrap-around";
    EXPECT_EQ(grid.currentPage, c.lastPage);
    EXPECT_EQ(grid.ItemInSlot(0), c.itemInSlot0OfLastPage);
    EXPECT_EQ(grid.ItemInSlot(1), c.itemInSlot1OfLastPage);
  }
  // The selection keeps its slot across pages; on a page where that slot is empty it shows not.
  MaterialGrid grid = GridOf(9);
  grid.selectedSlot = 3;
  EXPECT_TRUE(grid.SelectionShown());
  grid.NextPage();
  EXPECT_FALSE(grid.SelectionShown());
  grid.selectedSlot = 0;
  EXPECT_TRUE(grid.SelectionShown());
}

TEST(MaterialGrid, APressOnTheInfoIconIsATipNotAThumbnailAndEmptySlotsHitNothing) {
  MaterialGrid grid = GridOf(3);
  const SIZE icon{16, 16};
  const CRect slot0 = grid.thumbnailRects[0];
  const CRect info0 = grid.InfoIconRect(0, icon);
  EXPECT_EQ(info0, CRect(slot0.right - 25, slot0.bottom - 20, slot0.right - 9, slot0.bottom - 4));
  const struct {
    POINT p;
    MaterialGrid::Hit::Kind kind;
    int slot, item;
  } cases[] = {
      {{info0.left + 1, info0.top + 1}, MaterialGrid::Hit::Info, 0, 0},
      {{slot0.left + 5, slot0.top + 5}, MaterialGrid::Hit::Item, 0, 0},
      {grid.thumbnailRects[2].CenterPoint(), MaterialGrid::Hit::Item, 2, 2},
      {grid.thumbnailRects[3].CenterPoint(), MaterialGrid::Hit::None, -1, -1},  // slot without item
      {{1, 1}, MaterialGrid::Hit::None, -1, -1},
  };
  for (const auto& c : cases) {
    const MaterialGrid::Hit hit = grid.PressAt(c.p, icon);
    EXPECT_EQ(hit.kind, c.kind) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hit.slot, c.slot);
    EXPECT_EQ(hit.item, c.item);
  }
  // No info icon picture: no tip, the whole slot is the thumbnail.
  EXPECT_EQ(grid.PressAt({info0.left + 1, info0.top + 1}, SIZE{0, 0}).kind, MaterialGrid::Hit::Item);
  // An icon wider than its corner reaches into the next column: the earlier slot's icon wins
  // over the later thumbnail, in both search orders.
  const SIZE wide{40, 16};
  const POINT intoSlot1{grid.thumbnailRects[1].left + 2, grid.thumbnailRects[1].bottom - 10};
  for (bool lastWins : {false, true}) {
    const MaterialGrid::Hit hit = grid.PressAt(intoSlot1, wide, lastWins);
    EXPECT_EQ(hit.kind, MaterialGrid::Hit::Info);
    EXPECT_EQ(hit.slot, 0);
  }
}

TEST(MaterialGrid, SlotsPerPageAreBoundedByTheTwelveSlotsThereAre) {
  MaterialGrid grid;
  grid.LayOutSlots(2 * ((2000 - 35) / 91), 0, 0);  // a very tall panel
  EXPECT_EQ(grid.thumbnailsPerPage, kMaxThumbnailSlots);
  grid.LayOutSlots(2 * ((420 - 35) / 91), 3, 3);
  EXPECT_EQ(grid.thumbnailsPerPage, 8);
  EXPECT_EQ(grid.thumbnailRects[7], CRect(3 + 76, 3 + 3 * 91, 3 + 76 + 70, 3 + 3 * 91 + 85));
}

}  // namespace
