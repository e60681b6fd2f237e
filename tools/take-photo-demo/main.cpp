// take-photo-demo OUTDIR [--display] [--camera SOURCE]
//
// Runs the take-photo dialog over a program folder of its own (the runtime's skins, texts, fonts
// and landmark model) with a camera that plays still pictures: the sample portraits, or a picture
// made here when they are missing. It lets the live outlines follow the face for a moment, takes
// a burst, picks shot 2, applies the auto-levels effect and chooses the shot. It writes
//   OUTDIR/live.png      the screen while the camera is live
//   OUTDIR/picker.png    the screen with the four shots
//   OUTDIR/selected.png  the screen after the pick and the effect
//   OUTDIR/KalyraPhoto 00N.bmp  the four snapshot files of the burst, as the camera wrote them
//   OUTDIR/chosen.png    the shot handed on
// On the in-memory desktop by default (camera "still:" without GStreamer); with --display on the
// real display (run under xvfb-run; camera "gst-still:", the GStreamer pipeline). Exit 0 when all
// of it worked, 1 otherwise, 77 with --display when no display opens.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/intake/CPopOutPaiZhaoNew.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/testing/ImageFiles.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/common/ToolFace.h"

namespace fs = std::filesystem;

namespace {

struct Run {
  CPopOutPaiZhaoNew* dialog = nullptr;
  fs::path out, program;
  std::function<bool(const fs::path&)> screenshot;
  std::vector<std::string> failures;
  void Check(bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  }
  std::function<bool()> ScreenShowsPicture = [] { return true; };
  bool portraits = false;  // the camera shows faces: the live outlines must follow one
  void CheckOutlines() {
    if (!portraits || !dialog->tracking) return;
    bool shown = false;
    for (const POINT& p : dialog->picker.displayLandmarks) shown = shown || p.x >= 0;
    Check(shown, "the live outlines did not find the face");
  }
  void Shot(const char* name) { Check(screenshot(out / name), std::string("cannot write ") + name); }
  // Copies the burst's files before choosing deletes them.
  void KeepBurst() {
    for (int n = 1; n <= 4; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "KalyraPhoto %.3d.bmp", n);
      std::error_code error;
      const fs::path file = program / "tmpPhoto" / name;
      Check(fs::exists(file) && fs::file_size(file, error) == 921654, std::string(name) + " is missing or not 921654 bytes");
      fs::copy_file(file, out / name, fs::copy_options::overwrite_existing, error);
    }
    Check(dialog->picker.state == 1 && dialog->page == 1, "the picker does not show the shots");
  }
  void Pick() {
    dialog->picker.selected = 1;
    dialog->picker.Render();
    dialog->ShowPage(2);
    dialog->ApplyEffect(3);
  }
};

Run* g_run = nullptr;

// The real display: steps by the clock, from a timer on the user-interface thread.
void DisplayTick(HWND, UINT, UINT_PTR, DWORD) {
  static int step = 0;
  static DWORD next = 0;
  Run& r = *g_run;
  if (!r.dialog->GetSafeHwnd()) return;
  // The window manager maps the dialog a while after it exists; the camera runs meanwhile.
  if (next == 0) next = GetTickCount() + 4000;
  if (GetTickCount() < next) return;
  switch (step++) {
    case 0: {
      // Until the display shows the camera's picture (thousands of colours), at most 60 s.
      static const DWORD limit = GetTickCount() + 60000;
      if (!r.ScreenShowsPicture() && GetTickCount() < limit) {
        step = 0;
        return;
      }
      r.Shot("live.png");
      r.CheckOutlines();
      r.dialog->StartBurst();
      next = GetTickCount() + 500;
      break;
    }
    case 1:
      // The burst ends on its own: the timer ticks only between its steps.
      if (r.dialog->page != 1) {
        step = 1;
        return;
      }
      next = GetTickCount() + 800;
      break;
    case 2: r.KeepBurst(); r.Shot("picker.png"); r.Pick(); next = GetTickCount() + 800; break;
    case 3: r.Shot("selected.png"); r.dialog->Choose(); break;
    default: break;
  }
}

