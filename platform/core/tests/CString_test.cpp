/*
 * Pins down what callers may expect of CString: how Format reads its conversions, how positions
 * and counts outside the text are handled, and what the editing calls return and leave behind.
 * Expected values are written out as literals.
 */
#include "platform/core/CString.h"

#include <gtest/gtest.h>

namespace {

// Every case formats inside a lambda called on the spot, so the table holds finished strings. The
// %.2f case gives 1.00 because the double nearest 1.005 lies slightly below it.
TEST(CStringFormatTest, ThePlatformsWidePrintfMeanings) {
  const CString name(L"眼影");
  const std::string narrow = "abc";
  struct Case { CString got; const wchar_t* want; } cases[] = {
      {[&] { CString s; s.Format(L"%s-%d", name, 7); return s; }(), L"眼影-7"},
      {[&] { CString s; s.Format(L"%s|%S|%hs|%ls", L"w", "n", "h", L"l"); return s; }(), L"w|n|h|l"},
      {[&] { CString s; s.Format(L"%S", narrow); return s; }(), L"abc"},
      {[&] { CString s; s.Format(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcd"); return s; }(), L"[   ab][ab   ][ab]"},
      {[&] { CString s; s.Format(L"KYBarLeftRecTip%.2d", 3); return s; }(), L"KYBarLeftRecTip03"},
      {[&] { CString s; s.Format(L"zr%.3d.zr", 12); return s; }(), L"zr012.zr"},
      {[&] { CString s; s.Format(L"%d%%", 50); return s; }(), L"50%"},
      {[&] { CString s; s.Format(L"%I64d %lld", 1LL << 40, -(1LL << 40)); return s; }(), L"1099511627776 -1099511627776"},
      {[&] { CString s; s.Format(L"%d", 1LL << 32); return s; }(), L"0"},  // %d reads an int
      {[&] { CString s; s.Format(L"%x %X %08x", 255, 255, 0xABCu); return s; }(), L"ff FF 00000abc"},
      {[&] { CString s; s.Format(L"%.2f %g", 1.005, 0.5); return s; }(), L"1.00 0.5"},
      {[&] { CString s; s.Format(L"%c%C", L'中', 'a'); return s; }(), L"中a"},
      {[&] { CString s; s.Format(L"%*d", 4, 7); return s; }(), L"   7"},
      {[&] { CString s; s.Format(L"%s", static_cast<const wchar_t*>(nullptr)); return s; }(), L"(null)"},
      {[&] { CString s; s.Format(L"%d %d", 1); return s; }(), L"1 0"},  // missing argument is no crash
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  CString s(L"a");
  s.AppendFormat(L"%d", 5);
  EXPECT_EQ(s, L"a5");
}

TEST(CStringTest, SubstringsAndSearches) {
  // The backslashes stand at 11 and 19, so Yanying fills 12 to 18 and the file name starts at 20.
  const CString s(L"Shangzhuang\\Yanying\\a01.png");
  EXPECT_EQ(s.Mid(12, 7), L"Yanying");
  EXPECT_EQ(s.Mid(100), L"");
  // A negative start counts as 0 and the count stays 5.
  EXPECT_EQ(s.Mid(-3, 5), L"Shang");
  EXPECT_EQ(s.Left(5), L"Shang");
  EXPECT_EQ(s.Right(3), L"png");
  EXPECT_EQ(s.Left(100), s);
  EXPECT_EQ(s.Find(L'\\'), 11);
  EXPECT_EQ(s.Find(L'\\', 12), 19);
  EXPECT_EQ(s.Find(L"ying"), 15);
  EXPECT_EQ(s.Find(L"zzz"), -1);
  EXPECT_EQ(s.ReverseFind(L'\\'), 19);
  // The set's order does not matter: the dot comes first in it but stands at 23, behind the
  // backslash at 11.
  EXPECT_EQ(s.FindOneOf(L".\\"), 11);
  EXPECT_EQ(s.Find(L'x', 999), -1);
}

TEST(CStringTest, Editing) {
  CString s(L"  Ab,Cd,,Ef  ");
  s.Trim();
  EXPECT_EQ(s, L"Ab,Cd,,Ef");
  CString lower = s;
  lower.MakeLower();
  EXPECT_EQ(lower, L"ab,cd,,ef");
  CString upper = s;
  upper.MakeUpper();
  EXPECT_EQ(upper, L"AB,CD,,EF");
  EXPECT_EQ(s.CompareNoCase(L"ab,cd,,EF"), 0);
  CString r = s;
  // Replace returns the number of matches, not of characters written: three commas become six
  // semicolons, which the next call counts one by one.
  EXPECT_EQ(r.Replace(L",", L";;"), 3);
  EXPECT_EQ(r, L"Ab;;Cd;;;;Ef");
  EXPECT_EQ(r.Replace(L';', L'-'), 6);
  EXPECT_EQ(r.Remove(L'-'), 6);
  EXPECT_EQ(r, L"AbCdEf");
  // Inserting at 2 gives Ab__CdEf, and deleting two characters from 0 then takes Ab away.
  r.Insert(2, L"__");
  r.Delete(0, 2);
  EXPECT_EQ(r, L"__CdEf");
  int pos = 0;
  std::vector<std::wstring> tokens;
  // pos becomes -1 only on the call that finds no further token, so Ef is still collected. The
  // empty piece between the two commas is skipped.
  for (CString t = s.Tokenize(L",", pos); pos != -1; t = s.Tokenize(L",", pos)) tokens.push_back(t.str());
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"Ab", L"Cd", L"Ef"}));
  CString b;
  wchar_t* buf = b.GetBuffer(10);
  buf[0] = L'h';
  buf[1] = L'i';
  buf[2] = 0;
  // Without a length, ReleaseBuffer measures up to the zero written above, giving 2 and not the 10
  // asked for.
  b.ReleaseBuffer();
  EXPECT_EQ(b.GetLength(), 2);
  EXPECT_EQ(CString("\xD6\xD0"), L"中");  // narrow text is the system code page
  CString t(L"xxhixx");
  EXPECT_EQ(t.Trim(L'x'), L"hi");
}

}  // namespace
