#include "kalyra/presets/PresetFile.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/KeptByStamp.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/core/ProfileNumber.h"

namespace {

// One component section, read with one file lookup instead of one per key: its keys as the per-key
// reads find them (names without regard to case, the first line of a name wins, a value in
// matching quotes without them).
class SectionValues {
 public:
  SectionValues(const CString& section, const CString& file) {
    std::vector<wchar_t> lines(4096);
    for (;;) {
      const DWORD used = GetPrivateProfileSection(section.GetString(), lines.data(), static_cast<DWORD>(lines.size()),
                                                  file.GetString());
      if (used + 2 < lines.size() || lines.size() >= (1u << 24)) break;
      lines.assign(lines.size() * 4, 0);
    }
    for (const wchar_t* line = lines.data(); *line; line += std::wcslen(line) + 1) {
      const std::wstring_view text(line);
      const size_t eq = text.find(L'=');
      if (text[0] == L';' || text[0] == L'[' || eq == std::wstring_view::npos) continue;
      std::wstring key = ToLowerWide(Trimmed(text.substr(0, eq)));
      std::wstring_view value = Trimmed(text.substr(eq + 1));
      if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      keys_.emplace(std::move(key), std::wstring(value));
    }
  }

  // The value cut to what a buffer of `size` characters holds; null for a missing key.
  const std::wstring* Find(const wchar_t* key) const {
    const auto it = keys_.find(ToLowerWide(std::wstring_view(key)));
    return it == keys_.end() ? nullptr : &it->second;
  }

  int Int(const wchar_t* key) const {
    const std::wstring* value = Find(key);
    if (!value) return 0;
    // As GetPrivateProfileInt reads it: the first 63 characters.
    return static_cast<int>(ProfileNumber(value->substr(0, 63).c_str()));
  }

  CString Text(const wchar_t* key) const {
    const std::wstring* value = Find(key);
    if (!value) return CString();
    // A buffer of kPresetTextSize characters, read up to its first zero.
    return CString(value->substr(0, kPresetTextSize - 1).c_str());
  }

 private:
  static std::wstring_view Trimmed(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t' || s[e - 1] == L'\r')) --e;
    return s.substr(b, e - b);
  }

  std::map<std::wstring, std::wstring> keys_;
};

bool NumberIsText(int kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 6; }

// A material is a file name inside its feature folder; a name that could reach a folder above it
// or another drive names no material at all.
CString MaterialFileName(const CString& name) {
  const std::wstring text = name.GetString();
  if (text.find(L"..") != std::wstring::npos || text.find_first_of(L"\\/:") != std::wstring::npos) return CString();
  return name;
}

// One past the highest "CZ_k" section the file holds: no component count reaches beyond it.
int ComponentSectionLimit(const CString& file) {
  std::vector<wchar_t> names(4096);
  for (;;) {
    const DWORD used = GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), file.GetString());
    if (used + 2 < names.size() || names.size() >= (1u << 24)) break;
    names.assign(names.size() * 4, 0);
  }
  int limit = 0;
  for (const wchar_t* name = names.data(); *name; name += std::wcslen(name) + 1) {
    if (std::towupper(name[0]) != L'C' || std::towupper(name[1]) != L'Z' || name[2] != L'_') continue;
    const wchar_t* digits = name + 3;
    long k = 0;
    bool any = false;
    for (; std::iswdigit(*digits) && k < kPresetComponentLimit; ++digits, any = true) k = k * 10 + (*digits - L'0');
    // Section names match case-insensitively but numbers as written: "CZ_01" is not "CZ_1".
    if (!any || *digits || (name[3] == L'0' && name[4]) || k >= kPresetComponentLimit) continue;
    limit = std::max(limit, static_cast<int>(k) + 1);
  }
  return limit;
}

}  // namespace

CString PresetFilePath(int index) {
  wchar_t number[16];
  std::swprintf(number, 16, L"%.3d", index);
  return CString((platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\QuanZhuangFile\\zr" + number + L".zr").c_str());
}

int PresetComponentCount(const CString& file) {
  const int total = static_cast<int>(GetPrivateProfileInt(L"TotalNum", L"totalnum", 0, file.GetString()));
  if (total <= 0) return 0;
  return std::min(total, ComponentSectionLimit(file));
}

PresetComponent ReadPresetComponent(const CString& file, int k) {
  wchar_t name[32];
  std::swprintf(name, 32, L"CZ_%d", k);
  const SectionValues section(CString(name), file);
  PresetComponent c;
  c.kind = section.Int(L"CZSTYLE");
  if (NumberIsText(c.kind)) {
    c.numberText = section.Text(L"CZNUM");
  } else {
    c.number = section.Int(L"CZNUM");
    // Applying a brow component names its template by the text when it is long enough.
    if (c.kind == static_cast<int>(PresetComponentKind::Eyebrows)) c.numberText = section.Text(L"CZNUM");
  }
  c.materialName = MaterialFileName(section.Text(L"CZNAME"));
  c.colorCount = std::clamp(section.Int(L"color_num"), 0, 3);
  for (int j = 0; j < 3; ++j) {
    COLORREF color = 0;
    for (int channel = 0; channel < 3; ++channel) {
      wchar_t key[16];
      std::swprintf(key, 16, L"color%d_%d", channel, j);
      color |= static_cast<COLORREF>(std::clamp(section.Int(key), 0, 255)) << (8 * channel);
    }
    c.colors[j] = color;
  }
  c.strength = std::clamp(section.Int(L"colorA"), 0, 100);
  c.recolor = section.Int(L"Bcolor_change");
  return c;
}

std::vector<PresetComponent> ReadPresetComponents(const CString& file) {
  // The built-in presets and a user's own.
  static platform::KeptByStamp<std::vector<PresetComponent>> kept(2 * kPresetCapacity);
  return *kept.Get(file.GetString(), 0, [&] {
    std::vector<PresetComponent> components;
    const int total = PresetComponentCount(file);
    for (int k = 0; k < total; ++k) components.push_back(ReadPresetComponent(file, k));
    return std::optional(std::move(components));
  });
}
