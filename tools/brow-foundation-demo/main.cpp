// brow-foundation-demo OUTDIR
//
// Applies makeup with the left bar's foundation and eyebrow controllers to the default model photo
// of the program folder (the default face model fits it), as a click on each thumbnail would, and
// writes the made-up photo of each to OUTDIR: liquid foundation, every powder area, picture brows,
// drawn brows of every shape, picture brows over removed brows, and the brow warp. Each file has a
// twice-enlarged crop of the face (the brows for brow files) beside the whole photo;
// "photo" and "brows-photo" show the photo without makeup.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

struct Session {
  CMainFrame frame;
  CKalyraView view;
  CBarColor colorBar;
  CBarLeft bar;
  CChildDlgRecord records;
  bool ok = false;

  Session() {
    frame.view = &view;
    frame.barColor = &colorBar;
    frame.barLeft = &bar;
    SetMainFrame(&frame);
    bar.recordList = &records;
    colorBar.leftBar = &bar;
    records.history.clientHeight = 2000;
    records.history.sliderHeight = 16;
    std::unique_ptr<Gdiplus::Bitmap> photo(
        Gdiplus::Bitmap::FromFile(AppFolderPath + L"\\Default Pic\\model-default.jpg"));
    if (!photo || photo->GetWidth() == 0) return;
    DefaultFace(photo->GetWidth() / 400.0, view.landmarks, view.controlPoints);
    view.SetPhoto(photo.get());
    view.faceRegion = ClosedCurveRegion(view.landmarks.data(), 28);
    bar.eyebrowPanel.view = &view;
    bar.eyebrowPanel.host = &bar;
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
    Gdiplus::Bitmap* photo = view.workPhoto;
    const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
    Gdiplus::Bitmap made(w, h, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&made);
      g.DrawImage(photo, 0, 0, w, h);
      if (view.makeupOverlay) g.DrawImage(view.makeupOverlay, 0, 0, w, h);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brow-foundation-demo OUTDIR\n");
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
    s.bar.SetFoundationMode(0);
    s.bar.ApplyFoundationTemplate(1);
  });
  for (int a = 0; a < 8; ++a)
    shot("powder-area-" + std::to_string(a), [a](Session& s) {
      s.bar.currentFeature = kTabFoundation;
      s.Colour(0xF0, 0xC4, 0x90);
      s.bar.SetFoundationMode(1);
      s.bar.ApplyFoundationTemplate(a);
    });
  for (int k : {0, 5, 11})
    shot("brow-picture-" + std::to_string(k), [k](Session& s) {
      s.bar.currentFeature = kTabEyebrows;
      s.Colour(60, 42, 32);
      s.bar.eyebrowPanel.SelectTab(0);
      s.bar.ApplyEyebrowTemplate(k);
    });
  shot("brow-picture-auto-removal", [](Session& s) {
    s.bar.currentFeature = kTabEyebrows;
    s.bar.eyebrowPanel.SelectTab(0);
    s.bar.eyebrowPanel.SelectBrowMode(0);
    s.bar.ApplyEyebrowTemplate(3);
  });
  for (int shape = 0; shape < 4; ++shape)
    shot("brow-drawn-" + std::to_string(shape), [shape](Session& s) {
      s.bar.currentFeature = kTabEyebrows;
      s.Colour(70, 50, 40);
      s.bar.eyebrowPanel.SelectTab(1);
      s.bar.ApplyEyebrowTemplate(shape);
    });
  for (int v : {5, -5})
    shot("brow-warp" + std::string(v > 0 ? "+" : "") + std::to_string(v), [v](Session& s) {
      s.bar.currentFeature = kTabEyebrows;
      s.bar.eyebrowPanel.WarpBrows(v);
    });
  return failures == 0 ? 0 : 1;
}
