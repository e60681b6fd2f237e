// program-session OUTDIR [PROJECT SAVED-VIEW.png FOLDER] [--display]
//
// The whole program started from a copy of the program folder with the program's own wiring, on
// the in-memory desktop with the fake clock, or with --display in real windows. Without PROJECT:
// the sample portrait is opened through the start-up wizard, a photo is taken with the camera
// button (KALYRA_CAMERA, a still picture unless set: GStreamer's pipeline on the display) and goes
// through the wizard, the portrait comes back through the open button, every feature is applied
// from its own panel, the history, compare, presets, photo effects and reshape are used by clicks
// and drags on their controls, the project and a JPEG are saved and the window is closed through
// the save prompt; the made-up photo is kept as OUTDIR/saved-view.png. Then the program is started
// again from the same folder (a new process, the PROJECT form), opens the project through the
// wizard and compares its view. A screenshot per step: OUTDIR/NN-step.png.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/CPopOutTipSave.h"
#include "kalyra/app/FramePrompts.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/app/PhotoSaving.h"
#include "kalyra/effects/CPopOutSeasonColorTest.h"
#include "kalyra/effects/CPopOutSuggestion.h"
#include "kalyra/effects/CPopoutSaveMakeupTip.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/intake/CPopOutPaiZhaoNew.h"
#include "kalyra/panels/CPopOutManageMakeUp.h"
#include "kalyra/program/ProgramServices.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/GtkDialogs.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ProgramHarness.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace fs = std::filesystem;
using Desk = platform::headless::HeadlessDesktop;

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("program-session: %s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

using tools::ProgramFolder;

// The made-up photo as the view shows it: the photo with the makeup over it.
std::unique_ptr<Gdiplus::Bitmap> MadeUp(CKalyraView& view) {
  return std::unique_ptr<Gdiplus::Bitmap>(RenderSnapshot(view.workPhoto.get(), view.makeupOverlay.get()));
}

// A fault of the program this session shows but that is not mended yet: said, not counted.
void Known(bool ok, const char* what) {
  std::printf("program-session: %s: %s\n", ok ? "ok" : "KNOWN FAULT", what);
}

struct Difference {
  long differing = -1, total = 0;  // -1: missing or of another size
  int largest = 0;
  double mean = 0;
};
Difference SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  Difference d;
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return d;
  d.differing = 0;
  double sum = 0;
  for (UINT y = 0; y < a->GetHeight(); ++y)
    for (UINT x = 0; x < a->GetWidth(); ++x) {
      Gdiplus::Color p, q;
      a->GetPixel(x, y, &p);
      b->GetPixel(x, y, &q);
      const int dr = std::abs(p.GetR() - q.GetR()), dg = std::abs(p.GetG() - q.GetG()), db = std::abs(p.GetB() - q.GetB());
      d.largest = std::max({d.largest, dr, dg, db});
      sum += dr + dg + db;
      d.differing += p.GetValue() != q.GetValue();
      ++d.total;
    }
  d.mean = d.total ? sum / (3.0 * d.total) : 0;
  return d;
}

// The pixels of AREA (screen) that the window DIALOG leaves uncovered, unchanged since BEFORE: what
// lies behind a dialog is drawn as it was (the photo neither re-zoomed nor stretched).
CRect ScreenRect(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  return r;
}

bool SameAround(const platform::headless::Image& before, const platform::headless::Image& now, CRect area,
                HWND dialog) {
  if (before.width != now.width || before.height != now.height) return false;
  CRect covered;
  ::GetWindowRect(dialog, &covered);
  area.IntersectRect(area, CRect(0, 0, now.width, now.height));
  long differing = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (!covered.PtInRect(CPoint(x, y)) && before.At(x, y) != now.At(x, y)) ++differing;
  if (differing) std::printf("program-session: %ld pixels beside the dialog changed\n", differing);
  return differing == 0;
}

// The desktop the session runs on: the in-memory one with its fake clock, or real windows on a
// display, where time is real and the steps wait for what they need to see.
class Session {
 public:
  Session(fs::path out, bool onDisplay) : out_(std::move(out)) {
    if (onDisplay) {
      display_ = platform::gtk::Desktop::Start();
      if (!display_->Real()) display_.reset();
      // Message boxes are answered as on the in-memory desktop, and kept to be reported.
      AfxSetMessageBoxProvider([this](HWND, const std::wstring& text, const std::wstring&, UINT type) {
        boxTexts_.push_back(text);
        return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
      });
    } else {
      desk_ = std::make_unique<Desk>(1280, 800, 40);
      dialogs_ = std::make_unique<platform::headless::ScriptedDialogs>();
      desk_->SetStarvationHandler([](const std::string& what) {
        std::fprintf(stderr, "program-session: a loop waited with nothing to do (%s)\n", what.c_str());
      });
    }
  }
  bool Ready() const { return desk_ || display_; }
  bool OnDisplay() const { return display_ != nullptr; }
  const std::vector<std::wstring>* Messages() const { return dialogs_ ? &dialogs_->messageBoxTexts : &boxTexts_; }
  ~Session() {
    if (display_) AfxSetMessageBoxProvider(nullptr);
  }

  void Shot(const std::string& name) {
    Pump();
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", shot_++);
    const fs::path path = out_ / (prefix + name + ".png");
    const bool saved = desk_ ? desk_->SaveScreenshot(path.wstring()) : display_->Gtk()->CaptureScreen().SavePng(path.wstring());
    if (!saved) Check(false, ("screenshot " + path.string()).c_str());
  }
  platform::headless::Image Screen() const { return desk_ ? desk_->Screen() : display_->Gtk()->CaptureScreen(); }
  void Pump() {
    platform::win::PumpPending();
    if (display_) {
      display_->Gtk()->Flush();
      // What is already waiting, not what keeps coming (timers, animations).
      for (int i = 0; i < 20 && display_->Gtk()->WaitForEvents(0); ++i) platform::win::PumpPending();
    }
  }
  // Lets timers and animations run for a while: the fake clock moves, or real time passes.
  void Settle(int ms = 2000) {
    if (desk_) {
      for (int t = 0; t < ms; t += 50) {
        desk_->Advance(50);
        desk_->Pump();
      }
      return;
    }
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (static_cast<int>(end - GetTickCount()) > 0) {
      platform::win::PumpPending();
      display_->Gtk()->WaitForEvents(10);
    }
    Pump();
  }
  // The pointer at a client point of a window: pressed, moved, released, clicked.
  void Press(CWnd& w, POINT client) { Mouse(w, client, WM_LBUTTONDOWN); }
  void Move(CWnd& w, POINT client, bool pressed) { Mouse(w, client, WM_MOUSEMOVE, pressed); }
  void Release(CWnd& w, POINT client) { Mouse(w, client, WM_LBUTTONUP); }
  void ClickIn(CWnd& w, POINT client, int settleMs = 600) {
    Mouse(w, client, WM_MOUSEMOVE);
    Mouse(w, client, WM_LBUTTONDOWN);
    Mouse(w, client, WM_LBUTTONUP);
    Settle(settleMs);
  }
  void ClickIn(HWND w, POINT client) { ClickIn(*CWnd::FromHandle(w), client); }
  void ClickItem(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    CRect r;
    GetClientRect(item, &r);
    Mouse(*CWnd::FromHandle(item), r.CenterPoint(), WM_MOUSEMOVE);
    Mouse(*CWnd::FromHandle(item), r.CenterPoint(), WM_LBUTTONDOWN);
    Mouse(*CWnd::FromHandle(item), r.CenterPoint(), WM_LBUTTONUP);
  }

