/*
 * Exercises the open-photo wizard from choosing a photo to handing it to the view, with a headless
 * desktop and scripted dialogs in place of real ones. The fixture writes its pictures to a folder
 * of its own, opens them through OpenChosenFile and replaces face detection by a hook that answers
 * from faceFound. Helpers walk the wizard forward in page order, since a later page builds on the
 * photo, crop and points of the earlier ones. Many tests call actions and pointer handlers
 * directly; the window tests at the end queue a script of clicks, run DoModal and check the
 * results after it returns.
 */
#include "kalyra/intake/CPopOutCZOpenFileNew.h"

#include <gtest/gtest.h>
#include <opencv2/core/core_c.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/Path.h"
#include "kalyra/ui/SkinResources.h"

namespace {

namespace fs = std::filesystem;
using imaging_test::Pixels;
using imaging_test::PixelsOf;

// Compares coordinate by coordinate and reads n points from both sides, so neither array may be
// shorter than n.
bool Same(const POINT* a, const POINT* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}
template <class Set>
bool Same(const Set& a, const Set& b) {
  // The length comes from the first set alone, which fits sets whose size is part of their shared
  // type.
  return Same(a.data(), b.data(), static_cast<int>(a.size()));
}

std::unique_ptr<Gdiplus::Bitmap> Picture(int w, int h, std::uint32_t seed) {
  return imaging_test::ToBitmap(imaging_test::MakePicture(w, h, seed, imaging_test::AlphaKind::Opaque), w, h);
}

// What the preset panel sees of a hand-over: whether the view still had its old points and photo
// when every preset was marked pending (the worker is stopped by then).
class RecordingPresetPanel : public PresetThumbnailPanel {
 public:
  explicit RecordingPresetPanel(CKalyraView& view) : view_(view) {}
  // No presets and, below, a null job: the panel only has to witness MarkAllPending, so it offers
  // the worker nothing to draw.
  int PresetCount() const override { return 0; }
  std::unique_ptr<PresetRenderJob> MakeRenderJob() override { return nullptr; }
  void StartLoadingAnimation() override {}
  void MarkAllPending() override {
    ++pendingMarks;
    // Evaluated at the moment of the call, which is what makes the order testable. The photo is
    // compared by address, so a replacement with equal pixels would count as a change too.
    viewUnchangedWhenMarked = view_.presetPhoto.get() == oldPresetPhoto && Same(view_.landmarks, oldLandmarks);
  }
  void DiscardThumbnailRun() override {}
  void BeginThumbnailRun() override {}
  void AddPresetThumbnail(int, std::unique_ptr<Gdiplus::Bitmap>, std::unique_ptr<Gdiplus::Bitmap>) override {}
  void FinishThumbnailRun(std::unique_ptr<PresetRenderJob>) override {}

  // The test fills in both old values before Finish; they are what the view is compared with when
  // the presets are marked.
  Gdiplus::Bitmap* oldPresetPhoto = nullptr;
  LandmarkSet oldLandmarks{};
  int pendingMarks = 0;
  bool viewUnchangedWhenMarked = false;

 private:
  // Held by reference, so the view must outlive the panel.
  CKalyraView& view_;
};

// The wizard over a main frame and its view, driven through its actions and its pointer
// handlers; detection answers with the landmark template (or finds nothing).
class OpenPhotoWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep runs side by side from sharing or deleting each
    // other's files.
    dir_ = fs::temp_directory_path() / ("kalyra_wizard_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    frame.view = &view;
    wizard.OpenOver(&frame);
    // Laid out by hand, so that tests which never open a window can still aim at the wizard's
    // rectangles.
    wizard.LayOut(834, 510);
    wizard.ShowPage();
    // Stands in for the face search: 0 means found and -1 means none, and the landmarks are
    // written only when found. faceFound is read on each call, so a test can change the answer
    // halfway through.
    wizard.hooks.locateFace = [this](const IplImage* grey, LandmarkSet& landmarks, int*) {
      ++detections;
      greyWidth = grey ? grey->width : 0;
      if (!faceFound) return -1;
      landmarks = kDefaultLandmarkTemplate;
      return 0;
    };
  }
  void TearDown() override {
    frame.presetWorker.Stop();
    frame.presetPanel = nullptr;
    // The error_code form reports a failed removal through e instead of throwing out of TearDown.
    std::error_code e;
    fs::remove_all(dir_, e);
  }
  std::string Write(const std::string& name, int w, int h, const wchar_t* mime = L"image/png") {
    const std::string path = (dir_ / name).string();
    auto b = Picture(w, h, 11);
    // ASSERT_ macros need a function returning void, so a failed save is recorded with EXPECT_ and
    // the path is returned all the same.
    EXPECT_TRUE(SaveImageFile(b.get(), path, mime));
    return path;
  }
  static CString Ext(const std::string& path) {
    const std::string e = fs::path(path).extension().string();
    // Drops the dot, as OpenChosenFile takes the extension without it: ".JPEG" becomes "JPEG". The
    // test for empty keeps begin() + 1 from passing the end when a name has no extension. Widening
    // char by char is right for plain ASCII only.
    return CString(std::wstring(e.begin() + (e.empty() ? 0 : 1), e.end()).c_str());
  }
  void Open(const std::string& path) { wizard.OpenChosenFile(CString(fs::path(path).wstring().c_str()), Ext(path)); }
  // A 360 x 450 photo (shown 1:1) through detection onto page 2.
  void ToPositionPage() {
    // 451 is below 901, so the photo loses one pixel each way and becomes 360 x 450.
    Open(Write("face.png", 361, 451));
    // A failing ASSERT_ leaves this helper but not the test that called it, which then goes on
    // from the wrong page.
    ASSERT_EQ(wizard.page, CropAndRotate);
    wizard.DetectFace();
    ASSERT_EQ(wizard.page, PositionFace);
  }
  void ToSmoothingPage() {
    ToPositionPage();
    wizard.ConfirmPoints();
    wizard.GoToSmoothing();
    ASSERT_EQ(wizard.page, SkinSmoothing);
  }
  void Press(CPoint p) {
    // The pointer arrives with no button held before it presses, as a real one would, so hover
    // handling has run by the time of the press.
    wizard.OnMouseMove(0, p);
    wizard.OnLButtonDown(MK_LBUTTON, p);
  }
  void DragTo(CPoint p) { wizard.OnMouseMove(MK_LBUTTON, p); }
  void Release(CPoint p) { wizard.OnLButtonUp(0, p); }

