// The skin demo on the real desktop: shows the dialog, checks that the screen shows its skinned
// caption strip and buttons, and writes a screenshot read back from the display.
#pragma once
#include <string>

namespace skindemo {
// 0 when every check passed, 1 when one failed, 77 when no display can be opened.
int RunOnDisplay(const std::wstring& programFolder, const std::string& screenshotPath);
}  // namespace skindemo
