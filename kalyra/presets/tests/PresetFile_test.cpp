// Preset files come from users and downloads: hostile numbers and names must stay harmless.
#include "kalyra/presets/PresetFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Profile.h"

namespace {

// Gives each test one preset file to rewrite as often as it likes. SetUp makes the folder and
// TearDown deletes it with its contents, so nothing written by one test reaches the next.
class PresetFileReading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("kalyra-preset-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = folder / "zr000.zr";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Replaces the whole file, since opening the stream truncates it. Binary mode keeps line ends as
  // given, which matters for the case with a carriage return. The temporary stream closes at the
  // end of its statement, so the text is on disk before the path is returned.
  CString Write(const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return CString(path.wstring().c_str());
  }

  std::filesystem::path folder, path;
};

// The expected count is the smaller of totalnum and the highest section number plus one, and not
// below 0. With totalnum=9 and sections 0 and 3 that is min(9, 4) = 4; with totalnum=1 and
// sections 0 and 5 it is min(1, 6) = 1. Section names match in either case, but a leading zero, a
// letter, an oversized number or no number makes no component.
TEST_F(PresetFileReading, ComponentCountIsBoundedByTheSectionsPresent) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"[TotalNum]\ntotalnum=2\n[CZ_0]\nCZSTYLE=4\n[CZ_1]\nCZSTYLE=7\n", 2},
      {"[TotalNum]\ntotalnum=2147483647\n[CZ_0]\nCZSTYLE=4\n[CZ_1]\nCZSTYLE=7\n", 2},
      // A gap stays part of the count as before: the missing section reads with its defaults.
      {"[TotalNum]\ntotalnum=9\n[cz_0]\n[CZ_3]\n", 4},
      {"[TotalNum]\ntotalnum=1\n[CZ_0]\n[CZ_5]\n", 1},
      {"[TotalNum]\ntotalnum=-5\n[CZ_0]\n", 0},
      {"[TotalNum]\ntotalnum=3\n", 0},
      {"[TotalNum]\ntotalnum=4\n[CZ_01]\n[CZ_x]\n[CZ_99999999999]\n[CZ_]\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PresetComponentCount(Write(c.text)), c.count) << c.text;
}

TEST_F(PresetFileReading, AFileLargerThanAnyPresetReadsAsNoPreset) {
  const std::string preset = "[TotalNum]\ntotalnum=2\n[CZ_0]\nCZSTYLE=4\n[CZ_1]\nCZSTYLE=7\n";
  EXPECT_EQ(PresetComponentCount(Write(preset + ";" + std::string(1000, 'x') + "\n")), 2);
  // 5u << 20 is 5,242,880 bytes of comment behind the same two valid sections, so only the size
  // can turn the count from 2 into 0.
  EXPECT_EQ(PresetComponentCount(Write(preset + ";" + std::string(5u << 20, 'x') + "\n")), 0);
}

TEST_F(PresetFileReading, NumbersAreClampedToTheirRanges) {
  const CString file = Write(
      "[CZ_0]\nCZSTYLE=0\ncolor_num=70000\ncolor0_0=300\ncolor1_0=-1\ncolor2_0=128\n"
      "color0_1=-2147483648\ncolorA=-2147483648\n"
      "[CZ_1]\ncolorA=355\ncolor_num=-3\n"
      "[CZ_2]\ncolorA=64\ncolor_num=2\ncolor0_0=18\ncolor1_0=52\ncolor2_0=86\n");
  const PresetComponent a = ReadPresetComponent(file, 0);
  EXPECT_EQ(a.colorCount, 3);
  // Red sits in the lowest byte: 300 becomes 0xFF, -1 becomes 0 and 128 stays 0x80, which gives
  // 0x8000FF.
  EXPECT_EQ(a.colors[0], 0x8000FFu);  // red 255, green 0, blue 128
  // Only color0_1 is in the file, and its lowest int value clamps to 0; the two absent channels
  // read as 0 as well.
  EXPECT_EQ(a.colors[1], 0u);
  EXPECT_EQ(a.strength, 0);
  const PresetComponent b = ReadPresetComponent(file, 1);
  EXPECT_EQ(b.strength, 100);
  EXPECT_EQ(b.colorCount, 0);
  const PresetComponent c = ReadPresetComponent(file, 2);
  EXPECT_EQ(c.strength, 64);
  EXPECT_EQ(c.colorCount, 2);
  // Values within range pass unchanged: 18, 52 and 86 are 0x12, 0x34 and 0x56, from the lowest
  // byte up.
  EXPECT_EQ(c.colors[0], 0x563412u);
}

