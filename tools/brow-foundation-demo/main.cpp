// brow-foundation-demo OUTDIR
//
// Applies makeup with the left bar's foundation and eyebrow controllers to the default model photo
// of the program folder (the default face model fits it), as a click on each thumbnail would, and
// writes the made-up photo of each to OUTDIR: liquid foundation, every powder area, picture brows,
// drawn brows of every shape, picture brows over removed brows, and the brow warp. Each file has a
// twice-enlarged crop of the face (the brows for brow files) beside the whole photo;
// "photo" and "brows-photo" show the photo without makeup; panel-tab-0/1.png the eyebrow panel.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"
#include "tools/common/ToolFace.h"

namespace {

struct Session {
  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarColor colorBar{ToolContext()};
  CBarLeft bar{ToolContext()};
  CChildDlgRecord records{ToolContext()};
  bool ok = false;

  Session() {
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barColor = &colorBar;
    frame.barLeft = &bar.viewSide;
    SetMainFrame(&frame);
    LinkBars(frame, bar, colorBar);
    bar.recordList = &records;
    records.leftBar = &bar;
    colorBar.leftBar = &bar;
    records.history.clientHeight = 2000;
    records.history.sliderHeight = 16;
    std::unique_ptr<Gdiplus::Bitmap> photo(
        Gdiplus::Bitmap::FromFile(AppFolderPath + L"\\Default Pic\\model-default.jpg"));
    if (!photo || photo->GetWidth() == 0) return;
    DefaultFace(photo->GetWidth() / 400.0, view.landmarks, view.controlPoints);
    view.SetPhoto(photo.get());
    view.faceRegion.reset(ClosedCurveRegion(view.landmarks.data(), 28));
    bar.panelSet.eyebrowPanel.view = &view;
    bar.panelSet.eyebrowPanel.host = &bar.panelHost;
    // The foundation tab's default colours, as a visit of the tab sets them.
    view.foundationLayer.colors[0] = 0xBC9DC9;
    for (int a = 0; a < 8; ++a) view.powderLayer[a].colors[0] = view.powderLayer2[a].colors[0] = 0x90C4F0;
    ok = true;
  }
  ~Session() { SetMainFrame(nullptr); }
  void Colour(BYTE r, BYTE g, BYTE b) {
    colorBar.activeColor = 0;
    colorBar.currentRed[0] = r;
    colorBar.currentGreen[0] = g;
    colorBar.currentBlue[0] = b;
  }
  // The photo with the composed makeup, and beside it the face enlarged twice.
  bool closeBrows = false;
  bool Write(const std::filesystem::path& file) {
    view.ComposeMakeupLayers();
    Gdiplus::Bitmap* photo = view.workPhoto.get();
    const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
    Gdiplus::Bitmap made(w, h, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&made);
      g.DrawImage(photo, 0, 0, w, h);
      if (view.makeupOverlay) g.DrawImage(view.makeupOverlay.get(), 0, 0, w, h);
    }
    // The face of the model photo lies in its middle; brows are shown closer.
    int left = w / 8, top = h / 8, cw = w * 3 / 4, ch = h * 5 / 8;
    if (closeBrows) {
      left = w / 4;
      top = h / 4;
      cw = w / 2;
      ch = h * 5 / 16;
    }
    Gdiplus::Bitmap out(w + 2 * cw, std::max(h, 2 * ch), PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&out);
      g.Clear(Gdiplus::Color(255, 255, 255, 255));
      g.DrawImage(&made, 0, 0, w, h);
      g.DrawImage(&made, Gdiplus::Rect(w, 0, 2 * cw, 2 * ch), left, top, cw, ch, Gdiplus::UnitPixel);
    }
    return SaveImageFile(&out, file.string());
  }
};

