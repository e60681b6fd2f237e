// facepos-demo PHOTO OUTDIR
//
// Finds the face model of a portrait as the open-photo wizard does (a photo taller than 900
// pixels is brought to 900 first), hands it to the view and opens the hand adjustment of the
// control points on the in-memory desktop with the program folder's skins and texts. It writes
// OUTDIR/step-<n>.png for each of the five steps (the pointer over one of the step's points),
// OUTDIR/step-<n>-dragged.png after a drag in that step, and OUTDIR/view-after.png, the view's
// points after finishing, drawn over the photo.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/intake/CPopOutFacePos.h"
#include "kalyra/intake/FacePosOverlay.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

// A point of each step to hover over and to drag, and the drag.
struct StepShot {
  int point;  // control point index, or contour index for step 1
  int dx, dy;
};
constexpr StepShot kShots[kFacePosStepCount] = {{2, 12, 6}, {7, 0, -14}, {27, 0, -6}, {44, 4, 3}, {50, 0, 4}};

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<Gdiplus::Bitmap> photo;
  if (const int code = OpenDemoPhoto(argc, argv, "facepos-demo", photo); code >= 0) return code;
  const std::filesystem::path outDir = argv[2];

  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  frame.view = &view;
  view.mainFrame = &frame;
  SetMainFrame(&frame);
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&frame);
  SetUpFaceModel(wizard, photo.get(), FACEPOS_DEMO_PROGRAM_FOLDER, "facepos-demo", argv[1], true);
  const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
  view.basePhoto.reset(photo->Clone(0, 0, w, h, PixelFormat32bppARGB));
  ComputeFaceRect(&view.controlPoints[0], w, h, view.faceRect);
  view.SetPhoto(view.basePhoto.get());
  RebuildFaceContour(view);

  platform::headless::HeadlessDesktop desk(1280, 800, 40);
  LoadProgramSkins(FACEPOS_DEMO_PROGRAM_FOLDER);

  CPopOutFacePos dialog{ToolContext()};
  int failures = 0;
  const auto shot = [&](const std::string& name) {
    desk.Pump();
    if (!desk.SaveWindowShot(dialog.m_hWnd, (outDir / name).wstring())) {
      std::fprintf(stderr, "facepos-demo: cannot write %s\n", (outDir / name).string().c_str());
      ++failures;
    }
  };
  const auto screen = [&](POINT client) {
    ::ClientToScreen(dialog.m_hWnd, &client);
    return client;
  };
  desk.Script([&] {
    for (int s = 0; s < kFacePosStepCount; ++s) {
      const POINT row = screen(dialog.model.layout.stepRows[s].CenterPoint());
      desk.MoveTo(row.x, row.y);
      desk.Click(row.x, row.y);
      const StepShot& k = kShots[s];
      const POINT photoPoint = s == 1 ? dialog.model.contour[k.point] : dialog.model.points[k.point];
      const POINT at = screen(dialog.model.ToClient(photoPoint));
      desk.MoveTo(at.x, at.y);
      shot("step-" + std::to_string(s + 1) + ".png");
      desk.Press(at.x, at.y);
      desk.MoveTo(at.x + k.dx * 3, at.y + k.dy * 3);
      desk.Release(at.x + k.dx * 3, at.y + k.dy * 3);
      shot("step-" + std::to_string(s + 1) + "-dragged.png");
    }
    const POINT finish = screen(dialog.model.layout.nextButton.CenterPoint());
    desk.MoveTo(finish.x, finish.y);
    desk.Click(finish.x, finish.y);
  });
  const INT_PTR result = dialog.DoModal();
  if (result != IDOK) {
    std::fprintf(stderr, "facepos-demo: the dialog did not finish\n");
    ++failures;
  }

  // The view's points after finishing, over the photo, as the review step draws them.
  FacePosModel after;
  after.layout = ComputeFacePosLayout(w + 203, h + 40, 4, 0, 0);
  after.Open(view.controlPoints, view.contourPoints, w, h, view.faceRect);
  after.SelectStep(4);
  after.mousePoint = POINT{-100, -100};
  Gdiplus::Bitmap overlay(w, h, PixelFormat32bppARGB);
  DrawFacePosOverlay(overlay, after, ToolContext().pens.penPink2);
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&picture);
    g.DrawImage(view.basePhoto.get(), 0, 0);
    g.DrawImage(&overlay, 0, 0);
  }
  if (!SaveToolImage(&picture, (outDir / "view-after.png").string())) ++failures;
  skinImages.FreeAll();
  SetMainFrame(nullptr);
  return failures ? 1 : 0;
}