  // Members are built in this order and destroyed in reverse, so the desktop and the dialogs exist
  // before the frame, view and wizard and outlive them. The wizard is constructed from
  // own.context, so own must stay above it.
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  platform::headless::ScriptedDialogs dialogs;
  CMainFrame frame;
  CKalyraView view;
  OwnProgramContext own;
  CPopOutCZOpenFileNew wizard{own.context};
  bool faceFound = true;
  // greyWidth is the width of the last picture given to the search, 0 if there was none.
  int detections = 0, greyWidth = 0;

 private:
  fs::path dir_;
};

TEST_F(OpenPhotoWizard, ThePagesFollowTheButtonsForwardAndBack) {
  Open(Write("a.png", 301, 401));
  EXPECT_EQ(wizard.page, CropAndRotate);
  EXPECT_EQ(wizard.expandedHeight, 180);
  const CRect whole = wizard.displayRect;
  EXPECT_EQ(wizard.cropRect, whole);
  // Narrowed on purpose: only then does the last check show that going back restored the crop, not
  // that it was never touched.
  wizard.cropRect.DeflateRect(20, 20);
  wizard.DetectFace();
  EXPECT_EQ(wizard.page, PositionFace);
  EXPECT_EQ(detections, 1);
  // The searched picture is wider than the whole 300 x 400 photo, so the crop is scaled up to 400
  // before the search.
  EXPECT_EQ(greyWidth, 400);
  EXPECT_EQ(wizard.manualUsed, 0);
  wizard.ConfirmPoints();
  EXPECT_EQ(wizard.page, PhotoEffects);
  wizard.GoToSmoothing();
  EXPECT_EQ(wizard.page, SkinSmoothing);
  EXPECT_EQ(wizard.expandedHeight, 220);
  // Five steps back from the last page pass four pages; the repeated ChoosePhoto shows that going
  // back from the first page stays there.
  for (int expected : {PhotoEffects, PositionFace, CropAndRotate, ChoosePhoto, ChoosePhoto}) {
    wizard.GoBack();
    EXPECT_EQ(wizard.page, expected);
  }
  // Back on page 1 the crop covered the whole photo again.
  EXPECT_EQ(wizard.cropRect, whole);
}

TEST_F(OpenPhotoWizard, EnterGoesForwardLikeThePagesOwnButtonAndNeverCancels) {
  // With no photo chosen there is nothing to go forward to, so Enter leaves the first page open.
  wizard.OnOK();
  EXPECT_EQ(wizard.page, ChoosePhoto);
  Open(Write("a.png", 301, 401));
  for (int expected : {PositionFace, PhotoEffects, SkinSmoothing}) {
    wizard.OnOK();
    EXPECT_EQ(wizard.page, expected);
  }
  // Three presses of Enter but one search: only the step off the crop page looks for a face.
  EXPECT_EQ(detections, 1);
  // On the last page Enter finishes: the photo reaches the view.
  wizard.OnOK();
  EXPECT_TRUE(view.workPhoto != nullptr);
}

TEST_F(OpenPhotoWizard, PhotoFilesOpenWhateverTheCaseOfTheirExtension) {
  // The wanted sizes follow NormalisedPhotoSize. 200 x 300 is low enough to lose just one pixel
  // each way, giving 199 x 299. 300 x 901 is brought to 900 high, and its width 300 * 900 / 901 =
  // 299.67 is truncated to 299.
  struct Case {
    std::string name;
    const wchar_t* mime;
    int w, h, wantW, wantH;
  } cases[] = {
      {"upper.PNG", L"image/png", 200, 300, 199, 299},
      {"long.JPEG", L"image/jpeg", 200, 300, 199, 299},
      {"tall.jpg", L"image/jpeg", 300, 901, 299, 900},
      {"plain.bmp", L"image/bmp", 120, 150, 119, 149},
  };
  for (const Case& c : cases) {
    // A successful open moves on to the crop page, so each case is put back on the first page by
    // hand.
    wizard.page = ChoosePhoto;
    Open(Write(c.name, c.w, c.h, c.mime));
    EXPECT_EQ(wizard.page, CropAndRotate) << c.name;
    ASSERT_TRUE(wizard.photo) << c.name;
    EXPECT_EQ(static_cast<int>(wizard.photo->GetWidth()), c.wantW) << c.name;
    EXPECT_EQ(static_cast<int>(wizard.photo->GetHeight()), c.wantH) << c.name;
  }
  wizard.page = ChoosePhoto;
  // The photo of the last case is dropped first, otherwise the check for no photo could not tell a
  // refusal from a leftover.
  wizard.photo.reset();
  // Write uses the PNG encoder unless told otherwise, so this file holds a readable picture and is
  // turned down for its extension alone. Unlike a photo that fails to load, it brings up no
  // message.
  Open(Write("other.gif", 100, 100));
  EXPECT_EQ(wizard.page, ChoosePhoto);
  EXPECT_FALSE(wizard.photo);
  EXPECT_TRUE(dialogs.messageBoxTexts.empty());
}

TEST_F(OpenPhotoWizard, AProjectFileGoesToTheProjectReader) {
  std::vector<std::wstring> read;
  // The hook takes the reader's place and just notes the path, so the project file need not exist
  // on disk.
  wizard.hooks.loadMakeupProject = [&](const CString& path) { read.push_back(path.str()); };
  wizard.OpenChosenFile(L"/tmp/work.OLMK", L"OLMK");
  EXPECT_EQ(read, std::vector<std::wstring>{L"/tmp/work.OLMK"});
  EXPECT_EQ(wizard.page, ChoosePhoto);
}

