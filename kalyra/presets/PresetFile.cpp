#include "kalyra/presets/PresetFile.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/core/Path.h"
#include "platform/core/Profile.h"

namespace {

int ReadInt(const CString& section, const wchar_t* key, const CString& file) {
  return static_cast<int>(GetPrivateProfileInt(section.GetString(), key, 0, file.GetString()));
}

CString ReadText(const CString& section, const wchar_t* key, const CString& file) {
  wchar_t buffer[kPresetTextSize] = {};
  GetPrivateProfileString(section.GetString(), key, L"", buffer, kPresetTextSize, file.GetString());
  return CString(buffer);
}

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
  const int total = ReadInt(CString(L"TotalNum"), L"totalnum", file);
  if (total <= 0) return 0;
  return std::min(total, ComponentSectionLimit(file));
}

PresetComponent ReadPresetComponent(const CString& file, int k) {
  wchar_t name[32];
  std::swprintf(name, 32, L"CZ_%d", k);
  const CString section(name);
  PresetComponent c;
  c.kind = ReadInt(section, L"CZSTYLE", file);
  if (NumberIsText(c.kind)) {
    c.numberText = ReadText(section, L"CZNUM", file);
  } else {
    c.number = ReadInt(section, L"CZNUM", file);
    // Applying a brow component names its template by the text when it is long enough.
    if (c.kind == static_cast<int>(PresetComponentKind::Eyebrows)) c.numberText = ReadText(section, L"CZNUM", file);
  }
  c.materialName = MaterialFileName(ReadText(section, L"CZNAME", file));
  c.colorCount = std::clamp(ReadInt(section, L"color_num", file), 0, 3);
  for (int j = 0; j < 3; ++j) {
    COLORREF color = 0;
    for (int channel = 0; channel < 3; ++channel) {
      wchar_t key[16];
      std::swprintf(key, 16, L"color%d_%d", channel, j);
      color |= static_cast<COLORREF>(std::clamp(ReadInt(section, key, file), 0, 255)) << (8 * channel);
    }
    c.colors[j] = color;
  }
  c.strength = std::clamp(ReadInt(section, L"colorA", file), 0, 100);
  c.recolor = ReadInt(section, L"Bcolor_change", file);
  return c;
}
