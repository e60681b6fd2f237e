/*
 * Checks the text helpers against fixed expected results: the program folder, wide text to ANSI
 * and UTF-8 bytes and back, and SQL literal quoting. The conversions and the quoting run over
 * tables of cases, and null is tried apart for the functions that take a pointer.
 */
#include "foundation/util/TextConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace {

TEST(TextConversions, AppDirectoryHasNoTrailingBackslash) {
  platform::SetProgramFolderForTesting(L"C:\\Apps\\Tool\\");
  EXPECT_EQ(GetAppDirectory(), CString(L"C:\\Apps\\Tool"));
  // With the override emptied, the folder must still be a non-empty path without a final
  // backslash.
  platform::SetProgramFolderForTesting(L"");
  const CString real = GetAppDirectory();
  EXPECT_FALSE(real.IsEmpty());
  EXPECT_NE(real.GetAt(real.GetLength() - 1), L'\\');
}

// The expected bytes are GBK, two for each Chinese character: 中文 gives 4 bytes, and the mixed text
// 4 + 4 + 6 = 14.
TEST(TextConversions, AnsiCopiesUseTheSystemCodePageAndCountBytes) {
  struct Case {
    const wchar_t* text;
    std::string bytes;
  } cases[] = {
      {L"", std::string()},
      {L"abc", "abc"},
      {L"中文", "\xD6\xD0\xCE\xC4"},
      {L"打开POST缓冲区", "\xB4\xF2\xBF\xAA" "POST" "\xBB\xBA\xB3\xE5\xC7\xF8"},
  };
  for (const Case& c : cases) {
    char* out = WideToAnsiAlloc(c.text);
    EXPECT_EQ(std::string(out), c.bytes) << platform::WideToUtf8(c.text);
    // The allocation is zero-filled one byte past the terminator.
    EXPECT_EQ(out[c.bytes.size()], 0);
    EXPECT_EQ(out[c.bytes.size() + 1], 0);
    ReleaseAnsi(out);
    char* viaString = CStringToAnsiAlloc(CString(c.text));
    EXPECT_EQ(std::string(viaString), c.bytes);
    ReleaseAnsi(viaString);
  }
  // Null gives an empty string of its own, which is released like the others.
  char* fromNull = WideToAnsiAlloc(nullptr);
  EXPECT_EQ(fromNull[0], 0);
  ReleaseAnsi(fromNull);
}

TEST(TextConversions, Utf8RoundTripKeepsChineseAndPercentSigns) {
  const struct {
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"", L""},
      {"100%d %s", L"100%d %s"},
      {"\xE5\xBD\xA9\xE5\xA6\x86 makeup", L"彩妆 makeup"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
  };
  for (const auto& c : cases) {
    // Starting from old text shows that the target is replaced, even by an empty result.
    CString wide(L"old");
    Utf8ToCString(c.utf8, wide);
    EXPECT_EQ(wide, CString(c.wide)) << c.utf8;
    EXPECT_EQ(CStringToUtf8(CString(c.wide)), std::string(c.utf8));
  }
  CString fromNull(L"x");
  Utf8ToCString(nullptr, fromNull);
  EXPECT_TRUE(fromNull.IsEmpty());
}

// Quotes are doubled in both modes. Only LIKE mode also wraps [, % and _ in brackets, while ]
// stays as it is.
TEST(TextConversions, EscapeSqlLiteral) {
  const struct {
    const wchar_t* in;
    bool like;
    const wchar_t* out;
  } cases[] = {
      {L"a'b[c%_", true, L"a''b[[]c[%][_]"},
      {L"a'b[c%_", false, L"a''b[c%_"},
      {L"''", false, L"''''"},
      {L"[%]", true, L"[[][%]]"},
      {L"", true, L""},
  };
  for (const auto& c : cases) {
    CString text(c.in);
    // The text changes in place, and the result is 1 even when nothing needed escaping.
    EXPECT_EQ(EscapeSqlLiteral(text, c.like), 1);
    EXPECT_EQ(text, CString(c.out)) << platform::WideToUtf8(c.in);
  }
}

}  // namespace
