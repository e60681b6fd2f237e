#include "kalyra/presets/UserPresetManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "kalyra/presets/PresetLayerStore.h"
#include "kalyra/presets/tests/PresetFixture.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// While it lives, a write that would make a file longer fails as on a full disk (renames still work).
class NoRoomToWrite {
 public:
  NoRoomToWrite() {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomToWrite() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  NoRoomToWrite(const NoRoomToWrite&) = delete;
  NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

class UserPresets : public PresetFixture {
 protected:
  // Files zr000 .. named "p0" ..; counters total and user.
  void WriteFiles(int total, int user) {
    for (int i = 0; i < total; ++i)
      WritePrivateProfileString(L"Name", L"CZNAME", (L"p" + std::to_wstring(i)).c_str(), PresetFilePath(i));
    WriteCounters(total, user);
  }
  void WriteCounters(int total, int user) {
    const std::wstring counter = Counter();
    WritePrivateProfileString(L"QZTotalNum", L"qztotalnum", std::to_wstring(total).c_str(), counter.c_str());
    WritePrivateProfileString(L"DIYTotalNum", L"diytotalnum", std::to_wstring(user).c_str(), counter.c_str());
  }
  std::wstring Counter() const { return platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini"; }
  // The name in each file zr000 .. up to the first missing one.
  std::vector<std::wstring> FileNames() const {
    std::vector<std::wstring> names;
    for (int i = 0; PathFileExists(PresetFilePath(i)); ++i) names.push_back(ReadPresetName(i).GetString());
    return names;
  }
  std::vector<std::wstring> Names(std::initializer_list<int> numbers) const {
    std::vector<std::wstring> r;
    for (int n : numbers) r.push_back(L"p" + std::to_wstring(n));
    return r;
  }
  std::filesystem::path FileFolder() const { return folder / "Shangzhuang/quanzhuang/QuanZhuangFile"; }
  size_t FolderEntries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(FileFolder()), {}));
  }
  // A browser of the files, each thumbnail and whole-photo rendering tagged with its number.
  void LoadBrowser(PresetBrowserModel& browser) {
    const PresetCounts c = ReadPresetCounts();
    std::vector<CString> names;
    for (int i = 0; i < c.total; ++i) names.push_back(ReadPresetName(i));
    browser.Load(c, {}, nullptr, names);
    for (int i = 0; i < c.total; ++i)
      browser.Deliver(i, SolidBitmap(4, 4, static_cast<BYTE>(i), 0, 0, 255), SolidBitmap(4, 4, static_cast<BYTE>(i), 1, 0, 255));
  }
  static int Tag(Gdiplus::Bitmap* b) {
    PackedPixels p;
    return b && ReadPixels(b, p) ? p.bytes[0] : -1;
  }
};

TEST_F(UserPresets, DeletingAUserPresetRenumbersTheLaterFilesAndLowersBothCounters) {
  struct Case {
    int selection;
    std::vector<std::wstring> names;  // the files afterwards
    std::vector<int> browserTags;     // the browser's presets 8 and 9 afterwards
  } cases[] = {
      // The first user preset: zr009 becomes zr008, zr010 becomes zr009, zr010 goes.
      {0, Names({0, 1, 2, 3, 4, 5, 6, 7, 9, 10}), {9, 10}},
      // The newest: nothing moves, only the last file goes.
      {2, Names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    std::filesystem::remove_all(FileFolder());
    std::filesystem::create_directories(FileFolder());
    WriteFiles(11, 3);
    // What another save may be staging beside the counter file is not the deletion's.
    const std::filesystem::path staged = folder / "Shangzhuang/quanzhuang/qznum.ini.tmp";
    std::ofstream(staged) << "another save";
    PresetBrowserModel browser;
    LoadBrowser(browser);
    UserPresetList list;
    list.Load(browser);
    ASSERT_EQ(list.Count(), 3);
    ASSERT_TRUE(list.ClickSlot(c.selection));
    const int file = list.SelectedFile();
    EXPECT_EQ(file, 8 + c.selection);

    const PresetDeletion d = DeleteUserPresetFile(file, list.counts);
    ASSERT_TRUE(d.ok) << platform::WideToUtf8(d.message.GetString());
    ASSERT_TRUE(browser.RemovePreset(file));
    EXPECT_EQ(FileNames(), c.names);
    EXPECT_EQ(FolderEntries(), 10u);  // nothing left under another name
    EXPECT_EQ(ReadPresetCounts().total, 10);
    EXPECT_EQ(ReadPresetCounts().user, 2);
    EXPECT_EQ(ReadAll(staged), "another save");
    EXPECT_EQ(browser.PresetTotal(), 10);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(Tag(browser.Thumbnail(8 + k)), c.browserTags[k]);
      EXPECT_EQ(Tag(browser.WholePhoto(8 + k)), c.browserTags[k]);
      EXPECT_EQ(std::wstring(browser.Name(8 + k).GetString()), c.names[8 + k]);
    }

    // Reading again, as the manager does after a deletion: two presets, nothing selected.
    list.selection = -1;
    list.Load(browser);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SelectedFile(), -1);
    EXPECT_EQ(std::wstring(list.names[1].GetString()), c.names[9]);
    EXPECT_EQ(Tag(list.thumbnails[1]), c.browserTags[1]);
  }
}

