// The display name and material code of an item of the left bar's current tab, for the tip of a
// thumbnail. The tabs follow their own numbering here: 0 full makeup, 1 foundation, 2 eyebrows,
// 3 pupils, 4 eye shadow, 5 eyeliner, 6 eyelashes, 7 lips, 8 blush.
#pragma once
#include <vector>
#include "platform/core/CString.h"

struct MakeupItemList {
  int tab = -1;
  std::vector<CString> names;  // the tab's panel's name list
  // Tab 1: 1 while the foundation is liquid; tab 2: the eyebrow panel's style flag; tab 7: the
  // lips panel's liner flag.
  int flag = 0;
};

// An index beyond the name list gives an empty name (the code is still made).
void MakeupItemName(const MakeupItemList& items, unsigned index, CString* name, CString* code);