// The open step's hints wrap inside the step: the white strip between the step and the panel's
// edge line stays white on every page that shows one.
TEST_F(OpenPhotoWizard, TheStepHintsStayInsideTheOpenStep) {
  const fs::path runtime = KALYRA_RUNTIME_DIR;
  // Without the language file there are no hint texts to wrap, so there would be nothing to
  // measure.
  if (!fs::exists(runtime / "Language/Language.ini")) GTEST_SKIP() << "no program folder with texts";
  // AppFolderPath is global; the destructor puts it back even when an ASSERT_ or an exception
  // leaves the test early, so later tests see their own folder.
  struct Folder {
    CString saved = AppFolderPath;
    ~Folder() { AppFolderPath = saved; }
  } folder;
  AppFolderPath = CString((platform::ProgramPath(runtime.string()) + L"\\").c_str());
  own.context.programFolder = AppFolderPath;
  CreateSkinPens(own.pens);
  // An empty text would draw nothing and let the strip stay white for the wrong reason.
  ASSERT_FALSE(own.context.Text(L"KYPopOutCZOpenTip02").IsEmpty());
  // The entries build on each other and must run in this order: a page is reached from where the
  // previous entry left the wizard. The third goes back to the start to take the way without a
  // face, and the last two only move manualStep on from there.
  struct Page {
    const char* name;
    std::function<void()> reach;
  } pages[] = {
      {"choose", [] {}},
      {"face found", [this] { ToPositionPage(); }},
      // Placing by hand, at each step: the step being placed is written larger.
      {"by hand", [this] {
         wizard.page = ChoosePhoto;
         faceFound = false;
         dialogs.AnswerMessageBox(IDYES);
         ToPositionPage();
         ASSERT_EQ(wizard.manualActive, 1);
       }},
      {"by hand, fourth point", [this] { wizard.manualStep = 3; }},
      {"by hand, fifth point", [this] { wizard.manualStep = 4; }},
  };
  for (const Page& p : pages) {
    p.reach();
    wizard.ShowPage();
    const CRect panel = wizard.panelRect;
    Gdiplus::Bitmap drawn(panel.Width(), panel.Height(), PixelFormat32bppARGB);
    {
      // The inner block ends the Graphics before PixelsOf reads the bitmap, so no drawing is still
      // pending.
      Gdiplus::Graphics g(&drawn);
      g.Clear(Gdiplus::Color(255, 255, 255, 255));
      // Shifts the panel's top-left corner to the bitmap's origin, because DrawStepPanel works in
      // client coordinates while the bitmap is just as large as the panel.
      g.TranslateTransform(static_cast<float>(-panel.left), static_cast<float>(-panel.top));
      wizard.DrawStepPanel(g);
    }
    const Pixels px = PixelsOf(&drawn);
    const CRect& open = wizard.stepHeaderRects[wizard.page];
    int inked = 0;
    // Scans the height of the open step only, stopped at the panel's bottom; the columns start
    // right of the step and end 3 pixels before the panel's edge to leave out its line.
    for (int y = open.bottom; y < open.bottom + wizard.expandedHeight && y < panel.bottom; ++y)
      for (int x = open.right + 1; x < panel.right - 3; ++x) {
        const std::uint8_t* c = imaging_test::At(px, panel.Width(), x - panel.left, y - panel.top);
        // A pixel counts as ink when one of its first three channels is below 200, so a faint
        // smoothing fringe near white is tolerated.
        inked += c[0] < 200 || c[1] < 200 || c[2] < 200 ? 1 : 0;
      }
    EXPECT_EQ(inked, 0) << p.name;
  }
}

TEST_F(OpenPhotoWizard, APhotoThatDoesNotLoadIsRefusedWithAMessageAndTheWizardStaysUsable) {
  const std::string good = Write("good.jpg", 200, 260, L"image/jpeg");
  std::string truncated = (fs::path(good).parent_path() / "half.jpg").string();
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first third of the file keeps the start of the JPEG but not the rest of its data, so it
    // looks like a photo until it is decoded.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  const std::string text = (fs::path(good).parent_path() / "notes.png").string();
  std::ofstream(text) << "not a picture\n";
  const std::string missing = (fs::path(good).parent_path() / "gone.jpg").string();
  // Too small for the crop frame's handles to stay apart: a photo one pixel short either way.
  const std::string tiny = Write("tiny.png", 6, 6), small = Write("small.png", 20, 20);
  // One pixel goes each way, so 101 x 300 becomes 100 x 299. The crop frame may never be 100
  // pixels or less, hence both files are refused, while the 102 x 102 one below becomes 101 x 101
  // and just passes.
  const std::string narrow = Write("narrow.png", 101, 300), low = Write("low.png", 300, 101);
  int boxes = 0;
  for (const std::string& bad : {missing, truncated, text, tiny, small, narrow, low}) {
    // The answer is queued before the file is opened, because the message box asks for it during
    // the call.
    dialogs.AnswerMessageBox(IDOK);
    Open(bad);
    EXPECT_EQ(wizard.page, ChoosePhoto) << bad;
    EXPECT_FALSE(wizard.photo) << bad;
    // The running count demands exactly one more message per bad file; neither silence nor a
    // second box would pass.
    ASSERT_EQ(static_cast<int>(dialogs.messageBoxTexts.size()), ++boxes) << bad;
    // Whatever the cause, the text is the same as for the first file.
    EXPECT_EQ(dialogs.messageBoxTexts.back(), dialogs.messageBoxTexts.front()) << bad;
  }
  Open(Write("smallest.png", 102, 102));
  EXPECT_EQ(wizard.page, CropAndRotate);
  wizard.page = ChoosePhoto;
  // After seven refusals a sound photo still opens, so no failed attempt has left the wizard
  // stuck.
  Open(good);
  EXPECT_EQ(wizard.page, CropAndRotate);
}

TEST_F(OpenPhotoWizard, TheCroppedPartIsWhatIsSearchedAndWhatReachesTheView) {
  Open(Write("face.png", 361, 451));
  // Four different margins, so that a swapped side or axis shows. At 1:1 the part starts at (40,
  // 30) and measures 360 - 60 = 300 by 450 - 80 = 370.
  wizard.cropRect = CRect(wizard.cropRect.left + 40, wizard.cropRect.top + 30, wizard.cropRect.right - 20,
                          wizard.cropRect.bottom - 50);
  const CRect part = CropSourceRect(360, 450, wizard.displayRect, wizard.cropRect);
  wizard.DetectFace();
  ASSERT_TRUE(wizard.croppedPhoto);
  std::unique_ptr<Gdiplus::Bitmap> expected(
      wizard.photo->Clone(part.left, part.top, part.Width(), part.Height(), PixelFormat32bppARGB));
  // Compared pixel by pixel with a direct cut from the photo, so a shift of a single pixel or any
  // resampling fails.
  EXPECT_EQ(PixelsOf(wizard.croppedPhoto.get()), PixelsOf(expected.get()));
  EXPECT_EQ(greyWidth, 400);
  wizard.ConfirmPoints();
  // Effect and smoothing are applied only to make the finished picture differ from the plain crop,
  // so the two checks below cannot be met by the same picture.
  wizard.ChooseEffect(1);
  wizard.GoToSmoothing();
  wizard.SmoothSkin(0);
  wizard.Finish();
  // The presets are drawn on the crop without effects or smoothing; the view shows the rest.
  ASSERT_TRUE(view.presetPhoto);
  EXPECT_EQ(PixelsOf(view.presetPhoto.get()), PixelsOf(expected.get()));
  EXPECT_EQ(PixelsOf(view.workPhoto.get()), PixelsOf(wizard.smoothing.Photo()));
}

