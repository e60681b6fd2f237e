/*
 * Runs a polling session on the thread's message loop and turns its recorded outcome into printed
 * lines and an exit code.
 */
#include "DisplayRun.h"

#include <cstdio>

#include "kalyra/app/CKalyraApp.h"

namespace framedemo {

void DisplayRun::Finish(std::string why) {
  failure = std::move(why);
  done = true;
  PostQuitMessage(0);
}

void RunTicks(DisplayRun& run, TIMERPROC tick) {
  // With no window, SetTimer ignores the id passed in and returns a new one, which KillTimer needs
  // later.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, tick);
  MSG msg;
  while (!run.done && GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  KillTimer(nullptr, timer);
}

int CloseDisplayRun(DisplayRun& run, const char* tool, const char* success) {
  if (IsWindow(run.frame->m_hWnd)) DestroyWindow(run.frame->m_hWnd);
  for (const std::string& shot : run.shots) std::printf("wrote %s\n", shot.c_str());
  std::printf("%s on the display: %s\n", tool, run.failure.empty() ? success : run.failure.c_str());
  return run.failure.empty() ? 0 : 1;
}

}  // namespace framedemo
