// Saving the history list as a preset: what stops it (with its message), what a save hands to the
// preset panel, and that a stopped save writes nothing.
#include <gtest/gtest.h>

#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/FullMakeupSave.h"
#include "kalyra/bars/tests/PresetWriterFixture.h"
#include "kalyra/presets/PresetFile.h"
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using presetwriter::Text;

// Runs the preset save with each of its outside calls replaced by a recorder, so the tests can see
// what was asked, shown, rendered and handed on, and in which cases. The fixture starts from a
// state in which a save succeeds, and each failing case breaks one condition and restores it
// afterwards. The path under test goes from the checks to the name prompt, the files, two
// renderings and finally the panel. The last test enters through the left bar instead of calling
// the save directly.
struct RenderCall {
  int index, dx, dy, full, width;
  double scale;
};

// The members are public because the case table's lambdas reach them through a PresetSave
// reference; protected access from the test's derived class would not allow that.
class PresetSave : public presetwriter::Fixture {
 public:
  void SetUp() override {
    presetwriter::Fixture::SetUp();
    const FaceModel face = DefaultFaceModel(1.0);
    view.controlPoints = face.controlPoints;
    view.workPhoto.reset(new Gdiplus::Bitmap(400, 500, PixelFormat32bppARGB));
    view.presetPhoto.reset(new Gdiplus::Bitmap(400, 500, PixelFormat32bppARGB));
    view.overlayHasContent = 1;
    // State 2 lets a save through, while state 1 means the thumbnail worker is running and stops
    // it.
    frame.thumbnailThreadState = 2;
    MakeupLayer& lips = view.lipLayer;
    lips.name = Text("KYBarLeftTip06") + L"--" + Text("KYBarLeftTip00") + L"1";
    // The list holds a pointer to the view's own lip layer, so the saved preset has exactly one
    // component.
    rows.push_back(&lips);
  }
  void TearDown() override {
    frame.presetCrop = nullptr;
    presetwriter::Fixture::TearDown();
  }

  // The request points at the fixture's members and its callbacks capture this, so it sees later
  // changes to rows, typedName and answer, and must not be used after the fixture is gone.
  PresetSaveRequest Request() {
    PresetSaveRequest r;
    r.view = &view;
    r.frame = &frame;
    r.rows = &rows;
    r.text = Text;
    r.showMessage = [this](const CString& m) { messages.push_back(m); };
    r.render = [this](Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, int full) {
      // The image width is kept to tell the two renderings apart: 400 is the whole photo, 96 the
      // crop.
      calls.push_back({index, dx, dy, full, static_cast<int>(image->GetWidth()), scale});
      return CloneWholeBitmap(image);
    };
    r.hooks.askName = [this](CString& name) {
      ++asked;
      name = typedName;
      return answer;
    };
    r.hooks.appendPreset = [this](const CString& name, std::unique_ptr<Gdiplus::Bitmap> thumb,
                                  std::unique_ptr<Gdiplus::Bitmap> rendering) {
      appended.push_back(name);
      thumbnail = std::move(thumb);
      whole = std::move(rendering);
    };
    return r;
  }
  // The write-failure case puts a file where the preset folder was. That counts as nothing
  // written, and the directory test comes first because is_empty on a file would look at its size.
  bool NothingWritten() const { return !fs::exists(counter) && (!fs::is_directory(presets) || fs::is_empty(presets)); }

  CKalyraView view;
  CMainFrame frame;
  std::vector<CString> messages, appended;
  std::vector<RenderCall> calls;
  std::unique_ptr<Gdiplus::Bitmap> thumbnail, whole;
  std::unique_ptr<Gdiplus::Bitmap> parkedPhoto;  // a case's photo taken off the view
  CString typedName = L"我的全妆";
  bool answer = true;
  int asked = 0;
};

