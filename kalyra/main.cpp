// The program's entry: opens the display and runs the application object.
#include <cstdio>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/effects/CPopOutReshape.h"
#include "kalyra/effects/CPopOutSeasonColorTest.h"
#include "platform/backend/gtk/Desktop.h"

int main() {
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "kalyra: no display could be opened (is DISPLAY set?)\n");
    return 1;
  }
  // The application object is built before main; the class library's entry runs it.
  if (AfxGetApp() != &theApp) return 1;
  static BarServices bars;
  theApp.frameServices = &bars;
  // The top bar's tool dialogs, alive while the program runs.
  CPopOutSeasonColorTest seasonColorTest;
  CPopOutReshape reshape;
  CPopOutJiaoSe photoEffects;
  auto& tools = bars.topBar.toolDialogs;
  tools[static_cast<int>(TopBarTool::SeasonColorTest)] = [&] { seasonColorTest.DoModal(); };
  tools[static_cast<int>(TopBarTool::Reshape)] = [&] { reshape.DoModal(); };
  tools[static_cast<int>(TopBarTool::PhotoEffects)] = [&] { photoEffects.DoModal(); };
  return AfxWinMain();
}
