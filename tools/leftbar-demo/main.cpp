// leftbar-demo [PREFIX] [RUNTIME]: the main frame with the left bar on the in-memory desktop, one
// screenshot per tab clicked (PREFIX-tab-00.png .. -10.png) and one per second sub-tab.
// leftbar-demo --screen PREFIX [RUNTIME]: the same frame on the real display, each tab and one of
// its templates, the colour bar, the save dialog and the preset manager, read back from the display.
#include <cstdio>
#include <cstring>
#include "LeftBarDemo.h"
#include "ScreenSession.h"
#include "platform/core/CodePage.h"
#include "tools/common/DemoArgs.h"

int main(int argc, char** argv) {
  if (const int code = AnswerDemoOptions(argc, argv,
                                         "usage: leftbar-demo [PREFIX] [RUNTIME]\n"
                                         "       leftbar-demo --screen PREFIX [RUNTIME]\n",
                                         "--screen");
      code >= 0)
    return code;
  if (argc > 2 && std::strcmp(argv[1], "--screen") == 0)
    return leftbardemo::RunTabsOnDisplay(argc > 3 ? argv[3] : LEFTBAR_DEMO_RUNTIME, argv[2]);
  const std::filesystem::path runtime = argc > 2 ? argv[2] : LEFTBAR_DEMO_RUNTIME;
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "leftbar-demo");
  int written = 0;
  for (const leftbardemo::TabShot& s : leftbardemo::RunTabSession(runtime, prefix)) {
    std::printf("tab %d: bar on %d, view edit mode %d, photo %d at (%ld, %ld, %ld, %ld), %s\n", s.tab,
                s.currentFeature, s.editMode, s.photo, static_cast<long>(s.display.left),
                static_cast<long>(s.display.top), static_cast<long>(s.display.right),
                static_cast<long>(s.display.bottom),
                s.shot.empty() ? "no shot" : platform::WideToUtf8(s.shot).c_str());
    written += !s.shot.empty();
  }
  return written == 13 ? 0 : 1;
}
