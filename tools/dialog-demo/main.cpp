// Runs the demo dialog on the headless desktop with a scripted session and writes a screenshot
// of the desktop taken while the message box shows; with --screen it runs on the real display
// instead (see DisplaySession.h).
#include <cstdio>
#include <cstring>
#include "DemoDialog.h"
#include "DisplaySession.h"
#include "platform/core/CodePage.h"
#include "tools/common/DemoArgs.h"

int main(int argc, char** argv) {
  if (const int code = AnswerDemoOptions(argc, argv, "usage: dialog-demo [SHOT.png]\n       dialog-demo --screen SHOT.png [--compositor]\n", "--screen"); code >= 0) return code;
  if (argc > 2 && std::strcmp(argv[1], "--screen") == 0)
    return demo::RunOnDisplay(argv[2], argc > 3 && std::strcmp(argv[3], "--compositor") == 0);
  const std::wstring out = platform::Utf8ToWide(argc > 1 ? argv[1] : "dialog-demo.png");
  const demo::SessionResult r = demo::RunScriptedSession(out);
  std::printf("result %d, greetings %d, status \"%s\", screenshot %s\n", static_cast<int>(r.dialogResult), r.greetings,
              platform::WideToUtf8(r.status).c_str(), r.screenshotSaved ? "written" : "not written");
  return r.screenshotSaved && r.dialogResult == IDCANCEL ? 0 : 1;
}
