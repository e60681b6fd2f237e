/*
 * Runs the take-photo dialog against a still picture standing in for the camera, on a headless
 * desktop with a temporary program folder. A burst takes four shots on timer ticks, writes them as
 * numbered files and fills the picker; choosing a cell leads to the effects page, and the choose
 * button hands on a shot without outlines. The opener tests follow that shot through RunTakePhoto
 * to a callback or into the main frame's view. The picker tests check its composed picture and
 * mouse handling without the dialog. Scripts and message box answers must be queued before the
 * modal call that uses them.
 */
#include "kalyra/intake/CPopOutPaiZhaoNew.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/imaging/ToneFilters.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/Path.h"

namespace {

namespace fs = std::filesystem;

// Returns the pixels as tightly packed 32-bit rows, so two bitmaps can be compared whatever their
// strides. A null bitmap or a failed lock gives an empty vector.
std::vector<BYTE> Pixels(Gdiplus::Bitmap* b) {
  std::vector<BYTE> out;
  if (!b) return out;
  const int w = static_cast<int>(b->GetWidth()), h = static_cast<int>(b->GetHeight());
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData d;
  if (b->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &d) != Gdiplus::Ok) return out;
  for (int y = 0; y < h; ++y) {
    const BYTE* row = static_cast<const BYTE*>(d.Scan0) + static_cast<size_t>(d.Stride) * y;
    out.insert(out.end(), row, row + w * 4);
  }
  b->UnlockBits(&d);
  return out;
}

std::unique_ptr<Gdiplus::Bitmap> Solid(int w, int h, BYTE r, BYTE g, BYTE b) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics(bitmap.get()).Clear(Gdiplus::Color(255, r, g, b));
  return bitmap;
}

// The dialog on the in-memory desktop over a program folder of its own: snapshot folder,
// language file, and a camera that plays a picture made here.
class TakePhotoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run side by side out of each
    // other's folders.
    folder = fs::temp_directory_path() / ("kalyra_take_photo_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "tmpPhoto");
    fs::create_directories(folder / "Language");
    std::ofstream ini(folder / "Language" / "Language.ini", std::ios::binary);
    // The file starts with the UTF-8 byte order mark and uses CRLF line ends. The two texts are
    // the ones the message box tests expect back.
    ini << "\xEF\xBB\xBF[Simplified]\r\nKYPopOutPaiZhaoNewTip12=no camera\r\nKYPopOutPaiZhaoNewTip13=choose a shot\r\n";
    ini.close();
    const std::wstring program = platform::ProgramPath(folder.string()) + L"\\";
    platform::SetProgramFolderForTesting(program);
    // AppFolderPath is a global, so its old value is kept here for TearDown to restore.
    savedFolder = AppFolderPath;
    AppFolderPath = CString(platform::ProgramPath(folder.string()).c_str());
    own.context.programFolder = AppFolderPath;
    // A picture whose rows differ, so that a flipped or shifted shot shows.
    Gdiplus::Bitmap picture(320, 240, PixelFormat32bppARGB);
    // Red follows x and wraps at 256, so x = 300 gives 44. Green follows y, which stays below 240
    // and therefore names the row without doubt.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) picture.SetPixel(x, y, Gdiplus::Color(255, static_cast<BYTE>(x), static_cast<BYTE>(y), 90));
    ASSERT_TRUE(SaveImageFile(&picture, (folder / "still.png").string()));
    platform::camera::SetCameraSource("still:" + (folder / "still.png").string());
    dialog.paceMs = 0;
  }
  void TearDown() override {
    // The camera source and the program folder are process-wide settings and would otherwise reach
    // into the next test.
    platform::camera::SetCameraSource("");
    platform::SetProgramFolderForTesting(L"");
    AppFolderPath = savedFolder;
    fs::remove_all(folder);
  }
  CPoint Screen(CWnd& w, CPoint client) {
    w.ClientToScreen(&client);
    return client;
  }
  void ClickClient(CWnd& w, CPoint client) {
    const CPoint p = Screen(w, client);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
  }
  // Four ticks of the countdown timer: the four shots.
  void RunBurst() {
    ClickClient(dialog, dialog.takeButton.rect.CenterPoint());
    for (int i = 0; i < 4; ++i) {
      // Time advances one tick at a time and the messages are pumped in between, so each shot is
      // finished before the next falls due.
      desk.Advance(600);
      desk.Pump();
    }
  }
  // The number is padded to three digits: shot 3 is looked for as "KalyraPhoto 003.bmp".
  bool ShotFile(int n) const {
    char name[64];
    std::snprintf(name, sizeof name, "KalyraPhoto %.3d.bmp", n);
    return fs::exists(folder / "tmpPhoto" / name);
  }

  // The order of these members matters: the desktop is there before the dialog, and own before the
  // dialog that takes its context. Destruction runs the other way round.
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  platform::headless::ScriptedDialogs dialogs;
  fs::path folder;
  CString savedFolder;
  OwnProgramContext own;
  CPopOutPaiZhaoNew dialog{own.context};
};

