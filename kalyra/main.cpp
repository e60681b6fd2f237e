// The program's entry: opens the display and runs the application object.
#include <cstdio>
#include <memory>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/intake/CPopOutFacePos.h"
#include "platform/backend/gtk/Desktop.h"

namespace {
// The bars, and the photo-intake dialogs their buttons open (intake lies beside the bars).
class ProgramServices : public BarServices {
 public:
  // The top bar's second tool button: one hand-adjustment dialog for the whole run.
  void RunFacePositions() override {
    if (!facePos) facePos = std::make_unique<CPopOutFacePos>();
    ::RunFacePositions(*facePos);
  }
  std::unique_ptr<CPopOutFacePos> facePos;
};
}  // namespace

int main() {
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "kalyra: no display could be opened (is DISPLAY set?)\n");
    return 1;
  }
  // The application object is built before main; the class library's entry runs it.
  if (AfxGetApp() != &theApp) return 1;
  static ProgramServices bars;
  theApp.frameServices = &bars;
  return AfxWinMain();
}
