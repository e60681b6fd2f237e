/*
 * Runs a table of tab, flag and index through MakeupItemName with one three-name list, and checks
 * the display name and the item code it returns.
 */
#include <gtest/gtest.h>

#include "kalyra/app/MakeupItemName.h"

TEST(MakeupItemName, EachTabNamesItsItemAndBuildsItsCode) {
  const std::vector<CString> three = {L"甲", L"乙", L"丙"};
  struct Case {
    int tab, flag;
    unsigned index;
    const wchar_t* name;
    const wchar_t* code;
  };
  // Tabs 0, 7 and 8 number upwards as index + 1 in two digits, so index 1 gives 02. Tabs 1 to 6
  // count back from the list's size: index 2 gives 3 - 2 = 1, and index 7 gives -4.
  const Case cases[] = {
      {0, 0, 1, L"乙", L"quanzhuang02"},   {1, 1, 0, L"甲", L"fendiye 3"},       {1, 0, 2, L"丙", L"fenbing 1"},
      {2, 0, 0, L"甲", L"gexingmeimao 3"}, {2, 1, 0, L"甲", L"chenghuimeimao 3"}, {3, 0, 1, L"乙", L"tongkong 2"},
      {4, 0, 0, L"甲", L"yanying 3"},      {5, 0, 0, L"甲", L"yanxian 3"},       {6, 0, 2, L"丙", L"jiemao 1"},
      {7, 0, 2, L"亚光", L"chuncai03"},    {7, 0, 4, L"", L"chuncai05"},         {7, 1, 4, L"唇线5", L"chunxian05"},
      {7, 1, 5, L"", L"chunxian06"},       {8, 0, 0, L"腮红01", L"saihong01"},   {9, 0, 0, L"", L""},
      // Beyond the list: no name, never a read past its end.
      {4, 0, 7, L"", L"yanying-4"},
  };
  for (const Case& c : cases) {
    MakeupItemList items;
    items.tab = c.tab;
    items.flag = c.flag;
    items.names = three;
    CString name, code;
    MakeupItemName(items, c.index, &name, &code);
    EXPECT_EQ(name, CString(c.name)) << c.tab << " " << c.index;
    EXPECT_EQ(code, CString(c.code)) << c.tab << " " << c.index;
  }
}
