// One lens controller over a view with the default face, the pupil panel, a size slider and a host
// that logs what the controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/LensController.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/core/Path.h"

namespace {

// Runs a lens controller through loading a lens picture, drawing it on both eyes and nudging it,
// and checks both the view's lens layers and the log of requests the host received. A successful
// ApplyTemplate keeps the picture in lensTemplate, from which later redraws are made, and fills
// the two lens slots; a failed one must leave the picture, the slots and the log alone. Nudges
// need lenses in place first, so their test applies a template before its table.
class LensControllerAlone : public ControllerAloneTest {
 protected:
  void SetUp() override {
    MakeFolder("lens", "Shangzhuang/Tongkong");
    ASSERT_TRUE(SaveImageFile(MakeBitmap(60, 60, Px{30, 90, 160, 255}).get(),
                              (folder / "Shangzhuang/Tongkong/lens07.png").string()));
  }
  CString Lens(const char* name) const { return ProgramFile(std::filesystem::path("Shangzhuang/Tongkong") / name); }
  CChildDlgStyle panel{own.context};
  COwnDrawSliderCtrl sizeSlider;
  LoggingControllerHost host{FeatureKind::Pupils};
  // Declared last because it is handed the panel, the slider and the host: members are built in
  // order of declaration and destroyed in reverse, so those three outlive it.
  LensController lenses{Links(), own.context, panel, sizeSlider, host};
};

TEST_F(LensControllerAlone, APictureThatLoadsIsDrawnOnBothEyesAndOneThatDoesNotChangesNothing) {
  EXPECT_FALSE(lenses.ApplyTemplate(Lens("missing.png"), L"0401", true));
  EXPECT_EQ(lenses.lensTemplate, nullptr);
  EXPECT_TRUE(host.log.empty());

  ASSERT_TRUE(lenses.ApplyTemplate(Lens("lens07.png"), L"0407", true));
  // The order counts too: first the colour bar, then the feature with its strength of 0.8, then
  // the record's name.
  EXPECT_EQ(host.log, (std::vector<std::string>{"lens colour bar", "feature 3 0.800000", "name"}));
  for (const MakeupLayer& lens : view.lensLayer) {
    ASSERT_NE(lens.image, nullptr);
    EXPECT_NE(lens.region, nullptr);
    EXPECT_EQ(lens.name.Right(4), CString(L"0407"));
  }
  // The address is kept, not a copy of the pixels, so the check after the failed load proves that
  // the very same picture stayed in place.
  Gdiplus::Bitmap* kept = lenses.lensTemplate.get();
  ASSERT_NE(kept, nullptr);
  host.log.clear();
  EXPECT_FALSE(lenses.ApplyTemplate(Lens("missing.png"), L"0401", true));
  EXPECT_EQ(lenses.lensTemplate.get(), kept);
  EXPECT_EQ(view.lensLayer[1].name.Right(4), CString(L"0407"));
  EXPECT_TRUE(host.log.empty());

  // A project's lens keeps its material's name; without a number the slots keep theirs.
  lenses.ApplyPupilTemplateByName(Lens("lens07.png"), L"");
  EXPECT_EQ(view.lensLayer[0].materialName, CString(L"lens07.png"));
  EXPECT_EQ(view.lensLayer[1].name.Right(4), CString(L"0407"));
}

TEST_F(LensControllerAlone, ALensFileThatDoesNotLoadKeepsThePictureTheLensesAreRedrawnFrom) {
  {
    // Three kinds of failure are covered: no file, a file with a PNG signature but no picture
    // behind it, and a file of no bytes, which opening the stream is enough to create.
    std::ofstream(folder / "Shangzhuang/Tongkong/broken.png", std::ios::binary) << "\x89PNG\r\n not a picture";
    std::ofstream(folder / "Shangzhuang/Tongkong/empty.png", std::ios::binary);
  }
  lenses.LoadTemplate(Lens("lens07.png"));
  Gdiplus::Bitmap* kept = lenses.lensTemplate.get();
  ASSERT_NE(kept, nullptr);
  for (const char* name : {"missing.png", "broken.png", "empty.png"}) {
    lenses.LoadTemplate(Lens(name));
    // Must stop the test on failure: if the picture had been replaced, kept would point to a freed
    // bitmap and the next line would read it.
    ASSERT_EQ(lenses.lensTemplate.get(), kept) << name;
    EXPECT_EQ(kept->GetWidth(), 60u) << name;
  }
}

TEST_F(LensControllerAlone, NudgesMoveTheChosenLensOnlyOnceThereAreLenses) {
  lenses.NudgeLens(2);
  EXPECT_EQ(lenses.leftLensOffset.x, 0);  // no lens yet
  EXPECT_TRUE(host.log.empty());
  ASSERT_TRUE(lenses.ApplyTemplate(Lens("lens07.png"), L"0407", true));
  struct Case {
    int side;
    int direction;
    POINT left, right;
  };
  // Offsets add up from row to row, starting at (0, 0) left and (1, 1) right. Side 1 moves the
  // left lens, side 2 the right; directions 0 to 3 are left, up, right and down by one pixel. So 2
  // then 1 takes the left lens to (1, 0) and (1, -1). Direction 9 moves nothing, yet the lenses
  // are still redrawn and the host is still asked.
  const Case cases[] = {{1, 2, {1, 0}, {1, 1}},  {1, 1, {1, -1}, {1, 1}}, {2, 0, {1, -1}, {0, 1}},
                        {2, 3, {1, -1}, {0, 2}}, {2, 9, {1, -1}, {0, 2}}};
  for (const Case& c : cases) {
    // Emptied for each row, because exactly one request is expected per nudge.
    host.log.clear();
    lenses.lensSide = c.side;
    lenses.NudgeLens(c.direction);
    EXPECT_EQ(lenses.leftLensOffset.x, c.left.x) << c.side << " " << c.direction;
    EXPECT_EQ(lenses.leftLensOffset.y, c.left.y) << c.side << " " << c.direction;
    EXPECT_EQ(lenses.rightLensOffset.x, c.right.x) << c.side << " " << c.direction;
    EXPECT_EQ(lenses.rightLensOffset.y, c.right.y) << c.side << " " << c.direction;
    // Redrawn lenses are opaque: their records' strengths are asked back on.
    EXPECT_EQ(host.log, std::vector<std::string>{"resend KYBarLeftTip28 before"});
  }
  lenses.ResetOffsets();
  EXPECT_EQ(lenses.leftLensOffset.x + lenses.leftLensOffset.y, 0);
  // The right lens goes back to (1, 1), hence the sum of 2.
  EXPECT_EQ(lenses.rightLensOffset.x + lenses.rightLensOffset.y, 2);
}

}  // namespace
