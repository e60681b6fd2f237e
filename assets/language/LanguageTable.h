// The one table of user-interface texts: fixed keys, the material series of the library (their
// folders, running numbers, names and main colours) and the built-in full-makeup presets. The
// language-file generator writes it out; the material-library and preset generators read the same
// series and presets so that every item they make has its tip key.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace assets {

// One text in the three sections of the language file (UTF-8).
struct Text {
  const char* simplified;
  const char* traditional;
  const char* english;
};

struct LanguageEntry {
  const char* key;
  Text text;
};

struct MaterialItem {
  Text name;
  std::uint32_t rgb;  // main colour, 0xRRGGBB
};

// A folder of the material library whose panel shows a tip per item: key = "KYPopOutTipWnd" +
// tipStem + the item's running number (01 .. items.size()). Items with a material number carry
// numberPrefix + the same two digits ("050103"); the others are numbered by list position.
struct MaterialSeries {
  const char* tipStem;
  const char* folder;        // below the program folder, backslash separated
  const char* numberPrefix;  // "" when the panel numbers by list position
  Text tipFormat;            // "%s" stands for the item's name
  std::span<const MaterialItem> items;
};

struct PresetInfo {
  Text name;
  Text description;
};

inline constexpr const char* kTipKeyPrefix = "KYPopOutTipWnd";
inline constexpr const char* kPresetTipStem = "FullMakeup";

std::span<const LanguageEntry> FixedLanguageEntries();
std::span<const MaterialSeries> MaterialSeriesTable();
std::span<const PresetInfo> BuiltInPresets();

// "%.2d" of a running number counted from 1.
std::string RunningNumber(int oneBased);

struct LanguageLine {
  std::string key;
  std::string simplified;
  std::string traditional;
  std::string english;
};

// Every key of the language file in file order: the fixed keys, then one tip per material item
// and one per built-in preset.
std::vector<LanguageLine> AllLanguageLines();

// The whole file: UTF-8 with BOM, sections "Simplified", "Traditional", "English", CRLF lines.
std::string LanguageFileText(const std::vector<LanguageLine>& lines);

}  // namespace assets
