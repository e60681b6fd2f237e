// wizard-demo OUTDIR [--display]
//
// Runs the open-photo wizard on each sample portrait of the program folder's "Default Pic":
// the photo is chosen through the file dialog, the crop frame is made smaller, the face is found
// (or, when none is, five key points are placed by hand), one effect and one smoothing are
// applied and the photo is handed to a view. Writes OUTDIR/<portrait>/<step>.png for every page
// and OUTDIR/<portrait>/5-view.png, the view's photo with its landmarks. Without --display it
// runs on the in-memory desktop with scripted answers; with it, on the real display, where the
// GTK file chooser shows and is answered by the script.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/GtkDialogs.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace fs = std::filesystem;

namespace {

struct Step {
  std::function<bool()> ready;  // the step waits until this holds
  std::function<void()> act;
};

// One run of the wizard on one portrait.
class Session {
 public:
  Session(CPopOutCZOpenFileNew& wizard, fs::path photo, fs::path out, platform::gtk::Desktop* display,
          platform::headless::HeadlessDesktop* desk)
      : w_(wizard), photo_(std::move(photo)), out_(std::move(out)), display_(display), desk_(desk) {
    Build();
  }

  // Runs the next step when it is ready; true when every step has run.
  bool Tick() {
    if (next_ < steps_.size() && steps_[next_].ready()) {
      steps_[next_].act();
      ++next_;
    }
    return next_ >= steps_.size();
  }
  size_t StepIndex() const { return next_; }
  int failures = 0;

 private:
  HWND Wnd() const { return w_.GetSafeHwnd(); }
  bool Shown() const {
    if (!Wnd() || !IsWindowVisible(Wnd())) return false;
    if (!display_) return true;
    return platform::gtk::ShownFraction(display_->Gtk()->CaptureScreen(), Wnd()) >= 0.999;
  }
  void Shot(const std::string& name) {
    const std::wstring path = (out_ / (name + ".png")).wstring();
    bool saved = false;
    if (display_)
      saved = display_->Gtk()->CaptureScreen().SavePng(path);
    else
      saved = desk_->SaveWindowShot(Wnd(), path);
    if (!saved) {
      std::fprintf(stderr, "wizard-demo: cannot write %ls\n", path.c_str());
      ++failures;
    }
  }
  void Post(UINT message, CPoint p, WPARAM keys) { PostMessage(Wnd(), message, keys, MAKELPARAM(p.x, p.y)); }
  void Click(CPoint p) {
    Post(WM_MOUSEMOVE, p, 0);
    Post(WM_LBUTTONDOWN, p, MK_LBUTTON);
    Post(WM_LBUTTONUP, p, 0);
  }
  void Drag(CPoint from, CPoint to) {
    Post(WM_MOUSEMOVE, from, 0);
    Post(WM_LBUTTONDOWN, from, MK_LBUTTON);
    Post(WM_MOUSEMOVE, to, MK_LBUTTON);
    Post(WM_LBUTTONUP, to, 0);
  }
  // A point of the cropped photo at fractions of its size, in the window.
  CPoint OnFace(double fx, double fy) const {
    const Gdiplus::Bitmap* c = w_.croppedPhoto.get();
    return w_.ToScreen(POINT{static_cast<LONG>(c->GetWidth() * fx), static_cast<LONG>(c->GetHeight() * fy)});
  }
  bool OnPage(int page) const { return w_.page == page && Shown(); }

