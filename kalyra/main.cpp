// The program's entry: opens the display and runs the application object.
#include <cstdio>

#include "kalyra/program/ProgramApp.h"
#include "kalyra/program/ProgramServices.h"
#include "kalyra/program/ProgramSkin.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/core/PictureMemory.h"

int main() {
  platform::KeepPictureMemory();
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "kalyra: %s\n", desktop->NoDisplay().c_str());
    return 1;
  }
  // The application object is built before main; the class library's entry runs it.
  if (AfxGetApp() != &theApp) return 1;
  static ProgramContext context{skinImages, skinPens, CString()};
  theApp.context = &context;
  static ProgramServices bars(context);
  theApp.frameServices = &bars;
  return AfxWinMain();
}
