#include "kalyra/ui/ProgramContext.h"

#include "kalyra/ui/LanguageText.h"

CString ProgramContext::Text(const CString& key) const {
  return ReadLanguageText(programFolder, LanguageSection(languageType), key, L"");
}

OwnProgramContext::~OwnProgramContext() {
  images.FreeAll();
  FreeSkinPens(pens);
}
