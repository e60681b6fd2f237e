/*
 * Runs the modal demo dialog on a real display and turns what the screen shows into an exit code.
 * RunOnDisplay checks the desktop and the glyphs, then blocks in DoModal, while Tick, called every
 * 50 ms by a timer, walks through the steps: dialog shown, message box shown, greeting counted.
 * The two share one Run through g_run, because a timer callback takes no user data. A step that
 * fails writes its reason there and ends the dialog, which lets DoModal return.
 */
#include "DisplaySession.h"
#include <cstdio>
#include "DemoDialog.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/TextLayout.h"

namespace demo {
namespace {
constexpr DWORD kLimitMs = 60000;  // a slow machine under the sanitizers still shows a dialog by then

struct Run {
  platform::gtk::GtkDesktop* gtk = nullptr;
  CDemoDialog* dlg = nullptr;
  std::string shotPath;
  // 0 waits for the dialog, 1 for the message box, 2 for the box to close; at 3 nothing is left to
  // do.
  int step = 0;
  // One limit for all steps together, as a tick count.
  DWORD deadline = 0;
  // Empty means that no check has failed.
  std::string failure;
};
Run* g_run = nullptr;

// "shot.png" with "-dialog" gives "shot-dialog.png"; a path without a dot gets the suffix at its
// end.
std::string WithSuffix(const std::string& path, const char* suffix) {
  const auto dot = path.find_last_of('.');
  return dot == std::string::npos ? path + suffix : path.substr(0, dot) + suffix + path.substr(dot);
}

// Light text pixels on the caption strip: the title was drawn.
int CaptionTextPixels(const platform::headless::Image& screen, HWND dlg) {
  RECT w{}, c{};
  GetWindowRect(dlg, &w);
  GetClientRect(dlg, &c);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  int n = 0;
  // The caption is the rows between the window's top edge and the top of the client area.
  for (int y = w.top; y < origin.y; ++y)
    for (int x = w.left; x < w.right; ++x) {
      const COLORREF p = screen.At(x, y);
      n += GetRValue(p) > 200 && GetGValue(p) > 200 && GetBValue(p) > 200;
    }
  return n;
}

// Each tick looks at the screen until it shows what the step waits for, then moves on.
void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Run& r = *g_run;
  const HWND dlg = r.dlg->m_hWnd;
  // The timer starts before DoModal, so a tick can find no window yet.
  if (!dlg) return;
  if (GetTickCount() > r.deadline) {
    r.failure = "the screen did not show the windows in time (step " + std::to_string(r.step) + ")";
    // An open message box is answered first, since DoModal cannot return while the box is still
    // waiting inside it.
    if (HWND box = GetActiveWindow(); box && box != dlg) PostMessage(box, WM_COMMAND, IDOK, 0);
    r.dlg->EndDialog(IDABORT);
    return;
  }
  if (r.step == 0) {
    if (!IsWindowVisible(dlg)) return;
    const auto screen = r.gtk->CaptureScreen();
    // Returning without changing the step makes the next tick capture the screen again.
    if (platform::gtk::ShownFraction(screen, dlg) < 0.999) return;
    screen.SavePng(platform::Utf8ToWide(WithSuffix(r.shotPath, "-dialog")));
    if (CaptionTextPixels(screen, dlg) < 20) {
      r.failure = "the caption shows no title";
      r.dlg->EndDialog(IDABORT);
      return;
    }
    r.step = 1;
    // Posted, not sent: the box opened by the click would otherwise keep this tick from returning.
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(kGreetButton, BN_CLICKED), reinterpret_cast<LPARAM>(r.dlg->greet.m_hWnd));
  } else if (r.step == 1) {
    const HWND box = GetActiveWindow();
    if (!box || box == dlg || !IsWindowVisible(box)) return;
    const auto screen = r.gtk->CaptureScreen();
    if (platform::gtk::ShownFraction(screen, box) < 0.999) return;
    screen.SavePng(platform::Utf8ToWide(r.shotPath));
    r.step = 2;
    PostMessage(box, WM_COMMAND, IDOK, 0);
  } else if (r.step == 2) {
    // The box has closed once the greeting is counted and the dialog is active again.
    if (r.dlg->greetings != 1 || GetActiveWindow() != dlg) return;
    r.step = 3;
    r.dlg->EndDialog(IDCANCEL);
  }
}
}  // namespace

int RunOnDisplay(const std::string& screenshotPath, bool compositor) {
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "dialog-demo: no display\n");
    return 77;
  }
  platform::gtk::GtkDesktop* gtk = desktop->Gtk();
  if (compositor) {
    const DWORD until = GetTickCount() + kLimitMs;
    while (!gtk->Composited() && GetTickCount() < until) gtk->WaitForEvents(100);
    if (!gtk->Composited()) {
      std::fprintf(stderr, "dialog-demo: no compositing manager came up\n");
      return 1;
    }
  }
  // The texts must come out as glyphs, not as boxes.
  for (const wchar_t* text : {L"彩妆问候", L"你的名字：", L"还没有问候。", L"你好，朋友！"}) {
    Gdiplus::Font font(L"MS Shell Dlg", 12);
    if (const int missing = Gdiplus::text::UnknownGlyphs(text, font)) {
      std::fprintf(stderr, "dialog-demo: %d characters of \"%s\" have no glyph\n", missing,
                   platform::WideToUtf8(text).c_str());
      return 1;
    }
  }
  RegisterDemoTemplate();
  CDemoDialog dlg;
  Run run;
  run.gtk = gtk;
  run.dlg = &dlg;
  run.shotPath = screenshotPath;
  // Counted from here, so a wait for the compositor takes nothing from the dialog's time.
  run.deadline = GetTickCount() + kLimitMs;
  g_run = &run;
  // Without a window the id passed in is ignored, and KillTimer needs the returned one.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
  const INT_PTR result = dlg.DoModal();
  KillTimer(nullptr, timer);
  // Cleared only after the timer is stopped, as Tick uses the pointer unchecked.
  g_run = nullptr;
  // A reason given by Tick is kept; otherwise the dialog must have ended with IDCANCEL after
  // exactly one greeting.
  if (run.failure.empty() && (result != IDCANCEL || dlg.greetings != 1))
    run.failure = "the dialog ended with " + std::to_string(result) + " after " + std::to_string(dlg.greetings) +
                  " greetings";
  std::printf("dialog-demo on the display: %s\n", run.failure.empty() ? "the dialog and its message box showed"
                                                                      : run.failure.c_str());
  return run.failure.empty() ? 0 : 1;
}

}  // namespace demo