TEST_F(PresetSave, StoppedSavesWriteNothing) {
  struct Case {
    const char* label;
    void (*stage)(PresetSave&);
    PresetSaveResult result;
    const char* messageKey;  // null: no message
    // Only the last two cases get as far as the prompt: the photo, makeup and worker checks come
    // before it, the writing after it.
    bool asks;
  };
  const Case cases[] = {
      {"no photo", [](PresetSave& t) { t.parkedPhoto = std::move(t.view.workPhoto); }, PresetSaveResult::NoPhoto,
       "KYBarLeftSaveBtnTip00", false},
      {"photo without makeup", [](PresetSave& t) { t.view.overlayHasContent = 0; }, PresetSaveResult::NoMakeup,
       "KYBarLeftSaveBtnTip23", false},
      {"thumbnail worker running", [](PresetSave& t) { t.frame.thumbnailThreadState = 1; },
       PresetSaveResult::WorkerRunning, "KYBarLeftSaveBtnTip25", false},
      {"name prompt cancelled", [](PresetSave& t) { t.answer = false; }, PresetSaveResult::Cancelled, nullptr, true},
      {"preset folder cannot be written",
       [](PresetSave& t) {
         fs::remove_all(t.presets);
         std::ofstream(t.presets) << "not a folder";
       },
       PresetSaveResult::WriteFailed, "KYBarLeftSaveBtnTip24", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages.clear();
    asked = 0;
    c.stage(*this);
    CString name = L"before";
    EXPECT_EQ(SaveFullMakeupPreset(Request(), name), c.result);
    if (c.messageKey) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], Text(c.messageKey));
    } else {
      EXPECT_TRUE(messages.empty());
    }
    // Together these place the failure in the sequence. Even when the prompt was answered and the
    // write failed, no rendering was made and the panel got nothing.
    EXPECT_EQ(asked, c.asks ? 1 : 0);
    EXPECT_TRUE(NothingWritten());
    EXPECT_TRUE(appended.empty());
    EXPECT_TRUE(calls.empty());
    // Restore the photo for the next case.
    if (parkedPhoto) view.workPhoto = std::move(parkedPhoto);
    view.overlayHasContent = 1;
    frame.thumbnailThreadState = 2;
    answer = true;
    // Clears away the file the last case leaves in the folder's place; remove_all takes either
    // kind.
    fs::remove_all(presets);
    fs::create_directories(presets);
  }
  // The "no makeup" message is a text of its own, not an area name of the foundation.
  EXPECT_NE(Text("KYBarLeftSaveBtnTip23"), Text("KYBarLeftSaveBtnTip11"));
  // A missing text would make both sides of the message comparison empty and equal, so this one is
  // checked for content.
  EXPECT_FALSE(Text("KYBarLeftSaveBtnTip25").IsEmpty());
}

TEST_F(PresetSave, SavedPresetIsRenderedTwiceAndHandedToThePanel) {
  frame.presetCrop = std::make_unique<Gdiplus::Bitmap>(96, 120, PixelFormat32bppARGB);
  // Scale, left and top all differ, so the second rendering shows whether each value reached its
  // own argument.
  frame.presetCropScale = 0.25;
  frame.presetCropLeft = 30;
  frame.presetCropTop = 40;
  CString name;
  int number = -1;
  ASSERT_EQ(SaveFullMakeupPreset(Request(), name, &number), PresetSaveResult::Saved);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(name, typedName);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Text("KYBarLeftSaveBtnTip22"));
  // The full rendering comes first, on the 400-pixel photo at scale 1.0; the thumbnail follows on
  // the 96-pixel crop with the crop's scale and offsets.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].index, 0);
  EXPECT_EQ(calls[0].full, 1);
  EXPECT_EQ(calls[0].width, 400);
  EXPECT_EQ(calls[0].scale, 1.0);
  EXPECT_EQ(calls[1].full, 0);
  EXPECT_EQ(calls[1].width, 96);
  EXPECT_EQ(calls[1].scale, 0.25);
  EXPECT_EQ(calls[1].dx, 30);
  EXPECT_EQ(calls[1].dy, 40);
  ASSERT_EQ(appended.size(), 1u);
  EXPECT_EQ(appended[0], typedName);
  EXPECT_NE(thumbnail, nullptr);
  EXPECT_NE(whole, nullptr);
  EXPECT_EQ(PresetComponentCount(PresetFilePath(0)), 1);
  EXPECT_EQ(presetwriter::Lines(counter),
            (std::vector<std::string>{"[QZTotalNum]", "qztotalnum=1", "[DIYTotalNum]", "diytotalnum=1"}));

  // Before the worker made its crop the thumbnail is drawn on a crop made the same way.
  frame.presetCrop = nullptr;
  // Emptied so that the indexes below refer to the second save. Its number is 1, because the first
  // save raised the counters from 0.
  calls.clear();
  ASSERT_EQ(SaveFullMakeupPreset(Request(), name, &number), PresetSaveResult::Saved);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].full, 0);
  EXPECT_GT(calls[1].width, 0);
  EXPECT_NE(thumbnail, nullptr);
}

// The left bar's Save action reaches the history and the name prompt through what the bar was
// handed, not through the frame's services (a frame without any, here).
TEST_F(PresetSave, LeftBarSavesWithTheListAndPromptItWasHanded) {
  OwnProgramContext own;
  CBarLeft bar{own.context};
  CChildDlgRecord records{own.context};
  records.history.visibleRecords = rows;
  // Kept in a local because the bar stores only a pointer; one into the temporary request would
  // dangle by the time the save runs.
  const PresetSaveHooks hooks = Request().hooks;
  bar.kalyraView = &view;
  bar.mainFrame = &frame;
  bar.recordList = &records;
  bar.presetSave = &hooks;
  answer = false;  // the prompt is cancelled: nothing is written
  bar.SaveFullMakeup();
  // One question asked means the bar's view, frame and record list passed the earlier checks and
  // the handed prompt was really reached.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(NothingWritten());
  // The count staying at 1 shows that the action ends without a question when no hooks are set.
  bar.presetSave = nullptr;  // no prompt: nothing is asked
  bar.SaveFullMakeup();
  EXPECT_EQ(asked, 1);
}

}  // namespace