TEST_F(OpenPhotoWizard, ClosingOnAnyPageLeavesTheViewsPhotoPointsAndWorkerAsTheyWere) {
  auto before = Picture(80, 100, 3);
  view.SetPhoto(before.get());
  view.presetPhoto.reset(CloneWholeBitmap(before.get()));
  // Arbitrary marker values, different for the three sets, so that points written over or copied
  // into the wrong set are noticed.
  view.landmarks.fill(POINT{7, 8});
  view.controlPoints.fill(POINT{9, 10});
  view.keyPoints.fill(POINT{11, 12});
  // Addresses are kept beside the pixels: a bitmap swapped for an equal copy also counts as a
  // change.
  Gdiplus::Bitmap* work = view.workPhoto.get();
  Gdiplus::Bitmap* preset = view.presetPhoto.get();
  const Pixels shown = PixelsOf(work);
  const LandmarkSet landmarks = view.landmarks;
  const ControlPointSet controls = view.controlPoints;
  const KeyPointSet keys = view.keyPoints;
  RecordingPresetPanel panel(view);
  frame.presetPanel = &panel;
  // Run after several steps; the label tells which of them disturbed the view. A
  // thumbnailThreadState other than 0 would mean that the presets had been started again before
  // the finish.
  const auto untouched = [&](const char* where) {
    EXPECT_EQ(view.workPhoto.get(), work) << where;
    EXPECT_EQ(PixelsOf(view.workPhoto.get()), shown) << where;
    EXPECT_EQ(view.presetPhoto.get(), preset) << where;
    EXPECT_TRUE(Same(view.landmarks, landmarks)) << where;
    EXPECT_TRUE(Same(view.controlPoints, controls)) << where;
    EXPECT_TRUE(Same(view.keyPoints, keys)) << where;
    EXPECT_EQ(panel.pendingMarks, 0) << where;
    EXPECT_EQ(frame.thumbnailThreadState, 0) << where;
  };
  ToPositionPage();
  untouched("after the detection");
  wizard.ConfirmPoints();
  untouched("after confirming the points");
  wizard.ChooseEffect(2);
  wizard.GoToSmoothing();
  wizard.SmoothSkin(1);
  // The test stops here without Finish. That is how closing is represented: whatever the steps so
  // far wrote to the view would remain there.
  untouched("on the last page");
}

TEST_F(OpenPhotoWizard, TheFinishStopsTheWorkerBeforeThePointsChangeThenHandsEverythingOver) {
  auto before = Picture(80, 100, 3);
  view.SetPhoto(before.get());
  view.presetPhoto.reset(CloneWholeBitmap(before.get()));
  RecordingPresetPanel panel(view);
  // Both old values must be in place before Finish, since the panel compares with them in the
  // middle of that call.
  panel.oldPresetPhoto = view.presetPhoto.get();
  panel.oldLandmarks = view.landmarks;
  frame.presetPanel = &panel;
  bool tabsAfterPhoto = false;
  // -999 is not an angle to expect, so a hook that was not called cannot be mistaken for a result.
  int angle = -999, listsCleared = 0;
  wizard.hooks.selectFirstTabs = [&] {
    // Looks at the view from inside the hook: by the time the tabs are switched, the new photo
    // must be there and editing must be idle.
    tabsAfterPhoto = view.workPhoto != nullptr && view.basePhoto && view.editMode == EditMode::Idle;
  };
  wizard.hooks.setBlushAngle = [&](int a) { angle = a; };
  wizard.hooks.clearPanelPointLists = [&] { ++listsCleared; };
  ToSmoothingPage();
  wizard.SmoothSkin(2);
  // The pixels are copied before Finish, so the comparison does not depend on what the hand-over
  // does with the wizard's own picture.
  const Pixels finished = PixelsOf(wizard.smoothing.Photo());
  const int w = static_cast<int>(wizard.croppedPhoto->GetWidth()), h = static_cast<int>(wizard.croppedPhoto->GetHeight());
  wizard.Finish();
  EXPECT_EQ(panel.pendingMarks, 1);
  EXPECT_TRUE(panel.viewUnchangedWhenMarked);
  EXPECT_TRUE(tabsAfterPhoto);
  EXPECT_EQ(angle, BlushGradientAngle(wizard.controlPoints));
  EXPECT_EQ(listsCleared, 1);
  EXPECT_TRUE(Same(view.landmarks, wizard.landmarks));
  EXPECT_TRUE(Same(view.controlPoints, wizard.controlPoints));
  EXPECT_TRUE(Same(view.keyPoints, wizard.detectedKeyPoints));
  // Guards against handing over key points that were never filled in, which the comparison with
  // the wizard's own set above would let through.
  EXPECT_NE(view.keyPoints[0].x, kUnsetKeyPoint.x);
  // These four photos of the view start out with the finished picture; presetPhoto is left out, as
  // it gets the crop without effect and smoothing.
  for (Gdiplus::Bitmap* b :
       {view.workPhoto.get(), view.basePhoto.get(), view.loadedPhoto.get(), view.beforePhoto.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(b), finished);
  }
  int faceRect[4];
  // The expected rectangle is worked out here from the wizard's points and the size of the crop,
  // the picture those points were placed on.
  ComputeFaceRect(&wizard.controlPoints[0], w, h, faceRect);
  EXPECT_TRUE(std::equal(faceRect, faceRect + 4, view.faceRect));
  EXPECT_EQ(view.contourPoints.size(), 9u);
  EXPECT_NE(view.faceRegion, nullptr);
  EXPECT_EQ(frame.thumbnailThreadState, 1);  // started again on the new photo
}

TEST_F(OpenPhotoWizard, EffectsStartFromTheUnchangedPhotoEachTime) {
  ToPositionPage();
  wizard.ConfirmPoints();
  const Pixels base = PixelsOf(wizard.effectBase.get());
  wizard.ChooseEffect(3);
  const Pixels once = PixelsOf(wizard.effectPhoto.get());
  EXPECT_NE(once, base);
  // The same tile twice must give the same pixels; an effect laid over its own result would go
  // further. The detour through tile 4 then shows that another effect leaves no trace either.
  wizard.ChooseEffect(3);
  EXPECT_EQ(PixelsOf(wizard.effectPhoto.get()), once);
  wizard.ChooseEffect(4);
  wizard.ChooseEffect(3);
  EXPECT_EQ(PixelsOf(wizard.effectPhoto.get()), once);
  wizard.ResetEffect();
  EXPECT_EQ(PixelsOf(wizard.effectPhoto.get()), base);
  // Checked last, so that it covers the effects and the reset: none of them may write into the
  // base that they start from.
  EXPECT_EQ(PixelsOf(wizard.effectBase.get()), base);
}