// A rejected name is dropped whole, not shortened to its last part: png\yy-d-01.png reads as
// empty, not as yy-d-01.png. Two dots in a row are enough for that, even without a separator, as
// a..png shows.
TEST_F(PresetFileReading, MaterialNamesThatLeaveTheirFolderReadAsEmpty) {
  struct Case {
    const char* name;
    const wchar_t* read;
  } cases[] = {
      {"yy-d-01.png", L"yy-d-01.png"},
      {"..\\..\\..\\etc\\passwd", L""},
      {"../secret.png", L""},
      {"png\\yy-d-01.png", L""},
      {"/etc/passwd", L""},
      {"C:yy.png", L""},
      {"a..png", L""},
  };
  for (const Case& c : cases) {
    const CString file = Write(std::string("[CZ_0]\nCZSTYLE=0\nCZNAME=") + c.name + "\n");
    EXPECT_EQ(std::wstring(ReadPresetComponent(file, 0).materialName.GetString()), c.read) << c.name;
  }
}

// The component is read section by section; every key must read as the file's own per-key lookup
// gives it (case, the first of two lines, quotes, blanks, comments, trailing text, long values).
TEST_F(PresetFileReading, AComponentReadsAsItsKeysReadOneByOne) {
  const std::string longText(600, 'n');
  const char* const sections[] = {
      "[CZ_0]\nczstyle=4\nCZNUM = 12abc\ncolor0_0=\"200\"\nCOLOR1_0='7'\ncolor2_0=\"5\ncolorA=+42\n",
      "[cz_0]\nCZSTYLE=7\nCZSTYLE=4\n; CZNUM=9\n[not a header\nCZNUM\n  CZNUM\t=\t -3 \r\ncolorA=  77  x\n",
      "[CZ_0]\nCZSTYLE=0\nCZNUM=\"\"\nCZNAME= 'yy-d-01.png' \ncolor_num=2junk\ncolor0_1=0x20\nBcolor_change=-0\n",
      "[CZ_0]\nCZSTYLE=3\nCZNUM=01234567\ncolorA=                                                                 55\n",
      "[CZ_0]\nCZSTYLE=1\nCZNUM=",
      "[CZ_0]\n=5\nCZSTYLE=6\nCZNAME=a=b.png\n[CZ_1]\nCZSTYLE=4\n[CZ_0]\nCZSTYLE=2\n",
      "[Other]\nCZSTYLE=4\n",
  };
  for (const char* text : sections) {
    // The newline put in front of [CZ_2] ends texts that stop in the middle of a line, such as the
    // one closing with "CZNUM=". Without it the header would become part of that value.
    const CString file = Write(std::string(text) + "\n[CZ_2]\nCZSTYLE=6\nCZNUM=" + longText + "\nCZNAME=" + longText + "\n");
    // Component 0 is the case at hand, or all defaults where the text has no such section;
    // component 2 carries the long values.
    for (int k : {0, 2}) {
      const PresetComponent c = ReadPresetComponent(file, k);
      wchar_t section[16];
      std::swprintf(section, 16, L"CZ_%d", k);
      auto number = [&](const wchar_t* key) {
        // The profile call returns an unsigned value, so the cast is what brings back negative
        // numbers such as -3.
        return static_cast<int>(GetPrivateProfileInt(section, key, 0, file.GetString()));
      };
      auto words = [&](const wchar_t* key) {
        // The buffer has the size kPresetTextSize, so a value too long for it is cut here and the
        // component must be cut at the same place.
        wchar_t buffer[kPresetTextSize] = {};
        GetPrivateProfileString(section, key, L"", buffer, kPresetTextSize, file.GetString());
        return std::wstring(buffer);
      };
      SCOPED_TRACE(std::string(text) + " component " + std::to_string(k));
      EXPECT_EQ(c.kind, number(L"CZSTYLE"));
      // These kinds name their material by text, the others by number, so only the member that the
      // kind uses is compared.
      if (c.kind == 0 || c.kind == 1 || c.kind == 2 || c.kind == 6) {
        EXPECT_EQ(std::wstring(c.numberText.GetString()), words(L"CZNUM"));
      } else {
        EXPECT_EQ(c.number, number(L"CZNUM"));
      }
      const std::wstring name = words(L"CZNAME");
      // The plain lookup does not apply the folder rule, so the two can only be expected to agree
      // on names that rule lets through.
      if (name.find_first_of(L"\\/:") == std::wstring::npos && name.find(L"..") == std::wstring::npos) {
        EXPECT_EQ(std::wstring(c.materialName.GetString()), name);
      }
      EXPECT_EQ(c.colorCount, std::clamp(number(L"color_num"), 0, 3));
      for (int j = 0; j < 3; ++j)
        for (int channel = 0; channel < 3; ++channel) {
          wchar_t key[16];
          std::swprintf(key, 16, L"color%d_%d", channel, j);
          // Channel 0 is red in bits 0 to 7, channel 1 green in bits 8 to 15 and channel 2 blue in
          // bits 16 to 23; color1_0 is thus looked for in bits 8 to 15 of colors[0].
          EXPECT_EQ((c.colors[j] >> (8 * channel)) & 0xFFu, static_cast<COLORREF>(std::clamp(number(key), 0, 255)))
              << channel << " " << j;
        }
      EXPECT_EQ(c.strength, std::clamp(number(L"colorA"), 0, 100));
      EXPECT_EQ(c.recolor, number(L"Bcolor_change"));
    }
  }
}

}  // namespace