  void Build() {
    const std::wstring path = photo_.wstring();
    steps_.push_back({[this] { return OnPage(ChoosePhoto); }, [this] {
                        Shot("0-choose-photo");
                        Click(w_.openPictureRect.CenterPoint());
                      }});
    if (display_) {
      steps_.push_back({[this, path] {
                          return display_->Dialogs()->AnswerShownFileChooser(path, [this] { Shot("0-file-chooser"); });
                        },
                        [] {}});
    }
    steps_.push_back({[this] { return OnPage(CropAndRotate); }, [this] {
                        Shot("1-crop-and-rotate");
                        const CPoint corner(w_.photoAreaRect.left + w_.cropRect.left, w_.photoAreaRect.top + w_.cropRect.top);
                        Drag(corner, corner + CPoint(w_.cropRect.Width() / 12, w_.cropRect.Height() / 20));
                      }});
    steps_.push_back({[this] { return Shown(); }, [this] {
                        Shot("1-crop-frame-moved");
                        Click(w_.nextButton.rect.CenterPoint());
                      }});
    // No face: the question box is answered "yes" (manual positioning).
    steps_.push_back({[this] {
                        if (w_.page == PositionFace) return Shown();
                        HWND box = GetActiveWindow();
                        if (box && box != Wnd() && IsWindowVisible(box)) PostMessage(box, WM_COMMAND, IDYES, 0);
                        return false;
                      },
                      [this] { Shot(w_.manualActive ? "2-position-face-manual" : "2-position-face-detected"); }});
    // Five key points at a face's usual proportions; only when positioning by hand.
    const double keys[5][2] = {{0.36, 0.31}, {0.64, 0.31}, {0.5, 0.43}, {0.42, 0.53}, {0.58, 0.53}};
    for (int k = 0; k < 5; ++k) {
      const double fx = keys[k][0], fy = keys[k][1];
      steps_.push_back({[this] { return Shown(); }, [this, k, fx, fy] {
                          if (!w_.manualActive) return;
                          if (k == 2) Shot("2-position-face-manual-third-point");
                          Click(OnFace(fx, fy));
                        }});
    }
    steps_.push_back({[this] { return !w_.manualActive && Shown(); }, [this] {
                        Shot("2-position-face-points");
                        // One group drag: the mouth a little lower.
                        const POINT m = w_.controlPoints[54];
                        const POINT m2 = w_.controlPoints[50];
                        const CPoint inside = w_.ToScreen(POINT{(m.x + m2.x) / 2, (m.y + m2.y) / 2});
                        Drag(inside, inside + CPoint(0, 4));
                        Post(WM_MOUSEWHEEL, CPoint(0, 0), MAKEWPARAM(0, static_cast<WORD>(120)));
                      }});
    steps_.push_back({[this] { return Shown(); }, [this] {
                        Shot("2-position-face-zoomed");
                        Click(w_.nextButton.rect.CenterPoint());
                      }});
    steps_.push_back({[this] { return OnPage(PhotoEffects); }, [this] {
                        Shot("3-photo-effects");
                        Click(w_.effectTileRects[2].CenterPoint());
                      }});
    steps_.push_back({[this] { return Shown(); }, [this] {
                        Shot("3-photo-effect-saturation");
                        Click(w_.nextButton.rect.CenterPoint());
                      }});
    steps_.push_back({[this] { return OnPage(SkinSmoothing); }, [this] {
                        Shot("4-skin-smoothing");
                        Click(w_.smoothTileRects[1].CenterPoint());
                      }});
    steps_.push_back({[this] { return Shown(); }, [this] {
                        Shot("4-skin-smoothed");
                        Click(w_.finishButton.rect.CenterPoint());
                      }});
  }

