// Presets saved through the left bar's save and deleted through the manager: the files, the
// counters and the browser panel agree after every step.
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/FullMakeupSave.h"
#include "kalyra/bars/tests/PresetWriterFixture.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CPopOutManageMakeUp.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

using presetwriter::Text;

class PresetManagerFlow : public presetwriter::Fixture {
 public:
  // The base SetUp comes first, as it makes the empty program folder. The single lip row gives
  // every save something to write, and the browser is loaded with no presets to match that folder.
  void SetUp() override {
    presetwriter::Fixture::SetUp();
    view.controlPoints = DefaultFaceModel(1.0).controlPoints;
    view.workPhoto.reset(new Gdiplus::Bitmap(40, 50, PixelFormat32bppARGB));
    view.presetPhoto.reset(new Gdiplus::Bitmap(40, 50, PixelFormat32bppARGB));
    view.overlayHasContent = 1;
    frame.thumbnailThreadState = 2;
    frame.presetCrop = std::make_unique<Gdiplus::Bitmap>(24, 30, PixelFormat32bppARGB);
    frame.presetCropScale = 0.5;
    view.lipLayer.name = Text("KYBarLeftTip06") + L"--" + Text("KYBarLeftTip00") + L"1";
    rows.push_back(&view.lipLayer);
    panel.browser.Load(PresetCounts{}, {}, nullptr, {});
  }
  void TearDown() override {
    frame.presetCrop = nullptr;
    presetwriter::Fixture::TearDown();
  }
  // Runs the real save with its dialog and renderer replaced: the name is given at once, and the
  // rendering is a plain copy of the image. A failed ASSERT leaves only this method, and the test
  // goes on.
  void Save(const wchar_t* name) {
    PresetSaveRequest r;
    r.view = &view;
    r.frame = &frame;
    r.rows = &rows;
    r.text = Text;
    r.render = [](Gdiplus::Bitmap* image, int, double, int, int, int) { return CloneWholeBitmap(image); };
    r.hooks.askName = [name](CString& typed) {
      typed = name;
      return true;
    };
    // This hook is how the browser learns of a new preset; without it the files and counters would
    // run ahead of the panel.
    r.hooks.appendPreset = [this](const CString& n, std::unique_ptr<Gdiplus::Bitmap> thumb,
                                  std::unique_ptr<Gdiplus::Bitmap> rendering) {
      panel.AppendPreset(n, std::move(thumb), std::move(rendering));
    };
    CString saved;
    ASSERT_EQ(SaveFullMakeupPreset(r, saved), PresetSaveResult::Saved);
  }
  // Files, counters and the browser list the same presets in the same order.
  void ExpectAgreement(const std::vector<std::wstring>& names) {
    const PresetCounts c = ReadPresetCounts();
    EXPECT_EQ(c.total, static_cast<int>(names.size()));
    // The folder starts without built-in presets, so the user count equals the total.
    EXPECT_EQ(c.user, static_cast<int>(names.size()));
    // Stops here on a mismatch, before the loop asks the browser for names it may not have.
    ASSERT_EQ(panel.browser.PresetTotal(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(std::wstring(ReadPresetName(static_cast<int>(i)).GetString()), names[i]);
      EXPECT_EQ(std::wstring(panel.browser.Name(static_cast<int>(i)).GetString()), names[i]);
    }
    // Presets are numbered from 0 without gaps, so the number after the last must have no file.
    // With two presets left of three, file 2 must be gone.
    EXPECT_FALSE(PathFileExists(PresetFilePath(static_cast<int>(names.size()))));
  }

  CKalyraView view;
  CMainFrame frame;
  OwnProgramContext own;
  CChildDlgFullMakeup panel{own.context};
};

TEST_F(PresetManagerFlow, SavedThenDeletedPresetsLeaveFilesCountersAndBrowserInAgreement) {
  for (const wchar_t* name : {L"晨妆", L"晚妆", L"派对妆"}) Save(name);
  ExpectAgreement({L"晨妆", L"晚妆", L"派对妆"});

  CPopOutManageMakeUp manager(own.context);
  manager.presetPanel = &panel;
  manager.presets.Load(panel.browser);
  // Slot 1 is the middle preset, so the deletion must close a gap: the third preset moves from
  // number 2 to number 1.
  ASSERT_TRUE(manager.presets.ClickSlot(1));
  manager.DeleteDiyPreset();
  ExpectAgreement({L"晨妆", L"派对妆"});
  EXPECT_EQ(manager.presets.Count(), 2);
  // The deletion clears the selection, so a slot must be clicked again before the next one.
  EXPECT_EQ(manager.presets.selection, -1);

  // A preset saved after the deletion takes the next free number.
  Save(L"约会妆");
  ExpectAgreement({L"晨妆", L"派对妆", L"约会妆"});
  // The save went to the panel's browser, so the manager is loaded from it again before slot 2 is
  // clicked.
  manager.presets.Load(panel.browser);
  ASSERT_TRUE(manager.presets.ClickSlot(2));
  // This time the last preset goes, and no other has to move.
  manager.DeleteDiyPreset();
  ExpectAgreement({L"晨妆", L"派对妆"});
}

}  // namespace
