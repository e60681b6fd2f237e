// A stand-in module for the version lookup: DllGetVersion reports 1.2.3, its version record 2.7.1.
#include <cstdint>
#include "lankor/src/engine/FileVersionReader.h"
#include "lankor/src/engine/VersionResource.h"

namespace {
[[gnu::used, gnu::section(".kalyra_version")]] constexpr auto kRecord =
    lankor::MakeVersionResource(0x0409, 0x04B0, "\\StringFileInfo\\040904B0\\FileVersion", "2, 7, 1, 40");
}

extern "C" __attribute__((visibility("default"))) std::int32_t DllGetVersion(lankor::DLLVERSIONINFO* info) {
  if (!info || info->cbSize != sizeof(*info)) return -1;
  info->dwMajorVersion = 1;
  info->dwMinorVersion = 2;
  info->dwBuildNumber = 3;
  return 0;
}
