// Feeds arbitrary bytes to the skin table as one of its theme images: the slot is loaded from the
// file, recoloured by offsets taken from the first three bytes (the file read again), restored
// and freed. Every other slot's file is missing. Nothing is written outside the temporary folder.
// Build with clang (CC=clang CXX=clang++ cmake ... -DKALYRA_SANITIZE=ON) and run
// `fuzz_skin tools/fuzz-skin/corpus -max_total_time=60`.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kalyra/ui/SkinImages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("fuzz-skin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  {
    std::ofstream out(folder / "main_left_08.jpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(size - 3));
  }
  const CString program((folder.wstring() + L"/").c_str());
  SkinImages table;
  LoadSkinSlots(ThemeSkinSlots(table), program);
  RecolorThemeSlots(table, program, data[0] - 128, data[1] - 128, data[2] - 128);
  RestoreThemeSlots(table, program);
  table.FreeAll();
  return 0;
}
