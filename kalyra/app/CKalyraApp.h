// The application object. So far it carries what the text lookup needs: the language type and
// the program folder; the start-up sequence joins it later.
#pragma once
#include "platform/core/CString.h"
#include "platform/mfc/Afx.h"

// The program folder with its trailing backslash; every data path starts with it.
extern CString AppFolderPath;

class CKalyraApp : public CWinApp {
 public:
  // 0 Simplified, 1 Traditional, 2 English: the section of the language file.
  int LanguageType = 0;

  // The text of a key in the current language, empty when the key is missing.
  CString GetLanguageText(const CString& key);
  CString ReadLanguageString(const CString& section, const CString& key, const CString& defaultText);
};