fs::path MakePicture(const fs::path& folder) {
  Gdiplus::Bitmap picture(640, 480, PixelFormat32bppARGB);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      picture.SetPixel(x, y, Gdiplus::Color(255, static_cast<BYTE>(x / 3), static_cast<BYTE>(y / 2), 160));
  const fs::path file = folder / "still.png";
  SaveImageFile(&picture, file.string());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("usage: take-photo-demo OUTDIR [--display] [--camera SOURCE]\n");
    return 0;
  }
  bool display = false, bad = false;
  std::string camera, outDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--display") display = true;
    else if (args[i] == "--camera" && i + 1 < args.size() && !args[i + 1].empty()) camera = args[++i];
    else if (args[i].rfind("--", 0) == 0 || !outDir.empty()) bad = true;
    else outDir = args[i];
  }
  if (bad || outDir.empty()) {
    std::fprintf(stderr, "usage: take-photo-demo OUTDIR [--display] [--camera SOURCE]\n");
    return 2;
  }
  const fs::path runtime = TAKE_PHOTO_DEMO_RUNTIME;
  std::unique_ptr<platform::gtk::Desktop> desktop;
  std::unique_ptr<platform::headless::HeadlessDesktop> desk;
  if (display) {
    desktop = platform::gtk::Desktop::Start();
    if (!desktop->Real()) {
      std::fprintf(stderr, "take-photo-demo: no display\n");
      return 77;
    }
  } else {
    desk = std::make_unique<platform::headless::HeadlessDesktop>(1280, 800, 40);
  }
  const fs::path out = fs::absolute(outDir);
  std::error_code error;
  fs::create_directories(out, error);
  const fs::path folder = fs::temp_directory_path() / ("kalyra_take_photo_demo_" + std::to_string(getpid()));
  fs::remove_all(folder, error);
  fs::create_directories(folder / "tmpPhoto");
  for (const char* name : {"SkinBag", "Language", "fonts.conf", "lankor.dat"})
    if (fs::exists(runtime / name)) fs::create_symlink(runtime / name, folder / name, error);
  // The face libraries read their model from the working folder.
  fs::current_path(folder, error);
  const std::wstring program = platform::ProgramPath(folder.string()) + L"\\";
  platform::SetProgramFolderForTesting(program);
  AppFolderPath = CString(platform::ProgramPath(folder.string()).c_str());
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");

  Run run;
  if (camera.empty()) {
    std::vector<fs::path> pictures;
    for (const char* name : {"model-1.jpg", "model-2.jpg"})
      if (fs::exists(runtime / "Default Pic" / name)) pictures.push_back(runtime / "Default Pic" / name);
    run.portraits = !pictures.empty();
    if (pictures.empty()) pictures.push_back(MakePicture(folder));
    if (display) {
      camera = "gst-still:" + pictures[0].string();
    } else {
      camera = "still:";
      for (const fs::path& p : pictures) camera += p.string() + ";";
    }
  }
  platform::camera::SetCameraSource(camera);
  std::printf("take-photo-demo: camera %s\n", camera.c_str());

  run.out = out;
  run.program = folder;
  g_run = &run;
  INT_PTR result = 0;
  {
    CPopOutPaiZhaoNew dialog{ToolContext()};
    run.dialog = &dialog;
    if (display) {
      run.screenshot = [&](const fs::path& p) {
        return desktop->Gtk()->CaptureScreen().SavePng(platform::Utf8ToWide(p.string()));
      };
      run.ScreenShowsPicture = [&] {
        const platform::headless::Image screen = desktop->Gtk()->CaptureScreen();
        std::set<std::uint32_t> colours;
        for (size_t i = 0; i + 3 < screen.bgra.size(); i += 4 * 7)
          colours.insert(screen.bgra[i] | (screen.bgra[i + 1] << 8) | (screen.bgra[i + 2] << 16));
        return colours.size() > 2000;
      };
      const UINT_PTR timer = SetTimer(nullptr, 0, 100, DisplayTick);
      result = dialog.DoModal();
      KillTimer(nullptr, timer);
    } else {
      run.screenshot = [&](const fs::path& p) { return desk->SaveScreenshot(platform::Utf8ToWide(p.string())); };
      desk->Script([&] {
        run.Check(dialog.openResult == kCaptureOk, "the camera did not open");
        // Live tracking: the camera's frames arrive in real time, the dialog's timer by the clock.
        for (int i = 0; i < 8; ++i) {
          usleep(100000);
          desk->Advance(200);
          desk->Pump();
        }
        run.Shot("live.png");
        run.CheckOutlines();
        dialog.StartBurst();
        for (int i = 0; i < 4; ++i) {
          desk->Advance(600);
          desk->Pump();
        }
        run.KeepBurst();
        run.Shot("picker.png");
        run.Pick();
        desk->Pump();
        run.Shot("selected.png");
        dialog.Choose();
      });
      result = dialog.DoModal();
    }
    run.Check(result == IDOK, "the dialog did not end with a chosen shot");
    run.Check(dialog.chosenShot && SaveImageFile(dialog.chosenShot.get(), (out / "chosen.png").string()),
              "no chosen shot to write");
  }
  g_run = nullptr;
  skinImages.FreeAll();
  platform::camera::SetCameraSource("");
  platform::SetProgramFolderForTesting(L"");
  fs::current_path(out, error);
  fs::remove_all(folder, error);
  for (const std::string& f : run.failures) std::fprintf(stderr, "take-photo-demo: %s\n", f.c_str());
  if (run.failures.empty()) std::printf("take-photo-demo: wrote %s\n", out.string().c_str());
  return run.failures.empty() ? 0 : 1;
}
