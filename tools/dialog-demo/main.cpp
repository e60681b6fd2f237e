// Runs the demo dialog on the headless desktop with a scripted session and writes a screenshot
// of the desktop taken while the message box shows.
#include <cstdio>
#include "DemoDialog.h"
#include "platform/core/CodePage.h"

int main(int argc, char** argv) {
  const std::wstring out = platform::Utf8ToWide(argc > 1 ? argv[1] : "dialog-demo.png");
  const demo::SessionResult r = demo::RunScriptedSession(out);
  std::printf("result %d, greetings %d, status \"%s\", screenshot %s\n", static_cast<int>(r.dialogResult), r.greetings,
              platform::WideToUtf8(r.status).c_str(), r.screenshotSaved ? "written" : "not written");
  return r.screenshotSaved && r.dialogResult == IDCANCEL ? 0 : 1;
}
