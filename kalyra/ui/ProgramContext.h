// What the whole run shares with its windows: the skin's images, its fonts, pens, brushes and text
// formats, the program folder and the language of the texts. The program builds one and hands it to
// every window that paints or speaks; tests and tools build their own.
#pragma once
#include <functional>

#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/CString.h"

struct ProgramContext {
  SkinImages& images;
  SkinPens& pens;
  // The program folder with its trailing backslash (a data path appends a suffix that starts with one).
  CString programFolder;
  // 0 Simplified, 1 Traditional, 2 English: the section of "Language\Language.ini" texts come from.
  int languageType = 0;

  // The text of a key in the language, empty when the key is missing.
  CString Text(const CString& key) const;
  // The same for a key written in UTF-8.
  CString Text(const char* key) const;
  // Text as a lookup that the history and the savers are handed (the context outlives them).
  std::function<CString(const char* key)> TextLookup() const {
    return [this](const char* key) { return Text(key); };
  }
};

// A context with skin tables of its own (tests and tools): empty until loaded, freed with it.
struct OwnProgramContext {
  explicit OwnProgramContext(const CString& programFolder = L"") : context{images, pens, programFolder} {}
  OwnProgramContext(const OwnProgramContext&) = delete;
  OwnProgramContext& operator=(const OwnProgramContext&) = delete;
  ~OwnProgramContext();

  SkinImages images;
  SkinPens pens;
  ProgramContext context;
};
