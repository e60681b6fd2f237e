// A fresh program folder per test (the shared TempFolder, made the program folder while it
// exists): the settings database and test databases live there.
#pragma once
#include "platform/core/Path.h"
#include "platform/core/testing/TempFolder.h"

class StoreTestFolder : public TempFolder {
 public:
  StoreTestFolder() : TempFolder("kalyra-store") { platform::SetProgramFolderForTesting(Program("")); }
  ~StoreTestFolder() { platform::SetProgramFolderForTesting(L""); }
};
