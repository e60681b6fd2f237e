// Preset files come from users and downloads: hostile numbers and names must stay harmless.
#include "kalyra/presets/PresetFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class PresetFileReading : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("kalyra-preset-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = folder / "zr000.zr";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  CString Write(const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return CString(path.wstring().c_str());
  }

  std::filesystem::path folder, path;
};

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
  EXPECT_EQ(a.colors[0], 0x8000FFu);  // red 255, green 0, blue 128
  EXPECT_EQ(a.colors[1], 0u);
  EXPECT_EQ(a.strength, 0);
  const PresetComponent b = ReadPresetComponent(file, 1);
  EXPECT_EQ(b.strength, 100);
  EXPECT_EQ(b.colorCount, 0);
  const PresetComponent c = ReadPresetComponent(file, 2);
  EXPECT_EQ(c.strength, 64);
  EXPECT_EQ(c.colorCount, 2);
  EXPECT_EQ(c.colors[0], 0x563412u);
}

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

}  // namespace
