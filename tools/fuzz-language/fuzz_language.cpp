// Feeds arbitrary bytes to the user-interface texts as the language file "Language\Language.ini" of
// a program folder: every key of every language's section is read as a text, as are keys the
// file does not hold. A text is at most 259 characters, or its default. The folder lives in the
// temporary folder, one per fuzzing process.
// Build with clang (CC=clang CXX=clang++ cmake ... -DKALYRA_SANITIZE=ON) and run
// `fuzz_language tools/fuzz-language/corpus -max_total_time=60`.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kalyra/ui/LanguageText.h"
#include "platform/core/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("fuzz-language-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f / "Language");
    return f;
  }();
  const std::filesystem::path file = folder / "Language" / "Language.ini";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const CString program(folder.wstring().c_str());
  const CString fallback(L"default text");
  for (int language = -1; language <= 3; ++language) {
    const CString section = LanguageSection(language);
    std::vector<wchar_t> keys(65536);
    const DWORD n = section.IsEmpty() ? 0
                                      : GetPrivateProfileString(section, nullptr, nullptr, keys.data(),
                                                                static_cast<DWORD>(keys.size()), file.wstring().c_str());
    std::vector<CString> names{CString(L"KYBarLeftRecTip01"), CString(L"")};
    for (DWORD i = 0; i < n && keys[i];) {
      names.emplace_back(keys.data() + i);
      i += static_cast<DWORD>(names.back().GetLength()) + 1;
    }
    for (const CString& key : names) {
      const CString text = ReadLanguageText(program, section, key, fallback);
      if (text.IsEmpty() || text.GetLength() > 259) std::abort();
    }
  }
  return 0;
}
