// A program folder of its own for the preset writer, record rows named as the apply controllers
// name them (texts of the generated language file), and the view slots their colours come from.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kalyra/document/ViewSlots.h"
#include "kalyra/bars/FullMakeupPresetWriter.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"

namespace presetwriter {

// A text of the program's language file (the generated one), empty when missing.
inline CString Text(const char* key) {
  const std::wstring file = platform::ProgramPath(std::string(KALYRA_RUNTIME_DIR) + "/Language/Language.ini");
  wchar_t buffer[260] = {};
  GetPrivateProfileString(L"Simplified", platform::Utf8ToWide(key).c_str(), L"", buffer, 260, file.c_str());
  return CString(buffer);
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file's lines without the byte-order mark and line ends.
inline std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::string text = ReadAll(path);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

inline constexpr COLORREF Rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

class Fixture : public ::testing::Test {
 public:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("kalyra-preset-writer-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    presets = folder / "Shangzhuang/quanzhuang/QuanZhuangFile";
    std::filesystem::create_directories(presets);
    counter = folder / "Shangzhuang/quanzhuang/qznum.ini";
    platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string() + "/"));
    ASSERT_FALSE(Text("KYBarLeftSaveBtnTip01").IsEmpty()) << "the language file is not built";
  }
  void TearDown() override {
    platform::SetProgramFolderForTesting(L"");
    ::chmod(presets.c_str(), 0755);
    std::filesystem::remove_all(folder);
  }

  // A history row: the record name from a language text and what follows it.
  MakeupLayer& Row(const char* key, const wchar_t* rest, int strength = 100) {
    MakeupLayer& layer = layers.emplace_back();
    layer.name = Text(key) + rest;
    layer.strength = strength;
    rows.push_back(&layer);
    return layer;
  }

  std::vector<PresetComponentRows> Classify() const { return ClassifyPresetRows(rows, Text); }
  std::vector<PresetEntry> Entries(const CString& name, int blushColors = 1) const {
    return PresetFileEntries(name, Classify(), PresetColorSources{&slots, blushColors});
  }

  std::filesystem::path folder, presets, counter;
  ViewSlots slots;
  std::deque<MakeupLayer> layers;
  MakeupLayerList rows;
};

}  // namespace presetwriter
