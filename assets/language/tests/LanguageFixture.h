// Reads the generated language file through the platform's profile reader, as the program does.
// Each section is read once (the lookup re-reads the whole file per key, too slow for hundreds).
#pragma once
#include <map>
#include <string>

#include "platform/core/Profile.h"

namespace langtest {

inline const std::wstring& LanguageFile() {
  static const std::wstring path = [] {
    std::string p = KALYRA_RUNTIME_DIR "/Language/Language.ini";
    return std::wstring(p.begin(), p.end());
  }();
  return path;
}

inline const wchar_t* const kSections[] = {L"Simplified", L"Traditional", L"English"};

// Every key=value line of a section as the profile reader returns it.
inline const std::map<std::wstring, std::wstring>& Section(const std::wstring& section) {
  static std::map<std::wstring, std::map<std::wstring, std::wstring>> cache;
  auto it = cache.find(section);
  if (it != cache.end()) return it->second;
  std::wstring buffer(1 << 20, L'\0');
  GetPrivateProfileSection(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), LanguageFile().c_str());
  std::map<std::wstring, std::wstring> values;
  for (const wchar_t* line = buffer.c_str(); *line; line += std::wcslen(line) + 1) {
    const std::wstring text = line;
    const size_t eq = text.find(L'=');
    if (eq != std::wstring::npos) values.emplace(text.substr(0, eq), text.substr(eq + 1));
  }
  return cache.emplace(section, std::move(values)).first->second;
}

// The whole stored value, empty when missing.
inline std::wstring FullText(const std::wstring& key, const wchar_t* section) {
  const auto& values = Section(section);
  auto it = values.find(key);
  return it == values.end() ? std::wstring() : it->second;
}

// The text as the program's lookup sees it: at most 259 characters.
inline std::wstring Text(const std::wstring& key, const wchar_t* section = L"Simplified") {
  return FullText(key, section).substr(0, 259);
}

}  // namespace langtest
