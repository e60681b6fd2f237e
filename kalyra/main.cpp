// The program's entry: opens the display and runs the application object.
#include <cstdio>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "platform/backend/gtk/Desktop.h"

namespace {
// The bars, and the open-photo wizard that the frame's open button and start-up run.
class ProgramServices : public BarServices {
 public:
  void RunOpenPhotoWizard() override {
    CPopOutCZOpenFileNew wizard;
    wizard.hooks.selectFirstTabs = [this] {
      if (leftBar.GetSafeHwnd()) leftBar.SelectFeatureTab(0);
    };
    wizard.DoModal();
    if (CMainFrame* frame = GetMainFrame(); frame && frame->maskWnd.GetSafeHwnd()) frame->maskWnd.ShowWindow(SW_HIDE);
  }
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
