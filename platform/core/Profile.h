// Profile-string (INI) files with the platform's semantics: case-insensitive sections and keys,
// first match wins, defaults, new sections appended at the end. Files are read as UTF-16LE with
// BOM, UTF-8 with BOM, else GBK; writes keep the file's encoding; new files are UTF-8 with BOM.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/WinTypes.h"

// No INI file of the program comes near this size. A larger one is not read (reads give the
// defaults, as for a missing file) and not written over.
constexpr std::uint64_t kMaxProfileFileBytes = 4ull << 20;

// key null: every key of the section, each zero-terminated, the list ending with two zeros;
// section null: every section name the same way. Returns the characters copied (without the final zero);
// a value that does not fit is cut to size-1 characters, a list to size-2.
DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                              LPCWSTR fileName);
// Leading decimal digits (with an optional sign); trailing text is ignored; no digits give 0.
UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, int defaultValue, LPCWSTR fileName);
// value null deletes the key; key null deletes the whole section.
BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
// One WritePrivateProfileString: value null deletes the key, key null the section.
struct ProfileWrite {
  LPCWSTR section = nullptr;
  LPCWSTR key = nullptr;
  LPCWSTR value = nullptr;
};
// The file as the writes one after another would leave it, saved once. When any write would be
// refused (see above) nothing is written and FALSE comes back.
BOOL WritePrivateProfileStrings(std::span<const ProfileWrite> writes, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNames(LPWSTR buffer, DWORD size, LPCWSTR fileName);
// Every "key=value" line of the section, each zero-terminated, ending with two zeros.
DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
