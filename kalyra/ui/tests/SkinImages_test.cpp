/*
 * Checks how picture files on disk end up in the pointer slots of a SkinImages table. Each loading
 * test writes small PNGs into a temporary folder, runs a loader on that folder and tells the
 * images apart by their widths, because the slots carry no file name. Standard error is captured
 * around the loads, since failed files are reported there. The last two tests cover the step lists
 * behind the loaders and the recolouring of theme pictures that are already loaded.
 */
#include "kalyra/ui/SkinImages.h"

#include <gtest/gtest.h>
#include <set>
#include "UiTestFolder.h"

namespace {

// Calls FreeAll when the test ends, also after a failed ASSERT. Tests declare it after their
// folder, so the images go before the folder is removed.
struct LoadedTable {
  SkinImages t;
  ~LoadedTable() { t.FreeAll(); }
};

// Gives -1 for a null slot, which keeps it apart from the 0 x 0 image a failed load can leave.
int Width(SkinImage i) { return i ? static_cast<int>(i->GetWidth()) : -1; }

// The main-window folder with a few pictures whose widths tell them apart.
class MainWndSkin : public ::testing::Test {
 protected:
  // Widths encode the file number: left_tab4 is 14 wide and menu_b8 is 48. left_tab5 is left out
  // on purpose to make a gap in the series, and pic_1.png exists but cannot be decoded.
  void SetUp() override {
    for (int n = 1; n <= 11; ++n)
      if (n != 5) folder.Png("SkinBag/Default/MainWnd/left_tab" + std::to_string(n) + ".png", 10 + n, 3);
    for (int n = 1; n <= 11; ++n) folder.Png("SkinBag/Default/MainWnd/menu_b" + std::to_string(n) + ".png", 40 + n, 3);
    folder.Png("SkinBag/Default/MainWnd/logo.png", 7, 5);
    folder.Text("SkinBag/Default/MainWnd/pic_1.png", "not a picture");
  }
  std::wstring MainWnd() const { return folder.ProgramFolder() + L"\\SkinBag\\Default\\MainWnd\\"; }
  UiTestFolder folder;
};

TEST_F(MainWndSkin, MissingAndBrokenFilesGiveTheirEmptyResultsAndAreNamed) {
  LoadedTable s;
  ::testing::internal::CaptureStderr();
  // One load fills the table for the whole case list, and its messages are checked further down.
  LoadMainWndSkin(s.t, MainWnd());
  const std::string err = ::testing::internal::GetCapturedStderr();

  struct Case {
    const char* what;
    SkinImage image;
    int width;  // -1: the slot is empty (null)
  } cases[] = {
      {"a present file", s.t.logo, 7},
      {"a missing plain file: a 0 x 0 image", s.t.makeup, 0},
      {"an undecodable file: a 0 x 0 image", s.t.pic_1, 0},
      {"a missing always-loaded series element: a 0 x 0 image", s.t.zuhe[2], 0},
      {"left_tab element 3 holds file 4", s.t.left_tab[3], 14},
      {"a missing when-present element stays null", s.t.left_tab[4], -1},
      {"numbering is not compacted: element 5 holds file 6", s.t.left_tab[5], 16},
      {"menu_b_tool element 0 holds menu_b8", s.t.menu_b_tool[0], 48},
      {"menu_b element 7 holds menu_b8", s.t.menu_b[7], 48},
      {"a when-present series without files stays null", s.t.top_menu_icon[0], -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Width(c.image), c.width) << c.what;
  // Equal widths show the same file; different pointers show two separate objects, so freeing one
  // slot cannot leave the other dangling.
  EXPECT_NE(s.t.menu_b_tool[0], s.t.menu_b[7]) << "a file loaded twice gives two images";

  EXPECT_NE(err.find("makeup.png"), std::string::npos);
  EXPECT_NE(err.find("pic_1.png"), std::string::npos);
  EXPECT_NE(err.find("left_tab5.png"), std::string::npos);
  EXPECT_EQ(err.find("logo.png"), std::string::npos) << "a good file is not reported";
}

// The folders and files are written in a letter case that differs from the path passed in, so the
// lookup has to ignore case in every path component. Element 2 holds file 3, as series elements
// count from 0.
TEST(SkinNames, ResolveWithoutRegardToLetterCase) {
  UiTestFolder folder;
  folder.Png("skinbag/DEFAULT/mainwnd/TOP_MENU_ICON3.PNG", 33, 2);
  folder.Png("skinbag/DEFAULT/mainwnd/Logo.PNG", 8, 2);
  LoadedTable s;
  ::testing::internal::CaptureStderr();
  LoadMainWndSkin(s.t, folder.ProgramFolder() + L"\\SkinBag\\Default\\MainWnd\\");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Width(s.t.top_menu_icon[2]), 33);
  EXPECT_EQ(Width(s.t.logo), 8);
}

TEST_F(MainWndSkin, ReloadingKeepsAWhenPresentImageWhoseFileWentAway) {
  LoadedTable s;
  ::testing::internal::CaptureStderr();
  LoadMainWndSkin(s.t, MainWnd());
  // Between the two loads one file disappears and another changes. left_tab[1] must keep its old
  // 12-pixel image, while left_tab[2] must go from 13 to 99, which proves that the second load
  // really ran.
  std::filesystem::remove(folder.Root() / "SkinBag/Default/MainWnd/left_tab2.png");
  folder.Png("SkinBag/Default/MainWnd/left_tab3.png", 99, 3);
  LoadMainWndSkin(s.t, MainWnd());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Width(s.t.left_tab[1]), 12);
  EXPECT_EQ(Width(s.t.left_tab[2]), 99);
}

