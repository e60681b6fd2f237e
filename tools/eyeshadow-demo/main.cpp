// eyeshadow-demo PHOTO OUTDIR
//
// Loads a portrait as the open-photo wizard does (900 pixels high at most, face located), opens
// the eye-shadow tab's custom tab in the left bar and chooses each of the four styles in turn; for
// each the view composes and paints the photo:
//   OUTDIR/custom-style-K.png       the whole photo, 1:1
//   OUTDIR/custom-style-K-eyes.png  the eyes, enlarged three times
// and the panel itself on the in-memory desktop, drawn with the program folder's skins:
//   OUTDIR/panel-tab-T.png          tab T (0 templates, 1 custom with style 2, 2 brush)
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/testing/ImageFiles.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

bool Save(Gdiplus::Bitmap* b, const std::string& path) {
  if (b && SaveImageFile(b, path)) {
    std::printf("eyeshadow-demo: wrote %s\n", path.c_str());
    return true;
  }
  std::fprintf(stderr, "eyeshadow-demo: cannot write %s\n", path.c_str());
  return false;
}

// The box around both eyes and brows, grown by a third of its width.
CRect EyesBox(const ControlPointSet& cp, int w, int h) {
  int l = w, t = h, r = 0, b = 0;
  for (int i = 9; i <= 40; ++i) {
    l = std::min<int>(l, cp[i].x);
    r = std::max<int>(r, cp[i].x);
    t = std::min<int>(t, cp[i].y);
    b = std::max<int>(b, cp[i].y);
  }
  const int grow = (r - l) / 6;
  return CRect(std::max(l - grow, 0), std::max(t - grow, 0), std::min(r + grow, w), std::min(b + grow, h));
}

// The panel in a window of the left bar's panel size, photographed on each tab.
bool ShootPanel(CKalyraView& view, const std::string& outDir) {
  const CString savedFolder = AppFolderPath;
  AppFolderPath = CString(platform::ProgramPath(EYESHADOW_DEMO_PROGRAM_FOLDER).c_str()) + L"\\";
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  bool ok = true;
  {
    platform::headless::HeadlessDesktop desk{1280, 800, 40};
    constexpr UINT kHolder = 9911;
    platform::win::RegisterPopupTemplate(kHolder, 100, 100);
    CDialog holder;
    CChildDlgYanYing panel{ToolContext()};
    panel.view = &view;
    if (!holder.Create(kHolder, nullptr)) return false;
    holder.MoveWindow(40, 20, 190, 700);
    if (!panel.Create(kEyeShadowPanelTemplate, &holder)) return false;
    panel.MoveWindow(0, 0, 190, 700);
    panel.ShowWindow(SW_SHOW);
    panel.SelectEyeShadowKind(0);
    desk.Pump();
    for (int tab : {0, 1, 2}) {
      panel.SelectTab(tab);
      if (tab == 1) {
        panel.ChooseStyle(2);
        panel.ChooseColorSlot(1);
      }
      panel.OnPaint();
      desk.Pump();
      const std::string path = outDir + "/panel-tab-" + std::to_string(tab) + ".png";
      const bool shot = desk.SaveWindowShot(holder.m_hWnd, platform::Utf8ToWide(path));
      std::printf("eyeshadow-demo: %s %s\n", shot ? "wrote" : "cannot write", path.c_str());
      ok = ok && shot;
    }
    panel.DestroyWindow();
    holder.DestroyWindow();
  }
  skinImages.FreeAll();
  AppFolderPath = savedFolder;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv) || argc != 3) {
    std::printf("usage: eyeshadow-demo PHOTO OUTDIR\n");
    return WantsHelp(argc, argv) ? 0 : 2;
  }
  const std::string outDir = argv[2];
  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarColor colorBar{ToolContext()};
  CBarLeft bar{ToolContext()};
  frame.view = &view;
  view.mainFrame = &frame;
  frame.barColor = &colorBar;
  frame.barLeft = &bar.viewSide;
  view.panelLink = &bar.viewSide;
  SetMainFrame(&frame);
  LinkBars(frame, bar, colorBar);

  BitmapPtr photo(LoadArgbBitmap(argv[1]));
  if (!photo || !FitPhotoHeight(photo)) {
    std::fprintf(stderr, "eyeshadow-demo: cannot read %s\n", argv[1]);
    return 1;
  }
  const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&frame);
  if (!SetUpFaceModel(wizard, photo.get(), EYESHADOW_DEMO_PROGRAM_FOLDER, "eyeshadow-demo", argv[1], true)) return 1;
  view.clientSize.cx = w;
  view.clientSize.cy = h;
  view.SetPhoto(photo.get());
  view.faceRegion.reset(ClosedCurveRegion(view.landmarks.data(), 28));

  bar.SelectFeatureTab(kTabEyeShadow);
  CChildDlgYanYing& panel = bar.panelSet.eyeShadowPanel;
  panel.SelectTab(1);
  bool ok = true;
  for (int style = 0; style < kShadowStyleCount; ++style) {
    panel.ChooseStyle(style);
    view.ComposeMakeupLayers();
    view.displayRect = CRect(0, 0, w, h);
    view.zoomPercent = 100;
    BitmapPtr whole = view.PaintViewBuffer();
    const CRect box = EyesBox(view.controlPoints, w, h);
    BitmapPtr eyes(new Gdiplus::Bitmap(box.Width() * 3, box.Height() * 3, PixelFormat32bppARGB));
    {
      Gdiplus::Graphics g(eyes.get());
      g.DrawImage(whole.get(), Gdiplus::Rect(0, 0, box.Width() * 3, box.Height() * 3), box.left, box.top, box.Width(),
                  box.Height(), Gdiplus::UnitPixel);
    }
    const std::string stem = outDir + "/custom-style-" + std::to_string(style);
    ok = Save(whole.get(), stem + ".png") && Save(eyes.get(), stem + "-eyes.png") && ok;
  }
  ok = ShootPanel(view, outDir) && ok;
  SetMainFrame(nullptr);
  return ok ? 0 : 1;
}
