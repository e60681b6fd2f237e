// What the demos' sessions on the real display share: a tick every 100 ms drives the session
// until it finishes, then the frame closes and the screenshots and the outcome are listed.
#pragma once
#include <string>
#include <vector>

#include "kalyra/app/CMainFrame.h"

namespace framedemo {

struct DisplayRun {
  CMainFrame* frame = nullptr;
  std::string prefix;  // of the screenshots' file names
  DWORD deadline = 0;  // tick count after which the session has failed
  std::string failure;
  std::vector<std::string> shots;
  bool done = false;

  // Ends the session; an empty `why` when it went well.
  void Finish(std::string why);
};

// Runs the message loop with `tick` every 100 ms until the run is done.
void RunTicks(DisplayRun& run, TIMERPROC tick);

// Closes the frame, then lists the screenshots and "TOOL on the display: " with `success` or the
// failure. 0 when the session went well, else 1.
int CloseDisplayRun(DisplayRun& run, const char* tool, const char* success);

}  // namespace framedemo
