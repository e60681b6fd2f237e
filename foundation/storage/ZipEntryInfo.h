// What the zip reader reports about one entry, and the rules that turn an archive's raw entry
// fields (name bytes, host attributes, DOS and Unix times) into it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/WinTypes.h"

#ifndef KALYRA_FILETIME_DEFINED
#define KALYRA_FILETIME_DEFINED
// 100-nanosecond intervals since 1 January 1601 (UTC unless said otherwise).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
#endif

constexpr DWORD kZipAttrReadOnly = 0x01;
constexpr DWORD kZipAttrHidden = 0x02;
constexpr DWORD kZipAttrSystem = 0x04;
constexpr DWORD kZipAttrDirectory = 0x10;
constexpr DWORD kZipAttrArchive = 0x20;

constexpr int kZipMaxName = 260;  // characters, terminating zero included

struct ZipEntryInfo {
  int index;  // for the request with index -1: the number of entries
  wchar_t name[kZipMaxName];
  DWORD attributes;
  FILETIME accessTime;
  FILETIME creationTime;
  FILETIME modificationTime;
  std::int32_t compressedSize;
  std::int32_t uncompressedSize;
};

// Strips drive prefixes, leading separators and everything up to a parent-folder step.
std::wstring ZipCleanEntryName(std::wstring_view name);
// True when a cleaned name can be placed below a base folder: relative, no ".." component.
bool ZipIsContainedName(std::wstring_view name);
// Windows attribute bits from the version-made-by value and the external attributes.
DWORD ZipAttributesFromHost(unsigned long versionMadeBy, unsigned long externalAttributes);

std::uint64_t FileTimeValue(const FILETIME& t);
FILETIME FileTimeFromValue(std::uint64_t v);
// Local DOS date and time into a local FILETIME; false (and FILETIME 0) for an invalid date.
bool DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out);
// Local time to UTC by the system's time-zone rules.
bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
void UnixTimeToFileTime(std::int32_t seconds, FILETIME* out);
// Applies the extended-timestamp ("UT") block of a local extra field to the three times.
void ZipApplyExtendedTimestamp(const unsigned char* extra, size_t size, ZipEntryInfo* info);
