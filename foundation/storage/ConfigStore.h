// The program's settings: a two-level tree of texts (section rows, key rows) in the table Config
// of the enciphered settings database "Orlenza.db" in the program folder. Every call opens, keys
// and closes its own connection.
#pragma once
#include "platform/core/CString.h"

// The application's database key (70 printable ASCII characters). Both databases are keyed with
// it; a database written with one key can only be read with the same key.
const wchar_t* ApplicationDatabaseKey();

// The settings database: GetAppDirectory() + "\Orlenza.db".
CString ConfigDatabasePath();

bool ReadConfigValue(CString section, CString key, CString& value, CString defaultValue);
bool WriteConfigValue(CString section, CString key, CString value);
void InitConfigTable();
