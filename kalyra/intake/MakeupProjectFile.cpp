#include "kalyra/intake/MakeupProjectFile.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>

#include "platform/core/Path.h"
#include "platform/core/Profile.h"

namespace {

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The file's section names, upper-cased: sections are looked up without regard to letter case.
std::set<std::wstring> SectionNames(const CString& file) {
  std::vector<wchar_t> names(4096);
  for (;;) {
    const DWORD used = GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), file.GetString());
    if (used + 2 < names.size() || names.size() >= (1u << 24)) break;
    names.assign(names.size() * 4, 0);
  }
  std::set<std::wstring> result;
  for (const wchar_t* name = names.data(); *name; name += std::wcslen(name) + 1) result.insert(Upper(name));
  return result;
}

CString ReadText(const CString& section, const wchar_t* key, const CString& file) {
  wchar_t buffer[kProjectTextSize] = {};
  GetPrivateProfileString(section.GetString(), key, L"", buffer, kProjectTextSize, file.GetString());
  return CString(buffer);
}

// A decimal integer as the profile functions read it, widened so that no value wraps; a key that
// is missing or holds no digits gives fallback.
std::int64_t ReadNumber(const CString& section, const wchar_t* key, const CString& file, std::int64_t fallback) {
  const std::wstring text = ReadText(section, key, file).GetString();
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  if (i >= text.size() || !std::iswdigit(text[i])) return fallback;
  std::int64_t value = 0;
  for (; i < text.size() && std::iswdigit(text[i]); ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - L'0'), INT64_C(1) << 40);
  return negative ? -value : value;
}

int Bounded(std::int64_t v, int low, int high) { return static_cast<int>(std::clamp<std::int64_t>(v, low, high)); }

bool NumberIsText(int kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 6; }
bool HasMaterial(int kind) { return NumberIsText(kind); }

// A material is a file inside its feature folder: a name that could reach any other folder is no
// name of ours.
bool PlainFileName(const std::wstring& name) {
  return name.find(L"..") == std::wstring::npos && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// The program form of a path for comparing: '/' as '\', doubled separators single, upper case.
std::wstring Normalised(const std::wstring& path) {
  std::wstring out;
  for (wchar_t c : path) {
    if (c == L'/') c = L'\\';
    if (c == L'\\' && !out.empty() && out.back() == L'\\') continue;
    out += static_cast<wchar_t>(std::towupper(c));
  }
  return out;
}

// The photo must lie below the program folder, where the project writer keeps its copies; a ".."
// step could climb out of it.
bool InsideProgramFolder(const std::wstring& path, const std::wstring& appFolder) {
  std::wstring folder = Normalised(appFolder);
  if (folder.empty()) return false;
  if (folder.back() != L'\\') folder += L'\\';
  const std::wstring p = Normalised(path);
  if (p.size() <= folder.size() || p.compare(0, folder.size(), folder) != 0) return false;
  size_t start = folder.size();
  while (start <= p.size()) {
    const size_t end = std::min(p.find(L'\\', start), p.size());
    const std::wstring step = p.substr(start, end - start);
    if (step == L".." || step == L"." || step.find(L':') != std::wstring::npos) return false;
    start = end + 1;
  }
  return p.back() != L'\\';
}

StoredLook ReadLook(const CString& section, int kind, const CString& file) {
  StoredLook look;
  // Eye shadow and blush say how many colours they hold; the others hold colour 0 when they hold one.
  if (kind == 0 || kind == 7)
    look.colorCount = Bounded(ReadNumber(section, L"color_num", file, 0), 0, kind == 7 ? 2 : 3);
  else
    look.colorCount = ReadText(section, L"color0_0", file).IsEmpty() ? 0 : 1;
  for (int j = 0; j < look.colorCount; ++j) {
    COLORREF color = 0;
    for (int channel = 0; channel < 3; ++channel) {
      wchar_t key[16];
      std::swprintf(key, 16, L"color%d_%d", channel, j);
      color |= static_cast<COLORREF>(Bounded(ReadNumber(section, key, file, 0), 0, 255)) << (8 * channel);
    }
    look.colors[j] = color;
  }
  const std::int64_t strength = ReadNumber(section, L"colorA", file, -1);
  look.strength = strength < 0 ? -1 : Bounded(strength, 0, 100);
  look.recolor = ReadNumber(section, L"Bcolor_change", file, 0) != 0 ? 1 : 0;
  // Files of the first format say nothing of powder: their foundation comes back liquid.
  if (kind == 8) {
    const std::int64_t area = ReadNumber(section, L"CZPOWDER", file, 0);
    look.powderArea = area >= 1 && area <= 7 ? static_cast<int>(area) : 0;
  }
  if (kind == 4 || kind == 5) look.presetDrawn = ReadNumber(section, L"CZPRESET", file, 0) == 1 ? 1 : 0;
  return look;
}

}  // namespace

