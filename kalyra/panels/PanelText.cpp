/*
 * Puts a number into a language text only after scanning that text, because a conversion that does
 * not match the one int passed would be undefined behaviour. Whenever the text cannot be used, the
 * bare number is returned.
 */
#include "kalyra/panels/PanelText.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// Whether the text holds exactly one conversion of the form %[-+ 0#]*[digits][.digits](d|i).
bool HasOneIntegerConversion(const std::wstring& s) {
  int conversions = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != L'%') continue;
    ++i;
    // "%%" is stepped over uncounted, so "%d%%" passes, while "%d of %d" counts two and fails.
    if (i < s.size() && s[i] == L'%') continue;
    while (i < s.size() && std::wcschr(L"-+ 0#", s[i])) ++i;
    size_t digits = 0;
    while (i < s.size() && std::iswdigit(s[i]) && digits < 3) ++i, ++digits;
    if (i < s.size() && s[i] == L'.') {
      ++i;
      digits = 0;
      while (i < s.size() && std::iswdigit(s[i]) && digits < 3) ++i, ++digits;
    }
    if (i >= s.size() || (s[i] != L'd' && s[i] != L'i')) return false;
    ++conversions;
  }
  return conversions == 1;
}

}  // namespace

CString FormatOneInteger(const CString& text, int value) {
  CString out;
  if (!HasOneIntegerConversion(text.str())) {
    out.Format(L"%d", value);
    return out;
  }
  wchar_t buffer[600];
  const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], text.GetString(), value);
  // A result too long for the buffer gives a negative count; a width of 700 passes the scan but
  // ends here.
  if (n < 0) {
    out.Format(L"%d", value);
    return out;
  }
  return CString(buffer);
}

CString FirstCharacters(const CString& text, int count) {
  return text.GetLength() <= count ? text : text.Left(count);
}