  CPopOutCZOpenFileNew& w_;
  fs::path photo_, out_;
  platform::gtk::Desktop* display_;
  platform::headless::HeadlessDesktop* desk_;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

// The view's photo with its 85 landmarks (green) and 56 control points (orange).
bool SaveViewPicture(CKalyraView& view, const fs::path& path) {
  if (!view.workPhoto) return false;
  std::unique_ptr<Gdiplus::Bitmap> picture(CloneWholeBitmap(view.workPhoto));
  {
    Gdiplus::Graphics g(picture.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush green(Gdiplus::Color(255, 40, 220, 60)), orange(Gdiplus::Color(255, 255, 120, 0));
    for (const POINT& p : view.landmarks) g.FillEllipse(&green, p.x - 2, p.y - 2, 5, 5);
    for (const POINT& p : view.controlPoints) g.FillEllipse(&orange, p.x - 1, p.y - 1, 3, 3);
  }
  return SaveImageFile(picture.get(), path.string());
}

Session* g_session = nullptr;
DWORD g_deadline = 0;
bool g_timedOut = false;

void Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_session) return;
  if (GetTickCount() > g_deadline) {
    g_timedOut = true;
    return;
  }
  g_session->Tick();
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::printf("usage: wizard-demo OUTDIR [--display]\n");
    return 0;
  }
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--display")) {
    std::fprintf(stderr, "usage: wizard-demo OUTDIR [--display]\n");
    return 2;
  }
  const bool onDisplay = argc == 3;
  const fs::path out = fs::absolute(argv[1]);
  const fs::path folder = WIZARD_DEMO_PROGRAM_FOLDER;
  // The face libraries read "lankor.dat" from the working folder.
  if (chdir(folder.c_str()) != 0) return 1;

  std::unique_ptr<platform::gtk::Desktop> display;
  std::unique_ptr<platform::headless::HeadlessDesktop> desk;
  if (onDisplay) {
    display = platform::gtk::Desktop::Start();
    if (!display->Real()) {
      std::fprintf(stderr, "wizard-demo: no display\n");
      return 77;
    }
  } else {
    desk = std::make_unique<platform::headless::HeadlessDesktop>(1280, 800, 40);
  }
  AppFolderPath = CString(platform::Utf8ToWide(folder.string()).c_str()) + L"\\";
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"SkinBag\\Default\\DialogSkin\\");

  int failures = 0;
  // The last run finds no face on purpose: the five key points are placed by hand.
  const char* const runs[6] = {"model-default", "model-1", "model-2", "model-3", "model-4", "model-2"};
  for (int run = 0; run < 6; ++run) {
    const char* name = runs[run];
    const bool byHand = run == 5;
    const fs::path photo = folder / "Default Pic" / (std::string(name) + ".jpg");
    const fs::path dir = out / (std::string(name) + (byHand ? "-by-hand" : "") + (onDisplay ? "-display" : ""));
    fs::create_directories(dir);
    CMainFrame frame{ToolFrameServices()};
    CKalyraView view;
    frame.view = &view;
    view.mainFrame = &frame;
    SetMainFrame(&frame);
    CPopOutCZOpenFileNew wizard{ToolContext()};
    wizard.OpenOver(&frame);
    if (byHand) wizard.hooks.locateFace = [](const IplImage*, LandmarkSet&, int*) { return -1; };
    Session session(wizard, photo, dir, display.get(), desk.get());
    if (onDisplay) {
      g_session = &session;
      g_deadline = GetTickCount() + 120000;
      g_timedOut = false;
      const UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
      // A run that stalls is ended from outside the wizard.
      const UINT_PTR guard = SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) {
        if (g_timedOut && g_session) PostMessage(GetActiveWindow(), WM_CLOSE, 0, 0);
      });
      wizard.DoModal();
      KillTimer(nullptr, timer);
      KillTimer(nullptr, guard);
      g_session = nullptr;
    } else {
      platform::headless::ScriptedDialogs answers;
      answers.AnswerFile(photo.wstring());
      answers.AnswerMessageBox(IDYES);
      desk->Script([&] {
        for (int i = 0; i < 2000 && !session.Tick(); ++i) {
          desk->Pump();
          desk->Advance(20);
        }
        desk->Pump();
      });
      desk->SetStarvationHandler([](const std::string&) {});
      wizard.DoModal();
    }
    failures += session.failures;
    const bool handed = SaveViewPicture(view, dir / "5-view.png");
    std::printf("wizard-demo: %s: %zu steps, %s\n", name, session.StepIndex(),
                handed ? "photo and landmarks in the view" : "the view got no photo");
    if (!handed) ++failures;
    SetMainFrame(nullptr);
  }
  skinImages.FreeAll();
  return failures ? 1 : 0;
}
