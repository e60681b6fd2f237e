/*
 * Drives the eye part dialog with scripted mouse input on a headless desktop and checks both the
 * dialog's working state and what reaches the view behind it. Each test queues a script that runs
 * inside DoModal and ends the dialog through Apply or the cancel command; the view is inspected
 * once DoModal has returned. Between clicks the scripts read mode numbers, zoom and colours
 * straight from the dialog's members. Message box and colour dialog providers are global, so a
 * test that installs one also removes it.
 */
#include "kalyra/effects/CPopoutEyePartMore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace {

// The caller owns the returned bitmap. Alpha comes before the colour, so Solid(71, 47, 160, 200,
// 100, 150) is a translucent (200, 100, 150).
Gdiplus::Bitmap* Solid(int w, int h, BYTE a, BYTE r, BYTE g, BYTE b) {
  auto* bitmap = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics(bitmap).Clear(Gdiplus::Color(a, r, g, b));
  return bitmap;
}

// The dialog run modally on the in-memory desktop over a view with a face and an eye shadow.
class EyePartWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const FaceModel face = DefaultFaceModel(1.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    photo = imaging_test::ToBitmap(imaging_test::MakePicture(400, 520, 5, imaging_test::AlphaKind::Opaque), 400, 520);
    view.SetPhoto(photo.get());
    // 71 by 47 is also the size the first test expects of the template that OK writes. The fixture
    // fills no other makeup layer, so a test adds the one whose category it wants to open.
    view.eyeShadowLayer[0].image.reset(Solid(71, 47, 160, 200, 100, 150));
    frame.view = &view;
    dialog.mainFrame = &frame;
  }
  // The dialog's rectangles are in client coordinates but the desktop takes screen ones. The point
  // is passed by value, so converting it leaves the caller's alone.
  void ClickClient(CPoint p) {
    dialog.ClientToScreen(&p);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
  }

  // Members are destroyed in reverse order, so the dialog goes first, while the context, view,
  // frame and desktop it works with still exist.
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  CMainFrame frame;
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> photo;
  OwnProgramContext own;
  CPopoutEyePartMore dialog{own.context};
};

