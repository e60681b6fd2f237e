/*
 * Finds a module's major, minor and build numbers. QueryVersion loads the module and asks its
 * export first; failing that, it runs TryDirectory folder by folder until one yields a version.
 * That route builds a path, reads one ELF section, looks up the FileVersion entry in it and splits
 * the text at dots or commas. The text passes through one static buffer, so calls to TryDirectory
 * must not overlap.
 */
#include "lankor/src/engine/FileVersionReader.h"

#include <dlfcn.h>
#include <elf.h>
#include <limits.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "lankor/src/engine/VersionResource.h"

#ifndef LANKOR_ARCH_LIBRARY_FOLDER
#define LANKOR_ARCH_LIBRARY_FOLDER "/usr/lib/x86_64-linux-gnu"
#endif

namespace lankor {
namespace {

// The FileVersion text is handed through one buffer of 256 bytes, as the lookup always did.
char g_versionText[256];

bool ReadAt(std::FILE* f, std::uint64_t offset, size_t size, void* out) {
  // fseek takes a long, so a larger offset from the file is refused before the cast could change
  // it.
  if (offset > static_cast<std::uint64_t>(LONG_MAX)) return false;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, f) == size;
}

// Walks the section headers of a 64-bit little-endian ELF file and returns the bytes of the first
// section with the wanted name. If that section is empty, has no bytes in the file or exceeds 1
// MiB, the result is none and no later section is tried.
std::optional<std::vector<std::uint8_t>> ReadSection(std::FILE* f, const char* wanted) {
  Elf64_Ehdr eh;
  if (!ReadAt(f, 0, sizeof(eh), &eh)) return std::nullopt;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    return std::nullopt;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(f, eh.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data())) return std::nullopt;
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  constexpr std::uint64_t kMaxSection = 1 << 20;
  if (names.sh_size > kMaxSection) return std::nullopt;
  // The extra NUL ends the last name even when the table in the file does not, so strcmp stays
  // inside the buffer.
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (!ReadAt(f, names.sh_offset, names.sh_size, nameTable.data())) return std::nullopt;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= names.sh_size || std::strcmp(nameTable.data() + s.sh_name, wanted) != 0) continue;
    if (s.sh_type == SHT_NOBITS || s.sh_size == 0 || s.sh_size > kMaxSection) return std::nullopt;
    std::vector<std::uint8_t> bytes(s.sh_size);
    if (!ReadAt(f, s.sh_offset, bytes.size(), bytes.data())) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

// Cuts the text in place and needs three numbers; further ones are ignored. "5.1" returns 0 but
// has already written major and minor, so the outputs count only when the result is 1.
int ParseVersion(char* text, const char* separators, int& major, int& minor, int& build) {
  int* outs[3] = {&major, &minor, &build};
  char* save = nullptr;
  int found = 0;
  for (char* token = strtok_r(text, separators, &save); token && found < 3; token = strtok_r(nullptr, separators, &save))
    *outs[found++] = std::atoi(token);
  return found == 3 ? 1 : 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadVersionResource(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  auto bytes = ReadSection(f, kVersionSectionName);
  std::fclose(f);
  return bytes;
}

// A record is a run of entries: a two-byte little-endian key length, the key, a two-byte value
// length, the value. The first matching key wins, and an entry that runs past the end stops the
// search with none. `at` never exceeds the size, so the unsigned subtractions cannot wrap.
std::optional<std::vector<std::uint8_t>> QueryVersionValue(const std::vector<std::uint8_t>& resource,
                                                           const std::string& key) {
  size_t at = 0;
  auto read16 = [&](size_t& v) {
    if (resource.size() - at < 2) return false;
    v = resource[at] | (resource[at + 1] << 8);
    at += 2;
    return true;
  };
  while (at < resource.size()) {
    size_t keyLength = 0, valueLength = 0;
    if (!read16(keyLength) || resource.size() - at < keyLength) return std::nullopt;
    const std::string entryKey(resource.begin() + static_cast<std::ptrdiff_t>(at),
                               resource.begin() + static_cast<std::ptrdiff_t>(at + keyLength));
    at += keyLength;
    if (!read16(valueLength) || resource.size() - at < valueLength) return std::nullopt;
    if (entryKey == key)
      return std::vector<std::uint8_t>(resource.begin() + static_cast<std::ptrdiff_t>(at),
                                       resource.begin() + static_cast<std::ptrdiff_t>(at + valueLength));
    at += valueLength;
  }
  return std::nullopt;
}

unsigned DefaultLanguageId() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = std::getenv(name);
    // An empty variable counts as unset, so the next one is asked.
    if (locale && *locale) break;
  }
  if (!locale) return 0x0409;
  // The longer prefixes must be tested before plain "zh", which would match them too.
  if (std::strncmp(locale, "zh_TW", 5) == 0) return 0x0404;
  if (std::strncmp(locale, "zh_HK", 5) == 0) return 0x0C04;
  if (std::strncmp(locale, "zh", 2) == 0) return 0x0804;
  return 0x0409;
}

