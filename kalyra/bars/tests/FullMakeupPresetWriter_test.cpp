// The preset writer: the preset file written for history lists of each kind, the counters, and
// failures that leave the files as they were.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <functional>
#include <map>

#include "kalyra/bars/tests/PresetWriterFixture.h"
#include "kalyra/presets/PresetFile.h"

namespace {

using presetwriter::Lines;
using presetwriter::ReadAll;
using presetwriter::Rgb;
using Strings = std::vector<std::string>;

// Builds history lists row by row, turns them into preset entries, saves these together with the
// counters and compares the files on disk. A row brings the component's text, number and opacity,
// while most colours come from the slots, which are filled separately. The first tests fix the
// content and the numbering; the later ones fix how the save is done, with one rename per file, no
// leftovers and nothing changed on failure. Counters and slots carry over between saves within a
// test, so the order of the cases in the first table matters.
class PresetWriter : public presetwriter::Fixture {};

// The total counts component sections, not rows: a pair of eye rows adds one to it.
Strings Header(int total) { return {"[Name]", "CZNAME=Look", "[TotalNum]", "totalnum=" + std::to_string(total)}; }

// The first list is taken by value and extended, so calls can be nested in a loop without touching
// the second list or the caller's copy.
Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(PresetWriter, WritesOneSectionPerComponentInListOrder) {
  // build fills rows and slots for one case. blushColors goes to Entries and decides how many
  // colours a blush section gets, whatever the slot holds.
  struct Case {
    const char* label;
    std::function<void(PresetWriter&)> build;
    int blushColors;
    Strings expected;
  };
  const Case cases[] = {
      {"empty list", [](PresetWriter&) {}, 1, Header(0)},
      {"eye shadow on both eyes, then a lip colour",
       [](PresetWriter& t) {
         // Two rows of one pair become one section. The material name and the colour flag are set
         // on the second row only, and the expected section has both, so these fields must be read
         // from the second row.
         t.Row("KYBarLeftTip27", L"050103", 80);
         MakeupLayer& left = t.Row("KYBarLeftTip26", L"050103", 80);
         left.materialName = L"dan-03.jpg";
         left.colorChanged = 1;
         t.Row("KYBarLeftTip06", L"--模板2", 70);
         // Two parts give color_num=2 and two colour triples. In a key such as color1_0 the first
         // digit is the channel (red, green, blue) and the second the colour's index, so 118 is
         // the green of colour 0.
         t.slots.eyeShadowLayer[0].partCount = 2;
         t.slots.eyeShadowLayer[0].colors[0] = Rgb(217, 118, 139);
         t.slots.eyeShadowLayer[0].colors[1] = Rgb(10, 20, 30);
         t.slots.lipLayer.colors[0] = Rgb(226, 112, 132);
       },
       1,
       Join(Header(2), {"[CZ_0]", "CZSTYLE=0", "CZNUM=050103", "CZNAME=dan-03.jpg", "Bcolor_change=1", "color_num=2",
                        "color0_0=217", "color1_0=118", "color2_0=139", "color0_1=10", "color1_1=20", "color2_1=30",
                        "colorA=80", "[CZ_1]", "CZSTYLE=4", "CZNUM=2", "color0_0=226", "color1_0=112",
                        "color2_0=132", "colorA=70"})},
      {"powder on all areas: the all-areas row left out, areas 2 to 5 one section from two rows",
       [](PresetWriter& t) {
         // The index is the area number written as CZNUM, and the text keys run downwards as it
         // rises: area 1 is Tip14 and area 7 is Tip08. Area 0 is the all-areas row, which gets no
         // section.
         const char* areaKeys[8] = {"KYBarLeftTip15", "KYBarLeftTip14", "KYBarLeftTip13", "KYBarLeftTip12",
                                    "KYBarLeftTip11", "KYBarLeftTip10", "KYBarLeftTip09", "KYBarLeftTip08"};
         const std::wstring first = presetwriter::Text("KYBarLeftTip16").str();
         const std::wstring second = presetwriter::Text("KYBarLeftTip17").str();
         t.Row(areaKeys[0], L"", 60);
         // Areas 2 to 5 get two rows each, told apart by their suffix, and areas 1, 6 and 7 get
         // one. With the all-areas row that makes 1 + 8 + 3 = 12 rows for seven sections.
         for (int a = 1; a <= 7; ++a) {
           if (a >= 2 && a <= 5) t.Row(areaKeys[a], second.c_str(), 60);
           t.Row(areaKeys[a], a >= 2 && a <= 5 ? first.c_str() : L"", 60);
           // Each area has its own colour, so a section that read the wrong slot would show: area
           // 3 must give 203, 150, 123.
           t.slots.powderLayer[a].colors[0] = Rgb(200 + a, 150, 120 + a);
         }
       },
       1,
       [] {
         Strings s = Header(7);
         // Sections are numbered from 0 but areas from 1, hence a - 1: area 1 is written as CZ_0.
         for (int a = 1; a <= 7; ++a)
           s = Join(s, {"[CZ_" + std::to_string(a - 1) + "]", "CZSTYLE=8", "CZNUM=" + std::to_string(a),
                        "color0_0=" + std::to_string(200 + a), "color1_0=150", "color2_0=" + std::to_string(120 + a),
                        "colorA=60"});
         return s;
       }()},
      {"two-colour blush",
       [](PresetWriter& t) {
         t.Row("KYBarLeftTip05", L"--模板3", 50);
         t.Row("KYBarLeftTip04", L"--模板3", 50);
         t.slots.blushLayer[0].colors[0] = Rgb(242, 138, 138);
         t.slots.blushLayer[0].colors[1] = Rgb(250, 200, 190);
       },
       2,
       Join(Header(1), {"[CZ_0]", "CZSTYLE=7", "CZNUM=3", "color_num=2", "color0_0=242", "color1_0=138",
                        "color2_0=138", "color0_1=250", "color1_1=200", "color2_1=190", "colorA=50"})},
      {"single-colour blush writes colour 0 only",
       [](PresetWriter& t) {
         // The loop does not reset the slot's colours, so the second colour set by the case before
         // is still there. The section must leave it out because this case asks for one blush
         // colour.
         t.Row("KYBarLeftTip05", L"--模板3", 50);
         t.Row("KYBarLeftTip04", L"--模板3", 50);
         t.slots.blushLayer[0].colors[0] = Rgb(242, 138, 138);
       },
       1,
       Join(Header(1), {"[CZ_0]", "CZSTYLE=7", "CZNUM=3", "color_num=1", "color0_0=242", "color1_0=138",
                        "color2_0=138", "colorA=50"})},
      {"pure red lip liner: separate decimal bytes of the lip colour",
       [](PresetWriter& t) {
         t.Row("KYBarLeftTip07", L"--模板1", 100);
         // Red sits in the lowest byte of a colour value, so 0x0000FF must come out as 255, 0, 0.
         // The liner slot gets a different colour on purpose: 1, 2, 3 must not appear in the file.
         t.slots.lipLayer.colors[0] = 0x0000FF;
         t.slots.lipLinerLayer.colors[0] = Rgb(1, 2, 3);
       },
       1,
       Join(Header(1), {"[CZ_0]", "CZSTYLE=5", "CZNUM=1", "color0_0=255", "color1_0=0", "color2_0=0", "colorA=100"})},
      {"liquid foundation, brows, eyeliner and lashes",
       [](PresetWriter& t) {
         // Liquid foundation shares CZSTYLE 8 with the powder areas and is told from them by its
         // negative number, -4. With the three pairs that follow, seven rows make four sections.
         t.Row("KYBarLeftTip21", L"", 55);
         t.slots.foundationLayer.colors[0] = Rgb(240, 210, 190);
         t.Row("KYBarLeftTip31", L"--模板4", 90);
         MakeupLayer& brow = t.Row("KYBarLeftTip30", L"--模板4", 90);
         brow.materialName = L"mb04.png";
         t.slots.browLayer[0].colors[0] = Rgb(60, 40, 30);
         t.Row("KYBarLeftTip25", L"030102", 75);
         t.Row("KYBarLeftTip24", L"030102", 75).materialName = L"yx02.png";
         t.slots.eyelinerLayer[0].colors[0] = Rgb(5, 5, 5);
         t.Row("KYBarLeftTip23", L"020107", 65);
         t.Row("KYBarLeftTip22", L"020107", 65).materialName = L"jm07.png";
         t.slots.eyelashLayer[0].colors[0] = Rgb(9, 8, 7);
       },
       1,
       Join(Header(4),
            {"[CZ_0]", "CZSTYLE=8", "CZNUM=-4", "color0_0=240", "color1_0=210", "color2_0=190", "colorA=55",
             "[CZ_1]", "CZSTYLE=3", "CZNUM=4", "CZNAME=mb04.png", "Bcolor_change=0", "color0_0=60", "color1_0=40",
             "color2_0=30", "colorA=90", "[CZ_2]", "CZSTYLE=1", "CZNUM=030102", "CZNAME=yx02.png", "Bcolor_change=0",
             "color0_0=5", "color1_0=5", "color2_0=5", "colorA=75", "[CZ_3]", "CZSTYLE=2", "CZNUM=020107",
             "CZNAME=jm07.png", "Bcolor_change=0", "color0_0=9", "color1_0=8", "color2_0=7", "colorA=65"})},
      {"a foreign row stands alone; a pair cut by the list's end reads its first row",
       [](PresetWriter& t) {
         // A row whose name matches no component still takes a section and counts in the total,
         // but gets style -1 and no colour or opacity keys. Its number is the last three
         // characters of the name, so the four-character name set here yields the final three.
         MakeupLayer& foreign = t.Row("KYBarLeftTip00", L"外来", 100);
         foreign.name = L"外来记录";
         t.Row("KYBarLeftTip06", L"--模板0", 70);
         // Only one row of the lens pair is present and the list ends after it, so its fields must
         // come from that row and not from one past the end. The lens colour is also set on the
         // row itself rather than in a slot.
         MakeupLayer& lens = t.Row("KYBarLeftTip29", L"040105", 60);
         lens.materialName = L"lens05.png";
         lens.colors[0] = Rgb(1, 2, 3);
         t.slots.lipLayer.colors[0] = Rgb(226, 112, 132);
       },
       1,
       Join(Header(3), {"[CZ_0]", "CZSTYLE=-1", "CZNUM=来记录", "[CZ_1]", "CZSTYLE=4", "CZNUM=0", "color0_0=226",
                        "color1_0=112", "color2_0=132", "colorA=70", "[CZ_2]", "CZSTYLE=6", "CZNUM=040105",
                        "CZNAME=lens05.png", "Bcolor_change=0", "color0_0=1", "color1_0=2", "color2_0=3",
                        "colorA=60"})},
  };
  // The counters are not reset between cases, so each save takes the next number: the empty list
  // goes to number 0, the eye shadow case to 1, and so on.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    layers.clear();
    rows.clear();
    // The eye shadow case sets this to 2, and the slots outlive the case, so it is put back by
    // hand along with the two lists.
    slots.eyeShadowLayer[0].partCount = 0;
    c.build(*this);
    const std::vector<PresetEntry> entries = Entries(L"Look", c.blushColors);
    int written = -1;
    ASSERT_TRUE(SavePresetWithCounters(entries, &written));
    EXPECT_EQ(written, number);
    const CString file = PresetFilePath(number);
    // The whole file is compared, so an extra key, a missing one or a changed order fails the
    // case.
    EXPECT_EQ(Lines(platform::NativePath(file.GetString())), c.expected);
    // The readers walk exactly the sections written.
    EXPECT_EQ(PresetComponentCount(file), static_cast<int>(Classify().size()));
    ++number;
  }
}