TEST_F(EyePartWindow, ZoomPartsAndOkWriteANewTemplate) {
  Gdiplus::Bitmap* before = view.eyeShadowLayer[0].image.get();
  std::vector<std::wstring> shown;
  // The lambda captures the local list by reference, so the provider has to be removed before this
  // test returns.
  AfxSetMessageBoxProvider([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
    shown.push_back(text);
    return IDOK;
  });
  desk.Script([&] {
    EXPECT_EQ(dialog.category, EyePartCategory::EyeShadow);
    EXPECT_EQ(dialog.eyePartMode, 0);
    ClickClient(dialog.toolRects[0].CenterPoint());
    EXPECT_EQ(dialog.zoomPercent, 95);
    // One click takes the zoom from 100 to 95, which makes the 400 pixel wide photo 380 wide.
    EXPECT_EQ(dialog.photoRect.Width(), 400 * 95 / 100);
    ClickClient(dialog.categoryRects[1].CenterPoint());  // no eyeliner on the view: refused
    EXPECT_EQ(dialog.category, EyePartCategory::EyeShadow);
    EXPECT_EQ(shown.size(), 1u);
    ClickClient(dialog.partButtonRects[1].CenterPoint());
    EXPECT_EQ(dialog.eyePartMode, 10);
    EXPECT_TRUE(dialog.partMode);
    ClickClient(dialog.partButtonRects[2].CenterPoint());
    ASSERT_TRUE(dialog.partImages[0]);
    EXPECT_EQ(static_cast<int>(dialog.partImages[0]->GetWidth()), dialog.partFrames[0].width);
    ClickClient(dialog.categoryRects[0].CenterPoint());  // the current category again leaves part mode
    EXPECT_FALSE(dialog.partMode);
    EXPECT_EQ(dialog.sliders[0].GetPos(), 128);
    dialog.Apply();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  AfxSetMessageBoxProvider(nullptr);
  ASSERT_NE(view.eyeShadowLayer[0].image, nullptr);
  // Only addresses are compared: OK replaces the layer's image with a new bitmap, so the old
  // pointer must not be dereferenced here.
  EXPECT_NE(view.eyeShadowLayer[0].image.get(), before);
  EXPECT_EQ(view.eyeShadowLayer[0].image->GetWidth(), 71u);
  EXPECT_EQ(view.eyeShadowLayer[0].image->GetHeight(), 47u);
}

TEST_F(EyePartWindow, StrengthSetsTheLayerCountAndCancelKeepsTheView) {
  // Without an eyelash image the click on that category would be refused, as the first test shows
  // for the eyeliner.
  view.eyelashLayer[0].image.reset(Solid(71, 47, 255, 0, 0, 0));
  Gdiplus::Bitmap* before = view.eyeShadowLayer[0].image.get();
  desk.Script([&] {
    ClickClient(dialog.categoryRects[2].CenterPoint());
    EXPECT_EQ(dialog.category, EyePartCategory::Eyelashes);
    for (auto [position, count] : {std::pair{10, 1}, {60, 3}, {100, 4}}) {
      dialog.SetStyleStrength(true, position);
      EXPECT_EQ(dialog.lashLayerCount, count);
    }
    SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_EYEPART_CANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(view.eyeShadowLayer[0].image.get(), before);
}

TEST_F(EyePartWindow, APaintedStrokeTakesTheSwatchColourAndOpacity) {
  std::uint32_t painted = 0;
  desk.Script([&] {
    ClickClient(dialog.swatchRects[8].CenterPoint());  // 211, 139, 81
    EXPECT_EQ(dialog.colours.SelectedSwatch(), 8);
    ClickClient(dialog.paintOnRect.CenterPoint());
    // The mode follows the stroke: -1 while painting is armed, 1 while the button is down, 2 after
    // release, and 0 once painting is switched off.
    EXPECT_EQ(dialog.eyePartMode, -1);
    CPoint a = dialog.photoRect.CenterPoint(), b = a + CPoint(40, 0);
    dialog.ClientToScreen(&a);
    dialog.ClientToScreen(&b);
    desk.MoveTo(a.x, a.y);
    desk.Press(a.x, a.y);
    EXPECT_EQ(dialog.eyePartMode, 1);
    desk.MoveTo(b.x, b.y);
    desk.Release(b.x, b.y);
    EXPECT_EQ(dialog.eyePartMode, 2);
    Gdiplus::Color c;
    // At 100 % the centre of the 400 by 520 photo is (200, 260) and the stroke runs 40 pixels to
    // the right, so (220, 260) lies halfway along it.
    dialog.paintLayer->GetPixel(220, 260, &c);
    painted = c.GetValue();
    ClickClient(dialog.paintOffRect.CenterPoint());
    EXPECT_EQ(dialog.eyePartMode, 0);
    SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_EYEPART_CANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(painted, 0x80D38B51u);  // alpha 128 from the opacity slider
}

TEST_F(EyePartWindow, BrowThicknessWarpsOnlyTheShownPhotoAndResetUndoesIt) {
  view.browLayer[0].image.reset(Solid(60, 20, 255, 60, 40, 30));
  const imaging_test::Pixels original = imaging_test::PixelsOf(photo.get());
  desk.Script([&] {
    ClickClient(dialog.categoryRects[3].CenterPoint());
    EXPECT_EQ(dialog.category, EyePartCategory::Brows);
    // Thickness 0 reproduces the photo byte for byte, so a difference at 5 comes from the warp and
    // not from redrawing the picture.
    dialog.SetBrowThickness(0);
    EXPECT_EQ(imaging_test::PixelsOf(dialog.shownPhoto.get()), original);
    dialog.SetBrowThickness(5);
    EXPECT_NE(imaging_test::PixelsOf(dialog.shownPhoto.get()), original);
    EXPECT_EQ(imaging_test::PixelsOf(dialog.pristinePhoto.get()), original);
    ClickClient(dialog.toolRects[4].CenterPoint());
    EXPECT_EQ(imaging_test::PixelsOf(dialog.shownPhoto.get()), original);
    dialog.Apply();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(imaging_test::PixelsOf(view.workPhoto.get()), original);  // OK does not hand the warp over
}

TEST_F(EyePartWindow, ThumbDragZoomsAndAPartPointFollowsTheMouse) {
  desk.Script([&] {
    auto screen = [&](CPoint p) {
      dialog.ClientToScreen(&p);
      return p;
    };
    const CPoint thumb = screen(CPoint(eyepart::ThumbCentreForZoom(dialog.zoomTrack, 100), 30));
    const CPoint end = screen(CPoint(900, 30));  // past the track's right end
    desk.MoveTo(thumb.x, thumb.y);
    desk.Press(thumb.x, thumb.y);
    desk.MoveTo(end.x, end.y);
    desk.Release(end.x, end.y);
    // The release point lies beyond the track, so the zoom stops at its upper limit of 200.
    EXPECT_EQ(dialog.zoomPercent, 200);

    ClickClient(dialog.partButtonRects[0].CenterPoint());
    ASSERT_EQ(dialog.eyePartMode, 9);
    ClickClient(dialog.partSwatchRects[1].CenterPoint());
    ASSERT_EQ(dialog.selectedPart, 1);
    // Back to 100 % so that photo and view pixels agree but for the origin.
    for (int i = 0; i < 20; ++i) dialog.OnToolButton(0);
    // Twenty clicks of 5 bring 200 down to 100. This has to hold before the next step, which adds
    // photo coordinates to the rectangle's origin without scaling.
    ASSERT_EQ(dialog.zoomPercent, 100);
    const eyepart::Pt b4 = dialog.partCurves[0].b[4];
    const CPoint from = screen(CPoint(dialog.photoRect.left + b4.x, dialog.photoRect.top + b4.y));
    desk.MoveTo(from.x, from.y);
    desk.Press(from.x, from.y);
    // Pressing on a curve point switches from mode 9 to 11 for the length of the drag; the release
    // returns to 9, with the point moved by the same (3, -4) as the mouse.
    EXPECT_EQ(dialog.eyePartMode, 11);
    desk.MoveTo(from.x + 3, from.y - 4);
    desk.Release(from.x + 3, from.y - 4);
    EXPECT_EQ(dialog.eyePartMode, 9);
    EXPECT_EQ(dialog.partCurves[0].b[4], (eyepart::Pt{b4.x + 3, b4.y - 4}));
    SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_EYEPART_CANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Answers the colour dialog with a fixed colour, or cancels it.
class ColourShell : public CommonDialogProvider {
 public:
  bool ChooseFile(HWND, const FileDialogRequest&, std::wstring*) override { return false; }
  // A cancelled call is counted too but leaves the colour untouched, as the real dialog would.
  bool ChooseColor(HWND, const ColorDialogRequest&, COLORREF* color) override {
    ++asked;
    if (answer) *color = RGB(10, 20, 30);
    return answer;
  }
  bool Open(const std::wstring&, const std::wstring&) override { return false; }
  bool answer = true;
  int asked = 0;
};

TEST_F(EyePartWindow, ACustomColourColoursTheSelectedPart) {
  ColourShell shell;
  AfxSetCommonDialogProvider(&shell);
  desk.Script([&] {
    ClickClient(dialog.partButtonRects[1].CenterPoint());
    ClickClient(dialog.partSwatchRects[2].CenterPoint());
    ASSERT_EQ(dialog.selectedPart, 2);
    shell.answer = false;
    ClickClient(dialog.customColourRect.CenterPoint());
    EXPECT_EQ(dialog.partColours[2], 0xFFC87D96u);  // cancelled: unchanged
    shell.answer = true;
    ClickClient(dialog.customColourRect.CenterPoint());
    // RGB(10, 20, 30) keeps red in its lowest byte, while the part colour is ARGB with red above
    // green and blue: 0A, 14, 1E behind an opaque FF.
    EXPECT_EQ(dialog.partColours[2], 0xFF0A141Eu);
    EXPECT_EQ(dialog.colours.SelectedSwatch(), -1);
    ClickClient(dialog.swatchRects[0].CenterPoint());
    EXPECT_EQ(dialog.partColours[2], 0xFFF7BBC3u);
    SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_EYEPART_CANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  AfxSetCommonDialogProvider(nullptr);
  // One cancelled and one answered request; picking a swatch asks for nothing.
  EXPECT_EQ(shell.asked, 2);
}

}  // namespace