TEST_F(OpenPhotoWizard, EveryAnswerOfTheNoFacePopUpLeadsWhereItSays) {
  // Only examples 0 and 2 are filled, the two that the cases end on. Their sizes differ from each
  // other and from the chosen photo, so a mix-up shows.
  wizard.modelPhotos[0] = Picture(150, 160, 1);
  wizard.modelPhotos[2] = Picture(170, 180, 2);
  // An answer with nothing set falls back to example 0. Placing by hand comes last because the
  // check after the loop needs the state it leaves.
  struct Case {
    const char* what;
    RecoFailChoice choice;
    int page;
    int sample;  // the photo afterwards, -1 the chosen one
  } cases[] = {
      {"upper button", {1, 0, 0, 0}, CropAndRotate, -1},
      {"close", {0, 0, 1, 0}, ChoosePhoto, -1},
      {"example 2", {0, 0, 0, 2}, CropAndRotate, 2},
      {"nothing", {0, 0, 0, 0}, CropAndRotate, 0},
      {"manual", {0, 1, 0, 0}, PositionFace, -1},
  };
  faceFound = false;
  for (const Case& c : cases) {
    wizard.page = ChoosePhoto;
    // Key points and page are cleared for each case, so that one answer's outcome does not carry
    // over to the next.
    wizard.ResetKeyPoints();
    Open(Write("face.png", 361, 451));
    // Copied before the search, because an example picked in the pop-up replaces wizard.photo.
    const Pixels chosen = PixelsOf(wizard.photo.get());
    wizard.hooks.runRecoFail = [&] { return c.choice; };
    wizard.DetectFace();
    EXPECT_EQ(wizard.page, c.page) << c.what;
    EXPECT_EQ(PixelsOf(wizard.photo.get()), c.sample < 0 ? chosen : PixelsOf(wizard.modelPhotos[c.sample].get())) << c.what;
    EXPECT_EQ(wizard.manualActive, c.choice.manualChosen) << c.what;
  }
  // Left by the last case: placing by hand has begun and the wizard waits for the first key point.
  EXPECT_EQ(wizard.pressMode, PressKeyPointWait);
}

// Places key point targets[k] with a press and a release at its place on the screen.
void PlaceKey(CPopOutCZOpenFileNew& w, POINT target) {
  // Targets are photo pixels while the handlers take client points, so the target is mapped to
  // where it is shown at the moment of the press.
  const CPoint s = w.ToScreen(target);
  w.OnLButtonDown(MK_LBUTTON, s);
  w.OnMouseMove(MK_LBUTTON, s);
  w.OnLButtonUp(0, s);
}

TEST_F(OpenPhotoWizard, FiveKeyPointsArePlacedOneByOneAndAPressNearOneMovesIt) {
  faceFound = false;
  dialogs.AnswerMessageBox(IDYES);  // no pop-up above: the question box offers placing by hand
  ToPositionPage();
  ASSERT_EQ(wizard.manualActive, 1);
  // The step is taller while points are being placed, and goes down to 230 once the fifth is set.
  EXPECT_EQ(wizard.expandedHeight, 320);
  const KeyPointSet targets = {POINT{100, 200}, POINT{300, 200}, POINT{200, 300}, POINT{160, 360}, POINT{240, 360}};
  PlaceKey(wizard, targets[0]);
  EXPECT_EQ(wizard.manualStep, 1);
  // Within 10 pixels of the first point: it moves there, and no second point is placed.
  const CPoint near = wizard.ToScreen(targets[0]) + CPoint(6, -4);
  wizard.OnLButtonDown(MK_LBUTTON, near);
  EXPECT_EQ(wizard.selectedPoint, 0);
  // The press was 6 right and 4 above the point, and the drag ends on the first target. The point
  // must therefore finish under the pointer; moved by the distance dragged from its old place, it
  // would end 6 left and 4 below.
  wizard.OnMouseMove(MK_LBUTTON, near + CPoint(-6, 4));
  wizard.OnLButtonUp(0, near + CPoint(-6, 4));
  EXPECT_EQ(wizard.manualStep, 1);
  EXPECT_EQ(wizard.keyPoints[0].x, wizard.ToPhoto(wizard.ToScreen(targets[0])).x);
  // A press on the next button places the second point; the button does nothing yet.
  const CPoint onNext = wizard.nextButton.rect.CenterPoint();
  wizard.OnLButtonDown(MK_LBUTTON, onNext);
  wizard.OnLButtonUp(0, onNext);
  EXPECT_EQ(wizard.page, PositionFace);
  EXPECT_EQ(wizard.manualStep, 2);
  EXPECT_EQ(wizard.keyPoints[1].x, wizard.ToPhoto(onNext).x);
  // Moved to its place, then the rest.
  wizard.OnLButtonDown(MK_LBUTTON, onNext);
  // The second point sits where the button was pressed, so a press there picks it up and the drag
  // takes it to its target without adding a third.
  wizard.OnMouseMove(MK_LBUTTON, wizard.ToScreen(targets[1]));
  wizard.OnLButtonUp(0, wizard.ToScreen(targets[1]));
  for (int k = 2; k < 5; ++k) PlaceKey(wizard, targets[k]);
  EXPECT_EQ(wizard.manualStep, 5);
  EXPECT_EQ(wizard.manualActive, 0);
  // manualActive ends with the fifth point, but manualUsed stays set and keeps the fact that the
  // points came from the user.
  EXPECT_EQ(wizard.manualUsed, 1);
  EXPECT_EQ(wizard.pressMode, PressNone);
  EXPECT_EQ(wizard.expandedHeight, 230);
  ControlPointSet expected{};
  // Computed from the wizard's own key points rather than from the targets, which may have shifted
  // by a pixel on the way to the screen and back.
  ControlPointsFromKeyPoints(wizard.keyPoints, expected);
  EXPECT_TRUE(Same(wizard.controlPoints, expected));
  for (int k = 0; k < 5; ++k) {
    // Mapping to the screen and back can round, so the target goes through the same trip before it
    // is compared.
    const CPoint back = wizard.ToPhoto(wizard.ToScreen(targets[k]));
    EXPECT_EQ(wizard.keyPoints[k].x, back.x) << k;
    EXPECT_EQ(wizard.keyPoints[k].y, back.y) << k;
  }
}

