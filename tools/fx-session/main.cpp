// fx-session [PREFIX] [RUNTIME]: the photo-effects catalogue over the main frame on the in-memory
// desktop: open, the third tab, its fourth effect, a pen stroke, undo, commit. Writes a screenshot
// and the photo after each step (PREFIX-N-STEP.png, PREFIX-N-STEP-photo.png).
#include <cstdio>

#include "FxSession.h"
#include "platform/core/CodePage.h"
#include "tools/common/DemoArgs.h"

int main(int argc, char** argv) {
  if (const int code = AnswerDemoOptions(argc, argv, "usage: fx-session [PREFIX] [RUNTIME]\n"); code >= 0) return code;
  const std::filesystem::path runtime = argc > 2 ? argv[2] : FX_SESSION_RUNTIME;
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "fx-session");
  const fxsession::SessionResult r = fxsession::RunScriptedSession(runtime, prefix);
  for (const std::wstring& shot : r.shots) std::printf("wrote %s\n", platform::WideToUtf8(shot).c_str());
  for (const auto& s : r.steps)
    std::printf("%s: stack %zu, page %s\n", platform::WideToUtf8(s.name).c_str(), s.stackSize,
                platform::WideToUtf8(s.pageLabel).c_str());
  std::printf("dialog %s; photo %s; %s\n", r.dialogResult == IDOK ? "committed" : "cancelled",
              r.photoChanged ? "changed" : "unchanged", r.committedShown ? "as shown" : "not as shown");
  return r.shots.size() == 12 && r.dialogResult == IDOK && r.committedShown ? 0 : 1;
}
