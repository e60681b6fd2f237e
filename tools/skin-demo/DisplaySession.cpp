/*
 * Shows the skinned dialog on a real desktop and judges from a screen capture whether its skin,
 * the mask and the tip are visible. RunOnDisplay makes the windows, publishes a Run through g_run
 * and blocks in DoModal. Meanwhile a 50 ms timer calls Tick, which waits for the dialog, raises
 * the tip, captures, checks and ends the dialog. The outcome comes back in Run's failure text,
 * where empty means success.
 */
#include "DisplaySession.h"

#include <cstdio>
#include <cstdlib>
#include "SkinDemo.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/core/CodePage.h"

namespace skindemo {
namespace {
constexpr DWORD kLimitMs = 60000;  // a slow machine under the sanitizers still shows a dialog by then

struct Run {
  platform::gtk::GtkDesktop* gtk = nullptr;
  CSkinDemoDialog* dlg = nullptr;
  CDemoMainWnd* mainWnd = nullptr;
  COwnDrawWnd* tip = nullptr;
  int step = 0;
  int waited = 0;
  std::string shotPath;
  DWORD deadline = 0;
  std::string failure;
  bool done = false;
};
// A timer callback gets no user pointer, so Tick reaches the Run on RunOnDisplay's stack through
// this.
Run* g_run = nullptr;

bool Near(COLORREF a, Gdiplus::Color b) {
  // Up to 6 levels off per channel still match: 100 against 106 does, 100 against 107 does not.
  return std::abs(GetRValue(a) - b.GetR()) <= 6 && std::abs(GetGValue(a) - b.GetG()) <= 6 &&
         std::abs(GetBValue(a) - b.GetB()) <= 6;
}

// Pixels of the caption strip, between the title and the close button, that show the middle caption
// piece (stretched sideways only, so each row has the colour of the piece's row).
int CaptionSkinPixels(const platform::headless::Image& screen, HWND dlg, int* counted) {
  const SkinImage piece = DemoSkin().pop_top_m;
  RECT w{};
  GetWindowRect(dlg, &w);
  int n = 0;
  *counted = 0;
  for (int y = 0; y < static_cast<int>(piece->GetHeight()); ++y) {
    Gdiplus::Color skin;
    piece->GetPixel(static_cast<INT>(piece->GetWidth() / 2), y, &skin);
    // counted grows with each pixel compared: a dialog 400 wide gives 240 per row.
    for (int x = w.left + 100; x < w.right - 60; ++x, ++*counted) n += Near(screen.At(x, w.top + y), skin);
  }
  return n;
}

void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Run& r = *g_run;
  const HWND dlg = r.dlg->m_hWnd;
  // The timer starts before DoModal creates the window, so early ticks find no handle.
  if (!dlg || r.done) return;
  if (GetTickCount() > r.deadline) {
    r.failure = "the screen did not show the dialog in time";
    r.done = true;
    r.dlg->EndDialog(IDABORT);
    return;
  }
  if (!IsWindowVisible(dlg)) return;
  if (r.step == 0) {
    const auto screen = r.gtk->CaptureScreen();
    // Not fully shown yet: the next tick tries again, until the deadline.
    if (platform::gtk::ShownFraction(screen, dlg) < 0.999) return;
    CRect sr;
    r.dlg->slider.GetWindowRect(&sr);
    r.tip->ShowTip(L"拖动滑块可以调整眼影的浓淡，松开后立即生效。", sr.right + 4, sr.top + sr.Height() / 2);
    r.step = 1;
    return;
  }
  // A few ticks for the tip to reach the screen.
  if (++r.waited < 6) return;
  const auto screen = r.gtk->CaptureScreen();
  // Saved before the checks, so a failing run leaves its picture too.
  screen.SavePng(platform::Utf8ToWide(r.shotPath));
  int counted = 0;
  // counted is filled before expected is worked out from it: 4800 compared pixels require 4560
  // matches.
  const int got = CaptionSkinPixels(screen, dlg, &counted), expected = counted * 95 / 100;
  if (got < expected)
    r.failure = "the caption strip shows " + std::to_string(got) + " skin pixels of " + std::to_string(expected);
  // The mask darkens the main window outside its hole.
  CRect m;
  r.mainWnd->GetWindowRect(&m);
  const COLORREF under = CDemoMainWnd::TileAt(40, 40), shown = screen.At(m.left + 40, m.top + 40);
  const int before = GetRValue(under) + GetGValue(under) + GetBValue(under);
  const int after = GetRValue(shown) + GetGValue(shown) + GetBValue(shown);
  // The brightness sum must at least halve: 600 may show as 300 at most. An earlier failure is
  // kept.
  if (r.failure.empty() && after * 2 > before) r.failure = "the mask does not dim the main window";
  // The tip's bubble is on the screen.
  CRect t;
  r.tip->GetWindowRect(&t);
  if (r.failure.empty() && screen.At(t.left + 40, t.bottom - 10) != RGB(255, 255, 255))
    r.failure = "the tip's bubble is not on the screen";
  r.done = true;
  r.dlg->EndDialog(IDCANCEL);
}
}  // namespace

int RunOnDisplay(const std::wstring& programFolder, const std::string& screenshotPath) {
  auto desktop = platform::gtk::Desktop::Start();
  // Test harnesses such as Automake's read 77 as skipped.
  if (!desktop->Real()) {
    std::fprintf(stderr, "skin-demo: no display\n");
    return 77;
  }
  LoadDemoSkins(programFolder);
  if (!DemoSkin().pop_top_m || DemoSkin().pop_top_m->GetWidth() == 0) {
    std::fprintf(stderr, "skin-demo: the dialog skin did not load\n");
    return 1;
  }
  RegisterSkinDemoTemplate();
  const SIZE screenSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  CDemoMainWnd mainWnd;
  mainWnd.CreateMain(CRect(0, 0, screenSize.cx, screenSize.cy - 40));
  COwnDrawWnd tip{DemoSkin()};
  COwnDrawWndMask mask;
  tip.CreatePopup(&mainWnd, 10, 10, 102030);
  mask.CreatePopup(&mainWnd, 10, 10, 102031);
  CSkinDemoDialog dlg(&mainWnd);
  dlg.mainWnd = &mainWnd;
  dlg.mask = &mask;
  Run run;
  run.gtk = desktop->Gtk();
  run.dlg = &dlg;
  run.mainWnd = &mainWnd;
  run.tip = &tip;
  run.shotPath = screenshotPath;
  run.deadline = GetTickCount() + kLimitMs;
  // Set before the timer starts and cleared after it is killed, since Tick dereferences it
  // unchecked.
  g_run = &run;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
  const INT_PTR result = dlg.DoModal();
  KillTimer(nullptr, timer);
  g_run = nullptr;
  tip.DestroyWindow();
  mask.DestroyWindow();
  mainWnd.DestroyWindow();
  // IDCANCEL is how Tick ends a finished check. A timeout keeps its own message although it ends
  // with IDABORT.
  if (run.failure.empty() && result != IDCANCEL) run.failure = "the dialog ended with " + std::to_string(result);
  std::printf("skin-demo on the display: %s\n", run.failure.empty() ? "the skinned dialog showed" : run.failure.c_str());
  return run.failure.empty() ? 0 : 1;
}

}  // namespace skindemo
