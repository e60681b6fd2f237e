// skin-demo [PREFIX] [PROGRAM_FOLDER]: runs the skinned dialog on the headless desktop and writes
// PREFIX-normal.png, PREFIX-hover.png, PREFIX-pressed.png and PREFIX-masked.png.
// skin-demo --screen SHOT.png [PROGRAM_FOLDER]: runs it on the real display instead.
#include <cstdio>
#include <cstring>
#include "DisplaySession.h"
#include "SkinDemo.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/common/DemoArgs.h"

int main(int argc, char** argv) {
  if (const int code = AnswerDemoOptions(argc, argv, "usage: skin-demo [PREFIX] [PROGRAM_FOLDER]\n       skin-demo --screen SHOT.png [PROGRAM_FOLDER]\n", "--screen"); code >= 0) return code;
  const bool screen = argc > 2 && std::strcmp(argv[1], "--screen") == 0;
  const int folderArg = screen ? 3 : 2;
  const std::wstring folder = platform::ProgramPath(argc > folderArg ? argv[folderArg] : SKIN_DEMO_PROGRAM_FOLDER);
  if (screen) return skindemo::RunOnDisplay(folder, argv[2]);
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "skin-demo");
  const skindemo::SessionResult r = skindemo::RunScriptedSession(folder, prefix);
  for (const std::wstring& shot : r.shots) std::printf("wrote %s\n", platform::WideToUtf8(shot).c_str());
  std::printf("result %d, %zu clicks, %zu tab changes, note \"%s\"\n", static_cast<int>(r.dialogResult),
              r.clicked.size(), r.tabNotices.size(), platform::WideToUtf8(r.note).c_str());
  return r.shots.size() == 4 && r.dialogResult == IDCANCEL ? 0 : 1;
}
