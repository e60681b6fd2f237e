// The library's version number: from a module's DllGetVersion export when it has one,
// otherwise from the FileVersion text of the version record in its file, looked for in four
// folders in turn. On Linux the version record is the ELF section ".kalyra_version" (see
// VersionResource.h) and the folders are the system library folder, the architecture's library
// folder, the current folder and the root folder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lankor {

struct DLLVERSIONINFO {
  std::uint32_t cbSize;
  std::uint32_t dwMajorVersion;
  std::uint32_t dwMinorVersion;
  std::uint32_t dwBuildNumber;
  std::uint32_t dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
using DllGetVersionFn = std::int32_t (*)(DLLVERSIONINFO*);

// Bytes of the version record of an ELF file; none when the file or the section is missing.
std::optional<std::vector<std::uint8_t>> ReadVersionResource(const std::string& path);
// The value of one entry of a version record; none when absent.
std::optional<std::vector<std::uint8_t>> QueryVersionValue(const std::vector<std::uint8_t>& resource,
                                                           const std::string& key);

// Folder kinds 0 to 3; false when the folder cannot be had or the path would be too long.
bool BuildModulePath(std::string& name, int folderKind);
int ParseVersionDots(char* text, int& major, int& minor, int& build);
int ParseVersionCommas(char* text, int& major, int& minor, int& build);
// major * 100000000 + minor * 10000 + build, or 0 when it does not fit an int.
int CombineVersion(int major, int minor, int build);

class FileVersionReader {
 public:
  virtual ~FileVersionReader() = default;
  int QueryVersion(const char* module, int& major, int& minor, int& build);
  int TryDirectory(const char* module, int folderKind, int& major, int& minor, int& build);
  std::optional<std::string> ReadFileVersionText(const std::string& path);

  std::string lastFileVersion;
};

// The language id standing in for the user's default language (from the locale).
unsigned DefaultLanguageId();

}  // namespace lankor