TEST_F(UserPresets, AFailedStepPutsFilesAndCountersBackAndSaysWhich) {
  struct Case {
    const char* blocked;  // a folder in the way of this name; null: no file can take a byte more
    int file;
  } cases[] = {
      {"QuanZhuangFile/zr008.zr.del/x", 8},  // the deleted file cannot be put aside
      {nullptr, 9},                           // the counters cannot be written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked ? c.blocked : "full disk");
    std::filesystem::remove_all(folder / "Shangzhuang");
    std::filesystem::create_directories(FileFolder());
    WriteFiles(11, 3);
    if (c.blocked) std::filesystem::create_directories(folder / "Shangzhuang/quanzhuang" / c.blocked);
    std::optional<NoRoomToWrite> full;
    if (!c.blocked) full.emplace();
    const PresetDeletion d = DeleteUserPresetFile(c.file, PresetCounts{11, 3});
    full.reset();
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.message.IsEmpty());
    // The file it names is written as the file manager shows it.
    EXPECT_NE(d.message.Find(L'/'), -1) << platform::WideToUtf8(d.message.GetString());
    EXPECT_EQ(d.message.Find(L'\\'), -1) << platform::WideToUtf8(d.message.GetString());
    EXPECT_EQ(FileNames(), Names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ReadPresetCounts().total, 11);
    EXPECT_EQ(ReadPresetCounts().user, 3);
  }
  // Built-in presets and numbers past the end are not the manager's to delete.
  for (int file : {7, 11, -1}) EXPECT_FALSE(DeleteUserPresetFile(file, PresetCounts{11, 3}).ok) << file;
  EXPECT_EQ(FileNames().size(), 11u);
}

TEST_F(UserPresets, PagesOfNineAndASelectionThatOutlivesThePage) {
  WriteFiles(18, 10);
  PresetBrowserModel browser;
  LoadBrowser(browser);
  UserPresetList list;
  list.Load(browser);
  EXPECT_EQ(list.lastPage, 1);
  EXPECT_FALSE(list.PreviousPage());
  EXPECT_EQ(list.SlotPreset(8), 8);
  ASSERT_TRUE(list.ClickSlot(4));
  ASSERT_TRUE(list.NextPage());
  EXPECT_EQ(list.SlotPreset(0), 9);
  EXPECT_EQ(list.SlotPreset(1), -1);
  EXPECT_FALSE(list.NextPage());
  // An empty slot keeps the selection made on the other page.
  EXPECT_FALSE(list.ClickSlot(1));
  EXPECT_EQ(list.SelectedFile(), 8 + 4);
  EXPECT_EQ(std::wstring(list.names[9].GetString()), L"p17");

  // Deleting the only preset of the last page while it is shown: the page stays, now empty.
  list.ClickSlot(0);
  ASSERT_TRUE(DeleteUserPresetFile(list.SelectedFile(), list.counts).ok);
  browser.RemovePreset(17);
  list.selection = -1;
  list.Load(browser);
  EXPECT_EQ(list.page, 1);
  EXPECT_EQ(list.lastPage, 0);
  EXPECT_EQ(list.SlotPreset(0), -1);
  EXPECT_FALSE(list.NextPage());
  EXPECT_TRUE(list.PreviousPage());

  // No user presets: nothing to page, nothing to select.
  WriteCounters(8, 0);
  list.Load(browser);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.lastPage, 0);
  EXPECT_FALSE(list.NextPage());
  EXPECT_FALSE(list.ClickSlot(0));
  EXPECT_EQ(list.SelectedFile(), -1);
}

TEST_F(UserPresets, APresetWithoutThumbnailCannotBeSelected) {
  WriteFiles(10, 2);
  PresetBrowserModel browser;
  browser.Load(ReadPresetCounts(), {}, nullptr, {});  // no placeholders, nothing rendered
  UserPresetList list;
  list.Load(browser);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.ClickSlot(0));
  EXPECT_EQ(list.selection, -1);
}

