/*
 * Maps a language number to a section name and reads one text from the language file, falling back
 * to the caller's default.
 */
#include "kalyra/ui/LanguageText.h"

#include "platform/core/Profile.h"

CString LanguageSection(int languageType) {
  switch (languageType) {
    case 0: return L"Simplified";
    case 1: return L"Traditional";
    case 2: return L"English";
    default: return L"";
  }
}

CString ReadLanguageText(const CString& programFolder, const CString& section, const CString& key,
                         const CString& defaultText) {
  CString path;
  path.Format(L"%s\\Language\\Language.ini", programFolder);
  wchar_t buffer[260] = {};
  // An empty section name matches no section of the file.
  if (!section.IsEmpty())
    GetPrivateProfileString(section, key, defaultText, buffer, 260, path);
  CString text = buffer;
  // Catches an empty value as well as a skipped read. It comes before the replacements, so escapes
  // in the default are converted too.
  if (text.IsEmpty()) text = defaultText;
  text.Replace(L"\\n", L"\n");
  text.Replace(L"\\r", L"\r");
  return text;
}