TEST_F(TakePhotoDialog, TwoBurstsNumberTheirFilesOnAndTheChosenShotIsCleanWithItsEffect) {
  bool firstBurst[4] = {}, secondBurst[4] = {};
  int pageAfterBurst = -1, pickerState = -1, pageAfterClick = -1;
  std::vector<BYTE> expected;
  desk.Script([&] {
    // A failed ASSERT in a script returns from the lambda only. The test body goes on, which is
    // why results are also kept in locals and checked after DoModal.
    ASSERT_EQ(dialog.openResult, kCaptureOk);
    RunBurst();
    for (int i = 0; i < 4; ++i) firstBurst[i] = ShotFile(i + 1);
    pageAfterBurst = dialog.page;
    pickerState = dialog.picker.state;
    ClickClient(dialog, dialog.retakeButton.rect.CenterPoint());
    EXPECT_EQ(dialog.page, 0);
    RunBurst();
    // Retaking does not start the numbering again: the second burst writes files 5 to 8 beside the
    // first burst's 1 to 4.
    for (int i = 0; i < 4; ++i) secondBurst[i] = ShotFile(i + 5);
    EXPECT_EQ(dialog.shotNumber, 8);
    // Shot 3 of the picker: the lower right cell.
    ClickClient(dialog.picker, CPoint(480, 360));
    pageAfterClick = dialog.page;
    EXPECT_EQ(dialog.picker.selected, 3);
    ClickClient(dialog, dialog.effectRects[2].CenterPoint());
    ASSERT_NE(dialog.picker.cleanShots[3], nullptr);
    // The clone gives the reference pixels of its own. BrightenBitmap then writes into it from the
    // clean shot, and the result is what effect 2 should produce.
    std::unique_ptr<Gdiplus::Bitmap> reference(dialog.picker.cleanShots[3]->Clone(
        Gdiplus::Rect(0, 0, 640, 480), PixelFormat32bppARGB));
    BrightenBitmap(reference.get(), dialog.picker.cleanShots[3].get());
    expected = Pixels(reference.get());
    ClickClient(dialog, dialog.chooseButton.rect.CenterPoint());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(firstBurst[i]) << "shot " << i + 1;
    EXPECT_TRUE(secondBurst[i]) << "shot " << i + 5;
  }
  EXPECT_EQ(pageAfterBurst, 1);
  EXPECT_EQ(pickerState, 1);
  EXPECT_EQ(pageAfterClick, 2);
  ASSERT_NE(dialog.chosenShot, nullptr);
  EXPECT_EQ(dialog.chosenShot->GetWidth(), 640u);
  EXPECT_EQ(Pixels(dialog.chosenShot.get()), expected);
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(ShotFile(n)) << "choose deletes every shot file, " << n;
}

TEST_F(TakePhotoDialog, WithoutAnEffectTheChosenShotIsTheUntouchedPicture) {
  std::vector<BYTE> clean;
  desk.Script([&] {
    RunBurst();
    ClickClient(dialog.picker, CPoint(100, 100));
    // Read while the dialog is still running and before the choose click, so that the comparison
    // has the picker's own clean shot and not the result.
    clean = Pixels(dialog.picker.cleanShots[0].get());
    // The displayed shot may carry outlines; the handed-on one never does.
    ClickClient(dialog, dialog.chooseButton.rect.CenterPoint());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_NE(dialog.chosenShot, nullptr);
  EXPECT_EQ(Pixels(dialog.chosenShot.get()), clean);
  // The shot is the camera's picture: a pixel of the 320 x 240 still, scaled twice, top row up.
  Gdiplus::Color c;
  // The 640 x 480 shot doubles the still, so (200, 2) comes from (100, 1), with red 100 and green
  // 1. An upside-down shot would show a green near 238 here.
  dialog.chosenShot->GetPixel(200, 2, &c);
  EXPECT_EQ(c.GetR(), 100);
  EXPECT_EQ(c.GetG(), 1);
}

TEST_F(TakePhotoDialog, ChoosingWithoutASelectedShotShowsAMessageAndStays) {
  int pageAfter = -1;
  desk.Script([&] {
    RunBurst();
    // Goes to the effects page directly, without a click in the picker, so no shot is selected
    // when the choose button is pressed.
    dialog.ShowPage(2);
    // Queued before the click because the message box opens inside the click's handling and needs
    // its answer there.
    dialogs.AnswerMessageBox(IDOK);
    ClickClient(dialog, dialog.chooseButton.rect.CenterPoint());
    pageAfter = dialog.page;
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(dialogs.messageBoxTexts.size(), 1u);
  EXPECT_EQ(dialogs.messageBoxTexts[0], L"choose a shot");
  EXPECT_EQ(pageAfter, 2);
  EXPECT_EQ(dialog.chosenShot, nullptr);
  // A cancelled dialog leaves its files for the next one to overwrite.
  EXPECT_TRUE(ShotFile(4));
}

TEST_F(TakePhotoDialog, WithoutACameraItSaysSoAndCloses) {
  platform::camera::SetCameraSource("none");
  dialogs.AnswerMessageBox(IDOK);
  desk.SetStarvationHandler([](const std::string&) {});
  // No script is set: once the message box is answered, the dialog ends by itself with IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(dialogs.messageBoxTexts.size(), 1u);
  EXPECT_EQ(dialogs.messageBoxTexts[0], L"no camera");
  EXPECT_FALSE(dialog.picker.GetSafeHwnd());
}

TEST_F(TakePhotoDialog, SlidersSetTheAmplifierAndResetGivesTheDeviceDefaults) {
  long brightness = 0, contrast = 0, saturation = 0;
  long afterReset = 0;
  desk.Script([&] {
    ASSERT_TRUE(dialog.capture.HasProcAmp());
    dialog.sliders[0].SetPos(20);
    dialog.sliders[1].SetPos(1);
    dialog.sliders[2].SetPos(20);
    for (int k = 0; k < 3; ++k) {
      // The slider ids count downwards, so slider k has the id kSliderBrightness - k.
      const int id = kSliderBrightness - k;
      // The notification is sent by hand with the code SliderFinal, after the position has been
      // set, since the handler is what carries the value to the device.
      NMHDR header{dialog.sliders[k].m_hWnd, static_cast<UINT_PTR>(id), SliderFinal};
      SendMessage(dialog.m_hWnd, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
    }
    dialog.capture.device->GetValue(platform::camera::Property::Brightness, &brightness);
    dialog.capture.device->GetValue(platform::camera::Property::Contrast, &contrast);
    dialog.capture.device->GetValue(platform::camera::Property::Saturation, &saturation);
    ClickClient(dialog, dialog.resetButton.rect.CenterPoint());
    // The first three values were read before the reset click; this one is read after it, so both
    // states can be checked once the dialog has closed.
    dialog.capture.device->GetValue(platform::camera::Property::Brightness, &afterReset);
    EXPECT_EQ(dialog.sliders[2].GetPos(), 5);
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  dialog.DoModal();
  // The still camera's ranges: brightness -64..64, contrast 0..64, saturation 0..128.
  EXPECT_EQ(brightness, 64);
  // The values fit 20 slider steps spread over each range. Contrast at position 1 gives 64 / 20,
  // cut to 3, while brightness and saturation at 20 reach their upper ends.
  EXPECT_EQ(contrast, 3);
  EXPECT_EQ(saturation, 128);
  EXPECT_EQ(afterReset, 0);
}

TEST_F(TakePhotoDialog, ACameraThatCannotBeBuiltIsReportedAndTakesNoShot) {
  // Names a file that does not exist. Unlike the source "none", this lets the dialog open, and the
  // failure shows only when a shot is asked for.
  platform::camera::SetCameraSource("still:" + (folder / "missing.png").string());
  dialogs.AnswerMessageBox(IDOK);
  int takingAfter = -1;
  desk.Script([&] {
    ClickClient(dialog, dialog.takeButton.rect.CenterPoint());
    // Longer than the 4 x 600 ms of a full burst, so a countdown started by mistake would have
    // raised the shot number by now.
    desk.Advance(3000);
    desk.Pump();
    takingAfter = dialog.taking;
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(dialogs.messageBoxTexts.size(), 1u);
  EXPECT_EQ(dialogs.messageBoxTexts[0], L"Can’t build the graph");
  EXPECT_EQ(takingAfter, 0);
  EXPECT_EQ(dialog.shotNumber, 0);
}

// The opener: a chosen shot goes to the hand-over, a cancelled dialog hands over nothing, and
// without a hand-over the shot becomes the main frame's view photo.
class TakePhotoOpener : public TakePhotoDialog {
 protected:
  // The running dialog, found as the active window.
  static CPopOutPaiZhaoNew* Running() {
    // RunTakePhoto makes its own dialog, so the fixture's member is not the one on screen. The
    // result is null if the active window has no permanent CWnd or is of another class.
    return dynamic_cast<CPopOutPaiZhaoNew*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
  }
  // Only queues the script, so it has to be called before RunTakePhoto. The selection and the page
  // are set directly instead of by clicks, and paceMs is set again because SetUp changed it only
  // on the fixture's dialog.
  void ChooseShot0() {
    desk.Script([&] {
      CPopOutPaiZhaoNew* d = Running();
      ASSERT_NE(d, nullptr);
      d->paceMs = 0;
      d->StartBurst();
      for (int i = 0; i < 4; ++i) {
        desk.Advance(600);
        desk.Pump();
      }
      d->picker.selected = 0;
      d->ShowPage(2);
      d->Choose();
    });
  }
};

TEST_F(TakePhotoOpener, TheChosenShotGoesToTheHandOver) {
  ChooseShot0();
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> handed;
  RunTakePhoto(own.context, nullptr, [&](std::unique_ptr<Gdiplus::Bitmap> shot) { handed.push_back(std::move(shot)); });
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_NE(handed[0], nullptr);
  EXPECT_EQ(handed[0]->GetWidth(), 640u);
  EXPECT_EQ(handed[0]->GetHeight(), 480u);
}

TEST_F(TakePhotoOpener, ACancelledDialogHandsOverNothing) {
  desk.Script([&] { SendMessage(Running()->m_hWnd, WM_CLOSE, 0, 0); });
  int calls = 0;
  RunTakePhoto(own.context, nullptr, [&](std::unique_ptr<Gdiplus::Bitmap>) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(TakePhotoOpener, WithoutAHandOverTheShotBecomesTheViewPhoto) {
  CMainFrame frame;
  CKalyraView view;
  frame.view = &view;
  ChooseShot0();
  // With a null hand-over, the frame is the way to the view that receives the photo.
  RunTakePhoto(own.context, &frame, nullptr);
  ASSERT_NE(view.workPhoto, nullptr);
  ASSERT_NE(view.basePhoto, nullptr);
  EXPECT_EQ(view.basePhoto->GetWidth(), 640u);
  EXPECT_EQ(Pixels(view.basePhoto.get()), Pixels(view.workPhoto.get()));
}

// The picker alone: what it composes for the screen.
class ShotPicker : public ::testing::Test {
 protected:
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  OwnProgramContext own;
  CDlgUpVideo picker{own.context};
};

TEST_F(ShotPicker, OutlinesOfUnplacedPointsLeaveOnlyACornerMark) {
  const std::unique_ptr<Gdiplus::Bitmap> picture = picker.Compose();
  Gdiplus::Color c;
  // The outlines here are built from points that were never placed. They may colour only the 2 x 2
  // pixels at the origin; the points checked next, from (2, 0) on, must be fully transparent.
  for (CPoint p : {CPoint(0, 0), CPoint(1, 1)}) {
    picture->GetPixel(p.x, p.y, &c);
    EXPECT_GT(c.GetA(), 0) << p.x << "," << p.y;
    EXPECT_EQ(c.GetR(), 255);
  }
  for (CPoint p : {CPoint(2, 2), CPoint(2, 0), CPoint(0, 2), CPoint(300, 200)}) {
    picture->GetPixel(p.x, p.y, &c);
    EXPECT_EQ(c.GetA(), 0) << p.x << "," << p.y;
  }
}

TEST_F(ShotPicker, TheCheckMarkOfCell3StartsAt555And395) {
  ASSERT_TRUE(picker.Create(kPickerTemplate, nullptr));
  picker.checkImage = Solid(20, 20, 0, 200, 0);
  picker.state = 1;
  picker.selected = 3;
  for (int i = 0; i < 4; ++i) picker.shots[i] = Solid(640, 480, 40, 40, 40);
  const std::unique_ptr<Gdiplus::Bitmap> picture = picker.Compose();
  Gdiplus::Color c;
  picture->GetPixel(555, 395, &c);
  EXPECT_EQ(c.GetG(), 200);
  // The mark has green 200 and the shots have 40, so the pixel just left of the start and the one
  // just above it show that the mark begins exactly there.
  picture->GetPixel(554, 395, &c);
  EXPECT_EQ(c.GetG(), 40);
  picture->GetPixel(555, 394, &c);
  EXPECT_EQ(c.GetG(), 40);
}

TEST_F(ShotPicker, CrossingACellBorderRendersOnceAndLiveClicksSelectNothing) {
  ASSERT_TRUE(picker.Create(kPickerTemplate, nullptr));
  int pages = 0;
  picker.showPage = [&](int) { ++pages; };
  picker.ShowWindow(SW_SHOW);
  auto move = [&](int x, int y) { SendMessage(picker.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
  move(10, 10);
  // Counted after the first move, because entering a cell from outside may itself cause a render.
  // The next two moves stay in cell 0 and must add none.
  const int start = picker.renderCount;
  move(50, 50);
  move(300, 200);
  EXPECT_EQ(picker.renderCount, start);
  // Crosses from cell 0 into cell 1 of the upper row, which costs exactly one more render.
  move(330, 200);
  EXPECT_EQ(picker.renderCount, start + 1);
  // The state has not been set to 1 yet, so the picker still shows the live picture and the click
  // neither selects a cell nor changes the page.
  SendMessage(picker.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(330, 200));
  EXPECT_EQ(picker.selected, -1);
  EXPECT_EQ(pages, 0);
  picker.state = 1;
  SendMessage(picker.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(330, 200));
  EXPECT_EQ(picker.selected, 1);
  EXPECT_EQ(pages, 1);
}

// A taken photo replaces every photo the last one left, as an opened one does: before, the compare
// view and the bottom bar's reset went on showing the previous photo.
TEST_F(TakePhotoOpener, AShotLeavesNothingOfThePreviousPhoto) {
  CMainFrame frame;
  CKalyraView view;
  frame.view = &view;
  // The old photos measure 30 x 20 and the shot 640 x 480, so one that was left behind cannot
  // match the pixel comparison below.
  view.loadedPhoto.reset(new Gdiplus::Bitmap(30, 20, PixelFormat32bppARGB));
  view.beforePhoto.reset(new Gdiplus::Bitmap(30, 20, PixelFormat32bppARGB));
  ChooseShot0();
  RunTakePhoto(own.context, &frame, nullptr);
  ASSERT_NE(view.workPhoto, nullptr);
  for (Gdiplus::Bitmap* kept : {view.basePhoto.get(), view.loadedPhoto.get(), view.beforePhoto.get()}) {
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Pixels(kept), Pixels(view.workPhoto.get()));
  }
}

}  // namespace