TEST_F(PresetWriter, CountersOnAFreshInstallAndAfterTheBuiltInPresets) {
  const std::vector<PresetEntry> entries = Entries(L"Look");
  int n = -1;
  // No counter file exists yet. Both counts are taken as 0, the preset gets number 0, and the file
  // is created with both at 1.
  ASSERT_TRUE(SavePresetWithCounters(entries, &n));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(std::filesystem::exists(presets / "zr000.zr"));
  EXPECT_EQ(Lines(counter), (Strings{"[QZTotalNum]", "qztotalnum=1", "[DIYTotalNum]", "diytotalnum=1"}));

  // Eight built-in presets and none of the user's: the new one is the ninth file; a stale file of
  // that number keeps the keys it is not given.
  std::filesystem::remove(counter);
  // The file number comes from the first count alone, while both counts go up by one: 8 and 0 give
  // number 8, then 9 and 1.
  WritePrivateProfileString(L"QZTotalNum", L"qztotalnum", L"8", counter.wstring().c_str());
  WritePrivateProfileString(L"DIYTotalNum", L"diytotalnum", L"0", counter.wstring().c_str());
  WritePrivateProfileString(L"Other", L"kept", L"1", (presets / "zr008.zr").wstring().c_str());
  ASSERT_TRUE(SavePresetWithCounters(entries, &n));
  EXPECT_EQ(n, 8);
  EXPECT_EQ(Lines(counter), (Strings{"[QZTotalNum]", "qztotalnum=9", "[DIYTotalNum]", "diytotalnum=1"}));
  EXPECT_EQ(Lines(presets / "zr008.zr"), Join({"[Other]", "kept=1"}, Header(0)));
  // Directory iteration does not descend into subfolders, so the counter's folder and the preset
  // folder are each searched for staging files left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Shangzhuang/quanzhuang"))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  for (const auto& entry : std::filesystem::directory_iterator(presets))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Every save of a file ends in a rename onto its name: these are counted by name, per folder.
// Creations are watched too, only so that two saves in a row (each makes a file of its own before
// its rename) are never merged into one event.
class Renames {
 public:
  // Non-blocking mode lets Take stop when no events are queued; a blocking read would hang the
  // test there.
  explicit Renames(const std::vector<std::filesystem::path>& folders) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const auto& f : folders) watches_[inotify_add_watch(fd_, f.c_str(), IN_MOVED_TO | IN_CREATE)] = f;
  }
  ~Renames() { ::close(fd_); }
  // Folder and name of each rename so far, with its count.
  std::map<std::filesystem::path, int> Take() {
    // Reading removes events from the queue, so a second call would report only the renames made
    // since the first.
    std::map<std::filesystem::path, int> out;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof(buffer))) > 0;) {
      // One read can return several events of different lengths. Each is a fixed header followed
      // by len bytes of name, so the step to the next one is the sum of both.
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // An event carries only the watch number and the bare file name; the map turns the number
        // back into the folder, so equal names in two folders are counted apart.
        if (e->len && (e->mask & IN_MOVED_TO)) ++out[watches_[e->wd] / e->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return out;
  }

 private:
  int fd_;
  std::map<int, std::filesystem::path> watches_;
};

