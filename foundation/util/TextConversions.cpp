/*
 * Converts between wide and byte strings by calling the system converter twice, once for the size
 * and once to fill a buffer, and prepares text for SQL literals.
 */
#include "foundation/util/TextConversions.h"

#include <cstring>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

CString GetAppDirectory() {
  std::wstring folder = platform::ProgramFolder();
  const size_t slash = folder.find_last_of(L'\\');
  if (slash != std::wstring::npos) folder.resize(slash);
  return CString(folder);
}

char* WideToAnsiAlloc(const wchar_t* text) {
  // Null is treated as empty, so the caller gets a buffer to release either way.
  if (!text) text = L"";
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0);
  // The length -1 makes needed include the terminator: "ab" gives 3 and a 4-byte buffer. Zero
  // filling leaves an empty string if conversion fails.
  const int size = (needed > 0 ? needed : 1) + 1;
  char* out = new char[static_cast<size_t>(size)];
  std::memset(out, 0, static_cast<size_t>(size));
  if (needed > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, out, needed);
  return out;
}

char* CStringToAnsiAlloc(CString text) { return WideToAnsiAlloc(text.GetString()); }

void Utf8ToCString(const char* utf8, CString& result) {
  if (!utf8) {
    result.Empty();
    return;
  }
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::vector<wchar_t> buffer(static_cast<size_t>(needed > 0 ? needed : 0) + 1, L'\0');
  if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer.data(), needed);
  result.Format(L"%s", buffer.data());
}

std::string CStringToUtf8(CString text) {
  if (text.IsEmpty()) return std::string();
  // An explicit length leaves the terminator out of needed.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0);
  if (needed <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), buffer.data(), needed);
  return std::string(buffer.data(), static_cast<size_t>(needed));
}

int EscapeSqlLiteral(CString& text, bool likePattern) {
  text.Replace(L"'", L"''");
  if (likePattern) {
    // Must come before the other two, or the brackets they add would be escaped again: "5%"
    // becomes "5[%]".
    text.Replace(L"[", L"[[]");
    text.Replace(L"%", L"[%]");
    text.Replace(L"_", L"[_]");
  }
  return 1;
}