namespace {

// The components of a file are those read one by one, before and after the file is rewritten,
// settled or just written, the same size or not, and none for a file that is gone.
TEST_F(PresetFileReading, AllComponentsAreTheOnesReadOneByOneAndFollowTheFile) {
  // Compares the sizes first, then every field of each component, number and numberText both,
  // whatever the kind.
  auto same = [](const std::vector<PresetComponent>& all, const CString& file) {
    if (static_cast<int>(all.size()) != PresetComponentCount(file)) return false;
    for (size_t k = 0; k < all.size(); ++k) {
      const PresetComponent one = ReadPresetComponent(file, static_cast<int>(k));
      const PresetComponent& c = all[k];
      if (c.kind != one.kind || c.number != one.number || c.numberText != one.numberText ||
          c.materialName != one.materialName || c.colorCount != one.colorCount || c.strength != one.strength ||
          c.recolor != one.recolor || !std::equal(c.colors, c.colors + 3, one.colors))
        return false;
    }
    return true;
  };
  struct Case {
    const char* what;
    const char* text;
    bool settle;
    size_t count;
  } cases[] = {
      {"two components", "[TotalNum]\ntotalnum=2\n[CZ_0]\nCZSTYLE=4\ncolorA=30\n[CZ_1]\nCZSTYLE=7\nCZNUM=2\n", true, 2},
      {"rewritten, same size", "[TotalNum]\ntotalnum=2\n[CZ_0]\nCZSTYLE=4\ncolorA=60\n[CZ_1]\nCZSTYLE=7\nCZNUM=3\n", true, 2},
      {"rewritten, just now", "[TotalNum]\ntotalnum=1\n[CZ_0]\nCZSTYLE=1\nCZNUM=7\nCZNAME=a.png\n", false, 1},
      {"rewritten again, just now", "[TotalNum]\ntotalnum=1\n[CZ_0]\nCZSTYLE=1\nCZNUM=8\nCZNAME=b.png\n", false, 1},
      {"three, settled", "[TotalNum]\ntotalnum=3\n[CZ_0]\nCZSTYLE=0\n[CZ_1]\nCZSTYLE=5\n[CZ_2]\nCZSTYLE=8\nCZNUM=-2\n", true, 3},
  };
  // The order of the cases matters: all write to the same path, so each is a rewrite of the one
  // before. The second differs from the first only in two digits, so the file size cannot give the
  // change away.
  for (const Case& c : cases) {
    const CString file = Write(c.text);
    // Waits 150 ms so that the file is no longer fresh when read; the other cases read it straight
    // after writing.
    if (c.settle) usleep(150000);
    // The second round reads a file that has not changed since the first and must give the same
    // components.
    for (int twice = 0; twice < 2; ++twice) {
      const std::vector<PresetComponent> all = ReadPresetComponents(file);
      EXPECT_EQ(all.size(), c.count) << c.what;
      EXPECT_TRUE(same(all, file)) << c.what;
    }
  }
  std::filesystem::remove(path);
  // The path gave three components a moment ago; once the file is gone, none of them may come
  // back.
  EXPECT_TRUE(ReadPresetComponents(CString(path.wstring().c_str())).empty());
}

}  // namespace