  // Runs ACT inside the next modal loop, once its dialog is up (and, on a display, drawn).
  void Modal(std::function<void()> act) {
    if (desk_) {
      desk_->Script([act = std::move(act)] {
        act();
        // A dialog ended by the step: its loop wakes to see it instead of waiting for a next step.
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->PostMessage(WM_NULL, 0, 0);
      });
      return;
    }
    pending_ = [this, act = std::move(act)] {
      HWND top = GetActiveWindow();
      if (!top || !IsWindowVisible(top) || dynamic_cast<CMainFrame*>(CWnd::FromHandle(top))) return false;
      // Drawn in full, or as far as the screen shows it after a while (a dialog larger than the screen).
      if (platform::gtk::ShownFraction(display_->Gtk()->CaptureScreen(), top) < 0.999 && ++modalTicks_ < 30)
        return false;
      modalTicks_ = 0;
      act();
      return true;
    };
    StartTimer();
  }
  // Runs ACT on the dialog of type T that a click of another step opens over that step's dialog
  // (on a display the step waits until that dialog is active; on the in-memory desktop it is the
  // next step of the loop the click starts).
  template <class T>
  void ModalOf(std::function<void(T&)> act) {
    Modal([act = std::move(act)] {
      if (auto* dialog = dynamic_cast<T*>(CWnd::FromHandle(GetActiveWindow()))) act(*dialog);
    });
    if (display_)
      pending_ = [shown = std::move(pending_)] {
        auto* dialog = dynamic_cast<T*>(CWnd::FromHandle(GetActiveWindow()));
        return dialog && IsWindowVisible(dialog->m_hWnd) && shown();
      };
  }
  // A click on a dialog's control that may open a dialog of its own: on a display it is posted,
  // so that the step ends and the next one can answer the new dialog.
  void ClickItemOpening(HWND dialog, int id) {
    if (!display_) return ClickItem(dialog, id);
    HWND item = GetDlgItem(dialog, id);
    CRect r;
    GetClientRect(item, &r);
    const LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
    PostMessage(item, WM_MOUSEMOVE, 0, at);
    PostMessage(item, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(item, WM_LBUTTONUP, 0, at);
  }
  // Runs the open-photo wizard (the next modal loop) to its end: PATH through the file dialog,
  // the crop kept, the found face, no effect and no smoothing.
  void ScriptWizard(const fs::path& path, const std::string& shotPrefix = "") {
    StartWizard(path.wstring(), shotPrefix);
    if (desk_) {
      dialogs_->AnswerFile(wizardPath_);
      ScriptWizardSteps();
      return;
    }
    pending_ = [this] { return WizardTick(); };
    StartTimer();
  }
  // Takes a photo with the camera dialog (the next modal loop): the live picture, a burst, the
  // second shot picked and chosen; then the wizard the shot goes through, run to its end.
  void ScriptCamera() {
    cameraStage_ = cameraTicks_ = stageTicks_ = 0;
    cameraFailed_ = false;
    camera_ = nullptr;
    cameraWindow_ = nullptr;
    StartWizard(L"", "camera-");
    if (desk_) {
      // The camera's frames come in real time, the dialog's timers by the fake clock.
      desk_->Script([this] {
        for (int i = 0; i < 3000 && !CameraTick(); ++i) {
          usleep(5000);
          desk_->Advance(50);
          desk_->Pump();
        }
        if (!cameraFailed_) ScriptWizardSteps();
      });
      return;
    }
    pending_ = [this] {
      if (cameraStage_ < 3) return CameraTick() && cameraFailed_;
      // The dialog must end with the chosen shot.
      if (IsWindow(cameraWindow_) && IsWindowVisible(cameraWindow_) && ++stageTicks_ > 50) {
        Check(false, "camera: the dialog ends with the chosen shot");
        if (Messages() && !Messages()->empty())
          std::printf("program-session: message: %s\n", platform::WideToUtf8(Messages()->back()).c_str());
        cameraFailed_ = true;
        camera_->EndDialog(IDCANCEL);
        return true;
      }
      return WizardTick();
    };
    StartTimer();
  }
  bool CameraFailed() const { return cameraFailed_; }
  // A click on a window's caption (the main frame's toolbar), at a point in window coordinates.
  void ClickCaption(CWnd& w, POINT windowPoint) {
    CRect window;
    w.GetWindowRect(&window);
    const POINT at{window.left + windowPoint.x, window.top + windowPoint.y};
    if (desk_) {
      desk_->MoveTo(at.x, at.y);
      desk_->Press(at.x, at.y);
      desk_->Release(at.x, at.y);
      desk_->Advance(15);
    } else {
      const HWND h = w.m_hWnd;
      const LPARAM screen = MAKELPARAM(at.x, at.y);
      const WPARAM hit = static_cast<WPARAM>(SendMessage(h, WM_NCHITTEST, 0, screen));
      SendMessage(h, WM_NCMOUSEMOVE, hit, screen);
      SendMessage(h, WM_NCLBUTTONDOWN, hit, screen);
      if (IsWindow(h)) SendMessage(h, WM_NCLBUTTONUP, hit, screen);
    }
    Settle(600);
  }
  // Drags a slider's knob to VALUE (the nearest value a pointer position gives).
  void DragSlider(COwnDrawSliderCtrl& slider, int value) {
    const SliderModel& m = slider.model;
    const bool vertical = m.orientation == 2;
    const POINT from = m.thumbRect.CenterPoint();
    POINT to = from;
    int nearest = INT_MAX;
    for (int k = 0; k < (vertical ? m.height : m.width); ++k) {
      const CPoint q = vertical ? CPoint(from.x, k) : CPoint(k, from.y);
      const int off = std::abs(m.PosFromPoint(q) - value);
      if (off < nearest) {
        nearest = off;
        to = q;
      }
    }
    Mouse(slider, from, WM_MOUSEMOVE);
    Press(slider, from);
    for (int k = 1; k <= 4; ++k)
      Move(slider, POINT{from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4}, true);
    Release(slider, to);
    Settle(600);
  }
  // Types TEXT into an edit field as keys.
  void Type(CWnd& edit, const std::wstring& text) {
    edit.SetFocus();
    if (desk_) {
      desk_->Type(text);
    } else {
      for (wchar_t c : text) SendMessage(edit.m_hWnd, WM_CHAR, c, 1);
    }
    Pump();
  }

  int shot_ = 0;

 private:
  void Mouse(CWnd& w, POINT client, UINT message, bool pressed = false) {
    if (desk_) {
      POINT p = client;
      w.ClientToScreen(&p);
      if (message == WM_MOUSEMOVE) desk_->MoveTo(p.x, p.y);
      else if (message == WM_LBUTTONDOWN) desk_->Press(p.x, p.y);
      else desk_->Release(p.x, p.y);
      desk_->Advance(15);
      return;
    }
    const WPARAM keys = message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && pressed) ? MK_LBUTTON : 0;
    SendMessage(w.m_hWnd, message, keys, MAKELPARAM(client.x, client.y));
    Pump();
  }
  void StartWizard(const std::wstring& path, const std::string& shotPrefix) {
    wizardPath_ = path;
    wizardPrefix_ = shotPrefix;
    for (bool& b : pageShot_) b = false;
    wizardSeen_ = false;
    // A camera shot starts the wizard past its file page.
    chooserAnswered_ = path.empty();
  }
  void ScriptWizardSteps() {
    desk_->Script([this] {
      for (int i = 0; i < 3000 && !WizardTick(); ++i) {
        desk_->Pump();
        desk_->Advance(20);
      }
      desk_->Pump();
    });
  }
  // A click that leaves the loop alone (for steps run from inside a dialog's loop).
  void Tap(CWnd& w, POINT client) {
    Mouse(w, client, WM_MOUSEMOVE);
    Mouse(w, client, WM_LBUTTONDOWN);
    Mouse(w, client, WM_LBUTTONUP);
  }
  // One look at the camera dialog; true once a shot is chosen, or the camera has failed.
  bool CameraTick() {
    ++cameraTicks_;
    auto* cam = dynamic_cast<CPopOutPaiZhaoNew*>(CWnd::FromHandle(GetActiveWindow()));
    // A click on the shot picker (a window of its own) makes it the active one.
    if (cam) camera_ = cam, cameraWindow_ = cam->m_hWnd;
    else if (camera_ && IsWindow(cameraWindow_) && GetActiveWindow() == camera_->picker.m_hWnd) cam = camera_;
    const int limit = desk_ ? 2000 : 400;
    if (cameraTicks_ > limit || (cam && cam->openResult != kCaptureOk && cameraTicks_ > 10)) {
      Check(false, "camera: a shot taken and chosen");
      if (cam) {
        Shot("camera-failed");
        cam->EndDialog(IDCANCEL);
      }
      cameraFailed_ = true;
      cameraStage_ = 3;
      return true;
    }
    if (std::getenv("PROGRAM_SESSION_TRACE") && cameraTicks_ % 20 == 0)
      std::fprintf(stderr, "camera tick %d: stage %d, dialog %p, page %d, picker %d, taking %d\n", cameraTicks_, cameraStage_,
                   static_cast<void*>(cam), cam ? cam->page : -1, cam ? cam->picker.state : -9, cam ? cam->taking : -1);
    if (!cam || !IsWindowVisible(cam->m_hWnd)) return false;
    ++stageTicks_;
    if (cameraStage_ == 0) {
      // Live: the outlines follow the face in the camera's picture.
      bool outlines = false;
      for (const POINT& q : cam->picker.displayLandmarks) outlines = outlines || q.x >= 0;
      if ((!outlines || stageTicks_ < 15) && stageTicks_ < (desk_ ? 400 : 100)) return false;
      Check(outlines, "camera: the live outlines follow the face");
      Shot("camera-live");
      Tap(*cam, cam->takeButton.rect.CenterPoint());
    } else if (cameraStage_ == 1) {
      // The burst's four shots in the picker; the second one picked.
      if (cam->page != 1 || cam->picker.state != 1 || stageTicks_ < 3) return false;
      Shot("camera-burst");
      Tap(cam->picker, cam->picker.cells[1].CenterPoint());
    } else {
      if (cam->page != 2 || stageTicks_ < 3) return false;
      Check(cam->picker.selected == 1, "camera: the second shot picked");
      Shot("camera-picked");
      Tap(*cam, cam->chooseButton.rect.CenterPoint());
      // Wakes the dialog's loop, which ends now, before it waits for the wizard's steps.
      PostMessage(cam->m_hWnd, WM_NULL, 0, 0);
    }
    stageTicks_ = 0;
    return ++cameraStage_ == 3;
  }
  // One look at the wizard; true once it has ended.
  bool WizardTick() {
    if (std::getenv("PROGRAM_SESSION_TRACE"))
      std::fprintf(stderr, "tick: active %p shown %d\n", static_cast<void*>(GetActiveWindow()),
                   GetActiveWindow() && display_ ? static_cast<int>(100 * platform::gtk::ShownFraction(display_->Gtk()->CaptureScreen(), GetActiveWindow())) : -1);
    auto* w = dynamic_cast<CPopOutCZOpenFileNew*>(CWnd::FromHandle(GetActiveWindow()));
    wizardSeen_ = wizardSeen_ || w;
    if (display_ && !chooserAnswered_ && pageShot_[ChoosePhoto]) {
      // The file chooser of the display, answered when it shows.
      if (display_->Dialogs()->AnswerShownFileChooser(wizardPath_, [this] { Shot("wizard-file-chooser"); }))
        chooserAnswered_ = true;
      return false;
    }
    if (!w) {  // a question box over the wizard, or the wizard has ended
      HWND box = GetActiveWindow();
      CWnd* boxWnd = box ? CWnd::FromHandle(box) : nullptr;
      // The camera dialog ending before the wizard comes is no question.
      if (box && IsWindowVisible(box) && !dynamic_cast<CMainFrame*>(boxWnd) &&
          !dynamic_cast<CPopOutPaiZhaoNew*>(boxWnd)) {
        PostMessage(box, WM_COMMAND, IDYES, 0);
        return false;
      }
      return wizardSeen_;
    }
    if (w->page < 0 || w->page >= 5 || pageShot_[w->page] || !IsWindowVisible(w->m_hWnd)) return false;
    // Drawn in full, or as far as the screen shows it after a while.
    if (display_ && platform::gtk::ShownFraction(display_->Gtk()->CaptureScreen(), w->m_hWnd) < 0.999 && ++modalTicks_ < 30)
      return false;
    modalTicks_ = 0;
    pageShot_[w->page] = true;
    const char* names[5] = {"wizard-choose-photo", "wizard-crop", "wizard-face", "wizard-effects", "wizard-smoothing"};
    Shot(wizardPrefix_ + names[w->page]);
    const POINT p = w->page == ChoosePhoto     ? w->openPictureRect.CenterPoint()
                    : w->page == SkinSmoothing ? w->finishButton.rect.CenterPoint()
                                               : w->nextButton.rect.CenterPoint();
    PostMessage(w->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    PostMessage(w->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessage(w->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    return false;
  }
  // On a display the pending step is looked at from a timer, inside whatever loop runs.
  void StartTimer() {
    current_ = this;
    if (!timer_) timer_ = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      Session* s = current_;
      if (!s || !s->pending_ || s->running_) return;
      s->running_ = true;
      // A step may hand over to the next one (ModalOf) while it runs.
      std::function<bool()> step = std::move(s->pending_);
      s->pending_ = nullptr;
      const bool done = step();
      s->running_ = false;
      if (!done && !s->pending_) s->pending_ = std::move(step);
    });
  }

  fs::path out_;
  std::unique_ptr<platform::gtk::Desktop> display_;
  std::unique_ptr<Desk> desk_;
  std::unique_ptr<platform::headless::ScriptedDialogs> dialogs_;
  std::vector<std::wstring> boxTexts_;
  std::function<bool()> pending_;
  bool running_ = false;
  int modalTicks_ = 0;
  UINT_PTR timer_ = 0;
  static inline Session* current_ = nullptr;
  std::wstring wizardPath_;
  std::string wizardPrefix_;
  bool pageShot_[5] = {};
  bool wizardSeen_ = false;
  bool chooserAnswered_ = false;
  int cameraStage_ = 0, cameraTicks_ = 0, stageTicks_ = 0;
  CPopOutPaiZhaoNew* camera_ = nullptr;
  HWND cameraWindow_ = nullptr;
  bool cameraFailed_ = false;
};

// The program as main.cpp starts it, from a copy of the program folder.
struct Program {
  // The first run's lock is still held while the second one runs.
  Program(const fs::path& runtime, const fs::path& out, bool onDisplay, const fs::path& reuse = {})
      : folder(runtime, reuse), session(out, onDisplay), wiring(folder.path, reuse.empty() ? folder.path : out) {}
  CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

