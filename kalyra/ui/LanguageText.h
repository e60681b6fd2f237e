// The lookup of user-interface texts in "Language\Language.ini" below the program folder. It keeps
// no state and reads the file at every call; the application object's text methods call it.
#pragma once
#include "platform/core/CString.h"

// 0 "Simplified", 1 "Traditional", 2 "English"; any other type has no section (every lookup
// gives its default).
CString LanguageSection(int languageType);

// The value of key in section of programFolder + "\Language\Language.ini" (the folder keeps its
// trailing backslash, so the path has a doubled separator), cut to 259 characters. An empty or
// missing value gives defaultText. Every "\n" pair becomes a line feed, then every "\r" pair a
// carriage return.
CString ReadLanguageText(const CString& programFolder, const CString& section, const CString& key,
                         const CString& defaultText);
