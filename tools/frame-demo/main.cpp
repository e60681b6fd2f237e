// frame-demo [PREFIX] [RUNTIME]: the main frame on the in-memory desktop, one screenshot per colour
// theme (PREFIX-theme-0.png .. -5.png) and one with the save prompt (PREFIX-prompt.png).
// frame-demo --screen PREFIX [RUNTIME]: the same frame on the real display, its web pane showing
// the consultant page, one screenshot per theme read back from the display.
#include <cstdio>
#include <cstring>
#include "DisplaySession.h"
#include "FrameDemo.h"
#include "platform/core/CodePage.h"
#include "tools/common/DemoArgs.h"

int main(int argc, char** argv) {
  if (const int code = AnswerDemoOptions(argc, argv, "usage: frame-demo [PREFIX] [RUNTIME]\n       frame-demo --screen PREFIX [RUNTIME]\n", "--screen"); code >= 0) return code;
  const bool screen = argc > 2 && std::strcmp(argv[1], "--screen") == 0;
  const int runtimeArg = screen ? 3 : 2;
  const std::filesystem::path runtime = argc > runtimeArg ? argv[runtimeArg] : FRAME_DEMO_RUNTIME;
  if (screen) return framedemo::RunOnDisplay(runtime, argv[2]);
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "frame-demo");
  const framedemo::SessionResult r = framedemo::RunScriptedSession(runtime, prefix);
  for (const std::wstring& shot : r.shots) std::printf("wrote %s\n", platform::WideToUtf8(shot).c_str());
  std::printf("web pane: %s; prompt %s; %s\n", platform::WideToUtf8(r.navigated).c_str(),
              r.promptShown ? "shown" : "not shown", r.stayedOpen ? "stayed open" : "closed");
  return r.shots.size() == 7 && r.promptShown && r.stayedOpen ? 0 : 1;
}
