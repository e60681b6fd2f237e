// The frame demo on the real display: the frame with the web pane, each theme in turn, screenshots
// read back from the display once the consultant page has loaded.
#pragma once
#include <filesystem>
#include <string>

namespace framedemo {
// 0 when the frame and the page showed, 1 when something did not, 77 without a display.
int RunOnDisplay(const std::filesystem::path& runtime, const std::string& prefix);
}  // namespace framedemo