// The eyebrow panel on the in-memory desktop in the left bar's panel place, on each of its tabs
// with the automatic removal on, photographed.
bool ShootPanel(const std::filesystem::path& out) {
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  bool ok = false;
  {
    Session s;
    constexpr UINT kHolderTemplate = 9921;
    platform::win::RegisterPopupTemplate(kHolderTemplate, 100, 100);
    CDialog holder;
    CChildDlgMeiMao& panel = s.bar.panelSet.eyebrowPanel;
    s.bar.currentFeature = kTabEyebrows;
    if (s.ok && holder.Create(kHolderTemplate, nullptr)) {
      holder.MoveWindow(40, 20, 190, 740);
      if (panel.Create(kEyebrowPanelTemplate, &holder)) {
        panel.MoveWindow(0, 0, 190, 740);
        panel.ShowWindow(SW_SHOW);
        panel.SelectBrowMode(0);
        ok = true;
        for (int tab = 0; tab < 2; ++tab) {
          panel.SelectTab(tab);
          panel.grid.selectedSlot = 1;
          desk.Pump();
          panel.OnPaint();
          const std::filesystem::path file = out / ("panel-tab-" + std::to_string(tab) + ".png");
          ok &= desk.SaveWindowShot(holder.m_hWnd, platform::Utf8ToWide(file.string()));
        }
        panel.DestroyWindow();
      }
      holder.DestroyWindow();
    }
  }
  skinImages.FreeAll();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: brow-foundation-demo OUTDIR\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An option must not become the folder written to.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  AppFolderPath = CString(platform::ProgramPath(DEMO_RUNTIME).c_str()) + L"\\";
  int failures = 0;
  auto shot = [&](const std::string& name, auto&& apply) {
    Session s;
    if (!s.ok) {
      std::fprintf(stderr, "brow-foundation-demo: no default model photo below %s\n", DEMO_RUNTIME);
      ++failures;
      return;
    }
    s.closeBrows = name.rfind("brow", 0) == 0;
    apply(s);
    if (!s.Write(out / (name + ".png"))) ++failures;
  };
  shot("photo", [](Session&) {});
  shot("brows-photo", [](Session&) {});
  shot("foundation-liquid", [](Session& s) {
    s.bar.currentFeature = kTabFoundation;
    s.bar.foundation.SetFoundationMode(0);
    s.bar.foundation.ApplyFoundationTemplate(1);
  });
  for (int a = 0; a < 8; ++a)
    shot("powder-area-" + std::to_string(a), [a](Session& s) {
      s.bar.currentFeature = kTabFoundation;
      s.Colour(0xF0, 0xC4, 0x90);
      s.bar.foundation.SetFoundationMode(1);
      s.bar.foundation.ApplyFoundationTemplate(a);
    });
  for (int k : {0, 5, 11})
    shot("brow-picture-" + std::to_string(k), [k](Session& s) {
      s.bar.currentFeature = kTabEyebrows;
      s.Colour(60, 42, 32);
      s.bar.panelSet.eyebrowPanel.SelectTab(0);
      s.bar.brows.ApplyEyebrowTemplate(k);
    });
  shot("brow-picture-auto-removal", [](Session& s) {
    s.bar.currentFeature = kTabEyebrows;
    s.bar.panelSet.eyebrowPanel.SelectTab(0);
    s.bar.panelSet.eyebrowPanel.SelectBrowMode(0);
    s.bar.brows.ApplyEyebrowTemplate(3);
  });
  for (int shape = 0; shape < 4; ++shape)
    shot("brow-drawn-" + std::to_string(shape), [shape](Session& s) {
      s.bar.currentFeature = kTabEyebrows;
      s.Colour(70, 50, 40);
      s.bar.panelSet.eyebrowPanel.SelectTab(1);
      s.bar.brows.ApplyEyebrowTemplate(shape);
    });
  for (int v : {5, -5})
    shot("brow-warp" + std::string(v > 0 ? "+" : "") + std::to_string(v), [v](Session& s) {
      s.bar.currentFeature = kTabEyebrows;
      s.bar.panelSet.eyebrowPanel.WarpBrows(v);
    });
  if (!ShootPanel(out)) ++failures;
  return failures == 0 ? 0 : 1;
}
