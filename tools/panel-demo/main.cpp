// panel-demo [PREFIX] [RUNTIME]: the eyeliner, eyelash and material grid panels with the thumbnail
// grids of their folders, one screenshot each (PREFIX-eyeliner.png ...).
#include <cstdio>

#include "PanelDemo.h"
#include "platform/core/CodePage.h"

int main(int argc, char** argv) {
  const std::filesystem::path runtime = argc > 2 ? argv[2] : PANEL_DEMO_RUNTIME;
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "panel-demo");
  int written = 0;
  const std::vector<paneldemo::PanelShot> shots = paneldemo::RunPanelShots(runtime, prefix);
  for (const paneldemo::PanelShot& s : shots) {
    std::printf("%s: %d materials, %d pictures, %d decoded, %s\n", platform::WideToUtf8(s.name).c_str(), s.items,
                s.pictures, s.decoded, s.shot.empty() ? "no shot" : platform::WideToUtf8(s.shot).c_str());
    written += !s.shot.empty();
  }
  return written == 5 ? 0 : 1;
}