TEST_F(OpenPhotoWizard, HandPlacedPointsStillGiveTheLandmarksAfterGoingBackFromTheLastPage) {
  faceFound = false;
  dialogs.AnswerMessageBox(IDYES);
  ToPositionPage();
  for (POINT p : {POINT{100, 200}, POINT{300, 200}, POINT{200, 300}, POINT{160, 360}, POINT{240, 360}})
    PlaceKey(wizard, p);
  ASSERT_EQ(wizard.manualActive, 0);
  wizard.controlPoints[3].x += 12;  // the outline corrected by hand
  // Kept so that the last check can show the key points came through the way back and forward
  // unchanged.
  const KeyPointSet placed = wizard.keyPoints;
  wizard.ConfirmPoints();
  wizard.GoToSmoothing();
  // Two steps back lead from smoothing over the effects page to the points; the points are then
  // confirmed a second time, the case this test is about.
  wizard.GoBack();
  wizard.GoBack();
  ASSERT_EQ(wizard.page, PositionFace);
  wizard.ConfirmPoints();
  wizard.GoToSmoothing();
  wizard.Finish();
  LandmarkSet expected{};
  // Worked out from the corrected control points: landmarks derived from the five key points alone
  // would miss the 12 pixels added to outline point 3.
  LandmarksFromControlPoints(wizard.controlPoints, expected);
  EXPECT_TRUE(Same(view.landmarks, expected));
  EXPECT_TRUE(Same(view.controlPoints, wizard.controlPoints));
  EXPECT_TRUE(Same(view.keyPoints, placed));
}

TEST_F(OpenPhotoWizard, ADegenerateHandPlacementIsHandedOverWithoutDividingByZero) {
  faceFound = false;
  dialogs.AnswerMessageBox(IDYES);
  // Starts at -1, so the expected 0 must have come through the hook.
  int angle = -1;
  wizard.hooks.setBlushAngle = [&](int a) { angle = a; };
  ToPositionPage();
  // Eye corners 20 pixels apart and the right mouth corner left of the left eye: outline points
  // 0 and 5 share their x, so the blush angle's span is zero.
  for (POINT p : {POINT{150, 200}, POINT{170, 200}, POINT{160, 230}, POINT{120, 260}, POINT{140, 260}})
    PlaceKey(wizard, p);
  ASSERT_EQ(wizard.manualActive, 0);
  // Makes sure the placement really is the degenerate one; if the proportions of the face changed,
  // the test would otherwise pass on a harmless shape.
  ASSERT_EQ(wizard.controlPoints[5].x, wizard.controlPoints[0].x);
  wizard.ConfirmPoints();
  wizard.GoToSmoothing();
  wizard.Finish();
  EXPECT_EQ(angle, 0);
  ASSERT_NE(view.workPhoto, nullptr);
  // Even with the points this crowded, the face rectangle must keep a positive width and height.
  EXPECT_GT(view.faceRect[2], 0);
  EXPECT_GT(view.faceRect[3], 0);
}

TEST_F(OpenPhotoWizard, BackToTheCropWithAFaceFoundEndsManualPositioning) {
  faceFound = false;
  dialogs.AnswerMessageBox(IDYES);
  ToPositionPage();
  PlaceKey(wizard, POINT{100, 200});
  // Only one point was placed, so the wizard is in a mixed state: placing is over, yet a key point
  // is set and a step counted. Going back has to clear both.
  wizard.manualActive = 0;  // as after the fifth point
  wizard.GoBack();
  EXPECT_EQ(wizard.page, CropAndRotate);
  EXPECT_EQ(wizard.manualUsed, 0);
  EXPECT_EQ(wizard.manualStep, 0);
  EXPECT_EQ(wizard.keyPoints[0].x, kUnsetKeyPoint.x);
  faceFound = true;
  // This time a face is found, and the page must open without waiting for key points left over
  // from the first round.
  wizard.DetectFace();
  EXPECT_EQ(wizard.page, PositionFace);
  EXPECT_EQ(wizard.manualActive, 0);
  EXPECT_EQ(wizard.pressMode, PressNone);
}

TEST_F(OpenPhotoWizard, OnThePositionPageAPressMovesAPointOrAWholeGroup) {
  ToPositionPage();
  const KeyPointSet keys = {POINT{100, 200}, POINT{300, 200}, POINT{200, 300}, POINT{160, 360}, POINT{240, 360}};
  // The points are built from known key points in place of the detected ones, so the photo
  // positions in the table fall inside known features.
  ControlPointsFromKeyPoints(keys, wizard.controlPoints);
  const ControlPointSet start = wizard.controlPoints;
  // first and count name the points that should move: the one grabbed, the left eye 9 to 16, the
  // mouth 48 to 55, or the outline 0 to 8. The cheek lies within the outline but outside the eyes,
  // brows, nose and mouth, so the press falls through to the outline.
  struct Case {
    const char* what;
    POINT at;  // photo pixels
    int first, count;
  } cases[] = {
      {"near a point", {start[20].x + 3, start[20].y - 3}, 20, 1},
      {"inside the left eye", {134, 200}, 9, 8},
      {"inside the mouth", {200, 362}, 48, 8},
      {"the cheek", {95, 300}, 0, 9},
  };
  for (const Case& c : cases) {
    // Each case starts from the same points, as the one before has moved some of them.
    wizard.controlPoints = start;
    const CPoint from = wizard.ToScreen(c.at);
    Press(from);
    DragTo(from + CPoint(10, 6));
    Release(from + CPoint(10, 6));
    EXPECT_EQ(wizard.dragGroup, DragNone) << c.what;
    for (int i = 0; i < kControlPointCount; ++i) {
      const bool moved = wizard.controlPoints[i].x != start[i].x || wizard.controlPoints[i].y != start[i].y;
      // Checks both directions for all the points: those in the range must have moved and the
      // others must not.
      EXPECT_EQ(moved, i >= c.first && i < c.first + c.count) << c.what << ": point " << i;
    }
  }
  // Outside the face a press pans the picture.
  const CRect shown = wizard.displayRect;
  // Near the photo's top-left corner, clear of the face outline, so no point and no group takes
  // the press.
  const CPoint outside = wizard.ToScreen(POINT{5, 5});
  Press(outside);
  DragTo(outside + CPoint(7, 3));
  Release(outside + CPoint(7, 3));
  // The shown photo follows the pointer by the full 7 and 3 pixels.
  EXPECT_EQ(wizard.displayRect.left, shown.left + 7);
  EXPECT_EQ(wizard.displayRect.top, shown.top + 3);
}

