#include "kalyra/effects/CPopOutReshape.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace {

using imaging_test::PixelsOf;

Gdiplus::Bitmap* Solid(int w, int h, BYTE r, BYTE g, BYTE b) {
  auto* bitmap = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics(bitmap).Clear(Gdiplus::Color(255, r, g, b));
  return bitmap;
}

// The panel run modally on the in-memory desktop over a view with a face, driven by real input.
class ReshapePanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SkinImages& s = own.images;
    s.non2 = Solid(120, 6, 200, 200, 200);
    s.non1 = Solid(120, 6, 250, 120, 150);
    s.non3 = Solid(10, 14, 90, 90, 90);
    s.czcz_d_s = Solid(15, 15, 100, 100, 100);
    s.czcz_d1 = Solid(15, 15, 140, 140, 140);
    s.btn_Selected_normal = Solid(80, 28, 230, 230, 230);
    s.btn_Selected_on = Solid(80, 28, 210, 210, 210);
    const FaceModel face = DefaultFaceModel(1.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    photo = imaging_test::ToBitmap(imaging_test::MakePicture(400, 520, 5, imaging_test::AlphaKind::Opaque), 400, 520);
    view.SetPhoto(photo.get());
    view.faceRect[0] = 80;
    view.faceRect[1] = 120;
    view.faceRect[2] = 240;
    view.faceRect[3] = 300;
    frame.view = &view;
    panel.mainFrame = &frame;
  }
  void TearDown() override { own.images.FreeAll(); }
  // Presses on slider k's track at its high end and lets go: the slider's own final notification.
  void DragToMaximum(int k) {
    COwnDrawSliderCtrl& s = panel.sliders[k];
    CRect window;
    s.GetWindowRect(&window);
    const int y = window.top + s.model.thumbRect.CenterPoint().y;
    const int x = window.left + s.model.trackRect.right;
    desk.MoveTo(x, y);
    desk.Press(x, y);
    desk.Release(x, y);
  }
  void Click(CWnd& button) {
    CRect r;
    button.GetWindowRect(&r);
    desk.MoveTo(r.CenterPoint().x, r.CenterPoint().y);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  }

  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  CMainFrame frame;
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> photo;
  OwnProgramContext own;
  CPopOutReshape panel{own.context};
};

TEST_F(ReshapePanelWindow, ASliderWarpsAndApplyHandsThePictureToTheView) {
  const imaging_test::Pixels original = PixelsOf(photo.get());
  imaging_test::Pixels shown;
  int position = 0;
  // A lens was put on before: its copy of the photo exists.
  view.workPhotoCopy.reset(imaging_test::ToBitmap(imaging_test::MakePicture(400, 520, 5, imaging_test::AlphaKind::Opaque), 400, 520).release());
  desk.Script([&] {
    DragToMaximum(7);
    position = panel.model.Position(7);
    shown = PixelsOf(panel.model.Work());
    Click(panel.applyButton);
  });
  EXPECT_EQ(panel.DoModal(), IDOK);
  EXPECT_EQ(position, 5);
  EXPECT_NE(shown, original);
  // The original photo and the lens copy too: the blush and lip tabs, the brow warps and the
  // lenses start again from those, and would otherwise put the unreshaped face back.
  for (Gdiplus::Bitmap* b : {view.workPhoto.get(), view.basePhoto.get(), view.beforePhoto.get(),
                             view.originalPhoto.get(), view.workPhotoCopy.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(b), shown);
  }
  view.Document().RestoreWorkPhoto(view.originalPhoto.get());
  EXPECT_EQ(PixelsOf(view.workPhoto.get()), shown);
}

TEST_F(ReshapePanelWindow, AGroupResetGivesThePhotoBackAndClosingChangesNothing) {
  Gdiplus::Bitmap* work = view.workPhoto.get();
  const imaging_test::Pixels original = PixelsOf(photo.get());
  bool warped = false, restored = false;
  int thumb = -1;
  desk.Script([&] {
    DragToMaximum(11);  // nose sides, 0..5
    warped = PixelsOf(panel.model.Work()) != original;
    Click(panel.groupResetButtons[7]);
    thumb = panel.sliders[11].GetPos();
    restored = PixelsOf(panel.model.Work()) == original;
    SendMessage(panel.m_hWnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(panel.DoModal(), IDCANCEL);
  EXPECT_TRUE(warped);
  EXPECT_EQ(thumb, 0);
  EXPECT_TRUE(restored);
  EXPECT_EQ(view.workPhoto.get(), work);
  EXPECT_EQ(PixelsOf(view.workPhoto.get()), original);
  EXPECT_EQ(view.basePhoto, nullptr);
}

TEST_F(ReshapePanelWindow, WithoutAPhotoThePanelEndsAtOnce) {
  // The view refuses a null photo, so the one the fixture gave it is taken away by hand.
  view.workPhoto = nullptr;
  EXPECT_EQ(panel.DoModal(), IDCANCEL);
  EXPECT_EQ(view.workPhoto, nullptr);
}

}  // namespace
