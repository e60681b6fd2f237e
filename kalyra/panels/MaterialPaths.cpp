/*
 * Splits a path at the library folder and does its searching and replacing behind that point.
 * MaterialPartStart finds the split; the other functions build on it, and the text before it is
 * passed through unchanged.
 */
#include "kalyra/panels/MaterialPaths.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// Folding swaps character for character, so a position found in the folded text is valid in the
// original path.
std::wstring Folded(const std::wstring& s) {
  std::wstring out = s;
  for (wchar_t& c : out) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
  return out;
}

std::wstring ReplaceAll(std::wstring s, const std::wstring& from, const std::wstring& to) {
  if (from.empty()) return s;
  // The search resumes behind the inserted text. This lets "Yanxian\" become
  // "Yanxian\LayerYanXian\" without the new text being matched again.
  for (size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

}  // namespace

int MaterialPartStart(const CString& path) {
  static const std::wstring kLibrary = L"shangzhuang\\";
  const std::wstring folded = Folded(path.str());
  const size_t at = folded.rfind(kLibrary);
  return at == std::wstring::npos ? 0 : static_cast<int>(at + kLibrary.size());
}

CString MaterialPart(const CString& path) { return path.Mid(MaterialPartStart(path)); }

bool MaterialPartHas(const CString& path, const wchar_t* text) {
  return text && MaterialPart(path).str().find(text) != std::wstring::npos;
}

CString ReplaceInMaterialPart(const CString& path, const wchar_t* from, const wchar_t* to) {
  const int start = MaterialPartStart(path);
  return path.Left(start) + CString(ReplaceAll(path.Mid(start).str(), from ? from : L"", to ? to : L""));
}

CString MaterialNameAfter(const CString& path, const wchar_t* folderWord) {
  const CString part = MaterialPart(path);
  // A null or empty folder word counts as not found and leads to the file name.
  const int at = folderWord && *folderWord ? part.Find(folderWord) : -1;
  if (at >= 0) return part.Mid(at + static_cast<int>(std::wcslen(folderWord)));
  const int slash = static_cast<int>(part.str().find_last_of(L"\\/"));
  return slash >= 0 ? part.Mid(slash + 1) : part;
}

CString StackPicturePath(const CString& thumbnailPath, const wchar_t* folderWord, const wchar_t* layerFolder, int n) {
  const std::wstring word = folderWord ? folderWord : L"";
  CString stem = ReplaceInMaterialPart(thumbnailPath, word.c_str(), (word + (layerFolder ? layerFolder : L"")).c_str());
  // Cutting the marker to "-" makes room for the number: "yanxian3-l.jpg" becomes "yanxian3-",
  // then "yanxian3-2-l.png" for n = 2.
  stem = ReplaceInMaterialPart(stem, L"-l.jpg", L"-");
  CString path;
  path.Format(L"%s%d-l.png", stem.GetString(), n);
  return path;
}
