/*
 * Fetches interface texts in the context's current language, and frees a self-owned context's
 * images and pens when that context is destroyed.
 */
#include "kalyra/ui/ProgramContext.h"

#include "kalyra/ui/LanguageText.h"
#include "platform/core/CodePage.h"

CString ProgramContext::Text(const CString& key) const {
  return ReadLanguageText(programFolder, LanguageSection(languageType), key, L"");
}

CString ProgramContext::Text(const char* key) const {
  return Text(CString(platform::Utf8ToWide(key).c_str()));
}

OwnProgramContext::~OwnProgramContext() {
  images.FreeAll();
  FreeSkinPens(pens);
}
