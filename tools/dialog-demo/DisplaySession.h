// The demo dialog on the real desktop: it shows the dialog and then its message box, checks that
// the screen shows each as drawn, and writes screenshots read back from the display.
#pragma once
#include <string>

namespace demo {
// 0 when every check passed, 1 when one failed, 77 when no display can be opened. With
// `compositor` it first waits for a compositing manager to run.
int RunOnDisplay(const std::string& screenshotPath, bool compositor);
}  // namespace demo
