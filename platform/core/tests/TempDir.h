// A fresh folder per test, removed afterwards (the shared TempFolder).
#pragma once
#include <string>

#include "platform/core/testing/TempFolder.h"

class TempDir : public TempFolder {
 public:
  TempDir() : TempFolder("kalyra-core") {}
  // The folder in the program's backslash form, with a trailing backslash.
  std::wstring program() const { return Program(""); }
};
