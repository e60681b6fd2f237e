// The frame with its bars on the real display: every left-bar tab clicked, a template applied on
// each feature panel, the colour bar, the save dialog and the preset manager, screenshots read back
// from the display.
#pragma once
#include <filesystem>
#include <string>

namespace leftbardemo {
// 0 when every step showed, 1 when one did not, 77 without a display.
int RunTabsOnDisplay(const std::filesystem::path& runtime, const std::string& prefix);
}  // namespace leftbardemo