// A preset is saved in one save of its file and one of the counters, with what a write per key
// gave, and never under a name another save could be staging under too.
TEST_F(PresetWriter, OneSavePerFileWithTheContentOfAWritePerKey) {
  const std::filesystem::path quanzhuang = folder / "Shangzhuang/quanzhuang", file = presets / "zr000.zr";
  // The file starts with one key the save does not touch and one it must overwrite, so the
  // comparison covers both keeping and replacing.
  WritePrivateProfileString(L"Other", L"kept", L"1", file.wstring().c_str());
  WritePrivateProfileString(L"Name", L"CZNAME", L"stale", file.wstring().c_str());
  // Copied before the save so that both ways of writing start from the same content. The copy lies
  // outside the watched folders, and its writes are not counted.
  std::filesystem::copy_file(file, folder / "expected.zr");
  // These take the most obvious staging names. The save has to pick others, and both files must
  // keep their text.
  for (const auto& staged : {presets / "zr000.zr.tmp", quanzhuang / "qznum.ini.tmp"})
    std::ofstream(staged) << "another save";
  Row("KYBarLeftTip27", L"050103", 80);
  Row("KYBarLeftTip26", L"050103", 80);
  Row("KYBarLeftTip06", L"--模板1", 70);
  const std::vector<PresetEntry> entries = Entries(L"Look");
  for (const PresetEntry& e : entries)
    WritePrivateProfileString(e.section, e.key, e.value, (folder / "expected.zr").wstring().c_str());

  // Watching starts after the preparation above, whose own writes into these folders would
  // otherwise be counted.
  Renames renames({presets, quanzhuang});
  int n = -1;
  ASSERT_TRUE(SavePresetWithCounters(entries, &n));
  EXPECT_EQ(n, 0);
  // Comparing the whole map rules out renames of other files in the two folders as well as a
  // second save of either one.
  EXPECT_EQ(renames.Take(), (std::map<std::filesystem::path, int>{{file, 1}, {counter, 1}}));
  EXPECT_EQ(ReadAll(file), ReadAll(folder / "expected.zr"));
  EXPECT_EQ(ReadAll(presets / "zr000.zr.tmp"), "another save");
  EXPECT_EQ(ReadAll(quanzhuang / "qznum.ini.tmp"), "another save");
}

