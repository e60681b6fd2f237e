#include "platform/core/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePageTest, ChineseRoundTrips) {
  const std::wstring texts[] = {L"", L"abc", L"您已经打开了彩妆软件!", L"眼影 12 号", L"左右"};
  for (const auto& t : texts) {
    EXPECT_EQ(platform::Utf8ToWide(platform::WideToUtf8(t)), t);
    EXPECT_EQ(platform::GbkToWide(platform::WideToGbk(t)), t);
  }
  // Known bytes: 中 is E4 B8 AD in UTF-8 and D6 D0 in GBK.
  EXPECT_EQ(platform::WideToUtf8(L"中"), "\xE4\xB8\xAD");
  EXPECT_EQ(platform::WideToGbk(L"中"), "\xD6\xD0");
  EXPECT_EQ(platform::WideToUtf8(L"😀"), "\xF0\x9F\x98\x80");
}

TEST(CodePageTest, BadInputIsReplacedNotDropped) {
  EXPECT_EQ(platform::Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(platform::Utf8ToWide("\xC0\xAF"), L"\xFFFD\xFFFD");  // overlong '/'
  EXPECT_EQ(platform::Utf8ToWide("\xE4\xB8"), L"\xFFFD\xFFFD");  // truncated
  EXPECT_EQ(platform::GbkToWide("a\xD6"), L"a\xFFFD");           // truncated double byte
  EXPECT_EQ(platform::WideToGbk(L"a😀b"), "a?b");                 // not in GBK
}

TEST(CodePageTest, ThePlatformCallsCountAsThePlatformDoes) {
  // -1 converts and counts the terminating zero; size 0 asks for the size.
  const char* gbk = "\xD6\xD0\xCE\xC4";  // 中文
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, nullptr, 0), 3);
  wchar_t w[3];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, w, 3), 3);
  EXPECT_EQ(std::wstring(w), L"中文");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, w, 2), 0);  // too small
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"中文", -1, nullptr, 0), 7);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"中文", 2, nullptr, 0), 6);
  char b[7];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, L"中文", -1, b, 7), 5);
  EXPECT_STREQ(b, gbk);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"x", -1, b, 7), 0);  // unknown code page
}

}  // namespace
