// eyes-demo PHOTO OUT.png [SHADOW LINER LASHES LENS]: the left bar's eye controllers on a portrait:
// the eye-shadow, eyeliner, eyelash and lens templates of the material library (file names of
// "Shangzhuang/Yanying", "Yanxian", "Jiemaogao" and "Tongkong") applied as a click would, the
// view's overlay composed over the photo, and the eyes enlarged three times below it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

// Returns 2 for a wrong argument count and 1 when a step fails. The four template names are given
// together or not at all. A template that does not load still leaves a picture to look at, but the
// result is 1.
int main(int argc, char** argv) {
  const bool help = WantsHelp(argc, argv);
  if (help || (argc != 3 && argc != 7)) {
    std::fprintf(help ? stdout : stderr, "usage: eyes-demo PHOTO OUT.png [SHADOW LINER LASHES LENS]\n");
    return help ? 0 : 2;
  }
  const std::string shadow = argc == 7 ? argv[3] : "ys-d-02.jpg";
  const std::string liner = argc == 7 ? argv[4] : "yanxian03-l.jpg";
  const std::string lashes = argc == 7 ? argv[5] : "jiemao02-l.jpg";
  const std::string lensFile = argc == 7 ? argv[6] : "lens12.png";

  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarLeft bar{ToolContext()};
  CBarColor colorBar{ToolContext()};
  CChildDlgRecord records{ToolContext()};
  // The objects hold plain pointers to one another, so they are all locals of main and are linked
  // before any template is applied.
  frame.view = &view;
  view.mainFrame = &frame;
  frame.barColor = &colorBar;
  frame.barLeft = &bar.viewSide;
  bar.recordList = &records;
  records.leftBar = &bar;
  colorBar.leftBar = &bar;
  records.history.clientHeight = 600;
  records.history.sliderHeight = 16;
  SetMainFrame(&frame);
  LinkBars(frame, bar, colorBar);
  // The closing backslash is needed because folder names are appended to this path directly.
  AppFolderPath = platform::ProgramPath(EYES_DEMO_PROGRAM_FOLDER) + L"\\";

  std::unique_ptr<Gdiplus::Bitmap> photo(LoadArgbBitmap(argv[1]));
  // Fitted before the face search, so that the face points and the later drawing use the same
  // pixel size.
  if (!photo || !FitPhotoHeight(photo)) return 1;
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&frame);
  if (!SetUpFaceModel(wizard, photo.get(), EYES_DEMO_PROGRAM_FOLDER, "eyes-demo", argv[1], false)) return 1;
  view.faceRegion.reset(ClosedCurveRegion(view.landmarks.data(), 28));
  // Copied before the move below, after which photo is null.
  view.originalPhoto.reset(CloneWholeBitmap(photo.get()));
  view.workPhoto = std::move(photo);
  bar.window.lensSizeSlider.SetRange(10, 190, FALSE);
  // The middle of the range 10 to 190.
  bar.window.lensSizeSlider.SetPos(100);

  auto material = [](const wchar_t* folder, const std::string& name) {
    // For example, folder "Yanying\" and name "ys-d-02.jpg" give "Shangzhuang\Yanying\ys-d-02.jpg"
    // under the program folder.
    return AppFolderPath + L"Shangzhuang\\" + folder + CString(platform::Utf8ToWide(name).c_str());
  };
  // Each template is applied with its own tab current, so the tab is set before every call.
  bar.currentFeature = kTabEyeShadow;
  bar.eyeShadow.ApplyEyeShadowTemplateByName(material(L"Yanying\\", shadow), L"0503");
  bar.currentFeature = kTabEyeliner;
  bar.linerLash.ApplyEyelinerTemplateByName(material(L"Yanxian\\", liner), L"0601");
  bar.currentFeature = kTabEyelashes;
  bar.linerLash.ApplyEyelashTemplateByName(material(L"Jiemaogao\\", lashes), L"0701");
  bar.currentFeature = kTabPupils;
  bar.lenses.ApplyPupilTemplateByName(material(L"Tongkong\\", lensFile), L"0401");
  // A template counts as loaded when element 1 of its layer has an image.
  const bool all = view.eyeShadowLayer[1].image && view.eyelinerLayer[1].image && view.eyelashLayer[1].image &&
                   view.lensLayer[1].image;
  if (!all) std::fprintf(stderr, "eyes-demo: a template did not load\n");
  view.ComposeMakeupLayers();

  const int w = static_cast<int>(view.workPhoto->GetWidth()), h = static_cast<int>(view.workPhoto->GetHeight());
  // The eyes' span, a margin around it, three times enlarged below the photo.
  const auto& cp = view.controlPoints;
  // The margins are cut at the photo's edges: an eye corner at x = 30 would start the part at -10,
  // so it starts at 0.
  const int x0 = std::max(0, static_cast<int>(cp[9].x) - 40), x1 = std::min(w, static_cast<int>(cp[21].x) + 40);
  const int y0 = std::max(0, static_cast<int>(std::min(cp[11].y, cp[19].y)) - 50);
  const int y1 = std::min(h, static_cast<int>(std::max(cp[15].y, cp[23].y)) + 30);
  const int zoom = 3, cw = (x1 - x0) * zoom, ch = (y1 - y0) * zoom;
  // Wide enough for the wider of the two pictures, with their heights added: a 400 x 500 photo and
  // a 160 x 100 eye part, enlarged to 480 x 300, need 480 x 800.
  std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(std::max(w, cw), h + ch, PixelFormat32bppARGB));
  {
    // The block ends the Graphics before the bitmap is saved.
    Gdiplus::Graphics g(out.get());
    // The explicit size keeps one photo pixel to one output pixel, whatever resolution the file
    // states.
    g.DrawImage(view.workPhoto.get(), 0, 0, w, h);
    if (view.makeupOverlay) g.DrawImage(view.makeupOverlay.get(), 0, 0, w, h);
    // The enlarged part is read from a copy, because out is itself being drawn on; the copy
    // already holds the photo with its makeup.
    std::unique_ptr<Gdiplus::Bitmap> made(CloneWholeBitmap(out.get()));
    g.DrawImage(made.get(), Gdiplus::Rect(0, h, cw, ch), x0, y0, x1 - x0, y1 - y0, Gdiplus::UnitPixel);
  }
  // Unset while the frame still exists, since it is a local that goes away when main returns.
  SetMainFrame(nullptr);
  if (!SaveToolImage(out.get(), argv[2])) {
    std::fprintf(stderr, "eyes-demo: cannot write %s\n", argv[2]);
    return 1;
  }
  return all ? 0 : 1;
}
