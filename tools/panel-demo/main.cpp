// panel-demo [PREFIX] [RUNTIME]: the eyeliner, eyelash and material grid panels with the thumbnail
// grids of their folders, one screenshot each (PREFIX-eyeliner.png ...).
#include <cstdio>
#include <cstring>

#include "PanelDemo.h"
#include "platform/core/CodePage.h"

namespace {
constexpr const char* kUsage = "usage: panel-demo [PREFIX] [RUNTIME]\n";
}  // namespace

int main(int argc, char** argv) {
  // The prefix comes first: an option there must not become the name of the files written.
  if (argc > 1 && argv[1][0] == '-') {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "unknown option %s\n%s", argv[1], kUsage);
    return 2;
  }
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
