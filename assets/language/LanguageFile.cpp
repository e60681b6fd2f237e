/*
 * Builds the contents of the language file in memory from the compiled-in tables, without touching
 * the disk. Fixed entries, material series and presets are first flattened into lines that carry
 * one key and its three translations. The serialiser then walks that list once per section, so the
 * three sections hold the same keys in the same order.
 */
#include "assets/language/LanguageTable.h"

#include <cstdio>

namespace assets {
namespace {

// Replaces just the first "%s"; a format without one comes back unchanged.
std::string Substitute(const char* format, const char* name) {
  std::string s = format;
  const size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, name);
  return s;
}

}  // namespace

std::string RunningNumber(int oneBased) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.2d", oneBased);
  return buffer;
}

std::vector<LanguageLine> AllLanguageLines() {
  std::vector<LanguageLine> lines;
  for (const LanguageEntry& e : FixedLanguageEntries()) {
    lines.push_back({e.key, e.text.simplified, e.text.traditional, e.text.english});
  }
  for (const MaterialSeries& s : MaterialSeriesTable()) {
    for (size_t i = 0; i < s.items.size(); ++i) {
      const Text& name = s.items[i].name;
      // The number is the zero-based index plus 1, so item 0 of a series gets 01, and reordering a
      // series moves its keys to other items.
      lines.push_back({std::string(kTipKeyPrefix) + s.tipStem + RunningNumber(static_cast<int>(i) + 1),
                       Substitute(s.tipFormat.simplified, name.simplified),
                       Substitute(s.tipFormat.traditional, name.traditional),
                       Substitute(s.tipFormat.english, name.english)});
    }
  }
  const auto presets = BuiltInPresets();
  for (size_t i = 0; i < presets.size(); ++i) {
    const PresetInfo& p = presets[i];
    lines.push_back({std::string(kTipKeyPrefix) + kPresetTipStem + RunningNumber(static_cast<int>(i) + 1),
                     std::string(p.name.simplified) + "：" + p.description.simplified,
                     std::string(p.name.traditional) + "：" + p.description.traditional,
                     std::string(p.name.english) + ": " + p.description.english});
  }
  return lines;
}

std::string LanguageFileText(const std::vector<LanguageLine>& lines) {
  std::string out = "\xEF\xBB\xBF";
  // The member pointer picks the translation, so one loop serves all three sections.
  const auto section = [&](const char* name, std::string LanguageLine::*text) {
    out += "[";
    out += name;
    out += "]\r\n";
    for (const LanguageLine& line : lines) {
      out += line.key;
      out += "=";
      out += line.*text;
      out += "\r\n";
    }
  };
  section("Simplified", &LanguageLine::simplified);
  out += "\r\n";
  section("Traditional", &LanguageLine::traditional);
  out += "\r\n";
  section("English", &LanguageLine::english);
  return out;
}

}  // namespace assets
