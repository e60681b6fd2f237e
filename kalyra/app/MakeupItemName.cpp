/*
 * Builds a thumbnail's name and material code from the tab number and a zero-based index. Most
 * names come from the panel's list, while lips and blush make their own. Codes join a fixed prefix
 * to a number that counts either up from 1 or down from the list's size.
 */
#include "kalyra/app/MakeupItemName.h"

namespace {
CString Entry(const std::vector<CString>& names, unsigned index) {
  return index < names.size() ? names[index] : CString();
}
// The material number counts from the end of the list.
CString FromEnd(const wchar_t* prefix, const std::vector<CString>& names, unsigned index) {
  CString number;
  // With 12 names, index 0 gives 12 and index 11 gives 1. The width of 2 pads with a blank, so the
  // code then holds a space before the 1.
  number.Format(L"%2d", static_cast<int>(names.size()) - static_cast<int>(index));
  return CString(prefix) + number;
}
}  // namespace

void MakeupItemName(const MakeupItemList& items, unsigned index, CString* name, CString* code) {
  CString n;
  // Zero-padded and one-based, unlike the number FromEnd makes: index 0 becomes 01.
  n.Format(L"%.2d", static_cast<int>(index) + 1);
  *name = CString();
  *code = CString();
  const auto& names = items.names;
  switch (items.tab) {
    case 0:
      *name = Entry(names, index);
      *code = L"quanzhuang" + n;
      break;
    case 1:
      *name = Entry(names, index);
      *code = FromEnd(items.flag ? L"fendiye" : L"fenbing", names, index);
      break;
    case 2:
      *name = Entry(names, index);
      *code = FromEnd(items.flag == 0 ? L"gexingmeimao" : L"chenghuimeimao", names, index);
      break;
    case 3: *name = Entry(names, index); *code = FromEnd(L"tongkong", names, index); break;
    case 4: *name = Entry(names, index); *code = FromEnd(L"yanying", names, index); break;
    case 5: *name = Entry(names, index); *code = FromEnd(L"yanxian", names, index); break;
    case 6: *name = Entry(names, index); *code = FromEnd(L"jiemao", names, index); break;
    case 7: {
      static const wchar_t* const kColours[4] = {L"亮彩", L"亮光", L"亚光", L"透亮"};
      if (items.flag == 0) {
        if (index < 4) *name = kColours[index];
        *code = L"chuncai" + n;
      } else {
        if (index < 5) *name = L"唇线" + CString(std::to_wstring(index + 1).c_str());
        *code = L"chunxian" + n;
      }
      break;
    }
    case 8:
      *name = L"腮红" + n;
      *code = L"saihong" + n;
      break;
    // An unknown tab, such as the default -1, leaves both texts empty.
    default: break;
  }
}