const wchar_t* ProjectMaterialFolder(int kind) {
  switch (kind) {
    case 0: return L"Shangzhuang\\Yanying\\";
    case 1: return L"Shangzhuang\\Yanxian\\";
    case 2: return L"Shangzhuang\\Jiemaogao\\";
    case 6: return L"Shangzhuang\\Tongkong\\";
    default: return L"";
  }
}

bool ReadMakeupProjectFile(const CString& file, const CString& appFolder, MakeupProject& project, CString& problem) {
  project = MakeupProject();
  const std::set<std::wstring> sections = SectionNames(file);
  if (sections.empty()) {
    problem = L"无法读取彩妆项目文件，或文件不是彩妆项目。";
    return false;
  }

  project.photoPath = ReadText(CString(L"ImagePath"), L"imagepath", file);
  if (project.photoPath.IsEmpty()) {
    problem = L"彩妆项目文件中没有照片路径。";
    return false;
  }
  if (!InsideProgramFolder(project.photoPath.GetString(), appFolder.GetString())) {
    problem = L"彩妆项目的照片不在本软件的文件夹中，已拒绝打开：" +
              CString(platform::ShownPath(project.photoPath.GetString()).c_str());
    return false;
  }

  for (int g = 0; g < kLandmarkGroupCount; ++g) {
    const LandmarkGroupInfo& info = GetLandmarkGroupInfo(static_cast<LandmarkGroup>(g));
    const struct {
      const wchar_t* section;
      POINT* first;
      int count;
    } parts[2] = {{info.landmarkSection, &project.landmarks[info.landmarkFirst], info.landmarkCount},
                  {info.controlSection, &project.controlPoints[info.controlFirst], info.controlCount}};
    for (const auto& part : parts) {
      const CString section(part.section);
      if (!sections.count(Upper(part.section))) {
        problem = L"彩妆项目文件已损坏：缺少人脸特征点 " + section + L"。";
        return false;
      }
      for (int i = 0; i < part.count; ++i) {
        wchar_t key[16];
        std::swprintf(key, 16, L"X_%d", i);
        // Far beyond any photo; ProjectPointsFitPhoto then refuses it.
        part.first[i].x = Bounded(ReadNumber(section, key, file, 0), -1000000, 1000000);
        std::swprintf(key, 16, L"Y_%d", i);
        part.first[i].y = Bounded(ReadNumber(section, key, file, 0), -1000000, 1000000);
      }
    }
  }

  const std::int64_t total = ReadNumber(CString(L"TotalNum"), L"totalnum", file, 0);
  if (total > kProjectComponentLimit) {
    problem = L"彩妆项目文件已损坏：妆容数量不合理。";
    return false;
  }
  for (int k = 0; k < total; ++k) {
    wchar_t name[32];
    std::swprintf(name, 32, L"CZ_%d", k);
    // A missing section ends the components: what follows it was not written with it.
    if (!sections.count(name)) break;
    const CString section(name);
    ProjectComponent c;
    c.kind = Bounded(ReadNumber(section, L"CZSTYLE", file, 0), -1, 9);
    if (NumberIsText(c.kind))
      c.numberText = ReadText(section, L"CZNUM", file);
    else
      c.number = Bounded(ReadNumber(section, L"CZNUM", file, 0), -1000, 1000);
    // Eyebrows keep a short number as the shape of drawn brows.
    if (c.kind == 3 && c.numberText.GetLength() < 3) {
      c.number = Bounded(ReadNumber(section, L"CZNUM", file, 0), -1000, 1000);
      c.numberText = CString();
    }
    if (HasMaterial(c.kind)) {
      c.materialName = ReadText(section, L"CZNAME", file);
      if (!PlainFileName(c.materialName.GetString())) {
        problem = L"彩妆项目文件中的素材名称无效，已拒绝打开：" + c.materialName;
        return false;
      }
    }
    if (c.kind >= 0 && c.kind <= 8) c.look = ReadLook(section, c.kind, file);
    project.components.push_back(c);
  }
  return true;
}

bool ProjectPointsFitPhoto(const MakeupProject& project, int width, int height, CString& problem) {
  const auto fits = [&](const POINT& p) {
    return p.x >= -width && p.x <= 2 * width && p.y >= -height && p.y <= 2 * height;
  };
  if (std::all_of(project.landmarks.begin(), project.landmarks.end(), fits) &&
      std::all_of(project.controlPoints.begin(), project.controlPoints.end(), fits))
    return true;
  problem = L"彩妆项目文件已损坏：人脸特征点不在照片上。";
  return false;
}