TEST(DialogSkin, TheLastGroupIsEmptiedAndTheTwiceLoadedFileGivesTwoImages) {
  UiTestFolder folder;
  folder.Png("SkinBag/Default/DialogSkin/btnbg_bj1.png", 21, 4);
  folder.Png("SkinBag/Default/DialogSkin/btn_2_over.png", 22, 4);
  folder.Png("SkinBag/Default/DialogSkin/icon_4.png", 24, 4);
  LoadedTable s;
  ::testing::internal::CaptureStderr();
  LoadDialogSkin(s.t, folder.ProgramFolder() + L"\\SkinBag\\Default\\DialogSkin\\");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Width(s.t.btnbg_bj1), 21);
  EXPECT_EQ(Width(s.t.btnbg_bj1_2), 21);
  EXPECT_NE(s.t.btnbg_bj1, s.t.btnbg_bj1_2);
  EXPECT_EQ(Width(s.t.dlg_btn_over[1]), 22);
  EXPECT_EQ(Width(s.t.dlg_icon[3]), 24);
  // No btn_normal file was written, so this slot holds a 0 x 0 image and not null; null would give
  // -1.
  EXPECT_EQ(Width(s.t.dlg_btn_normal[0]), 0);
}

// Works on the step lists alone, without loading anything. The slots are distinct, so if the
// number of loading steps equals the number of pointers in the table, no slot is left out.
TEST(SkinSlots, EverySlotIsFilledOnceAndNamedOnce) {
  SkinImages t;
  std::set<SkinImage*> slots;
  std::set<std::string> names;
  size_t loads = 0;
  for (auto* list : {&MainWndSkinSlots, &DialogSkinSlots, &CrosshairSkinSlots})
    for (const SkinSlot& step : (*list)(t)) {
      // Emptying steps load no file and may share a slot with a loading step, so they stay out of
      // the uniqueness checks.
      if (step.kind == SkinSlot::Empty) continue;
      ++loads;
      EXPECT_TRUE(slots.insert(step.slot).second) << step.name;
      EXPECT_TRUE(names.insert(step.name).second) << step.name;
    }
  // Every slot of the table is some step's target.
  EXPECT_EQ(loads * sizeof(SkinImage), sizeof(SkinImages));
}

TEST(ThemeSlots, RecolouringStartsFromTheFileEachTimeAndRestoringReloads) {
  UiTestFolder folder;
  folder.Png("MainWnd/top_02.jpg", 4, 2, Gdiplus::Color(255, 100, 100, 100));  // PNG bytes: decoded by content
  const std::wstring dir = folder.ProgramFolder() + L"MainWnd\\";
  LoadedTable s;
  // The slot is filled by hand because recolouring passes over null slots, as main_left_08 shows
  // below.
  s.t.top_02 = new Gdiplus::Bitmap((dir + L"top_02.jpg").c_str());
  s.t.bottom_17 = new Gdiplus::Bitmap(3, 3);  // its file is missing: left as it was
  ::testing::internal::CaptureStderr();
  RecolorThemeSlots(s.t, dir, 0, 0, -140);
  RecolorThemeSlots(s.t, dir, 0, 0, -140);
  ::testing::internal::GetCapturedStderr();
  Gdiplus::Color c;
  s.t.top_02->GetPixel(1, 1, &c);
  // The shifts are 0, 0 and -140: red stays 100, while blue would be -40 and is clamped to 0.
  EXPECT_EQ(c.GetR(), 100);
  EXPECT_EQ(c.GetB(), 0);  // clamped, and not shifted twice
  EXPECT_EQ(c.GetA(), 255);
  EXPECT_EQ(Width(s.t.bottom_17), 3);
  EXPECT_EQ(s.t.main_left_08, nullptr) << "an empty slot is not filled";

  // Restoring reads the file again, which brings blue back to 100. bottom_17 has no file and keeps
  // its 3-pixel image.
  RestoreThemeSlots(s.t, dir);
  s.t.top_02->GetPixel(1, 1, &c);
  EXPECT_EQ(c.GetB(), 100);
  EXPECT_EQ(Width(s.t.bottom_17), 3);
}

}  // namespace
