/*
 * Fills an empty view with the default picture and the template landmarks, then derives the face
 * box, the contour and the composed makeup from them. The picture is loaded before anything in the
 * view changes, so a failed load leaves the view as it was. The view gets separate copies of the
 * picture, and the loaded original is freed on return.
 */
#include "kalyra/app/DefaultModel.h"

#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/app/FaceLandmarkObject.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"

namespace {
Gdiplus::Bitmap* CopyOf(Gdiplus::Bitmap* photo) {
  // A new 32-bit bitmap that the caller has to take over.
  return photo->Clone(0, 0, static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()),
                      PixelFormat32bppARGB);
}

}  // namespace

void RebuildFaceContour(CKalyraView& view) {
  view.faceRegion.reset();
  view.contourBand.reset();
  // Needs at least nine control points; the first nine are the face's.
  view.contourPoints.assign(view.controlPoints.begin(), view.controlPoints.begin() + 9);
  Gdiplus::Point curve[9];
  for (int i = 0; i < 9; ++i) curve[i] = Gdiplus::Point(view.contourPoints[i].x, view.contourPoints[i].y);
  Gdiplus::GraphicsPath inside;
  inside.AddClosedCurve(curve, 9);
  view.faceRegion = std::make_unique<Gdiplus::Region>(&inside);
  Gdiplus::GraphicsPath band;
  band.AddClosedCurve(curve, 9);
  // The pen's colour plays no part, since Widen uses its shape: a width of 8 gives a band reaching
  // 4 pixels to either side of the curve.
  const Gdiplus::Pen pen(Gdiplus::Color(0, 0, 0, 0), 8.0f);
  band.Widen(&pen, nullptr, 0.25f);
  view.contourBand = std::make_unique<Gdiplus::Region>(&band);
}

bool GiveViewDefaultModel(CKalyraView& view, CMainFrame* frame, FaceLandmarkObject& landmarkObject,
                          const CString& appFolder, CString* problem) {
  if (view.workPhoto) return true;
  std::unique_ptr<Gdiplus::Bitmap> model(LoadDefaultModelPicture(appFolder, problem));
  if (!model) return false;
  const int width = static_cast<int>(model->GetWidth()), height = static_cast<int>(model->GetHeight());

  landmarkObject.targetView = &view;
  const auto setUp = [&] {
    landmarkObject.BuildDefaultLandmarkTemplate(landmarkObject.landmarks, 1.0);
    // The template is scaled by the picture's width over 400, so a picture 800 wide doubles it.
    landmarkObject.ScaleLandmarks(width / 400.0);
    landmarkObject.DeriveLandmarksFromDetected();
    ReplaceOwned(view.presetPhoto, CopyOf(model.get()));
  };
  // The preset thumbnails follow the new photo.
  if (frame && frame->view == &view)
    frame->HandOverNewPhoto(setUp);
  else
    setUp();

  ReplaceOwned(view.basePhoto, CopyOf(model.get()));
  ReplaceOwned(view.loadedPhoto, CopyOf(model.get()));
  // Reads the control points, so it has to follow setUp.
  ComputeFaceRect(&view.controlPoints[0], width, height, view.faceRect);
  ReplaceOwned(view.beforePhoto, CopyOf(view.basePhoto.get()));
  view.SetPhoto(view.basePhoto.get());

  RebuildFaceContour(view);
  view.ComposeMakeupLayers();
  view.editHandlesShown = 0;
  view.editMode = EditMode::Idle;
  if (view.m_hWnd) view.Invalidate();
  return true;
}