TEST_F(PresetWriter, FailedWriteLeavesFilesAndCountersAsTheyWere) {
  struct Case {
    const char* label;
    std::function<bool(PresetWriter&)> block;  // false: this case cannot be staged here
  };
  const Case cases[] = {
      {"read-only preset folder",
       [](PresetWriter& t) {
         ::chmod(t.presets.c_str(), 0555);
         // The super-user writes into read-only folders regardless.
         return ::access(t.presets.c_str(), W_OK) != 0;
       }},
      {"preset folder that is a file",
       [](PresetWriter& t) {
         std::filesystem::remove_all(t.presets);
         std::ofstream(t.presets) << "not a folder";
         return true;
       }},
      {"counter file that cannot be replaced after the preset file was",
       [](PresetWriter& t) {
         // A file cannot be renamed onto a directory, so the counter update fails after the preset
         // file has already been replaced. The save must then bring back the old preset content.
         std::filesystem::remove(t.counter);
         std::filesystem::create_directories(t.counter / "in-the-way");
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ::chmod(presets.c_str(), 0755);
    // The folder's write permission has to be back before this, since entries cannot be deleted
    // from a read-only folder.
    std::filesystem::remove_all(folder / "Shangzhuang");
    std::filesystem::create_directories(presets);
    // Both counts at 0 aim the save at zr000.zr, which already exists with an old name, so a
    // failed save has content it could damage.
    WritePrivateProfileString(L"QZTotalNum", L"qztotalnum", L"0", counter.wstring().c_str());
    WritePrivateProfileString(L"DIYTotalNum", L"diytotalnum", L"0", counter.wstring().c_str());
    WritePrivateProfileString(L"Name", L"CZNAME", L"old", (presets / "zr000.zr").wstring().c_str());
    if (!c.block(*this)) continue;
    // Taken after the case has set its obstacle, which may have turned the counter into a
    // directory or removed the preset file. Content is compared later only for what is still a
    // regular file.
    const bool counterIsFile = std::filesystem::is_regular_file(counter);
    const std::string counterBefore = counterIsFile ? ReadAll(counter) : "";
    const bool presetIsFile = std::filesystem::is_regular_file(presets / "zr000.zr");
    const std::string presetBefore = presetIsFile ? ReadAll(presets / "zr000.zr") : "";
    Row("KYBarLeftTip06", L"--模板1", 70);
    int n = -1;
    EXPECT_FALSE(SavePresetWithCounters(Entries(L"Look"), &n));
    // A failed save must leave the caller's number untouched, here the starting -1.
    EXPECT_EQ(n, -1);
    if (counterIsFile) {
      EXPECT_EQ(ReadAll(counter), counterBefore);
    }
    if (presetIsFile) {
      EXPECT_EQ(ReadAll(presets / "zr000.zr"), presetBefore);
    }
    EXPECT_FALSE(std::filesystem::exists(presets / "zr000.zr.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Shangzhuang/quanzhuang/qznum.ini.tmp"));
    // Rows pile up otherwise, and the next case would save this lip row twice.
    rows.clear();
  }
}

// A negative count cannot name a file, so the save is refused before anything is written: the
// preset folder stays empty and the counter file keeps its bytes. The null argument shows that the
// number need not be asked for.
TEST_F(PresetWriter, DamagedCounterIsRefused) {
  WritePrivateProfileString(L"QZTotalNum", L"qztotalnum", L"-3", counter.wstring().c_str());
  const std::string before = ReadAll(counter);
  EXPECT_FALSE(SavePresetWithCounters(Entries(L"Look"), nullptr));
  EXPECT_EQ(ReadAll(counter), before);
  EXPECT_TRUE(std::filesystem::is_empty(presets));
}

}  // namespace
