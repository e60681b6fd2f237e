// Feeds arbitrary files to the makeup project reader: the photo path and material checks, every
// landmark section, the component count and each component it allows, and the fit of the points
// to photos of a few sizes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kalyra/intake/MakeupProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("fuzz-project-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  // A new name for every input, so that nothing read from an earlier input can be taken for this one.
  static unsigned long long run = 0;
  const std::filesystem::path path = folder / ("p" + std::to_string(run++) + ".olmk");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  MakeupProject project;
  CString problem;
  // The seeds name their photos below this folder.
  if (ReadMakeupProjectFile(CString(path.wstring().c_str()), CString(L"\\opt\\Kalyra\\"), project, problem)) {
    if (project.components.size() > static_cast<size_t>(kProjectComponentLimit)) __builtin_trap();
    for (const ProjectComponent& c : project.components) {
      if (c.look.colorCount < 0 || c.look.colorCount > 3 || c.look.strength < -1 || c.look.strength > 100)
        __builtin_trap();
      for (COLORREF colour : c.look.colors)
        if (colour > 0xFFFFFF) __builtin_trap();
      (void)ProjectMaterialFolder(c.kind);
    }
    for (int side : {1, 400, kProjectPhotoSideLimit}) (void)ProjectPointsFitPhoto(project, side, side, problem);
  }
  std::filesystem::remove(path);
  return 0;
}
