/*
 * Steps the frame through its themes on a real display by polling from a timer callback.
 * RunOnDisplay builds the frame, points g_run at its local state and selects the first theme
 * before the loop starts. Each Tick captures the screen, checks the deadline and, after four ticks
 * that found page and frame visible, saves a shot and sends the next theme's command. Finish ends
 * the loop, and its reason decides the exit code.
 */
#include "DisplaySession.h"

#include <cstdio>
#include "DisplayRun.h"
#include "FrameDemo.h"
#include "kalyra/app/CKalyraApp.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/GtkDialogs.h"
#include "platform/core/CodePage.h"

namespace framedemo {
namespace {
constexpr DWORD kLimitMs = 120000;  // the web view's first page is slow under the sanitizers

struct Run : DisplayRun {
  platform::gtk::Desktop* desktop = nullptr;
  DemoServices* services = nullptr;
  size_t theme = 0;
  int settle = 0;
};
// A TIMERPROC gets no user pointer, so Tick finds its session here; it must be set before the
// timer runs.
Run* g_run = nullptr;

void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Run& r = *g_run;
  if (r.done) return;
  const HWND main = r.frame->m_hWnd;
  platform::gtk::PageState page;
  const HWND browser = r.services->rightBar.pane.browser.m_hWnd;
  const bool known = r.desktop->Dialogs()->Page(browser, &page);
  // Where web views are unavailable the page counts as shown, and only the frame is checked.
  const bool pageShown = platform::gtk::GtkDialogs::WebViewsAvailable() ? known && page.finished && page.shown : true;
  const auto screen = r.desktop->Gtk()->CaptureScreen();
  if (GetTickCount() > r.deadline) {
    screen.SavePng(platform::Utf8ToWide(r.prefix + "-timeout.png"));
    return r.Finish("the frame or its page did not show in time (page " + page.address + (known ? "" : " unknown") +
                         (page.finished ? " finished" : "") + (page.shown ? " shown" : "") + ", frame shown " +
                         std::to_string(platform::gtk::ShownFraction(screen, main)) + ")");
  }
  // The web view covers the pane; the rest of the frame must be on the screen as it drew itself.
  CRect window, pane;
  GetWindowRect(main, &window);
  r.services->rightBar.pane.GetWindowRect(&pane);
  // A 200 by 500 pane in a 1000 by 600 window covers 100000 / 600000, about 0.167, so at least
  // 0.828 of the window must match.
  const double covered = pageShown && platform::gtk::GtkDialogs::WebViewsAvailable()
                             ? static_cast<double>(pane.Width()) * pane.Height() / (window.Width() * window.Height())
                             : 0.0;
  if (!pageShown || platform::gtk::ShownFraction(screen, main) < 0.995 - covered) return;
  // A few ticks after each theme for the display to catch up.
  if (++r.settle < 4) return;
  // Ticks that return earlier neither add to the count nor reset it.
  r.settle = 0;
  const std::string shot = r.prefix + "-theme-" + std::to_string(r.theme) + ".png";
  if (screen.SavePng(platform::Utf8ToWide(shot))) r.shots.push_back(shot);
  // Tested after saving, so the shot of a failed page is still listed.
  if (page.failed) return r.Finish("the consultant page failed to load: " + page.address);
  const std::vector<UINT> order = DemoThemeOrder();
  // Theme 0 was already selected by RunOnDisplay, hence the increment before use.
  if (++r.theme >= order.size()) return r.Finish("");
  r.frame->SendMessage(WM_COMMAND, order[r.theme]);
}
}  // namespace

int RunOnDisplay(const std::filesystem::path& runtime, const std::string& prefix) {
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "frame-demo: no display\n");
    return 77;
  }
  DemoFolder folder(runtime);
  DemoServices services;
  CMainFrame* frame = MakeDemoFrame(services);
  if (!frame) {
    std::fprintf(stderr, "frame-demo: the frame could not be made\n");
    return 1;
  }
  Run run;
  run.desktop = desktop.get();
  run.frame = frame;
  run.services = &services;
  run.prefix = prefix;
  run.deadline = GetTickCount() + kLimitMs;
  g_run = &run;
  frame->SendMessage(WM_COMMAND, DemoThemeOrder()[0]);
  RunTicks(run, Tick);
  g_run = nullptr;
  frame->SendMessage(WM_COMMAND, ID_SKIN_DEFAULT);
  return CloseDisplayRun(run, "frame-demo", "the frame and its page showed");
}

}  // namespace framedemo