bool BuildModulePath(std::string& name, int folderKind) {
  std::string folder;
  switch (folderKind) {
    case 0: folder = "/usr/lib"; break;
    case 1: folder = LANKOR_ARCH_LIBRARY_FOLDER; break;
    case 2: {
      char cwd[PATH_MAX];
      if (!getcwd(cwd, sizeof(cwd))) return false;
      folder = cwd;
      // Without this the join below would give "//name" in the root folder.
      if (folder == "/") folder.clear();
      break;
    }
    case 3: folder.clear(); break;
    default: return false;
  }
  std::string path = folder + "/" + name;
  // PATH_MAX counts the closing NUL, so a path of exactly that length is too long.
  if (path.size() >= PATH_MAX) return false;
  name = path;
  return true;
}

int ParseVersionDots(char* text, int& major, int& minor, int& build) { return ParseVersion(text, ".", major, minor, build); }

int ParseVersionCommas(char* text, int& major, int& minor, int& build) {
  return ParseVersion(text, ",", major, minor, build);
}

int CombineVersion(int major, int minor, int build) {
  // The sum is formed in 64 bits so that the range test sees the true value: major 21 can still
  // fit, while 22 gives 2200000000 and so 0.
  const long long v = major * 100000000LL + minor * 10000LL + build;
  return v > INT_MAX || v < INT_MIN ? 0 : static_cast<int>(v);
}

std::optional<std::string> FileVersionReader::ReadFileVersionText(const std::string& path) {
  auto resource = ReadVersionResource(path);
  if (!resource) return std::nullopt;
  char key[64];
  auto translation = QueryVersionValue(*resource, kTranslationKey);
  if (translation && translation->size() == 4) {
    // Both numbers are little-endian: the bytes 09 04 B0 04 give language 0409 and code page 04B0,
    // hence "040904B0" in the key.
    const unsigned language = (*translation)[0] | ((*translation)[1] << 8);
    const unsigned codePage = (*translation)[2] | ((*translation)[3] << 8);
    std::snprintf(key, sizeof(key), "\\StringFileInfo\\%02X%02X%02X%02X\\FileVersion", language >> 8, language & 0xFF,
                  codePage >> 8, codePage & 0xFF);
  } else {
    std::snprintf(key, sizeof(key), "\\StringFileInfo\\%04X04B0\\FileVersion", DefaultLanguageId());
  }
  auto value = QueryVersionValue(*resource, key);
  if (!value) return std::nullopt;
  std::string text(value->begin(), value->end());
  text = text.c_str();  // the value is a text: it ends at its NUL
  // Keeps the text short enough for the 256-byte buffer in TryDirectory.
  if (text.size() >= 256) text.resize(250);
  return text;
}

int FileVersionReader::TryDirectory(const char* module, int folderKind, int& major, int& minor, int& build) {
  std::string path = module;
  if (!BuildModulePath(path, folderKind)) return 0;
  auto text = ReadFileVersionText(path);
  if (!text) return 0;
  lastFileVersion = *text;
  std::snprintf(g_versionText, sizeof(g_versionText), "%s", text->c_str());
  // A text without dots comes through the first parse uncut, so "6,2,1" is still whole for the
  // comma parse.
  if (ParseVersionDots(g_versionText, major, minor, build)) return 1;
  return ParseVersionCommas(g_versionText, major, minor, build);
}

int FileVersionReader::QueryVersion(const char* module, int& major, int& minor, int& build) {
  if (!module) return 0;
  if (void* handle = dlopen(module, RTLD_LAZY | RTLD_LOCAL)) {
    bool ok = false;
    if (auto fn = reinterpret_cast<DllGetVersionFn>(dlsym(handle, "DllGetVersion"))) {
      DLLVERSIONINFO info{};
      // The size field tells the callee which form of the structure it was given, so it is set
      // before the call.
      info.cbSize = sizeof(info);
      if (fn(&info) >= 0) {
        major = static_cast<int>(info.dwMajorVersion);
        minor = static_cast<int>(info.dwMinorVersion);
        build = static_cast<int>(info.dwBuildNumber);
        ok = true;
      }
    }
    dlclose(handle);
    if (ok) return 1;
  }
  for (int kind = 0; kind < 4; ++kind)
    if (TryDirectory(module, kind, major, minor, build)) return 1;
  return 0;
}

}  // namespace lankor
