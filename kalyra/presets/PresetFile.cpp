#include "kalyra/presets/PresetFile.h"

#include <cwchar>
#include <string>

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

}  // namespace

CString PresetFilePath(int index) {
  wchar_t number[16];
  std::swprintf(number, 16, L"%.3d", index);
  return CString((platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\QuanZhuangFile\\zr" + number + L".zr").c_str());
}

int PresetComponentCount(const CString& file) { return ReadInt(CString(L"TotalNum"), L"totalnum", file); }

PresetComponent ReadPresetComponent(const CString& file, int k) {
  wchar_t name[32];
  std::swprintf(name, 32, L"CZ_%d", k);
  const CString section(name);
  PresetComponent c;
  c.kind = ReadInt(section, L"CZSTYLE", file);
  if (NumberIsText(c.kind))
    c.numberText = ReadText(section, L"CZNUM", file);
  else
    c.number = ReadInt(section, L"CZNUM", file);
  c.materialName = ReadText(section, L"CZNAME", file);
  c.colorCount = ReadInt(section, L"color_num", file);
  for (int j = 0; j < 3; ++j) {
    COLORREF color = 0;
    for (int channel = 0; channel < 3; ++channel) {
      wchar_t key[16];
      std::swprintf(key, 16, L"color%d_%d", channel, j);
      color |= static_cast<COLORREF>(ReadInt(section, key, file) & 0xFF) << (8 * channel);
    }
    c.colors[j] = color;
  }
  c.strength = ReadInt(section, L"colorA", file);
  c.recolor = ReadInt(section, L"Bcolor_change", file);
  return c;
}
