#include "kalyra/app/CKalyraApp.h"

#include "kalyra/ui/LanguageText.h"

CString AppFolderPath;

CString CKalyraApp::GetLanguageText(const CString& key) {
  return ReadLanguageString(LanguageSection(LanguageType), key, L"");
}

CString CKalyraApp::ReadLanguageString(const CString& section, const CString& key, const CString& defaultText) {
  return ReadLanguageText(AppFolderPath, section, key, defaultText);
}
