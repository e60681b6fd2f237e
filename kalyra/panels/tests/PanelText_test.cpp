// A language text shown with a number is a format only when it holds one integer conversion.
#include <gtest/gtest.h>

#include "kalyra/panels/PanelText.h"

namespace {

TEST(PanelText, OnlyOneIntegerConversionMakesATextAFormat) {
  const struct {
    const wchar_t* text;
    int value;
    const wchar_t* shown;
  } cases[] = {
      {L"%d像素", 2, L"2像素"},
      {L"%+d px", 3, L"+3 px"},
      {L"%3d", -1, L" -1"},
      {L"100%% %d", 5, L"100% 5"},
      {L"", 2, L"2"},               // no conversion: the value alone
      {L"像素", 2, L"2"},
      {L"%s", 2, L"2"},             // would read a string from an integer
      {L"%n%d", 2, L"2"},           // would write through it
      {L"%d %d", 2, L"2"},          // reads one argument too many
      {L"%*d", 2, L"2"},            // the width is another argument
      {L"%ld", 2, L"2"},
      {L"%99999d", 2, L"2"},        // an absurd width
      {L"50%", 2, L"2"},            // a lone percent sign at the end
  };
  for (const auto& c : cases) EXPECT_EQ(FormatOneInteger(c.text, c.value), CString(c.shown)) << CString(c.text).str().size();
}

TEST(PanelText, FirstCharactersCutsLongTextsAndKeepsShortOnes) {
  EXPECT_EQ(FirstCharacters(L"左眼角度调节", 4), CString(L"左眼角度"));
  EXPECT_EQ(FirstCharacters(L"强度", 4), CString(L"强度"));
  EXPECT_EQ(FirstCharacters(L"", 2), CString(L""));
}

}  // namespace