TEST_F(OpenPhotoWizard, TheWheelZoomsThePositionPageBetween30And300) {
  ToPositionPage();
  struct Case {
    int from;
    short delta;
    // A notch of 120 is worth 10 percent. 300 stays at the upper limit, and 35 - 10 = 25 is held
    // at 30. The half notch of 60 and the double one of -240 are expected to leave the zoom alone.
    int to;
  } cases[] = {{100, 120, 110}, {100, -120, 90}, {300, 120, 300}, {35, -120, 30}, {100, 60, 100}, {100, -240, 100}};
  for (const Case& c : cases) {
    wizard.zoomPercent = c.from;
    wizard.OnMouseWheel(0, c.delta, CPoint(500, 200));
    EXPECT_EQ(wizard.zoomPercent, c.to) << c.from << " " << c.delta;
  }
  wizard.zoomPercent = 100;
  wizard.OnMouseWheel(0, 120, CPoint(500, 200));
  // One notch from 100 gives 360 * 110 / 100 = 396 pixels.
  EXPECT_EQ(wizard.displayRect.Width(), 360 * 110 / 100);
  wizard.ConfirmPoints();
  wizard.OnMouseWheel(0, 120, CPoint(500, 200));
  // The effects page ignores the wheel, so the zoom stays at the 110 reached before.
  EXPECT_EQ(wizard.zoomPercent, 110);
}

TEST_F(OpenPhotoWizard, TheCropFrameMovesResizesAndLetsGoWhenThePointerLeavesThePhoto) {
  Open(Write("face.png", 361, 451));
  // The crop frame is kept relative to the photo area while the pointer comes in client
  // coordinates, so this offset is added to each position taken from the frame.
  const CPoint origin = wizard.photoAreaRect.TopLeft();
  // Leaves 40 pixels around the frame; over the whole photo it would have no room to be moved.
  wizard.cropRect.DeflateRect(40, 40);
  const CRect frame0 = wizard.cropRect;
  // The top-left handle 10 right and down: 20 smaller each way about the same centre.
  const CPoint handle = origin + frame0.TopLeft();
  Press(handle);
  EXPECT_EQ(wizard.pressMode, PressCropTopLeft);
  DragTo(handle + CPoint(10, 10));
  Release(handle + CPoint(10, 10));
  // The corner moved by 10 but the opposite edges come in as well, because ResizeCropRect keeps
  // the centre: 280 x 370 becomes 260 x 350.
  EXPECT_EQ(wizard.cropRect, CRect(frame0.left + 10, frame0.top + 10, frame0.right - 10, frame0.bottom - 10));
  // Moving: follows the pointer, stops at the photo's edge.
  const CRect frame1 = wizard.cropRect;
  const CPoint inside = origin + frame1.CenterPoint();
  Press(inside);
  EXPECT_EQ(wizard.pressMode, PressCropMove);
  DragTo(inside + CPoint(5, 0));
  EXPECT_EQ(wizard.cropRect.left, frame1.left + 5);
  // The same 5 pixels to the right but far above the photo, so the left edge is expected to stay
  // the same and only the height is put to the test.
  DragTo(inside + CPoint(5, -500));
  EXPECT_EQ(wizard.pressMode, PressNone);  // more than 8 pixels off the photo: the drag ends
  Release(inside);
  EXPECT_EQ(wizard.cropRect.left, frame1.left + 5);
  // The exact top is left open; it just may not lie above the photo.
  EXPECT_GE(wizard.cropRect.top, wizard.displayRect.top);
}

TEST_F(OpenPhotoWizard, EachRotationTurnsThePhotoAndPutsTheCropOverAllOfIt) {
  Open(Write("face.png", 361, 451));
  for (int turn = 1; turn <= 2; ++turn) {
    // A narrowed frame before each turn shows that the rotation sets it anew.
    wizard.cropRect.DeflateRect(30, 30);
    wizard.RotatePhoto();
    // Width and height swap with each turn: 360 x 450 becomes 450 x 360 after the first and 360
    // wide again after the second.
    EXPECT_EQ(static_cast<int>(wizard.photo->GetWidth()), turn % 2 ? 450 : 360);
    EXPECT_EQ(wizard.cropRect, wizard.displayRect);
    EXPECT_EQ(wizard.displayRect, FitImageRect(wizard.photoAreaRect, static_cast<int>(wizard.photo->GetWidth()),
                                               static_cast<int>(wizard.photo->GetHeight())));
  }
}

TEST_F(OpenPhotoWizard, HoveringAGoodExampleFramesItUntilThePointerLeaves) {
  wizard.OnMouseMove(0, wizard.goodExampleRects[2].CenterPoint());
  EXPECT_EQ(wizard.hoveredGoodExample, 2);
  wizard.OnMouseMove(0, wizard.bigExampleRect.CenterPoint());
  // -1 stands for no example under the pointer; the big example picture does not count as one of
  // them.
  EXPECT_EQ(wizard.hoveredGoodExample, -1);
}

// The wizard as a window on the in-memory desktop, driven by pointer input.
class OpenPhotoWizardWindow : public OpenPhotoWizard {
 protected:
  void Click(CPoint client) {
    POINT p = client;
    // The desktop takes screen positions, while the wizard's rectangles are in client coordinates.
    // The mapping is done at each click, since it needs the window to exist.
    ClientToScreen(wizard.m_hWnd, &p);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
  }
};

