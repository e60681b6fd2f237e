// The program's entry: opens the display and runs the application object.
#include <cstdio>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/bars/BarServices.h"
#include "platform/backend/gtk/Desktop.h"
// The intake dialogs the frame opens.
#include "kalyra/intake/CPopOutPaiZhaoNew.h"

namespace {
// The bars, and the intake dialog that the frame's take-photo button runs.
class ProgramServices : public BarServices {
 public:
  // The chosen shot still goes to the view directly; it is to go through the open-photo path.
  void RunTakePhoto() override { ::RunTakePhoto(AfxGetMainWnd(), nullptr); }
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
