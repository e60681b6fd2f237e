// webtip-shot OUTPNG [RUNTIME]
//
// Opens the web-tip page on the real display over a program folder of its own (the runtime's
// skins, texts and fonts, and a "ZRWebTip" folder holding the consultant page as the tip page),
// waits until the web view shows the page and writes the screen to OUTPNG. Exit 77 without a
// display.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/effects/CPopoutDlgZRWebTip.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/GtkDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/common/ToolFace.h"

namespace fs = std::filesystem;

namespace {

// Builds a temporary program folder, opens the page modally and lets a 100 ms timer watch it from
// inside DoModal. Tick reaches the page and the desktop through g_run, waits until the page has
// been shown for a few ticks, saves the screen and ends the dialog. The outcome travels back in
// Run.failure, whose emptiness decides the exit status.
constexpr DWORD kLimitMs = 120000;  // the web view's first page is slow under the sanitizers

struct Run {
  platform::gtk::Desktop* desktop = nullptr;
  CPopoutDlgZRWebTip* page = nullptr;
  std::string out;
  DWORD deadline = 0;
  int settle = 0;
  // Starts non-empty, so a dialog that closes before Tick has saved a picture counts as failed.
  std::string failure = "not shown";
};
Run* g_run = nullptr;

void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Run& r = *g_run;
  // The timer starts before DoModal, so early ticks can find no windows yet.
  if (!r.page->GetSafeHwnd() || !r.page->pageView.GetSafeHwnd()) return;
  platform::gtk::PageState state;
  const bool known = r.desktop->Dialogs()->Page(r.page->pageView.browser.m_hWnd, &state);
  // Without web views there is no load state to wait for, so only the settling ticks below delay
  // the picture.
  const bool shown = platform::gtk::GtkDialogs::WebViewsAvailable() ? known && state.finished && state.shown : true;
  const auto screen = r.desktop->Gtk()->CaptureScreen();
  // After the deadline the screen is still saved, to show what was there, but the run counts as
  // failed.
  if (GetTickCount() > r.deadline) {
    screen.SavePng(platform::Utf8ToWide(r.out));
    r.failure = "the page did not show in time (" + state.address + ")";
    r.page->EndDialog(IDCANCEL);
    return;
  }
  // The short circuit counts only ticks with the page shown; the fourth goes on, about 300 ms
  // after the first.
  if (!shown || ++r.settle < 4) return;
  // A failed load is reported without writing a picture; an empty string means success.
  r.failure = state.failed ? "the page failed to load: " + state.address
                           : (screen.SavePng(platform::Utf8ToWide(r.out)) ? "" : "cannot write " + r.out);
  r.page->EndDialog(IDOK);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("usage: webtip-shot OUTPNG [RUNTIME]\n");
    return 0;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: webtip-shot OUTPNG [RUNTIME]\n");
    return 2;
  }
  const fs::path runtime = argc == 3 ? argv[2] : WEBTIP_SHOT_RUNTIME;
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "webtip-shot: no display\n");
    return 77;
  }
  // The process id keeps runs at the same time apart; remove_all clears leftovers under a reused
  // id.
  const fs::path folder = fs::temp_directory_path() / ("kalyra_webtip_shot_" + std::to_string(getpid()));
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder / "ZRWebTip");
  for (const char* name : {"SkinBag", "Res Folder", "Language", "fonts.conf"})
    if (fs::exists(runtime / name)) fs::create_symlink(runtime / name, folder / name, error);
  // The new base name matches the "consultant" given to SetPage below.
  fs::copy_file(runtime / "advertise" / "makeup_consultant.html", folder / "ZRWebTip" / "consultant.html", error);
  const std::wstring program = platform::ProgramPath(folder.string()) + L"\\";
  platform::SetProgramFolderForTesting(program);
  AppFolderPath = CString(program.c_str());
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");

  int status = 0;
  {
    // The inner scope destroys the page before skinImages.FreeAll releases the skins.
    CPopoutDlgZRWebTip page{ToolContext()};
    page.SetPage(L"Makeup consultant", L"consultant");
    Run run;
    run.desktop = desktop.get();
    run.page = &page;
    run.out = argv[1];
    run.deadline = GetTickCount() + kLimitMs;
    // Must be set before the timer starts and cleared only after KillTimer, because Tick
    // dereferences it unchecked.
    g_run = &run;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
    page.DoModal();
    KillTimer(nullptr, timer);
    g_run = nullptr;
    std::printf("webtip-shot: %s\n", run.failure.empty() ? ("wrote " + run.out).c_str() : run.failure.c_str());
    status = run.failure.empty() ? 0 : 1;
  }
  skinImages.FreeAll();
  platform::SetProgramFolderForTesting(L"");
  // Removes the symlinks themselves and doesn't follow them, so the runtime's files stay.
  fs::remove_all(folder, error);
  return status;
}
