// popout-demo OUTDIR [PHOTO]
//
// Opens the pop-out tools on the in-memory desktop with the program folder's skins and texts and
// writes OUTDIR/season-question.png (question 1), OUTDIR/season-result.png (every question
// answered with its second picture) and OUTDIR/webtip.png (the web-tip page on a local page).
// With a portrait it also opens the eye makeup refinement dialog on it with the first eye-shadow
// template and lash style of the material library and writes OUTDIR/eyepart.png and, after
// colouring three lid parts, OUTDIR/eyepart-parts.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/effects/CPopoutEyePartMore.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/effects/CPopOutSeasonColorTest.h"
#include "kalyra/effects/CPopoutDlgZRWebTip.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/CodePage.h"
#include "tools/common/ToolFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "tools/common/ToolImages.h"

namespace {

// Pumps the desktop first, so that messages still waiting are handled before the picture is taken.
// A failed write is reported here, but counting it is left to the caller.
bool Shot(platform::headless::HeadlessDesktop& desk, const std::filesystem::path& path) {
  desk.Pump();
  if (desk.SaveScreenshot(path.wstring())) return true;
  std::fprintf(stderr, "popout-demo: cannot write %s\n", path.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::printf("usage: popout-demo OUTDIR [PHOTO]\n");
    return 0;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: popout-demo OUTDIR [PHOTO]\n");
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  std::error_code error;
  // With the error code passed in, a folder that cannot be created does not throw; the run goes on
  // and the shots that cannot be written there are counted instead.
  std::filesystem::create_directories(outDir, error);
  platform::headless::HeadlessDesktop desk(1280, 800, 40);
  const CString folder = CString(platform::Utf8ToWide(POPOUT_DEMO_PROGRAM_FOLDER).c_str());
  AppFolderPath = folder;
  CreateSkinResources();
  LoadMainWndSkin(folder + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(folder + L"\\SkinBag\\Default\\DialogSkin\\");
  // Failures are counted rather than ending the run, so one bad shot does not cost the later ones:
  // if only webtip.png cannot be written, the count is 1, the other pictures still appear and the
  // exit code is 1.
  int failures = 0;

  CPopOutSeasonColorTest season{ToolContext()};
  // Queued before DoModal, which blocks until the dialog ends: the script runs inside that modal
  // loop. Capturing by reference is fine because desk, season and failures all outlive the call.
  desk.Script([&] {
    if (!Shot(desk, outDir / "season-question.png")) ++failures;
    for (int q = 0; q < 7; ++q) {
      // The answer rectangles are in client coordinates while the desktop's pointer takes screen
      // coordinates, so the point is converted before each click.
      CPoint p = season.answerRects[1].CenterPoint();
      season.ClientToScreen(&p);
      desk.MoveTo(p.x, p.y);
      desk.Click(p.x, p.y);
    }
    if (!season.quiz.OnResultPage()) {
      std::fprintf(stderr, "popout-demo: the season test did not reach its result\n");
      ++failures;
    }
    if (!Shot(desk, outDir / "season-result.png")) ++failures;
    // Ends the modal loop; without it DoModal would not return and the next dialog would never
    // open.
    SendMessage(season.m_hWnd, WM_CLOSE, 0, 0);
  });
  season.DoModal();

  CPopoutDlgZRWebTip page{ToolContext()};
  page.SetPage(L"Makeup consultant", L"makeup_consultant");
  desk.Script([&] {
    if (!Shot(desk, outDir / "webtip.png")) ++failures;
    SendMessage(page.m_hWnd, WM_CLOSE, 0, 0);
  });
  page.DoModal();

  if (argc == 3) {
    std::unique_ptr<Gdiplus::Bitmap> photo(LoadArgbBitmap(argv[2]));
    if (!photo || !FitPhotoHeight(photo)) {
      std::fprintf(stderr, "popout-demo: cannot read %s\n", argv[2]);
      return 1;
    }
    CMainFrame frame{ToolFrameServices()};
    CKalyraView view;
    // Frame and view point at each other and are plain locals of this block, so both links and the
    // global main frame are set before the wizard and the dialog use them.
    frame.view = &view;
    view.mainFrame = &frame;
    SetMainFrame(&frame);
    CPopOutCZOpenFileNew wizard{ToolContext()};
    wizard.OpenOver(&frame);
    SetUpFaceModel(wizard, photo.get(), POPOUT_DEMO_PROGRAM_FOLDER, "popout-demo", argv[2], true);
    view.SetPhoto(photo.get());
    // Only element 0 of each layer array is filled, and this must happen before the refinement
    // dialog opens below.
    view.eyeShadowLayer[0].image.reset(LoadArgbBitmap(std::string(POPOUT_DEMO_PROGRAM_FOLDER) + "/Shangzhuang/Yanying/png/dan-01-1.png"));
    view.eyelashLayer[0].image.reset(LoadArgbBitmap(std::string(POPOUT_DEMO_PROGRAM_FOLDER) + "/Shangzhuang/Jiemaogao/LayerJieMao/jiemao1-1-l.png"));
    CPopoutEyePartMore eyes{ToolContext()};
    eyes.mainFrame = &frame;
    desk.Script([&] {
      if (!Shot(desk, outDir / "eyepart.png")) ++failures;
      // Both clicks come before the second shot, so that eyepart-parts.png shows their combined
      // result.
      for (int button : {1, 2}) {
        CPoint p = eyes.partButtonRects[button].CenterPoint();
        eyes.ClientToScreen(&p);
        desk.MoveTo(p.x, p.y);
        desk.Click(p.x, p.y);
      }
      if (!Shot(desk, outDir / "eyepart-parts.png")) ++failures;
      SendMessage(eyes.m_hWnd, WM_COMMAND, IDC_EYEPART_CANCEL, 0);
    });
    eyes.DoModal();
    // The global pointer is cleared before the block ends, as it would otherwise outlive the local
    // frame.
    SetMainFrame(nullptr);
  }
  skinImages.FreeAll();
  return failures ? 1 : 0;
}
