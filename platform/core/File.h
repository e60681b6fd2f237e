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
std::optional<std::vector<std::uint8_t>> ReadFileBytes(LPCWSTR path);
bool WriteFileBytes(LPCWSTR path, const void* data, size_t size);
std::optional<std::int64_t> FileSize(LPCWSTR path);
// Creates every missing folder on the way.
bool CreateDirectories(LPCWSTR path);
// Names (not paths) of the entries of a folder, sorted; folders flagged.
struct DirEntry { std::wstring name; bool isDirectory; };
std::vector<DirEntry> ListDirectory(LPCWSTR path);
}  // namespace platform
