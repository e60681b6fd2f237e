// desktop-clicks OUTDIR
//
// The program in real windows on a display whose window manager moves them by its own means
// (xdotool asks it), and real pointer clicks and keys (through the X server) where the display
// shows the controls: the start-up wizard is moved, then a sample photo, a crop corner and the
// next buttons are clicked; the main window is moved, then the caption's restore button, a caption
// drag, "保存" (its dialog left with Escape), a feature tab, the zoom slider, "保存" again and the
// close box are used. Each click must do what the control under it does. A screenshot per step:
// OUTDIR/NN-step.png. Exits 77 without a display or xdotool.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CBarTop.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/program/ProgramServices.h"
#include "kalyra/program/ProgramSkin.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/core/Path.h"

namespace fs = std::filesystem;

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("desktop-clicks: %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Pointer and keys go to the display the user's devices are on: in a nested compositor that is
// the outer display, whose input the compositor passes on.
std::string Input() {
  const char* outer = std::getenv("KALYRA_INPUT_DISPLAY");
  return outer && *outer ? std::string("DISPLAY=") + outer + " xdotool" : std::string("xdotool");
}

// A copy of the program folder, removed at the end.
struct ProgramFolder {
  explicit ProgramFolder(const fs::path& runtime) {
    path = fs::temp_directory_path() / ("kalyra_desktop_clicks_" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    for (const auto& e : fs::directory_iterator(runtime))
      if (e.path().filename() != "kalyra") fs::copy(e.path(), path / e.path().filename(), fs::copy_options::recursive);
  }
  ~ProgramFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// Steps looked at from a timer, inside whatever loop runs (the wizard's, a dialog's, the main
// one); each returns true when done. A step that does not end within its time fails the run.
class Script {
 public:
  Script(platform::gtk::GtkDesktop& gtk, fs::path out) : gtk_(gtk), out_(std::move(out)) {}
  void Add(std::string name, std::function<bool()> step, int limitTicks = 300) {
    steps_.push_back(Step{std::move(name), std::move(step), limitTicks});
  }
  void Start() {
    current_ = this;
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      if (current_) current_->Tick();
    });
  }
  bool Done() const { return at_ >= steps_.size(); }
  int Ticks() const { return ticks_; }

  void Shot(const std::string& name) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", shot_++);
    const fs::path file = out_ / (prefix + name + ".png");
    // A nested compositor shows its windows on the outer display only.
    const char* outer = std::getenv("KALYRA_INPUT_DISPLAY");
    if (outer && *outer) Run(std::string("import -display ") + outer + " -window root '" + file.string() + "'");
    else gtk_.CaptureScreen().SavePng(file.wstring());
  }
  // Where the display shows a point of a window (client coordinates of any window of the kit):
  // the display's own position of the top-level window plus the point's place in it.
  POINT Shown(HWND w, POINT client) {
    const HWND top = GetAncestor(w, GA_ROOT);
    POINT p = client;
    ClientToScreen(w, &p);
    RECT kit{};
    GetWindowRect(top, &kit);
    const RECT real = gtk_.ShownRect(top);
    return POINT{real.left + p.x - kit.left, real.top + p.y - kit.top};
  }
  POINT ShownInWindow(HWND top, POINT windowPoint) {
    const RECT real = gtk_.ShownRect(top);
    return POINT{real.left + windowPoint.x, real.top + windowPoint.y};
  }
  void Click(POINT p) {
    Run(Input() + SyncPointer() + " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
        " sleep 0.15 click 1");
  }
  void Drag(POINT from, POINT to) {
    std::string c = Input() + SyncPointer() + " mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " sleep 0.15 mousedown 1";
    for (int k = 1; k <= 4; ++k)
      c += " sleep 0.05 mousemove " + std::to_string(from.x + (to.x - from.x) * k / 4) + " " +
           std::to_string(from.y + (to.y - from.y) * k / 4);
    c += " sleep 0.1 mouseup 1";
    Run(c);
  }
  // A press, a slow way with the hand's tremble at its end, a release: a window manager takes
  // the pointer a moment after the press and misses motions sent before.
  // True once the last slow drag has let the button go.
  bool DragOver() const { return fs::exists(out_ / ".drag-over"); }
  void SlowDrag(POINT from, POINT to) {
    fs::remove(out_ / ".drag-over");
    std::string c = Input() + SyncPointer() + " mousemove " + std::to_string(from.x) + " " +
                    std::to_string(from.y) + " sleep 0.2 mousedown 1 sleep 0.4";
    for (int k = 1; k <= 8; ++k)
      c += " mousemove " + std::to_string(from.x + (to.x - from.x) * k / 8) + " " +
           std::to_string(from.y + (to.y - from.y) * k / 8) + " sleep 0.08";
    for (int k = 0; k < 4; ++k)
      c += " mousemove " + std::to_string(to.x + 1) + " " + std::to_string(to.y) + " sleep 0.1 mousemove " +
           std::to_string(to.x) + " " + std::to_string(to.y) + " sleep 0.1";
    c += " mouseup 1";
    // In the background: the program must take the press while the pointer still moves.
    std::system(("(" + c + "; touch '" + (out_ / ".drag-over").string() + "') >/dev/null 2>&1 &").c_str());
  }
  // The window manager moves the window (not the program).
  bool MoveByWindowManager(HWND top, int x, int y) {
    const unsigned long id = gtk_.NativeId(top);
    return id && Run("xdotool windowmove " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  platform::gtk::GtkDesktop& Gtk() { return gtk_; }

 private:
  struct Step {
    std::string name;
    std::function<bool()> run;
    int limit;
  };
  void Tick() {
    if (running_ || Done()) return;
    running_ = true;
    Step& s = steps_[at_];
    const bool done = s.run();
    ++ticks_;
    if (done) {
      Check(true, s.name);
      ++at_;
      ticks_ = 0;
    } else if (ticks_ > s.limit) {
      Check(false, s.name);
      Shot("failed");
      at_ = steps_.size();
      // Ends whatever dialog loop the failed step was in, so that the run ends with its report.
      PostQuitMessage(1);
    }
    running_ = false;
  }
  // A nested compositor's X11 window takes the outer pointer's motions as steps from where it last
  // was, starting from wherever its pointer entered; it never leaves (the window fills the outer
  // screen), so both pointers are first pushed against the same corner, where the compositor
  // clamps its own, and from there move alike.
  std::string SyncPointer() {
    const char* outer = std::getenv("KALYRA_INPUT_DISPLAY");
    if (pointerSynced_ || !outer || !*outer) return "";
    pointerSynced_ = true;
    return " mousemove 0 0 sleep 0.1 mousemove 100000 100000 sleep 0.1 mousemove 0 0 sleep 0.1";
  }
  platform::gtk::GtkDesktop& gtk_;
  fs::path out_;
  bool pointerSynced_ = false;
  std::vector<Step> steps_;
  size_t at_ = 0;
  int ticks_ = 0, shot_ = 0;
  bool running_ = false;
  static inline Script* current_ = nullptr;
};

// The share of a window's client area, as the display shows it, that changed between two
// captures, leaving out what other windows (the dialogs on top) cover.
double ChangedShare(Script& s, const platform::headless::Image& before, const platform::headless::Image& after, HWND w,
                    const std::vector<HWND>& over) {
  CRect client;
  GetClientRect(w, &client);
  const POINT a = s.Shown(w, POINT{0, 0}), b = s.Shown(w, POINT{client.right, client.bottom});
  std::vector<RECT> covered;
  for (HWND o : over) covered.push_back(s.Gtk().ShownRect(o));
  long seen = 0, changed = 0;
  for (int y = std::max<int>(a.y, 0); y < std::min<int>({b.y, before.height, after.height}); ++y) {
    for (int x = std::max<int>(a.x, 0); x < std::min<int>({b.x, before.width, after.width}); ++x) {
      bool hidden = false;
      for (const RECT& r : covered) hidden |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (hidden) continue;
      ++seen;
      const COLORREF p = before.At(x, y), q = after.At(x, y);
      const int d = std::max({std::abs(GetRValue(p) - GetRValue(q)), std::abs(GetGValue(p) - GetGValue(q)),
                              std::abs(GetBValue(p) - GetBValue(q))});
      changed += d > 24;
    }
  }
  return seen ? static_cast<double>(changed) / seen : 0.0;
}

// Drawn in full on the screen (or as far as the screen shows it after a while).
bool Drawn(Script& s, HWND h) {
  return h && IsWindowVisible(h) && (platform::gtk::ShownFraction(s.Gtk().CaptureScreen(), h) > 0.999 || s.Ticks() > 30);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: desktop-clicks OUTDIR\n");
    return 2;
  }
  if (!Run("command -v xdotool")) {
    std::fprintf(stderr, "desktop-clicks: skipped: xdotool is not installed\n");
    return 77;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out);
  // Only this run's pictures.
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".png") fs::remove(e.path());
  auto display = platform::gtk::Desktop::Start();
  if (!display->Real()) {
    std::fprintf(stderr, "desktop-clicks: skipped: %s\n", display->NoDisplay().c_str());
    return 77;
  }
  ProgramFolder folder(DESKTOP_CLICKS_RUNTIME);
  platform::SetProgramFolderForTesting(platform::ProgramPath(folder.path.string()) + L"\\");
  theApp.instanceLockFolder = folder.path.string();
  ProgramContext context{skinImages, skinPens, CString()};
  ProgramServices services(context);
  theApp.frameServices = &services;
  theApp.context = &context;
  // Message boxes are answered yes (a face found by hand, a question over the wizard).
  AfxSetMessageBoxProvider([](HWND, const std::wstring&, const std::wstring&, UINT type) {
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  });

  Script s(*display->Gtk(), out);
  // In a nested compositor the compositor places the windows itself (from the start): nothing
  // asks it to move them, but the program must know where they are all the same.
  const char* outer = std::getenv("KALYRA_INPUT_DISPLAY");
  const bool wmMoves = !(outer && *outer);
  // The wizard as shown, whether or not the display has handed it the focus yet (a compositor may
  // map a new window without focusing it).
  auto wizard = [] {
    if (auto* a = dynamic_cast<CPopOutCZOpenFileNew*>(CWnd::FromHandle(GetActiveWindow()))) return a;
    CPopOutCZOpenFileNew* found = nullptr;
    EnumWindows([](HWND h, LPARAM out) -> BOOL {
      auto* w = dynamic_cast<CPopOutCZOpenFileNew*>(CWnd::FromHandle(h));
      if (w && IsWindowVisible(h)) *reinterpret_cast<CPopOutCZOpenFileNew**>(out) = w;
      return !w;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
  };
  CPopOutCZOpenFileNew* w = nullptr;
  auto onPage = [&](int page) {
    w = wizard();
    return w && w->page == page && Drawn(s, w->m_hWnd);
  };
  // ---- The start-up wizard, moved by the window manager, then clicked where it shows.
  POINT wizardTo{};
  s.Add("the wizard comes up", [&] { return onPage(ChoosePhoto); });
  s.Add("the window manager moves the wizard", [&] {
    if (!wmMoves) return true;
    if (s.Ticks() == 0) {
      s.Shot("wizard");
      RECT r{};
      GetWindowRect(w->m_hWnd, &r);
      wizardTo = POINT{r.left > 100 ? r.left - 90 : r.left + 90, r.top > 60 ? r.top - 50 : r.top + 50};
      Check(s.MoveByWindowManager(w->m_hWnd, wizardTo.x, wizardTo.y), "xdotool asks for the wizard's move");
    }
    const RECT real = s.Gtk().ShownRect(w->m_hWnd);
    return real.left == wizardTo.x && real.top == wizardTo.y;
  });
  s.Add("the wizard knows where it is", [&] {
    RECT kit{};
    GetWindowRect(w->m_hWnd, &kit);
    const RECT real = s.Gtk().ShownRect(w->m_hWnd);
    return EqualRect(&kit, &real) && (!wmMoves || (kit.left == wizardTo.x && kit.top == wizardTo.y));
  }, 50);
  s.Add("a click on the sample photo opens the crop page", [&] {
    // Under a compositor the first click on a window it has not focused may only focus it: a user
    // clicks again.
    if (s.Ticks() == 0 || s.Ticks() == 50) s.Click(s.Shown(w->m_hWnd, w->bigExampleRect.CenterPoint()));
    return onPage(CropAndRotate);
  }, 100);
  CRect cropBefore;
  s.Add("a crop corner dragged changes the crop frame", [&] {
    if (s.Ticks() == 0) {
      s.Shot("wizard-crop");
      cropBefore = w->cropRect;
      const POINT corner{w->photoAreaRect.left + w->cropRect.left, w->photoAreaRect.top + w->cropRect.top};
      const POINT from = s.Shown(w->m_hWnd, corner);
      s.Drag(from, POINT{from.x + 30, from.y + 30});
    }
    return w->cropRect.left > cropBefore.left && w->cropRect.top > cropBefore.top;
  }, 50);
  for (int page : {PositionFace, PhotoEffects, SkinSmoothing}) {
    s.Add("the next button opens page " + std::to_string(page), [&, page] {
      if (s.Ticks() == 0) {
        s.Shot("wizard-page-" + std::to_string(page - 1));
        s.Click(s.Shown(w->m_hWnd, w->nextButton.rect.CenterPoint()));
      }
      return onPage(page);
    }, 300);
  }
  s.Add("the finish button hands the photo to the main window", [&] {
    if (s.Ticks() == 0) s.Click(s.Shown(w->m_hWnd, w->finishButton.rect.CenterPoint()));
    return !wizard() && (GetActiveWindow() == nullptr || dynamic_cast<CMainFrame*>(CWnd::FromHandle(GetActiveWindow())));
  }, 300);
  s.Start();
  Check(theApp.InitInstance() != FALSE, "the program starts");
  auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (!frame || !frame->view) {
    Check(false, "the main window is there");
    return 1;
  }
  CBarLeft& bar = services.leftBar;
  COwnDrawSliderCtrl& slider = services.bottomBar.zoomSlider;
  const HWND main = frame->m_hWnd;

  // ---- The main window, moved by the window manager, then clicked where it shows.
  POINT mainTo{};
  s.Add("the main window shows the photo", [&] { return frame->view->workPhoto && Drawn(s, main) && s.Ticks() > 20; });
  s.Add("the window manager moves the main window", [&] {
    if (!wmMoves) return true;
    if (s.Ticks() == 0) {
      s.Shot("main");
      RECT r{};
      GetWindowRect(main, &r);
      mainTo = POINT{r.left - 50, r.top + 20};
      Check(s.MoveByWindowManager(main, mainTo.x, mainTo.y), "xdotool asks for the main window's move");
    }
    const RECT real = s.Gtk().ShownRect(main);
    return real.left == mainTo.x && real.top == mainTo.y;
  });
  s.Add("the main window knows where it is", [&] {
    RECT kit{};
    GetWindowRect(main, &kit);
    const RECT real = s.Gtk().ShownRect(main);
    if (s.Ticks() == 50)
      std::printf("desktop-clicks: the kit has %d,%d-%d,%d, the display %d,%d-%d,%d\n", int(kit.left), int(kit.top),
                  int(kit.right), int(kit.bottom), int(real.left), int(real.top), int(real.right), int(real.bottom));
    return EqualRect(&kit, &real) && (!wmMoves || (kit.left == mainTo.x && kit.top == mainTo.y));
  }, 50);
  // A window that fills the screen does not move: the caption's restore button first.
  s.Add("the caption's restore button gives the window its own size", [&] {
    if (!IsZoomed(main) && s.Ticks() == 0) return true;
    if (s.Ticks() == 0) s.Click(s.ShownInWindow(main, frame->sysRestoreButton.rect.CenterPoint()));
    RECT kit{};
    GetWindowRect(main, &kit);
    const RECT real = s.Gtk().ShownRect(main);
    return !IsZoomed(main) && EqualRect(&kit, &real);
  }, 100);
  RECT beforeDrag{};
  s.Add("a drag on the caption moves the main window", [&] {
    if (s.Ticks() == 0) {
      beforeDrag = s.Gtk().ShownRect(main);
      const POINT from = s.ShownInWindow(main, POINT{(beforeDrag.right - beforeDrag.left) / 4, 12});
      // Up, so that the bottom bar comes onto the screen.
      s.SlowDrag(from, POINT{from.x + 60, from.y - 20});
    }
    const RECT now = s.Gtk().ShownRect(main);
    RECT kit{};
    GetWindowRect(main, &kit);
    return s.DragOver() && now.left - beforeDrag.left >= 30 && now.top - beforeDrag.top <= -10 && EqualRect(&now, &kit);
  }, 100);
  HWND saveDialog = nullptr;
  s.Add("\"保存\" opens the save dialog", [&] {
    if (s.Ticks() == 0) {
      s.Shot("caption-drag");
      s.Click(s.ShownInWindow(main, frame->toolbarButtons[2].rect.CenterPoint()));
    }
    const HWND a = GetActiveWindow();
    if (a && a != main && IsWindowVisible(a) && Drawn(s, a)) saveDialog = a;
    return saveDialog != nullptr;
  }, 100);
  s.Add("Escape leaves the save dialog", [&] {
    if (s.Ticks() == 0) {
      s.Shot("save-dialog");
      Run(Input() + " key Escape");
    }
    return !IsWindow(saveDialog) || !IsWindowVisible(saveDialog);
  }, 50);
  const int tab = 3;
  s.Add("a click on a feature tab selects it", [&] {
    if (s.Ticks() == 0) {
      s.Shot("main-moved");
      s.Click(s.Shown(bar.m_hWnd, bar.window.tabButtons[tab].rect.CenterPoint()));
    }
    return bar.currentFeature == tab;
  }, 50);
  int zoomBefore = 0;
  s.Add("the zoom slider's knob follows a drag", [&] {
    if (s.Ticks() == 0) {
      s.Shot("tab");
      zoomBefore = slider.GetPos();
      const POINT from = s.Shown(slider.m_hWnd, slider.model.thumbRect.CenterPoint());
      s.Drag(from, POINT{from.x + (slider.model.orientation == 2 ? 0 : 40), from.y + (slider.model.orientation == 2 ? 40 : 0)});
    }
    return slider.GetPos() != zoomBefore;
  }, 50);
  // After a tab click and a slider drag the caption still takes clicks.
  HWND saveAgain = nullptr;
  s.Add("\"保存\" still opens the save dialog after the slider", [&] {
    if (s.Ticks() == 0) {
      s.Shot("slider");
      s.Click(s.ShownInWindow(main, frame->toolbarButtons[2].rect.CenterPoint()));
    }
    const HWND a = GetActiveWindow();
    if (a && a != main && IsWindowVisible(a) && Drawn(s, a)) saveAgain = a;
    return saveAgain != nullptr;
  }, 100);
  s.Add("Escape leaves the save dialog again", [&] {
    if (s.Ticks() == 0) Run(Input() + " key Escape");
    return !IsWindow(saveAgain) || !IsWindowVisible(saveAgain);
  }, 50);
  // ---- The photo behind a prompt stays as it was: makeup first, so that the prompts ask.
  // A nested compositor's screen is read from the outer display only: the pictures are looked at
  // there, the photo is compared on the plain display and under openbox.
  const HWND viewWindow = frame->view->m_hWnd;
  CChildDlgFullMakeup& presets = bar.panelSet.fullMakeupPanel;
  platform::headless::Image before;
  auto behindAsBefore = [&](const std::string& what, const std::vector<HWND>& over) {
    if (!wmMoves) return;
    const double share = ChangedShare(s, before, s.Gtk().CaptureScreen(), viewWindow, over);
    std::printf("desktop-clicks: %.4f of the photo's place changed behind %s\n", share, what.c_str());
    Check(share < 0.02, "the photo behind " + what + " stays as it was");
  };
  auto dialogUp = [&](HWND& dialog, HWND besides) {
    const HWND a = GetActiveWindow();
    if (a && a != main && a != besides && IsWindowVisible(a) && Drawn(s, a)) dialog = a;
    return dialog != nullptr;
  };
  // In the nested compositor a click right after a dialog closed may only give the main window
  // back its focus, so the prompts are opened where the window manager is X's own.
  HWND feedback = nullptr, effects = nullptr, effectsPrompt = nullptr;
  if (wmMoves) {
    s.Add("a preset puts makeup on the photo", [&] {
      if (s.Ticks() == 0) s.Click(s.Shown(bar.m_hWnd, bar.window.tabButtons[kTabFullMakeup].rect.CenterPoint()));
      if (s.Ticks() == 10) s.Click(s.Shown(presets.m_hWnd, presets.layout.slots[0].CenterPoint()));
      return s.Ticks() > 10 && services.HistoryHasRecords();
    }, 200);
    s.Add("\"意见反馈\" opens the feedback form", [&] {
      if (s.Ticks() == 0) {
        s.Shot("makeup");
        before = s.Gtk().CaptureScreen();
        s.Click(s.ShownInWindow(main, frame->toolbarButtons[3].rect.CenterPoint()));
      }
      return dialogUp(feedback, nullptr) && s.Ticks() > 10;
    }, 100);
    s.Add("Escape leaves the feedback form", [&] {
      if (s.Ticks() == 0) {
        s.Shot("feedback-form");
        behindAsBefore("the feedback form", {feedback});
        Run(Input() + " key Escape");
      }
      return !IsWindow(feedback) || !IsWindowVisible(feedback);
    }, 50);
    s.Add("\"照片特效\" opens the effects", [&] {
      if (s.Ticks() == 0) {
        CBarTop& top = services.topBar;
        s.Click(s.Shown(top.m_hWnd, top.buttons[static_cast<int>(TopBarTool::PhotoEffects)].rect.CenterPoint()));
      }
      return dialogUp(effects, nullptr) && s.Ticks() > 10;
    }, 100);
    s.Add("confirming an effect over makeup asks first", [&] {
      if (s.Ticks() == 0) {
        s.Shot("effects");
        before = s.Gtk().CaptureScreen();
        CRect ok;
        GetClientRect(GetDlgItem(effects, kCatalogueOk), &ok);
        s.Click(s.Shown(GetDlgItem(effects, kCatalogueOk), ok.CenterPoint()));
      }
      return dialogUp(effectsPrompt, effects) && s.Ticks() > 10;
    }, 100);
    s.Add("the prompt's cancel goes back to the effects", [&] {
      if (s.Ticks() == 0) {
        s.Shot("effects-prompt");
        behindAsBefore("the effects prompt", {effects, effectsPrompt});
        CRect r;
        GetClientRect(GetDlgItem(effectsPrompt, IDC_BESAVE_CANCEL), &r);
        s.Click(s.Shown(GetDlgItem(effectsPrompt, IDC_BESAVE_CANCEL), r.CenterPoint()));
      }
      return !IsWindow(effectsPrompt) && GetActiveWindow() == effects;
    }, 50);
    s.Add("the effects' cancel closes them", [&] {
      if (s.Ticks() == 0) {
        CRect r;
        GetClientRect(GetDlgItem(effects, kCatalogueCancel), &r);
        s.Click(s.Shown(GetDlgItem(effects, kCatalogueCancel), r.CenterPoint()));
      }
      return (!IsWindow(effects) || !IsWindowVisible(effects)) && GetActiveWindow() == main;
    }, 50);
  }
  bool closing = false;
  HWND closePrompt = nullptr;
  s.Add("the caption's close box closes the program (or asks first)", [&] {
    if (s.Ticks() == 0) {
      s.Shot("before-close");
      before = s.Gtk().CaptureScreen();
      closing = true;
      s.Click(s.ShownInWindow(main, frame->sysCloseButton.rect.CenterPoint()));
    }
    return !IsWindow(main) || (dialogUp(closePrompt, nullptr) && s.Ticks() > 10);
  }, 100);
  s.Add("Escape on the close prompt keeps the program", [&] {
    if (!IsWindow(main)) return true;
    if (s.Ticks() == 0) {
      s.Shot("close-prompt");
      behindAsBefore("the close prompt", {closePrompt});
      Run(Input() + " key Escape");
    }
    return GetActiveWindow() == main;
  }, 50);

  // The main loop, until the steps are done (or the window is gone).
  const DWORD until = GetTickCount() + 240000;
  while (!s.Done() && static_cast<int>(until - GetTickCount()) > 0 && IsWindow(main)) {
    platform::win::PumpPending();
    display->Gtk()->WaitForEvents(20);
  }
  // The program that closed without asking ends its loop (its timers with it).
  if (closing && !IsWindow(main) && !s.Done()) Check(true, "the close box closed the program");
  Check(s.Done() || (closing && !IsWindow(main)), "every step ran");
  if (IsWindow(main)) DestroyWindow(main);
  platform::win::PumpPending();
  theApp.frameServices = nullptr;
  theApp.context = nullptr;
  AfxSetMessageBoxProvider(nullptr);
  platform::SetProgramFolderForTesting(L"");
  return failures ? 1 : 0;
}
