// reshape-demo PHOTO OUTDIR
//
// Finds the face model of a portrait as the open-photo wizard does (a photo taller than 900
// pixels is brought to 900 first) and writes, for every slider of the expression reshape panel,
// OUTDIR/slider-<id>.png: the face at the slider's lowest position, untouched, and at its highest
// position, side by side and enlarged twice; and OUTDIR/slider-<id>-<position>.png, the whole
// photo at each extreme. Each picture is made from a fresh opening of the panel's model. Last it
// opens the panel itself on the in-memory desktop with the program folder's skins and texts,
// drags the cheek slider to its end and writes OUTDIR/panel.png.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/effects/CPopOutReshape.h"
#include "kalyra/effects/ReshapeModel.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

struct Box {
  int x, y, w, h;
};

// The face outline's and forehead's bounding box with a margin, inside the photo.
Box FaceBox(const LandmarkSet& landmarks, int width, int height) {
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (const POINT& p : landmarks) {
    x0 = std::min<int>(x0, p.x);
    y0 = std::min<int>(y0, p.y);
    x1 = std::max<int>(x1, p.x);
    y1 = std::max<int>(y1, p.y);
  }
  const int margin = std::max(x1 - x0, y1 - y0) / 8;
  x0 = std::clamp(x0 - margin, 0, width - 1);
  y0 = std::clamp(y0 - margin, 0, height - 1);
  x1 = std::clamp(x1 + margin, x0 + 1, width);
  y1 = std::clamp(y1 + margin, y0 + 1, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The box of each picture, enlarged twice (nearest pixel), side by side with 8-pixel white gaps.
std::unique_ptr<Gdiplus::Bitmap> SideBySide(Gdiplus::Bitmap* const* pictures, int count, const Box& box) {
  constexpr int kZoom = 2, kGap = 8;
  const int tileW = box.w * kZoom, tileH = box.h * kZoom;
  auto sheet = std::make_unique<Gdiplus::Bitmap>(count * tileW + (count - 1) * kGap, tileH, PixelFormat32bppARGB);
  imaging::BitmapLock out(sheet.get());
  if (!out.ok()) return nullptr;
  for (int y = 0; y < tileH; ++y) std::memset(out.bits() + static_cast<size_t>(out.stride()) * y, 255, out.stride());
  for (int i = 0; i < count; ++i) {
    imaging::BitmapLock in(pictures[i]);
    if (!in.ok()) return nullptr;
    for (int y = 0; y < tileH; ++y)
      for (int x = 0; x < tileW; ++x)
        std::memcpy(out.bits() + static_cast<size_t>(out.stride()) * y + (i * (tileW + kGap) + x) * 4,
                    in.bits() + static_cast<size_t>(in.stride()) * (box.y + y / kZoom) + (box.x + x / kZoom) * 4, 4);
  }
  return sheet;
}

// The panel as the user sees it after dragging slider `slider` to its high end.
bool PanelShot(CKalyraView& view, int slider, const std::filesystem::path& path) {
  platform::headless::HeadlessDesktop desk(1280, 800, 40);
  LoadProgramSkins(RESHAPE_DEMO_PROGRAM_FOLDER);
  CPopOutReshape panel{ToolContext()};
  panel.mainFrame = view.mainFrame;
  bool saved = false;
  desk.Script([&] {
    COwnDrawSliderCtrl& s = panel.sliders[slider];
    CRect window;
    s.GetWindowRect(&window);
    const int x = window.left + s.model.trackRect.right, y = window.top + s.model.thumbRect.CenterPoint().y;
    desk.MoveTo(x, y);
    desk.Press(x, y);
    desk.Release(x, y);
    desk.Pump();
    saved = desk.SaveScreenshot(path.wstring());
    SendMessage(panel.m_hWnd, WM_CLOSE, 0, 0);
  });
  panel.DoModal();
  skinImages.FreeAll();
  if (!saved) std::fprintf(stderr, "reshape-demo: cannot write %s\n", path.string().c_str());
  return saved;
}

bool Save(Gdiplus::Bitmap* bitmap, const std::filesystem::path& path) {
  if (bitmap && SaveImageFile(bitmap, path.string())) return true;
  std::fprintf(stderr, "reshape-demo: cannot write %s\n", path.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<Gdiplus::Bitmap> photo;
  if (const int code = OpenDemoPhoto(argc, argv, "reshape-demo", photo); code >= 0) return code;
  const std::filesystem::path outDir = argv[2];

  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  frame.view = &view;
  view.mainFrame = &frame;
  SetMainFrame(&frame);
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&frame);
  // No face found: the default face model goes on, as the program does after a cancelled search.
  SetUpFaceModel(wizard, photo.get(), RESHAPE_DEMO_PROGRAM_FOLDER, "reshape-demo", argv[1], true);

  const Box box = FaceBox(view.landmarks, static_cast<int>(photo->GetWidth()), static_cast<int>(photo->GetHeight()));
  LiquifyReshapeWarp warp;
  ReshapeModel model(warp);
  int failures = 0;
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    const int id = reshape::kFirstSliderId + k;
    std::unique_ptr<Gdiplus::Bitmap> low, high;
    for (const int position : {reshape::SliderMinimum(k), reshape::SliderMaximum(k)}) {
      if (!model.Open(photo.get())) return 1;
      model.ReleaseSlider(k, position, view.landmarks, view.controlPoints);
      if (!Save(model.Work(), outDir / ("slider-" + std::to_string(id) + "-" + std::to_string(position) + ".png")))
        ++failures;
      (position == reshape::SliderMinimum(k) ? low : high).reset(model.Work()->Clone(
          Gdiplus::Rect(0, 0, static_cast<INT>(model.Work()->GetWidth()), static_cast<INT>(model.Work()->GetHeight())),
          PixelFormat32bppARGB));
    }
    Gdiplus::Bitmap* const row[] = {low.get(), photo.get(), high.get()};
    const auto sheet = SideBySide(row, 3, box);
    if (!Save(sheet.get(), outDir / ("slider-" + std::to_string(id) + ".png"))) ++failures;
  }
  view.SetPhoto(photo.get());
  ComputeFaceRect(&view.controlPoints[0], static_cast<int>(photo->GetWidth()), static_cast<int>(photo->GetHeight()),
                  view.faceRect);
  if (!PanelShot(view, 7, outDir / "panel.png")) ++failures;
  SetMainFrame(nullptr);
  return failures ? 1 : 0;
}
