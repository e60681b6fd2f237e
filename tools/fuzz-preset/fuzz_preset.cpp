// Feeds arbitrary preset files to the preset reader: the component count and every section it allows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kalyra/presets/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("fuzz-preset-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  // A new name for every input, so that nothing read from an earlier input can be taken for this one.
  static unsigned long long run = 0;
  const std::filesystem::path path = folder / ("zr" + std::to_string(run++) + ".zr");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const CString file(path.wstring().c_str());
  const int count = PresetComponentCount(file);
  for (int k = 0; k < count; ++k) (void)ReadPresetComponent(file, k);
  std::filesystem::remove(path);
  return 0;
}
