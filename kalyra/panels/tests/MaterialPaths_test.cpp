// Folder words and markers act on the material part of a path only: a program folder whose own
// path holds "jpg", "Meibi" or a feature folder word loads and rewrites like any other.
#include <gtest/gtest.h>

#include "kalyra/panels/MaterialGrid.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/panels/ThumbnailCache.h"
#include "kalyra/panels/tests/PanelFixtures.h"

namespace {

TEST(MaterialPaths, RewritesAndMarkersLeaveTheProgramFolderAlone) {
  // The program folder holds each word the calls below look for and ends in a backslash, so the
  // joined paths carry a doubled separator that the rewrite must keep.
  const CString program = L"D:\\jpg-l.jpg\\Meibi\\Yanxian\\Danse\\Tongkong\\Kalyra\\";
  const CString thumb = program + L"\\Shangzhuang\\Yanxian\\yanxian03-l.jpg";
  EXPECT_EQ(MaterialPart(thumb), CString(L"Yanxian\\yanxian03-l.jpg"));
  // The layer folder goes in after the feature folder and the ending -l.jpg becomes -2-l.png. The
  // same words in the program folder stay as they are.
  EXPECT_EQ(StackPicturePath(thumb, L"Yanxian\\", L"LayerYanXian\\", 2),
            program + L"\\Shangzhuang\\Yanxian\\LayerYanXian\\yanxian03-2-l.png");
  EXPECT_EQ(StackPicturePath(program + L"\\Shangzhuang\\Jiemaogao\\jiemao1-l.jpg", L"Jiemaogao\\", L"LayerJieMao\\", 4),
            program + L"\\Shangzhuang\\Jiemaogao\\LayerJieMao\\jiemao1-4-l.png");
  // Danse occurs only in the program folder here, so a search of the whole path would wrongly
  // answer true.
  EXPECT_FALSE(MaterialPartHas(program + L"\\Shangzhuang\\Yanying\\Duose\\ys-d-01.jpg", L"Danse"));
  EXPECT_TRUE(MaterialPartHas(program + L"\\Shangzhuang\\Yanying\\Duose\\ys-d-01.jpg", L"Duose"));
  EXPECT_FALSE(MaterialPartHas(program + L"\\Shangzhuang\\Meibi\\mb01.jpg", L"jpg-l"));
  EXPECT_EQ(MaterialNameAfter(program + L"\\Shangzhuang\\Tongkong\\lens07.png", L"Tongkong\\"), CString(L"lens07.png"));
  // Either slash and any letter case mark the library; without it the whole path is material.
  EXPECT_EQ(MaterialPart(L"/opt/k/shangzhuang/Tongkong/lens01.png"), CString(L"Tongkong/lens01.png"));
  EXPECT_EQ(MaterialPart(L"Yanxian\\a-l.jpg"), CString(L"Yanxian\\a-l.jpg"));
  // The library is found but the folder word is not, so the result falls back to the last path
  // component.
  EXPECT_EQ(MaterialNameAfter(L"C:\\x\\Shangzhuang\\Other\\lens.png", L"Tongkong\\"), CString(L"lens.png"));
}

TEST(MaterialPaths, AProgramFolderUnderJpgAndMeibiStillFindsEveryFile) {
  panels_test::TempFolder root("kalyra_paths");
  const std::filesystem::path program = root.Path() / "photos.jpg" / "Meibi" / "Kalyra";
  const std::filesystem::path liner = program / "Shangzhuang" / "Yanxian";
  std::filesystem::create_directories(liner / "LayerYanXian");
  // Nine files are one more than a page of eight, which makes lastPage 1. Single digits keep
  // sorted order equal to numeric order, so the reversed list starts with 060109.
  for (int n = 1; n <= 9; ++n) {
    const std::string stem = "yanxian" + std::to_string(n);
    ASSERT_TRUE(panels_test::WritePicture(liner / (stem + "-l.jpg"), 60, 40));
    for (int k = 1; k <= 4; ++k)
      ASSERT_TRUE(panels_test::WritePicture(liner / "LayerYanXian" / (stem + "-" + std::to_string(k) + "-l.png"), 71, 47));
  }
  const CString folder = root.Program(program.lexically_relative(root.Path())) + L"\\\\Shangzhuang\\Yanxian";
  ThumbnailCache cache;
  MaterialGrid grid;
  grid.LayOutSlots(8, 0, 40);
  grid.Fill(folder, cache.Load(folder), L"0601", true);
  // The 36 stack pictures lie one folder deeper and must not be listed as materials.
  ASSERT_EQ(grid.Count(), 9);
  EXPECT_EQ(grid.lastPage, 1);
  EXPECT_EQ(grid.materialNumbers.front(), CString(L"060109"));
  for (int k = 0; k < grid.Count(); ++k) {
    EXPECT_NE(grid.thumbnailImages[static_cast<size_t>(k)], nullptr);
    for (int n = 1; n <= 4; ++n) {
      // Each of the nine thumbnails must lead to four stack pictures that really exist on disk, so
      // a rewrite inside the program folder's own words would fail here.
      const CString stack = StackPicturePath(grid.thumbnailPaths[static_cast<size_t>(k)], L"Yanxian\\", L"LayerYanXian\\", n);
      EXPECT_TRUE(PathFileExists(stack)) << k << " " << n;
    }
  }
}

}  // namespace
