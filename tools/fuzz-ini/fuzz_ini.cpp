// Feeds arbitrary bytes to the profile-string (INI) functions as a file: list the sections and
// their keys, read each value (also into buffers too small for it), then write a value taken
// from the input, line breaks and all, and check that the write made no section or key other
// than its own. The file lives in the temporary folder, one per fuzzing process.
// Build with clang (CC=clang CXX=clang++ cmake ... -DKALYRA_SANITIZE=ON) and run
// `fuzz_ini tools/fuzz-ini/corpus -max_total_time=60`.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"

namespace {

const std::filesystem::path& FilePath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kalyra_fuzz_ini_" + std::to_string(getpid()) + ".ini");
  // Registered once the path exists, so it runs before the path is destroyed.
  static const bool removedAtExit = std::atexit([] { std::filesystem::remove(FilePath()); }) == 0;
  (void)removedAtExit;
  return path;
}

const std::wstring& FileName() {
  static const std::wstring name = platform::Utf8ToWide(FilePath().string());
  return name;
}

std::vector<std::wstring> List(const wchar_t* section, DWORD size = 65536) {
  std::vector<wchar_t> buf(size);
  const DWORD n = GetPrivateProfileString(section, nullptr, nullptr, buf.data(), size, FileName().c_str());
  if (n > size) std::abort();
  std::vector<std::wstring> out;
  for (DWORD i = 0; i < n;) {
    std::wstring s(buf.data() + i);
    out.push_back(s);
    i += static_cast<DWORD>(s.size()) + 1;
  }
  return out;
}

std::wstring Get(const wchar_t* section, const wchar_t* key, DWORD size = 4096) {
  std::vector<wchar_t> buf(size, L'#');
  const DWORD n = GetPrivateProfileString(section, key, L"\x1", buf.data(), size, FileName().c_str());
  if (n >= size || buf[n] != 0) std::abort();
  return std::wstring(buf.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const wchar_t* file = FileName().c_str();
  // The last bytes, when there are enough, become the value written at the end.
  const size_t tail = size > 24 ? 12 : 0;
  if (!platform::WriteFileBytes(file, data, size - tail)) return 0;

  const std::vector<std::wstring> sections = List(nullptr);
  List(nullptr, 7);
  for (size_t s = 0; s < sections.size() && s < 16; ++s) {
    const wchar_t* sec = sections[s].c_str();
    const std::vector<std::wstring> keys = List(sec);
    List(sec, 3);
    std::vector<wchar_t> whole(4096);
    GetPrivateProfileSection(sec, whole.data(), 4096, file);
    GetPrivateProfileSection(sec, whole.data(), 2, file);
    for (size_t k = 0; k < keys.size() && k < 16; ++k) {
      Get(sec, keys[k].c_str());
      Get(sec, keys[k].c_str(), 2);
      GetPrivateProfileInt(sec, keys[k].c_str(), 7, file);
    }
  }

  if (tail) {
    // Characters every encoding of the file can hold, line breaks and blanks among them.
    std::wstring value;
    for (size_t i = size - tail; i < size; ++i) {
      const std::uint8_t c = data[i];
      const bool kept = (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t';
      value += c >= 0x80 ? L'\x5986' : kept ? static_cast<wchar_t>(c) : L'x';
    }
    // The first section, when its name is plain text every encoding holds; a section of its own
    // otherwise.
    const bool plain = !sections.empty() && !sections[0].empty() &&
                       sections[0].find_first_not_of(L" !#$%&()*+,-./0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                     L"_abcdefghijklmnopqrstuvwxyz") == std::wstring::npos;
    const wchar_t* target = plain ? sections[0].c_str() : L"Fuzz";
    if (WritePrivateProfileString(target, L"FuzzKey", value.c_str(), file)) {
      // The write may add its own section, never another one, and loses none.
      // A new section is written under the name trimmed of blanks, as the reader takes names.
      std::wstring written = target;
      written.erase(0, written.find_first_not_of(L" \t"));
      written.erase(written.find_last_not_of(L" \t") + 1);
      std::vector<std::wstring> added = sections;
      added.push_back(written);
      const std::vector<std::wstring> after = List(nullptr);
      if (after != sections && after != added) std::abort();
      // Read back: the value's first line, trimmed, without matching quotes.
      std::wstring want = value;
      want = want.substr(0, want.find_first_of(L"\r\n"));
      want.erase(0, want.find_first_not_of(L" \t"));
      want.erase(want.find_last_not_of(L" \t") + 1);
      if (want.size() >= 2 && (want[0] == L'"' || want[0] == L'\'') && want.back() == want[0])
        want = want.substr(1, want.size() - 2);
      if (Get(target, L"FuzzKey") != want) std::abort();
    }
  }
  return 0;
}
