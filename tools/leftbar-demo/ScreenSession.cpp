#include "ScreenSession.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include "DisplayRun.h"
#include "LeftBarDemo.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/core/CodePage.h"
#include "tools/common/ToolFace.h"

namespace leftbardemo {
namespace {
constexpr DWORD kLimitMs = 240000;  // every step under the sanitizers on a busy machine
constexpr int kSettleTicks = 6;      // 100 ms ticks between a step and its screenshot

struct Step {
  std::string name;
  std::function<void()> act;
  bool modal = false;  // act runs a dialog; the shot is taken while it shows, then it is closed
};

struct Run : framedemo::DisplayRun {
  platform::gtk::GtkDesktop* gtk = nullptr;
  std::vector<Step> steps;
  size_t step = 0;
  int waited = 0;
  bool acted = false;
  bool inModal = false;
  HWND dialog = nullptr;
};
Run* g_run = nullptr;

// A press and release at a point of a window's client area, as the pointer gives them.
void ClickAt(CWnd& wnd, CPoint p) {
  const LPARAM at = MAKELPARAM(p.x, p.y);
  wnd.SendMessage(WM_MOUSEMOVE, 0, at);
  wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  wnd.SendMessage(WM_LBUTTONUP, 0, at);
}

void Tick(HWND, UINT, UINT_PTR, DWORD) {
  Run& r = *g_run;
  if (r.done) return;
  const auto screen = r.gtk->CaptureScreen();
  if (GetTickCount() > r.deadline) {
    screen.SavePng(platform::Utf8ToWide(r.prefix + "-timeout.png"));
    if (r.inModal && r.dialog) ::PostMessage(r.dialog, WM_CLOSE, 0, 0);
    return r.Finish("step " + std::to_string(r.step) + " did not finish in time");
  }
  if (r.step >= r.steps.size()) return r.Finish("");
  // The frame first shows as it drew itself.
  if (r.step == 0 && !r.acted && platform::gtk::ShownFraction(screen, r.frame->m_hWnd) < 0.6) return;
  Step& s = r.steps[r.step];
  if (!r.acted) {
    r.acted = true;
    r.waited = 0;
    if (!s.modal) {
      if (s.act) s.act();
      return;
    }
    // The dialog's own loop runs the next ticks; they take the shot and close it.
    r.inModal = true;
    r.dialog = nullptr;
    s.act();
    r.inModal = false;
    r.acted = false;
    ++r.step;
    return;
  }
  if (++r.waited < kSettleTicks) return;
  if (r.inModal) {
    const HWND active = ::GetActiveWindow();
    if (!active || active == r.frame->m_hWnd) return;  // the dialog is not up yet
    if (r.dialog) return;  // closing
    r.dialog = active;
  }
  const std::string shot = r.prefix + "-" + s.name + ".png";
  if (screen.SavePng(platform::Utf8ToWide(shot))) r.shots.push_back(shot);
  if (r.inModal) {
    ::PostMessage(r.dialog, WM_CLOSE, 0, 0);
    return;
  }
  r.acted = false;
  ++r.step;
}

std::vector<Step> MakeSteps(BarServices& bars) {
  std::vector<Step> steps;
  CBarLeft& bar = bars.leftBar;
  steps.push_back({"start", nullptr});
  for (int tab = 0; tab < kFeatureTabCount; ++tab) {
    char name[32];
    std::snprintf(name, sizeof name, "tab-%02d", tab);
    steps.push_back({name, [&bar, tab] { ClickAt(bar, bar.window.tabButtons[tab].rect.CenterPoint()); }});
    if (tab == kTabFullMakeup) continue;
    // The first thumbnail of the panel's first page.
    std::snprintf(name, sizeof name, "tab-%02d-template", tab);
    steps.push_back({name, [&bar, tab] {
                       auto* panel = dynamic_cast<CFeaturePanel*>(bar.panelSet.panelWindows[tab]);
                       if (panel && panel->grid.Count() > 0) ClickAt(*panel, panel->grid.thumbnailRects[0].CenterPoint());
                     }});
  }
  // Where the screen leaves the bar short, the lowest tools scrolled into view.
  steps.push_back({"eye-shadow-scrolled", [&bar] {
                     ClickAt(bar, bar.window.tabButtons[kTabEyeShadow].rect.CenterPoint());
                     bar.ScrollTools(bar.window.scroll.Range());
                   }});
  steps.push_back({"brows-drawing-scrolled", [&bar] {
                     bar.ScrollTools(0);
                     ClickAt(bar, bar.window.tabButtons[kTabEyebrows].rect.CenterPoint());
                     bar.panelSet.eyebrowPanel.SelectTab(1);
                     bar.ScrollTools(bar.window.scroll.Range());
                   }});
  steps.push_back({"lips-liner", [&bar] {
                     bar.ScrollTools(0);
                     ClickAt(bar, bar.window.tabButtons[kTabLips].rect.CenterPoint());
                     ClickAt(bar, bar.window.lipSubTabs[1].rect.CenterPoint());
                   }});
  steps.push_back({"color-bar", [&bars] {
                     bars.colorBar.SetPalette(kTabLips, 0);
                     bars.colorBar.ShowBar(true);
                   }});
  steps.push_back({"save-dialog", [&bars] { bars.RunSaveDialog(); }, true});
  steps.push_back({"preset-manager", [&bar] { bar.ShowPresetManager(); }, true});
  return steps;
}
}  // namespace

int RunTabsOnDisplay(const std::filesystem::path& runtime, const std::string& prefix) {
  auto desktop = platform::gtk::Desktop::Start();
  if (!desktop->Real()) {
    std::fprintf(stderr, "leftbar-demo: no display\n");
    return 77;
  }
  framedemo::DemoFolder folder(runtime);
  // The panels' materials, the presets and the effect textures from the runtime.
  for (const char* name : {"Shangzhuang", "Imagesource"}) {
    std::error_code linked;
    if (std::filesystem::exists(runtime / name))
      std::filesystem::create_directory_symlink(runtime / name, folder.Path() / name, linked);
  }
  BarServices bars{ToolContext()};
  std::unique_ptr<CKalyraDoc> document;
  CMainFrame* frame = MakeBarFrame(bars, document, true);
  if (!frame) {
    std::fprintf(stderr, "leftbar-demo: the frame could not be made\n");
    return 1;
  }
  Run run;
  run.gtk = desktop->Gtk();
  run.frame = frame;
  run.steps = MakeSteps(bars);
  run.prefix = prefix;
  run.deadline = GetTickCount() + kLimitMs;
  g_run = &run;
  framedemo::RunTicks(run, Tick);
  g_run = nullptr;
  return framedemo::CloseDisplayRun(run, "leftbar-demo", "every step showed");
}

}  // namespace leftbardemo
