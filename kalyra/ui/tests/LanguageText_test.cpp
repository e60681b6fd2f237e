/*
 * Checks language lookups against a real ini file, and the mapping from language type to section
 * name. The fixture writes the file anew for each of its tests, and Read looks keys up in it; the
 * last test uses a folder without that file.
 */
#include "kalyra/ui/LanguageText.h"

#include <gtest/gtest.h>
#include "UiTestFolder.h"

namespace {

class LanguageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Longer than the 259 characters expected back, so the KYLong case shows the cut.
    const std::string longText(300, 'x');
    // The file starts with a UTF-8 byte order mark, which must not hide the first section. The
    // doubled backslashes put a literal backslash and letter into the file; the lookup is expected
    // to turn them into control characters. KYFrmLogoText occurs twice to show that the first one
    // wins.
    folder.Text("Language/Language.ini",
                "\xEF\xBB\xBF[Simplified]\r\n"
                "KYFrmLogoText=彩妆\r\n"
                "KYDlgTipSaveasTip01=第一行\\n第二行\\r尾\r\n"
                "KYEmpty=\r\n"
                "KYLong=" + longText + "\r\n"
                "KYFrmLogoText=second one is never read\r\n"
                "[English]\r\n"
                "KYOnlyEnglish=English only\r\n");
  }
  CString Read(const wchar_t* section, const wchar_t* key, const wchar_t* def = L"") {
    return ReadLanguageText(folder.ProgramFolder(), section, key, def);
  }
  UiTestFolder folder;
};

TEST_F(LanguageFile, LooksUpKeysAsTheProfileReaderDoes) {
  // KYOnlyEnglish exists under another section only, so its case proves that a lookup stays within
  // the section asked for.
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* def;
    std::wstring expected;
  } cases[] = {
      {L"Simplified", L"KYFrmLogoText", L"", L"彩妆"},
      {L"simplified", L"kyfrmlogotext", L"", L"彩妆"},  // sections and keys ignore letter case
      {L"Simplified", L"KYDlgTipSaveasTip01", L"", L"第一行\n第二行\r尾"},
      {L"Simplified", L"KYEmpty", L"默认", L"默认"},    // an empty value gives the default
      {L"Simplified", L"KYMissing", L"默认", L"默认"},
      {L"Traditional", L"KYFrmLogoText", L"默认", L"默认"},  // a missing section
      {L"Simplified", L"KYOnlyEnglish", L"", L""},
      {L"", L"KYFrmLogoText", L"默认", L"默认"},  // a language type without a section
      {L"Simplified", L"KYLong", L"", std::wstring(259, L'x')},
  };
  // EXPECT_EQ lets the remaining cases run after a failure, and the printed key tells which one
  // failed.
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.section, c.key, c.def).str(), c.expected) << static_cast<const wchar_t*>(c.key);
}

TEST(LanguageTextLookup, AMissingFileGivesTheDefaultAndTypesPickTheirSections) {
  UiTestFolder empty;
  EXPECT_EQ(ReadLanguageText(empty.ProgramFolder(), L"Simplified", L"KYFrmLogoText", L"默认").str(), L"默认");
  EXPECT_EQ(LanguageSection(0).str(), L"Simplified");
  EXPECT_EQ(LanguageSection(1).str(), L"Traditional");
  EXPECT_EQ(LanguageSection(2).str(), L"English");
  // Types outside 0 to 2 give an empty section name, which the table above expects to end in the
  // default text.
  EXPECT_EQ(LanguageSection(3).str(), L"");
  EXPECT_EQ(LanguageSection(-1).str(), L"");
}

}  // namespace
