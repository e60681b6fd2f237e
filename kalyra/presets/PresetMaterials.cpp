/*
 * Turns the material names stored in a preset into full picture paths under the program folder.
 * Each eye component has its own subfolder and naming rule; the paths are built purely as text, so
 * no check is made that a file exists.
 */
#include "kalyra/presets/PresetMaterials.h"

#include "platform/core/Path.h"

namespace {

CString Materials() { return CString((platform::ProgramFolder() + L"Shangzhuang\\").c_str()); }

// The folder is swapped before the ending: with the eyeliner folders, "a-l.jpg" becomes
// "Yanxian\LayerYanXian\a-", and part 2 is then "a-2-l.png".
std::vector<CString> LayerParts(const CString& name, const wchar_t* folder, const wchar_t* layerFolder, int count) {
  CString base = Materials() + folder + name;
  base.Replace(folder, layerFolder);
  base.Replace(L"-l.jpg", L"-");
  std::vector<CString> parts;
  for (int k = 1; k <= count; ++k) {
    CString part;
    part.Format(L"%d-l.png", k);
    parts.push_back(base + part);
  }
  return parts;
}

}  // namespace

std::vector<CString> EyeShadowPartPaths(const CString& name) {
  const CString full = Materials() + L"Yanying\\" + name;
  int count = 1;
  if (full.Find(L"dan-") >= 0) count = 1;
  if (full.Find(L"-d-") >= 0) count = 2;
  if (full.Find(L"-t-") >= 0) count = 3;
  CString stem = full;
  stem.Replace(L"Yanying\\", L"Yanying\\png\\");
  // Drops the last four characters, so the extension must be a dot and three letters.
  stem = stem.Left(stem.GetLength() - 4);
  std::vector<CString> parts;
  for (int i = 1; i <= count; ++i) {
    CString part;
    part.Format(L"-%d.png", i);
    parts.push_back(stem + part);
  }
  return parts;
}

std::vector<CString> EyelinerPartPaths(const CString& name) {
  return LayerParts(name, L"Yanxian\\", L"Yanxian\\LayerYanXian\\", 4);
}

std::vector<CString> EyelashPartPaths(const CString& name) {
  return LayerParts(name, L"Jiemaogao\\", L"Jiemaogao\\LayerJieMao\\", 2);
}

CString LensPicturePath(const CString& name) { return Materials() + L"Tongkong\\" + name; }