// A counter file may claim any number of presets: the list holds no more than the browser can.
TEST_F(UserPresets, TheListHoldsNoMoreThanTheBrowserCan) {
  const struct {
    int total, user;
    int listed;
  } cases[] = {
      {kPresetCapacity + 100, kPresetCapacity + 100, kPresetCapacity},
      {kPresetCapacity + 10, 20, 10},  // files 40 .. 49 are user presets the browser holds
      {2147483647, 2147483647, kPresetCapacity},
      {2147483647, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    WriteCounters(c.total, c.user);
    PresetBrowserModel browser;
    browser.Load(ReadPresetCounts(), {}, nullptr, {});
    UserPresetList list;
    list.Load(browser);
    ASSERT_EQ(list.Count(), c.listed);
    EXPECT_EQ(list.names.size(), list.thumbnails.size());
  }
}

TEST(PresetManagerLayout, EightHundredBySixHundred) {
  const PresetManagerLayout l = LayoutPresetManager(794, 570);
  EXPECT_EQ(l.slots[4], CRect(240, 196, 370, 314));
  EXPECT_EQ(l.slots[8], CRect(410, 342, 540, 460));
  EXPECT_EQ(l.upButton, CRect(210, 500, 265, 525));
  EXPECT_EQ(l.downButton, CRect(320, 500, 375, 525));
  EXPECT_EQ(l.deleteButton, CRect(660, 80, 740, 108));
  EXPECT_EQ(l.closeButton, CRect(674, 500, 729, 525));
  EXPECT_EQ(l.rightPane, CRect(600, 0, 791, 568));
}

// The store takes a rendering's images instead of copying them, and keeps what a copy kept:
// both images or nothing, the parts below partCount that have an image, 32 bpp ARGB.
TEST(PresetLayerStoreTaking, KeepsWhatACopyWouldHaveKept) {
  PresetLayerStore store;
  PresetRecords r;
  MakeupLayer& blush = r[PresetSlot::BlushLeft];
  blush.image.reset(SolidBitmap(4, 4, 10, 0, 0, 255).release());
  blush.sourceImage.reset(new Gdiplus::Bitmap(4, 4, PixelFormat24bppRGB));
  blush.partCount = 1;
  blush.partImages[0].reset(SolidBitmap(2, 2, 30, 0, 0, 255).release());
  blush.partImages[2].reset(SolidBitmap(2, 2, 40, 0, 0, 255).release());  // beyond partCount
  blush.partSourceImages[3].reset(SolidBitmap(2, 2, 50, 0, 0, 255).release());  // without its image
  blush.points = {POINT{1, 2}};
  const Gdiplus::Bitmap* taken = blush.image.get();
  MakeupLayer& lips = r[PresetSlot::LipColor];
  lips.image.reset(SolidBitmap(4, 4, 60, 0, 0, 255).release());  // no source image: not kept
  lips.name = L"lips";
  store.Store(0, std::move(r));

  const MakeupLayer* kept = store.Record(PresetSlot::BlushLeft, 0);
  EXPECT_EQ(kept->image.get(), taken);
  EXPECT_EQ(blush.image, nullptr);
  ASSERT_NE(kept->sourceImage, nullptr);
  EXPECT_EQ(kept->sourceImage->GetPixelFormat(), PixelFormat32bppARGB);
  ASSERT_NE(kept->partImages[0], nullptr);
  for (int i = 1; i < kMakeupPartCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept->partImages[i], nullptr);
    EXPECT_EQ(kept->partSourceImages[i], nullptr);
  }
  EXPECT_EQ(kept->points.size(), 1u);
  const MakeupLayer* lip = store.Record(PresetSlot::LipColor, 0);
  EXPECT_EQ(lip->image, nullptr);
  EXPECT_TRUE(lip->name.IsEmpty());
  EXPECT_EQ(store.List(PresetSlot::LipColor).size(), 1u);
}

TEST(PresetLayerStoreRemoval, LaterPresetsMoveDownWithTheirFiles) {
  PresetLayerStore store;
  for (int i = 0; i < 4; ++i) {
    PresetRecords r;
    MakeupLayer& blush = r[PresetSlot::BlushLeft];
    blush.image.reset(SolidBitmap(4, 4, static_cast<BYTE>(10 + i), 0, 0, 255).release());
    blush.sourceImage.reset(SolidBitmap(4, 4, static_cast<BYTE>(10 + i), 0, 0, 255).release());
    blush.name = CString((L"b" + std::to_wstring(i)).c_str());
    MakeupLayer& area = r.powder[2];
    area.image.reset(SolidBitmap(4, 4, static_cast<BYTE>(20 + i), 0, 0, 255).release());
    area.sourceImage.reset(SolidBitmap(4, 4, static_cast<BYTE>(20 + i), 0, 0, 255).release());
    store.Store(i, std::move(r));
  }
  store.RemovePreset(1);
  const MakeupLayerList& blush = store.List(PresetSlot::BlushLeft);
  ASSERT_EQ(blush.size(), 3u);
  EXPECT_EQ(store.PowderList(false).size(), 3u * kPowderAreaCount);
  const int kept[] = {0, 2, 3};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::wstring(blush[n]->name.GetString()), L"b" + std::to_wstring(kept[n]));
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(store.Powder(n, 2, false)->image.get(), p));
    EXPECT_EQ(p.bytes[0], 20 + kept[n]);
  }
  EXPECT_EQ(store.Record(PresetSlot::BlushLeft, 3)->image, nullptr);
  // Beyond what is stored nothing changes.
  store.RemovePreset(7);
  EXPECT_EQ(blush.size(), 3u);
}

}  // namespace