  ProgramFolder folder;
  Session session;
  tools::ProgramWiring wiring;
  ProgramServices& services = wiring.services;
};

size_t Records(ProgramServices& s) { return s.rightBar.recordList.history.visibleRecords.size(); }

// Selects a feature's tab with a click on it, then clicks item `slot` of its panel's grid.
void ApplyFromPanel(Program& p, int tab, CFeaturePanel& panel, int slot, const char* what) {
  CBarLeft& bar = p.services.leftBar;
  p.session.ClickIn(bar, bar.window.tabButtons[tab].rect.CenterPoint());
  p.session.Settle(600);
  const size_t before = Records(p.services);
  p.session.ClickIn(panel, panel.grid.thumbnailRects[slot].CenterPoint());
  p.session.Settle(600);
  Check(bar.currentFeature == tab && panel.IsWindowVisible(), (std::string(what) + ": its panel is shown").c_str());
  Check(Records(p.services) > before, (std::string(what) + ": applied into the history").c_str());
  p.session.Shot(what);
}

int FirstRun(const fs::path& runtime, const fs::path& out, const fs::path& self, bool onDisplay) {
  // The screenshots of an earlier session would mix with this one's.
  for (const auto& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".png" && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
        std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-')
      fs::remove(e.path());
  }
  Program p(runtime, out, onDisplay);
  if (!p.session.Ready()) return 77;
  Session& s = p.session;
  // PROGRAM_SESSION_PORTRAIT names another portrait (a large one, for the memory figure).
  const char* other = std::getenv("PROGRAM_SESSION_PORTRAIT");
  const fs::path portrait = other ? fs::absolute(other) : p.folder.path / "Default Pic" / "model-1.jpg";
  // The camera plays another sample portrait (GStreamer's still-image pipeline on the display),
  // unless KALYRA_CAMERA names a source already.
  fs::path cameraPicture = p.folder.path / "Default Pic" / "model-2.jpg";
  if (!fs::exists(cameraPicture)) cameraPicture = portrait;
  setenv("KALYRA_CAMERA", ((onDisplay ? "gst-still:" : "still:") + cameraPicture.string()).c_str(), 0);
  // ---- Start-up: the wizard opens the sample portrait.
  s.ScriptWizard(portrait);
  Check(theApp.InitInstance() != FALSE, "the program starts");
  CMainFrame* frame = p.Frame();
  if (!frame || !frame->view) return 1;
  CKalyraView& view = *frame->view;
  s.Settle();
  s.Shot("started-with-portrait");
  // Filling the screen, as the bottom bar's undo and redo lie under its zoom slider in the window's
  // first size.
  CRect first, filled;
  frame->GetWindowRect(&first);
  // The view may still be zooming to the face: the framing it comes to rest at.
  auto steady = [&] {
    CRect last;
    for (int i = 0; i < 40 && !(last == view.displayRect); ++i) {
      last = view.displayRect;
      s.Settle(300);
    }
  };
  steady();
  const CRect framed = view.displayRect;
  s.ClickCaption(*frame, frame->sysMaximizeButton.rect.CenterPoint());
  s.Settle();
  frame->GetWindowRect(&filled);
  Check(filled.Width() * filled.Height() > first.Width() * first.Height(), "the caption's button fills the screen");
  s.Shot("maximized");
  // Restored, the face is framed as before; at its smallest the window still shows every bar and
  // its caption's buttons. Then filling the screen again.
  {
    s.ClickCaption(*frame, frame->sysRestoreButton.rect.CenterPoint());
    s.Settle();
    steady();
    CRect restored;
    frame->GetWindowRect(&restored);
    Check(restored == first, "the caption's button restores the window");
    if (!(view.displayRect == framed))
      std::printf("program-session: framed at %d,%d-%d,%d before, at %d,%d-%d,%d after\n", framed.left,
                  framed.top, framed.right, framed.bottom, view.displayRect.left, view.displayRect.top,
                  view.displayRect.right, view.displayRect.bottom);
    Check(view.displayRect == framed, "after a maximise and a restore the face is framed as before");
    s.Shot("restored");
    MINMAXINFO mmi{};
    frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    frame->SetWindowPos(nullptr, 0, 0, mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y, SWP_NOMOVE | SWP_NOZORDER);
    s.Settle();
    CRect client, window;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    frame->GetWindowRect(&window);
    bool inside = true;
    for (HWND c = ::GetWindow(frame->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      CRect r;
      ::GetWindowRect(c, &r);
      CRect in;
      in.IntersectRect(r, client);
      if (::IsWindowVisible(c) && !r.IsRectEmpty() && !(in == r)) {
        std::printf("program-session: cut off at the smallest size: a child at %d,%d-%d,%d of %d,%d-%d,%d\n",
                    r.left, r.top, r.right, r.bottom, client.left, client.top, client.right, client.bottom);
        inside = false;
      }
    }
    Check(inside && frame->sysCloseButton.rect.right <= window.Width(),
          "at its smallest the window shows every bar and its caption's buttons");
    s.Shot("smallest");
    s.ClickCaption(*frame, frame->sysMaximizeButton.rect.CenterPoint());
    s.Settle();
  }
  Check(view.workPhoto && view.loadedPhoto, "the portrait is in the view");
  ProgramServices& bars = p.services;
  CBarLeft& bar = bars.leftBar;
  if (s.OnDisplay()) {
    // The consultant page in the right bar's web pane: text on white.
    CRect pane;
    bars.rightBar.consultantPane.GetWindowRect(&pane);
    const platform::headless::Image screen = s.Screen();
    long inked = 0;
    for (int y = pane.top; y < pane.bottom; ++y)
      for (int x = pane.left; x < pane.right; ++x) inked += screen.At(x, y) != RGB(255, 255, 255);
    Check(bars.rightBar.consultantPane.IsWindowVisible() && inked * 50 > pane.Width() * pane.Height(),
          "the web pane shows the consultant page");
  }

  // ---- A photo from the camera (the frame's camera button), through the wizard.
  {
    std::unique_ptr<Gdiplus::Bitmap> portraitPhoto(CloneWholeBitmap(view.workPhoto));
    s.ScriptCamera();
    s.ClickCaption(*frame, frame->toolbarButtons[1].rect.CenterPoint());
    s.Settle();
    const Difference shot = SamePixels(view.workPhoto.get(), portraitPhoto.get());
    Check(!s.CameraFailed() && shot.differing != 0, "camera: its shot is the view's photo");
    s.Shot("camera-photo");
    // Back to the portrait with the frame's open button.
    s.ScriptWizard(portrait, "open-");
    s.ClickCaption(*frame, frame->toolbarButtons[0].rect.CenterPoint());
    s.Settle();
    Check(SamePixels(view.workPhoto.get(), portraitPhoto.get()).differing == 0,
          "the open button brings the portrait back");
    s.Shot("portrait-again");
  }

  // ---- The suggestion form from the frame's button: an opinion typed and sent.
  {
    bool shown = false;
    s.Modal([&] {
      auto* form = dynamic_cast<CPopOutSuggestion*>(CWnd::FromHandle(GetActiveWindow()));
      if (!form) return;
      shown = true;
      s.Type(form->opinionEdit, L"Softer colours, please");
      s.Shot("suggestion-form");
      s.ClickItem(form->m_hWnd, IDC_SUGGESTION_OK);
    });
    s.ClickCaption(*frame, frame->toolbarButtons[3].rect.CenterPoint());
    Check(shown && !dynamic_cast<CPopOutSuggestion*>(CWnd::FromHandle(GetActiveWindow())),
          "the suggestion form takes an opinion and closes");
  }

  // ---- Every feature from its own panel.
  ApplyFromPanel(p, kTabFoundation, bar.panelSet.stylePanel, 1, "foundation");
  {
    s.ClickIn(bar, bar.window.foundationSubTabs[1].rect.CenterPoint());
    const size_t before = Records(bars);
    s.ClickIn(bar.panelSet.stylePanel, bar.panelSet.stylePanel.grid.thumbnailRects[2].CenterPoint());  // the cheek area
    s.Settle(600);
    Check(Records(bars) > before, "powder: applied into the history");
    s.Shot("powder");
  }
  ApplyFromPanel(p, kTabBlush, bar.panelSet.blushPanel, 1, "blush");
  ApplyFromPanel(p, kTabLips, bar.panelSet.lipsPanel, 1, "lips");
  {
    CChildDlgMouth& lips = bar.panelSet.lipsPanel;
    s.DragSlider(lips.pearlSlider, 80);
    Check(lips.pearlSlider.GetPos() == 80, "lips: the gloss slider dragged");
    s.Shot("lips-gloss");
  }
  ApplyFromPanel(p, kTabEyebrows, bar.panelSet.eyebrowPanel, 1, "brows");
  ApplyFromPanel(p, kTabEyeShadow, bar.panelSet.eyeShadowPanel, 1, "eye-shadow");
  ApplyFromPanel(p, kTabEyeliner, bar.panelSet.eyelinerPanel, 1, "eyeliner");
  ApplyFromPanel(p, kTabEyelashes, bar.panelSet.eyelashPanel, 1, "lashes");
  ApplyFromPanel(p, kTabPupils, bar.panelSet.stylePanel, 1, "lenses");
  {
    // Double eyelid: the drawing switch, then five points along each upper lid.
    s.ClickIn(bar, bar.window.tabButtons[kTabDoubleEyelid].rect.CenterPoint());
    s.Settle(1200);
    CChildDlgShuangYanPi& eyelid = bar.panelSet.eyelidPanel;
    s.ClickIn(eyelid, eyelid.drawButton.rect.CenterPoint());
    const CRect& d = view.displayRect;
    const int w = static_cast<int>(view.workPhoto->GetWidth()), h = static_cast<int>(view.workPhoto->GetHeight());
    for (int first : {control::kLeftEye, control::kRightEye}) {
      const POINT* e = &view.controlPoints[first];
      const int lid = std::max(4, static_cast<int>(e[control::kEyeLowerLid].y - e[control::kEyeUpperLid].y));
      const int order[5] = {0, 7, 6, 5, 4};
      for (int k = 0; k < 5; ++k) {
        POINT q = e[order[k]];
        q.y -= (k == 0 || k == 4) ? lid * 3 / 10 : lid * 2 / 5;
        q.x += k == 0 ? lid / 3 : k == 4 ? -lid / 3 : 0;
        s.ClickIn(view, POINT{d.left + (2 * q.x + 1) * d.Width() / (2 * w), d.top + (2 * q.y + 1) * d.Height() / (2 * h)},
                  150);
      }
    }
    Check(view.eyelidLayer[0] && view.eyelidLayer[1], "double eyelids: both creases drawn");
    s.Shot("double-eyelids");
  }
  {
    // Hair dye: the dye brush over the crown in a palette colour, kept.
    s.ClickIn(bar, bar.window.tabButtons[kTabHairDye].rect.CenterPoint());
    s.Settle(1200);
    CChildDlgFaXing& hair = bar.panelSet.hairPanel;
    s.ClickIn(hair, hair.dyeBrushButton.rect.CenterPoint());
    s.DragSlider(hair.brushSizeSlider, 10);
    Check(hair.brushSizeSlider.GetPos() == 10, "hair dye: the brush size slider dragged");
    {
      // A colour from the colour bar's palette.
      CBarColor& colors = bars.colorBar;
      const Gdiplus::Rect& swatch = colors.swatchRects.at(std::min<size_t>(15, colors.swatchRects.size() - 1));
      s.ClickIn(colors, POINT{swatch.X + swatch.Width / 2, swatch.Y + swatch.Height / 2});
    }
    const CRect& d = view.displayRect;
    const int w = static_cast<int>(view.workPhoto->GetWidth()), h = static_cast<int>(view.workPhoto->GetHeight());
    const RECT face{view.faceRect[0], view.faceRect[1], view.faceRect[0] + view.faceRect[2],
                    view.faceRect[1] + view.faceRect[3]};
    auto at = [&](int x, int y) { return POINT{d.left + x * d.Width() / w, d.top + y * d.Height() / h}; };
    // Across the top of the head, above the face box.
    const int y = std::max(4, static_cast<int>(face.top) - (face.bottom - face.top) / 8);
    const POINT a = at(face.left + (face.right - face.left) / 4, y), b = at(face.right - (face.right - face.left) / 4, y);
    s.Move(view, a, false);
    s.Press(view, a);
    for (int k = 1; k <= 16; ++k) s.Move(view, POINT{a.x + (b.x - a.x) * k / 16, a.y}, true);
    s.Release(view, b);
    s.Settle(600);
    s.ClickIn(hair, hair.saveButton.rect.CenterPoint());
    Check(!view.hairPaint.committedLayers.empty(), "hair dye: a kept dye layer");
    s.Shot("hair-dye");
  }

  // ---- Undo and redo with the bottom bar's buttons.
  {
    CBarBottom& bottom = bars.bottomBar;
    const size_t before = Records(bars);
    s.ClickIn(bottom, bottom.buttons[static_cast<int>(BottomBarAction::Undo)].rect.CenterPoint());
    s.Shot("undo");
    const size_t undone = Records(bars);
    s.ClickIn(bottom, bottom.buttons[static_cast<int>(BottomBarAction::Redo)].rect.CenterPoint());
    s.Shot("redo");
    std::printf("program-session: history records %zu, after undo %zu, after redo %zu\n", before, undone, Records(bars));
    // A left and right pair goes and comes back as one step.
    Check(undone < before && before - undone <= 2 && Records(bars) == before,
          "undo takes the newest step away, redo gives it back");
  }
  // ---- A strength in the history.
  {
    CChildDlgRecord& records = bars.rightBar.recordList;
    s.ClickIn(bars.rightBar, bars.rightBar.tabs[0].rect.CenterPoint());
    const int first = records.history.HitRange().first;
    s.ClickIn(records, records.history.rows.at(static_cast<size_t>(first)).nameRect.CenterPoint());
    Check(records.history.selectedRecord == first && records.strengthSlider.IsWindowVisible(),
          "history: a record opened with its strength slider");
    s.DragSlider(records.strengthSlider, 40);
    Check(records.history.visibleRecords.at(static_cast<size_t>(first))->strength == 40,
          "history: the record's strength dragged to 40");
    s.Shot("history-strength");
  }
  // ---- Before and after.
  {
    CBarBottom& bottom = bars.bottomBar;
    const POINT compare = bottom.buttons[static_cast<int>(BottomBarAction::CompareBeforeAfter)].rect.CenterPoint();
    s.ClickIn(bottom, compare);
    Check(view.editMode == EditMode::Compare, "compare: the view shows before and after");
    s.Shot("compare");
    s.ClickIn(bottom, compare);
    Check(view.editMode != EditMode::Compare, "compare: back to the made-up photo");
  }
  // ---- A photo effect and a reshape from the top bar's tools.
  {
    CBarTop& top = bars.topBar;
    std::unique_ptr<Gdiplus::Bitmap> before(CloneWholeBitmap(view.workPhoto));
    bool effectAsked = false, penShown = false, penPainted = false;
    s.Modal([&] {
      // The first tab's third effect, then OK.
      CPopOutJiaoSe& fx = bars.photoEffects;
      s.ClickIn(fx, fx.layout.tabRects[0].CenterPoint());
      s.ClickIn(fx, fx.layout.cellRects[2].CenterPoint());
      s.Shot("photo-effect");
      // The colour pen: its tool, a red swatch, a stroke across the middle of the picture.
      const CRect& tools = fx.layout.toolColumnRect;
      s.ClickIn(fx, POINT{tools.left + fx.layout.toolRects[0].CenterPoint().x,
                          tools.top + fx.layout.toolRects[0].CenterPoint().y});
      penShown = fx.penPanel.m_hWnd && fx.penPanel.IsWindowVisible();
      if (penShown) s.ClickIn(fx.penPanel, fx.penPanel.swatchRects[2].CenterPoint());
      std::unique_ptr<Gdiplus::Bitmap> unpainted(CloneWholeBitmap(fx.resultBitmap));
      // A stroke across the picture where the user sees it: the zoomed picture reaches beyond the
      // preview, and the pen panel lies over the preview's lower part.
      const CRect& preview = fx.layout.previewRect;
      CRect seen = fx.displayRect;
      seen.OffsetRect(preview.left, preview.top);
      seen.IntersectRect(seen, preview);
      CRect panel;
      fx.penPanel.GetWindowRect(&panel);
      fx.ScreenToClient(&panel);
      const int bottom = std::min(seen.bottom, static_cast<LONG>(panel.top));
      const POINT from{seen.left + seen.Width() / 4, seen.top + (bottom - seen.top) / 3};
      const POINT to{seen.right - seen.Width() / 4, from.y};
      s.Move(fx, from, false);
      s.Press(fx, from);
      for (int k = 1; k <= 12; ++k) s.Move(fx, POINT{from.x + (to.x - from.x) * k / 12, from.y}, true);
      s.Release(fx, to);
      s.Settle(300);
      // Red under the middle of the stroke, in the photo's own pixels; the photo's corner untouched.
      const int w = static_cast<int>(fx.resultBitmap->GetWidth()), h = static_cast<int>(fx.resultBitmap->GetHeight());
      const CPoint mid = photofx::PreviewToPhotoPoint(
          CPoint((from.x + to.x) / 2 - preview.left, from.y - preview.top), fx.displayRect, w, h);
      Gdiplus::Color painted, under, corner, cornerBefore;
      fx.resultBitmap->GetPixel(mid.x, mid.y, &painted);
      unpainted->GetPixel(mid.x, mid.y, &under);
      fx.resultBitmap->GetPixel(0, 0, &corner);
      unpainted->GetPixel(0, 0, &cornerBefore);
      penPainted = fx.penPanel.penColor == fx.penPanel.swatchColors[2] && mid.x >= 0 && mid.x < w && mid.y >= 0 &&
                   mid.y < h && painted.GetR() - painted.GetG() > under.GetR() - under.GetG() + 40 &&
                   corner.GetValue() == cornerBefore.GetValue();
      s.Shot("colour-pen");
      // The effect takes the makeup into the photo: asked first, and answered "go on unsaved".
      s.ModalOf<CDlgBeSave>([&](CDlgBeSave& prompt) {
        effectAsked = true;
        s.Shot("photo-effect-prompt");
        s.ClickItem(prompt.m_hWnd, IDC_BESAVE_NO);
      });
      s.ClickItemOpening(fx.m_hWnd, kCatalogueOk);
    });
    s.ClickIn(top, top.buttons[static_cast<int>(TopBarTool::PhotoEffects)].rect.CenterPoint());
    Check(effectAsked, "photo effect: asked before the makeup goes into the photo");
    Check(penShown, "colour pen: its panel shown from the tool column");
    Check(penPainted, "colour pen: a red stroke painted on the picture");
    Check(SamePixels(view.workPhoto.get(), before.get()).differing > 0, "photo effect: the view's photo changed");
    s.Shot("photo-effect-applied");
    before.reset(CloneWholeBitmap(view.workPhoto));
    s.Modal([&] {
      // The first slider dragged up, then Apply.
      CPopOutReshape& r = bars.reshape;
      s.DragSlider(r.sliders[0], r.sliders[0].GetPos() + 20);
      s.Shot("reshape");
      s.ClickItem(r.m_hWnd, IDC_RESHAPE_APPLY);
    });
    s.ClickIn(top, top.buttons[static_cast<int>(TopBarTool::Reshape)].rect.CenterPoint());
    Check(SamePixels(view.workPhoto.get(), before.get()).differing > 0, "reshape: the view's photo changed");
    s.Shot("reshape-applied");
  }
  // ---- The season colour test from the top bar: seven answers, the season, closed.
  {
    CBarTop& top = bars.topBar;
    bool finished = false;
    s.Modal([&] {
      auto* test = dynamic_cast<CPopOutSeasonColorTest*>(CWnd::FromHandle(GetActiveWindow()));
      if (!test) return;
      s.Shot("season-test");
      for (int q = 0; q < 7 && !test->quiz.OnResultPage(); ++q) s.ClickIn(*test, test->answerRects[q % 4].CenterPoint(), 200);
      finished = test->quiz.OnResultPage() && test->resultPicture != nullptr;
      s.Shot("season-test-result");
      s.ClickCaption(*test, test->closeButton.rect.CenterPoint());
    });
    s.ClickIn(top, top.buttons[static_cast<int>(TopBarTool::SeasonColorTest)].rect.CenterPoint());
    Check(finished, "season test: seven answers give a season and its picture");
    Check(!dynamic_cast<CPopOutSeasonColorTest*>(CWnd::FromHandle(GetActiveWindow())),
          "season test: closed with its close button");
  }
  // ---- A built-in preset from the full-makeup panel.
  {
    s.ClickIn(bar, bar.window.tabButtons[kTabFullMakeup].rect.CenterPoint());
    s.Settle(3000);
    // The first preset's picture, away from its tip icon; a preset still rendering takes no click.
    CChildDlgFullMakeup& presets = bar.panelSet.fullMakeupPanel;
    const CRect& slot = presets.layout.slots[0];
    const size_t before = Records(bars);
    for (int i = 0; i < 10 && Records(bars) <= before; ++i) {
      s.ClickIn(presets, POINT{slot.left + slot.Width() / 3, slot.top + slot.Height() / 3});
      s.Settle(1000);
    }
    s.Settle(1500);
    Check(Records(bars) > 0, "built-in preset: its parts in the history");
    s.Shot("built-in-preset");
  }
  // ---- A preset of our own, saved and deleted.
  {
    const int before = bar.panelSet.fullMakeupPanel.PresetCount();
    s.Modal([&] {
      auto* prompt = dynamic_cast<CPopoutSaveMakeupTip*>(CWnd::FromHandle(GetActiveWindow()));
      if (!prompt) return;
      s.Type(*prompt->GetDlgItem(IDC_SAVE_MAKEUP_NAME), L"My evening");
      CString typed;
      prompt->GetDlgItem(IDC_SAVE_MAKEUP_NAME)->GetWindowText(typed);
      Check(typed == L"My evening", "own preset: its name typed");
      s.Shot("save-preset-name");
      s.ClickItem(prompt->m_hWnd, IDOK);
    });
    if (!s.OnDisplay())
      s.Modal([&] {
        // The message that the preset is saved (the display's are answered without a window).
        s.Shot("own-preset-saved-message");
        s.ClickItem(GetActiveWindow(), IDOK);
      });
    s.ClickIn(bar, bar.window.actionButtons[static_cast<int>(LeftBarAction::Save)].rect.CenterPoint());
    s.Settle(1500);
    Check(bar.panelSet.fullMakeupPanel.PresetCount() == before + 1, "own preset: saved into the browser");
    s.Shot("own-preset-saved");
    const platform::headless::Image beforeManager = s.Screen();
    s.Modal([&] {
      auto* manager = dynamic_cast<CPopOutManageMakeUp*>(CWnd::FromHandle(GetActiveWindow()));
      if (!manager) return;
      Check(SameAround(beforeManager, s.Screen(), ScreenRect(view), manager->m_hWnd),
            "the photo beside the preset manager is drawn as before");
      // The newest, on the last page.
      const int newest = manager->presets.Count() - 1;
      while (manager->presets.page < newest / kManagerPresetsPerPage && manager->presets.page < manager->presets.lastPage)
        s.ClickIn(*manager, manager->buttons[CPopOutManageMakeUp::Down].rect.CenterPoint());
      s.ClickIn(*manager, manager->layout.slots[newest % kManagerPresetsPerPage].CenterPoint());
      Check(manager->presets.selection == newest, "own preset: picked in the manager");
      s.Shot("preset-manager");
      s.ClickIn(*manager, manager->buttons[CPopOutManageMakeUp::Delete].rect.CenterPoint());
      s.ClickIn(*manager, manager->buttons[CPopOutManageMakeUp::Close].rect.CenterPoint());
    });
    s.ClickIn(bar, bar.window.actionButtons[static_cast<int>(LeftBarAction::Manage)].rect.CenterPoint());
    s.Settle(1500);
    Check(bar.panelSet.fullMakeupPanel.PresetCount() == before, "own preset: deleted again");
    s.Shot("own-preset-deleted");
  }
  // ---- The project and a JPEG through the save dialog.
  const fs::path saved = p.folder.path / "Result Saved";
  auto save = [&](int format, const char* name) {
    const platform::headless::Image beforeSave = s.Screen();
    s.Modal([&, format, name] {
      auto* dialog = dynamic_cast<CPopOutTipSave*>(CWnd::FromHandle(GetActiveWindow()));
      if (!dialog) return;
      Check(SameAround(beforeSave, s.Screen(), ScreenRect(view), dialog->m_hWnd),
            "the photo beside the save dialog is drawn as before");
      dialog->folderEdit.SetWindowText(CString(platform::ProgramPath(saved.string()).c_str()));
      dialog->formatList.SetCurSel(format);
      s.Shot(name);
      s.ClickItem(dialog->m_hWnd, IDC_SAVE_OK);
    });
    s.ClickCaption(*frame, frame->toolbarButtons[2].rect.CenterPoint());
  };
  save(1, "save-project");
  save(0, "save-jpeg");
  fs::path project, jpeg;
  for (const auto& e : fs::directory_iterator(saved)) {
    if (e.path().extension() == ".olmk") project = e.path();
    if (e.path().extension() == ".jpg") jpeg = e.path();
  }
  Check(!project.empty(), "the project is written");
  Check(!jpeg.empty(), "the JPEG is written");
  std::unique_ptr<Gdiplus::Bitmap> shown = MadeUp(view);
  Check(shown && SaveImageFile(shown.get(), (out / "saved-view.png").string()), "the made-up photo is kept");
  // ---- A change after the saves (the saved makeup would close without a word), then close
  // through the save prompt: quit.
  {
    CChildDlgRecord& records = bars.rightBar.recordList;
    const int first = records.history.HitRange().first;
    s.ClickIn(records, records.history.rows.at(static_cast<size_t>(first)).nameRect.CenterPoint());
    s.DragSlider(records.strengthSlider, 60);
    Check(records.history.visibleRecords.at(static_cast<size_t>(first))->strength == 60,
          "history: a strength changed after the save");
  }
  {
    const HWND main = frame->m_hWnd;
    s.Settle();
    const platform::headless::Image beforePrompt = s.Screen();
    s.Modal([&] {
      const HWND prompt = GetActiveWindow();
      Check(SameAround(beforePrompt, s.Screen(), ScreenRect(view), prompt),
            "the photo beside the close prompt is drawn as before");
      s.Shot("close-prompt");
      s.ClickItem(prompt, IDC_TIP_EXIT);
    });
    s.ClickCaption(*frame, frame->sysCloseButton.rect.CenterPoint());
    Check(!IsWindow(main), "the window closes after the prompt");
  }
  // Resident memory of the whole session, for the record.
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "VmHWM:", 6) == 0 || std::strncmp(line, "VmRSS:", 6) == 0)
        std::printf("program-session: %s", line);
    std::fclose(status);
  }
  // ---- Start again (a new process) and open the project.
  if (!project.empty()) {
    const fs::path kept = out / "project";
    fs::create_directories(kept);
    fs::copy(saved, kept, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(p.folder.path / "tmpProFile", kept / "tmpProFile",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The project's photo copy must lie in the program's folder: the same folder is used again.
    const std::string command = "'" + self.string() + "' '" + out.string() + "' '" + project.string() + "' '" +
                                (out / "saved-view.png").string() + "' '" + p.folder.path.string() + "'" +
                                (onDisplay ? " --display" : "");
    Check(std::system(command.c_str()) == 0, "the second start opens the project with the same photo");
  }
  return failures ? 1 : 0;
}

int SecondRun(const fs::path& runtime, const fs::path& out, const fs::path& project, const fs::path& expected,
              const fs::path& folder, bool onDisplay) {
  Program p(runtime, out, onDisplay, folder);
  if (!p.session.Ready()) return 77;
  Session& s = p.session;
  s.shot_ = 60;
  // The start-up wizard opens the project.
  s.ScriptWizard(project);
  Check(theApp.InitInstance() != FALSE, "the program starts again");
  CMainFrame* frame = p.Frame();
  if (!frame || !frame->view) return 1;
  s.Settle();
  s.Shot("started-with-project");
  if (p.services.rightBar.recordList.history.visibleRecords.empty()) {
    // Through the frame's open button.
    s.ScriptWizard(project);
    p.services.RunOpenPhotoWizard();
    s.Settle();
  }
  s.Shot("reopened-project");
  CKalyraView& view = *frame->view;
  // The view's photo is the project's photo file, pixel for pixel.
  wchar_t imagePath[1024] = {};
  GetPrivateProfileString(L"ImagePath", L"imagepath", L"", imagePath, 1024,
                          CString(platform::ProgramPath(project.string()).c_str()));
  std::unique_ptr<Gdiplus::Bitmap> photoFile(Gdiplus::Bitmap::FromFile(imagePath));
  Check(photoFile && SamePixels(view.workPhoto.get(), photoFile.get()).differing == 0,
        "the reopened view's photo equals the project's photo pixel for pixel");
  // The made-up photo against the one shown when it was saved: the project keeps the photo as
  // JPEG, so the makeup lies on a slightly different photo.
  std::unique_ptr<Gdiplus::Bitmap> now = MadeUp(view);
  std::unique_ptr<Gdiplus::Bitmap> before(Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(expected.string()).c_str()));
  const Difference d = SamePixels(now.get(), before.get());
  if (now) SaveImageFile(now.get(), (out / "reopened-view.png").string());
  std::printf("program-session: made-up photo after reopening: %ld of %ld pixels differ, largest channel difference %d, "
              "mean %.2f; %zu records\n",
              d.differing, d.total, d.largest, d.mean, p.services.rightBar.recordList.history.visibleRecords.size());
  if (s.Messages())
    for (const std::wstring& m : *s.Messages()) std::printf("program-session: message: %s\n", platform::WideToUtf8(m).c_str());
  Check(d.differing >= 0 && !p.services.rightBar.recordList.history.visibleRecords.empty(),
        "the reopened project shows a photo of the saved size with its records");
  Known(d.differing == 0, "the reopened made-up photo equals the saved one pixel for pixel");
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  constexpr const char* kUsage = "usage: program-session OUTDIR [PROJECT SAVED-VIEW.png FOLDER] [--display]\n";
  if (WantsHelp(argc, argv)) {
    std::printf("%s", kUsage);
    return 0;
  }
  const bool onDisplay = argc > 1 && std::string(argv[argc - 1]) == "--display";
  const int args = onDisplay ? argc - 1 : argc;
  if ((args != 2 && args != 5) || argv[1][0] == '-') {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out);
  const fs::path self = fs::canonical("/proc/self/exe");
  if (args == 5)
    return SecondRun(PROGRAM_SESSION_RUNTIME, out, fs::absolute(argv[2]), fs::absolute(argv[3]), fs::absolute(argv[4]),
                     onDisplay);
  return FirstRun(PROGRAM_SESSION_RUNTIME, out, self, onDisplay);
}