TEST_F(OpenPhotoWizardWindow, APhotoGoesFromTheFileDialogToTheView) {
  const std::string path = Write("face.JPG", 361, 451, L"image/jpeg");
  dialogs.AnswerFile(fs::path(path).wstring());
  std::vector<int> pages;
  // The script is stored now and plays while DoModal is running, so pages are noted on the way and
  // compared after the window has closed.
  desk.Script([&] {
    Click(wizard.openPictureRect.CenterPoint());
    pages.push_back(wizard.page);
    Click(wizard.nextButton.rect.CenterPoint());
    pages.push_back(wizard.page);
    Click(wizard.nextButton.rect.CenterPoint());
    pages.push_back(wizard.page);
    Click(wizard.effectTileRects[0].CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    pages.push_back(wizard.page);
    Click(wizard.smoothTileRects[0].CenterPoint());
    Click(wizard.finishButton.rect.CenterPoint());
  });
  // A finished run returns IDCANCEL just like a closed window in the next test, so the return
  // value does not tell whether a photo was handed over.
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_EQ(pages, (std::vector<int>{CropAndRotate, PositionFace, PhotoEffects, SkinSmoothing}));
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_TRUE(dialogs.fileRequests[0].open);
  ASSERT_NE(view.workPhoto, nullptr);
  EXPECT_EQ(view.workPhoto->GetWidth(), wizard.croppedPhoto->GetWidth());
  EXPECT_TRUE(Same(view.landmarks, wizard.landmarks));
  // The base counts as one entry and the single smoothing as the second.
  EXPECT_EQ(wizard.smoothing.HistorySize(), 2u);
}

TEST_F(OpenPhotoWizardWindow, ClosingTheWindowOnTheEffectsPageHandsNothingOver) {
  const std::string path = Write("face.png", 361, 451);
  dialogs.AnswerFile(fs::path(path).wstring());
  // The three clicks open the photo, find the face and confirm the points, which leads to the
  // effects page.
  desk.Script([&] {
    Click(wizard.openPictureRect.CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    SendMessage(wizard.m_hWnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_EQ(wizard.page, PhotoEffects);
  // The view had no photo to begin with, so null pointers and zero key points mean that nothing
  // was written.
  EXPECT_EQ(view.workPhoto, nullptr);
  EXPECT_EQ(view.presetPhoto, nullptr);
  EXPECT_EQ(view.keyPoints[0].x, 0);
}

// No face found in a narrowed crop, and the pop-up's upper button taken: the wizard stays on the
// crop page as it was before the search: the photo where it lay (not squeezed into the crop's
// shape), the crop frame kept, the waiting notice gone.
TEST_F(OpenPhotoWizardWindow, AfterANoFaceAnswerThatStaysTheCropPageIsAsBefore) {
  const std::string path = Write("face.png", 361, 451);
  dialogs.AnswerFile(fs::path(path).wstring());
  faceFound = false;
  wizard.hooks.runRecoFail = [] { return RecoFailChoice{1, 0, 0, 0}; };
  platform::headless::Image before, after;
  CRect placed, crop;
  desk.Script([&] {
    Click(wizard.openPictureRect.CenterPoint());
    // Much more is taken off the sides than off the top and bottom, so the crop has another shape
    // than the photo and a squeezed picture would stand out.
    wizard.cropRect.DeflateRect(60, 10);
    // The frame was changed behind the window's back, so a repaint is forced and pumped through
    // before the first screenshot.
    wizard.Invalidate(FALSE);
    desk.Pump();
    before = desk.Window(wizard.m_hWnd);
    placed = wizard.displayRect;
    crop = wizard.cropRect;
    Click(wizard.nextButton.rect.CenterPoint());
    desk.Pump();
    after = desk.Window(wizard.m_hWnd);
    SendMessage(wizard.m_hWnd, WM_CLOSE, 0, 0);
  });
  wizard.DoModal();
  EXPECT_EQ(wizard.page, CropAndRotate);
  EXPECT_EQ(wizard.displayRect, placed);
  EXPECT_EQ(wizard.cropRect, crop);
  // The same coordinates are read from both screenshots below, so a difference in size must end
  // the test first.
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.height, after.height);
  CRect window, area = wizard.photoAreaRect;
  wizard.GetWindowRect(&window);
  wizard.ClientToScreen(&area);
  // The screenshot starts at the window's outer corner, so the photo area goes from client to
  // screen coordinates and then back by the window's position.
  area.OffsetRect(-window.left, -window.top);
  long changed = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) changed += before.At(x, y) != after.At(x, y);
  EXPECT_EQ(changed, 0);
}

// The effect tile whose effect the photo shows is framed; another choice moves the frame, the
// reset takes it away.
TEST_F(OpenPhotoWizardWindow, TheChosenEffectTileIsFramed) {
  const std::string path = Write("face.png", 361, 451);
  dialogs.AnswerFile(fs::path(path).wstring());
  // Which tiles show the frame on their left edge.
  auto framed = [&] {
    std::vector<int> out;
    CRect window;
    wizard.GetWindowRect(&window);
    const auto shown = desk.Window(wizard.m_hWnd);
    for (int k = 0; k < 6; ++k) {
      // One pixel in from the left edge at half height: on the frame if there is one, and away
      // from the corners.
      POINT p{wizard.effectTileRects[k].left + 1, wizard.effectTileRects[k].CenterPoint().y};
      ClientToScreen(wizard.m_hWnd, &p);
      if (shown.At(p.x - window.left, p.y - window.top) == RGB(255, 128, 0)) out.push_back(k);
    }
    return out;
  };
  std::vector<std::vector<int>> seen;
  desk.Script([&] {
    Click(wizard.openPictureRect.CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    // Taken on arrival, before a tile is chosen: the page is expected to open without a frame.
    seen.push_back(framed());
    Click(wizard.effectTileRects[2].CenterPoint());
    seen.push_back(framed());
    Click(wizard.effectTileRects[5].CenterPoint());
    seen.push_back(framed());
    Click(wizard.resetButton.rect.CenterPoint());
    seen.push_back(framed());
    SendMessage(wizard.m_hWnd, WM_CLOSE, 0, 0);
  });
  wizard.DoModal();
  // One tile at most is framed at a time: 2 gives way to 5, and the reset leaves none.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{}, {2}, {5}, {}}));
}

TEST_F(OpenPhotoWizardWindow, ACameraShotStartsOnTheCropPageAndReachesTheViewLikeAFilePhoto) {
  // Set before DoModal, as the wizard picks it up when its window opens.
  wizard.startPhoto = std::make_unique<Gdiplus::Bitmap>(640, 480, PixelFormat32bppARGB);
  int firstPage = -1;
  desk.Script([&] {
    // Read before the first click, so it is the page the wizard opened on by itself.
    firstPage = wizard.page;
    Click(wizard.nextButton.rect.CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    Click(wizard.nextButton.rect.CenterPoint());
    Click(wizard.finishButton.rect.CenterPoint());
  });
  wizard.DoModal();
  EXPECT_EQ(firstPage, CropAndRotate);
  // The wizard has taken the shot over, so a second opening would not start with it again.
  EXPECT_EQ(wizard.startPhoto, nullptr);
  EXPECT_GE(detections, 1);
  ASSERT_NE(view.workPhoto, nullptr);
  ASSERT_NE(wizard.croppedPhoto, nullptr);
  EXPECT_EQ(view.workPhoto->GetWidth(), wizard.croppedPhoto->GetWidth());
  EXPECT_TRUE(Same(view.landmarks, wizard.landmarks));
}

}  // namespace
