/*
 * Converts what a zip entry stores about itself: its name, its attributes and its times. Times end
 * up as FILETIME, in 100-nanosecond ticks since 1601, whether they start as DOS words, local time
 * or Unix seconds. An extended timestamp record overwrites times already in the entry info, so it
 * has to be applied after any other source of them.
 */
#include "foundation/storage/ZipEntryInfo.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// Strips drive prefixes, leading separators and everything through a ".." step until none is
// found: "C:\a\..\b.txt" becomes "\a\..\b.txt", then "a\..\b.txt", then "b.txt". A ".." at the
// very start has no separator before it and stays.
std::wstring ZipCleanEntryName(std::wstring_view name) {
  static constexpr std::wstring_view kSteps[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
  std::wstring_view rest = name;
  while (true) {
    if (rest.size() >= 2 && rest[1] == L':') {
      rest.remove_prefix(2);
      continue;
    }
    if (!rest.empty() && IsSep(rest[0])) {
      rest.remove_prefix(1);
      continue;
    }
    size_t found = std::wstring_view::npos;
    for (std::wstring_view step : kSteps) {
      found = rest.find(step);
      if (found != std::wstring_view::npos) {
        rest.remove_prefix(found + step.size());
        break;
      }
    }
    if (found == std::wstring_view::npos) break;
  }
  return std::wstring(rest);
}

// Refuses a part that is exactly "..", even in "a/../b", which would stay inside the folder;
// "a..b" passes.
bool ZipIsContainedName(std::wstring_view name) {
  if (name.empty()) return true;
  if (IsSep(name[0]) || (name.size() >= 2 && name[1] == L':')) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSep(name[end])) ++end;
    if (name.substr(start, end - start) == L"..") return false;
    start = end + 1;
  }
  return true;
}

// The high byte of versionMadeBy selects the layout: DOS bits in the low byte, or else a Unix mode
// in the upper 16 bits. There 0x41ED0000 (mode 040755) gives directory and archive, and a missing
// owner write bit gives read-only.
DWORD ZipAttributesFromHost(unsigned long versionMadeBy, unsigned long externalAttributes) {
  const unsigned long host = (versionMadeBy >> 8) & 0xFF;
  DWORD a = 0;
  if (host == 0 || host == 7 || host == 11 || host == 14) {
    const unsigned long dos = externalAttributes & 0xFF;
    if (dos & 0x01) a |= kZipAttrReadOnly;
    if (dos & 0x02) a |= kZipAttrHidden;
    if (dos & 0x04) a |= kZipAttrSystem;
    if (dos & 0x10) a |= kZipAttrDirectory;
    if (dos & 0x20) a |= kZipAttrArchive;
  } else {
    if (externalAttributes & 0x40000000UL) a |= kZipAttrDirectory;
    if (!(externalAttributes & 0x00800000UL)) a |= kZipAttrReadOnly;
    a |= kZipAttrArchive;
  }
  return a;
}

std::uint64_t FileTimeValue(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FileTimeFromValue(std::uint64_t v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// Date 0x5A21 splits into 45, 1 and 1, which is 2025-01-01. Seconds are stored halved, so 30 and
// 31 mean 60 and 62 and are refused. On false *out is zero.
bool DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out) {
  *out = FILETIME{0, 0};
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 15;
  const int day = date & 31;
  const int hour = (time >> 11) & 31;
  const int minute = (time >> 5) & 63;
  const int second = (time & 31) * 2;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
  const int y = month <= 2 ? year - 1 : year;
  // Years run from March so that the leap day comes last: 2025-01-01 has y 2024, doy 306 and doe
  // 9072, which makes 20089 days.
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  *out = FileTimeFromValue(kUnixEpochAsFileTime + static_cast<std::uint64_t>(seconds) * kTicksPerSecond);
  return true;
}

// Splits the value into calendar fields as if it were UTC, then lets mktime read those fields as
// local time; the difference is the zone offset. At UTC+8, 12:00 becomes 04:00, a shift of -28800
// seconds. Fractions of a second survive, because the shift is added to the full tick value.
bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  const std::uint64_t v = FileTimeValue(*local);
  if (v < kUnixEpochAsFileTime) {
    *utc = *local;
    return true;
  }
  const std::uint64_t ticks = v - kUnixEpochAsFileTime;
  const time_t asIfUtc = static_cast<time_t>(ticks / kTicksPerSecond);
  std::tm tm{};
  gmtime_r(&asIfUtc, &tm);
  // -1 lets mktime decide whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  const time_t real = mktime(&tm);
  if (real == static_cast<time_t>(-1)) return false;
  const std::int64_t shifted = static_cast<std::int64_t>(v) +
                               (static_cast<std::int64_t>(real) - static_cast<std::int64_t>(asIfUtc)) *
                                   static_cast<std::int64_t>(kTicksPerSecond);
  *utc = FileTimeFromValue(static_cast<std::uint64_t>(shifted));
  return true;
}

// Negative seconds give times before 1970; even the lowest 32-bit value keeps the sum positive.
void UnixTimeToFileTime(std::int32_t seconds, FILETIME* out) {
  *out = FileTimeFromValue(static_cast<std::uint64_t>(static_cast<std::int64_t>(seconds) *
                                                          static_cast<std::int64_t>(kTicksPerSecond) +
                                                      static_cast<std::int64_t>(kUnixEpochAsFileTime)));
}

void ZipApplyExtendedTimestamp(const unsigned char* extra, size_t size, ZipEntryInfo* info) {
  size_t pos = 0;
  // A record has a 4-byte header, and a useful one has at least one data byte, hence 5.
  while (size - pos >= 5) {
    const unsigned id0 = extra[pos], id1 = extra[pos + 1];
    const size_t dataSize = extra[pos + 2] | (static_cast<size_t>(extra[pos + 3]) << 8);
    const size_t data = pos + 4;
    if (id0 == 'U' && id1 == 'T') {
      const size_t end = std::min(size, data + dataSize);
      const unsigned flags = extra[data];
      size_t at = data + 1;
      FILETIME* fields[] = {&info->modificationTime, &info->accessTime, &info->creationTime};
      for (int bit = 0; bit < 3; ++bit) {
        // Times that are present follow each other without gaps: flags 5 puts the modification
        // time at data + 1 and the creation time at data + 5.
        if (!(flags & (1u << bit))) continue;
        // A record may flag more times than it carries; the fields it lacks keep their values.
        if (at + 4 > end) break;
        const std::uint32_t v = extra[at] | (extra[at + 1] << 8) | (extra[at + 2] << 16) |
                                (static_cast<std::uint32_t>(extra[at + 3]) << 24);
        UnixTimeToFileTime(static_cast<std::int32_t>(v), fields[bit]);
        at += 4;
      }
      return;
    }
    pos = data + dataSize;
    // Without this check size - pos would wrap around and the loop would read past the end.
    if (pos > size) return;
  }
}
