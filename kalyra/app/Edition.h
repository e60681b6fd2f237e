// The installed edition as the program knows it at start-up.
#pragma once
#include "platform/core/CString.h"

struct Edition {
  // Whether the installed edition is the newest (the left bar's Update action then only says so).
  int alreadyUpToDate = 0;
  // The key the outside updater is started with.
  CString appKey;
};
