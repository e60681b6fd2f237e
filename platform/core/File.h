// File and folder helpers over program paths (see Path.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "platform/core/WinTypes.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

BOOL PathFileExists(LPCWSTR path);
DWORD GetFileAttributes(LPCWSTR path);
BOOL SetFileAttributes(LPCWSTR path, DWORD attributes);
BOOL CreateDirectory(LPCWSTR path, void* security = nullptr);
BOOL RemoveDirectory(LPCWSTR path);
BOOL DeleteFile(LPCWSTR path);
BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
BOOL MoveFile(LPCWSTR from, LPCWSTR to);

namespace platform {
// What a file's content is known by: every write, by any writer, changes the change time at least.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StatFile(LPCWSTR path);
// The wall clock in nanoseconds, the clock file stamps are taken by.
std::int64_t RealTimeNs();
// Whether what a read begun at readStartNs got of a file with this stamp may be kept and trusted
// while the stamp stays: a change in the same clock tick as the stamp would leave the stamp as it
// was, so the file's last change must be clearly older than the read. File systems that keep whole
// seconds (both times on a second) get a margin of two seconds, the others a tenth.
bool SettledBefore(const FileStamp& stamp, std::int64_t readStartNs);

// Files are read whole only up to a cap; only regular files are read (a device such as
// /dev/zero or a pipe would never end). stamp: the file's stamp as it was read.
constexpr std::uint64_t kMaxReadFileBytes = 512ull << 20;
std::optional<std::vector<std::uint8_t>> ReadFileBytes(LPCWSTR path, std::uint64_t maxBytes = kMaxReadFileBytes,
                                                       FileStamp* stamp = nullptr);
bool WriteFileBytes(LPCWSTR path, const void* data, size_t size);
std::optional<std::int64_t> FileSize(LPCWSTR path);
// A short note kept with the file itself rather than beside it (an extended attribute): it goes
// with the file and never with a new file saved under its name. False, and nullopt, where the
// file system keeps no notes.
bool SetFileNote(LPCWSTR path, const char* name, const std::string& text);
std::optional<std::string> GetFileNote(LPCWSTR path, const char* name);
// Creates every missing folder on the way.
bool CreateDirectories(LPCWSTR path);
// Names (not paths) of the entries of a folder, sorted; folders flagged.
struct DirEntry { std::wstring name; bool isDirectory; };
std::vector<DirEntry> ListDirectory(LPCWSTR path);
}  // namespace platform
