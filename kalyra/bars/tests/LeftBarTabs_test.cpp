// The left bar's tab switch on a main window without windows: what each tab leaves in the view,
// the bar and the colour bar, and the face curve the foundation tab seeds.
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/Edition.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/bars/tests/FaceFixture.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"
#include "platform/core/testing/TempFolder.h"
#include "platform/gdiplus/Region.h"

namespace {

// Calls the left bar's tab, mode and button methods directly and reads what they leave in the
// view, the bar's window record and the colour bar, which the tests reach through the fixture.
// SetUp gives each test the default face and a 400 by 520 working photo, so the tab switch has a
// face to seed from and a picture to show. State builds up inside a test: one switch starts from
// what the last one left. Where a test lends a brow panel, frame services or a dialog provider
// from its own locals, it takes the pointer back before it ends.
class LeftBarTabs : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    frame.barLeft = &bar.viewSide;
    UseDefaultFace(1.0);
    view.workPhoto = MakeBitmap(400, 520, Px{120, 140, 170, 255});
    view.clientSize.cx = 600;
    view.clientSize.cy = 500;
  }
  // A layer image for a slot, owned by the slot.
  static void Give(MakeupLayer& layer) { layer.image.reset(MakeBitmap(4, 4, Px{1, 2, 3, 255}).release()); }
};

}  // namespace

// The layers and the lip mode set first decide two rows of the table: tab 4 expects two colours
// with a two-part eye shadow in its slot, and tab 8 expects variant 1 with the lip mode at Liner.
// Change these lines and the rows must change too.
TEST_F(LeftBarTabs, EveryTabSetsItsStateFromTheTable) {
  Give(view.lipLayer);
  view.eyeShadowLayer[0].partCount = 2;
  Give(view.eyeShadowLayer[0]);
  bar.lipMode = LipMode::Liner;
  struct Case {
    int tab;
    int editMode;  // left by the switch, starting from 5 (hair opens on its face curve; eye shadow sets 0)
    int variant, colours;
    bool colorBarShown;  // starting hidden
    int shownCurve;
  } cases[] = {
      {0, 0, 0, 0, false, 0}, {1, 70, 0, 1, true, 0},  {2, 70, 0, 1, false, 1}, {3, 0, 0, 1, false, 0},
      {4, 0, 0, 2, true, 0},  {5, 0, 0, 1, false, 0}, {6, 0, 0, 1, false, 0},  {7, 0, 0, 1, false, 0},
      {8, 0, 1, 1, true, 0},  {9, 0, 0, 1, false, 0}, {10, 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    // Mode and visibility are put back before each switch, so a value left by the previous row
    // cannot pass for this row's result. No row expects 5, so a tab that left the mode alone would
    // fail.
    view.editMode = static_cast<EditMode>(5);
    colorBar.visible = false;
    bar.SelectFeatureTab(c.tab);
    EXPECT_EQ(bar.currentFeature, c.tab);
    EXPECT_EQ(bar.window.shownPanel, c.tab);
    EXPECT_EQ(static_cast<int>(view.editMode), c.editMode) << c.tab;
    EXPECT_EQ(bar.window.paletteVariant, c.variant) << c.tab;
    EXPECT_EQ(colorBar.colorCount, c.colours) << c.tab;
    EXPECT_EQ(colorBar.visible, c.colorBarShown) << c.tab;
    EXPECT_EQ(bar.window.faceCurveShown, c.shownCurve) << c.tab;
    // Extra height is expected for foundation (2) and lips (8), the two tabs whose sub-modes are
    // chosen through SelectFoundationMode and SelectLipMode.
    EXPECT_EQ(bar.window.tabExtraHeight != 0, c.tab == 2 || c.tab == 8) << c.tab;
  }
}

TEST_F(LeftBarTabs, EditModesOfTheCustomEyeShadowSurviveOnlyItsOwnTab) {
  // With the eye-shadow panel on its custom tab, coming back keeps the custom editing (the panel
  // opens that tab again in mode 42, its outline handles hidden till a swatch is chosen).
  bar.panelSet.eyeShadowPanel.currentTab = 1;
  for (int tab : {4, 7}) {
    // Both rounds start in the middle of a custom-shape drag with the handles shown, so the mode
    // and the hidden handles found afterwards are the switch's own work. Tab 4 falls back from the
    // drag to plain custom editing, tab 7 to Idle.
    view.editMode = EditMode::DragCustomLeft;
    view.editHandlesShown = 1;
    bar.SelectFeatureTab(tab);
    EXPECT_EQ(view.editMode, tab == 4 ? EditMode::CustomEyeShadow : EditMode::Idle) << tab;
    EXPECT_EQ(view.editHandlesShown, 0) << tab;
  }
}

TEST_F(LeftBarTabs, TheFoundationTabResetsItsColoursAndSeedsTheFaceCurve) {
  // One slot of each powder array is spoiled, at different indexes, so a reset that covers just
  // the first slots or just one array is caught. The defaults expected below are written out here
  // and must follow a change of the bar's own.
  view.foundationLayer.colors[0] = 0x123456;
  view.powderLayer[3].colors[0] = 0x654321;
  view.powderLayer2[7].colors[0] = 0x111111;
  // The curve is seeded only when there is none, so a list already filled at this point would make
  // the comparison with the control points meaningless.
  ASSERT_TRUE(view.contourPoints.empty());
  bar.SelectFeatureTab(2);
  EXPECT_EQ(view.foundationLayer.colors[0], 0xBC9DC9u);
  EXPECT_EQ(view.powderLayer[3].colors[0], 0x90C4F0u);
  EXPECT_EQ(view.powderLayer2[7].colors[0], 0x90C4F0u);
  EXPECT_EQ(view.editHandlesShown, 1);
  // The nine face control points, a region inside them and a band along them.
  ASSERT_EQ(view.contourPoints.size(), 9u);
  // The average of the nine points serves as a spot well inside the face: it must lie in the
  // region but not in the band, which follows the outline alone.
  long sx = 0, sy = 0;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(view.contourPoints[i].x, view.controlPoints[i].x) << i;
    EXPECT_EQ(view.contourPoints[i].y, view.controlPoints[i].y) << i;
    sx += view.contourPoints[i].x;
    sy += view.contourPoints[i].y;
  }
  const int cx = static_cast<int>(sx / 9), cy = static_cast<int>(sy / 9);
  ASSERT_NE(view.faceRegion, nullptr);
  ASSERT_NE(view.contourBand, nullptr);
  EXPECT_TRUE(view.faceRegion->IsVisible(cx, cy));
  EXPECT_FALSE(view.faceRegion->IsVisible(1, 1));
  // Point 4 lies on the curve itself. The band must still hold the pixel 3 below it and no longer
  // the one 15 below, so its reach there may be tuned between those two without breaking the test.
  const POINT p4 = view.contourPoints[4];
  EXPECT_TRUE(view.contourBand->IsVisible(static_cast<INT>(p4.x), static_cast<INT>(p4.y)));
  EXPECT_TRUE(view.contourBand->IsVisible(static_cast<INT>(p4.x), static_cast<INT>(p4.y) + 3));
  EXPECT_FALSE(view.contourBand->IsVisible(static_cast<INT>(p4.x), static_cast<INT>(p4.y) + 15));
  EXPECT_FALSE(view.contourBand->IsVisible(cx, cy));
  // A curve already there (the loaders' or an edited one) is kept.
  view.contourPoints[0].x += 7;
  // Leaving for tab 3 and coming back runs the seeding check again. A reseed would put point 0
  // back on its control point and lose the 7 pixels added above.
  bar.SelectFeatureTab(3);
  bar.SelectFeatureTab(2);
  EXPECT_EQ(view.contourPoints[0].x, view.controlPoints[0].x + 7);
}

TEST_F(LeftBarTabs, WithoutAPhotoNothingIsSeededOrZoomed) {
  ReplaceBitmap(view.workPhoto, nullptr);
  // An odd rectangle that no fitting of a photo would give, so any zoom done by the switch shows
  // up as a change.
  view.displayRect = CRect(1, 2, 3, 4);
  bar.SelectFeatureTab(2);
  EXPECT_TRUE(view.contourPoints.empty());
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(bar.window.faceCurveShown, 0);
  EXPECT_EQ(view.displayRect, CRect(1, 2, 3, 4));
  // The toggle needs a photo as well: with one it would move the mode on to face-curve editing,
  // here it must leave Idle alone.
  bar.ToggleFaceCurve();
  EXPECT_EQ(view.editMode, EditMode::Idle);
}

// The steps run on from one another, starting at the 70 that tab 2 sets. Add and delete replace
// each other directly (70, 73, 74), the face curve takes over from either (40), add is ignored
// while it is on (still 40), and a second press of the curve returns to 70. Reordering the rows
// changes the modes to expect.
TEST_F(LeftBarTabs, ContourButtonsDriveTheViewsEditMode) {
  bar.SelectFeatureTab(2);
  struct Step {
    void (CBarLeft::*press)();
    int mode;
  } steps[] = {{&CBarLeft::ToggleAddPoint, 73}, {&CBarLeft::ToggleDeletePoint, 74}, {&CBarLeft::ToggleFaceCurve, 40},
               {&CBarLeft::ToggleAddPoint, 40}, {&CBarLeft::ToggleFaceCurve, 70}};
  for (const Step& s : steps) {
    (bar.*s.press)();
    EXPECT_EQ(static_cast<int>(view.editMode), s.mode);
  }
  EXPECT_TRUE(bar.window.contourButtons[0].currentImage == bar.window.contourButtons[0].highlightImage);
}

TEST_F(LeftBarTabs, SubTabsChangeOnlyWhenAnotherIsChosen) {
  bar.SelectFeatureTab(2);
  // The marked swatch is the witness: choosing the mode already active must leave it at 4, while a
  // real change of foundation mode sets it back to 0.
  colorBar.markedSwatch = 4;
  bar.SelectFoundationMode(0);  // already chosen: nothing
  EXPECT_EQ(colorBar.markedSwatch, 4);
  bar.SelectFoundationMode(1);
  EXPECT_EQ(bar.foundation.foundationMode, FoundationMode::Powder);
  EXPECT_EQ(bar.window.paletteVariant, 1);
  EXPECT_EQ(colorBar.markedSwatch, 0);
  bar.SelectFeatureTab(8);
  colorBar.markedSwatch = 2;
  bar.SelectLipMode(1);
  EXPECT_EQ(bar.lipMode, LipMode::Liner);
  EXPECT_EQ(bar.window.paletteVariant, 1);
  EXPECT_EQ(colorBar.markedSwatch, 2);  // the lips keep the marked swatch
  // An index that names no lip mode is ignored, and the mode chosen before it stays.
  bar.SelectLipMode(7);
  EXPECT_EQ(bar.lipMode, LipMode::Liner);
}

namespace {
// Records what the shell is asked to open.
class RecordingShell : public CommonDialogProvider {
 public:
  bool ChooseFile(HWND, const FileDialogRequest&, std::wstring*) override { return false; }
  bool ChooseColor(HWND, const ColorDialogRequest&, COLORREF*) override { return false; }
  // The request is noted before the answer is given, so a start that fails still counts as tried:
  // that case expects one opened entry and no end of the program.
  bool Open(const std::wstring& verb, const std::wstring& target) override {
    opened.emplace_back(verb, target);
    return starts;
  }
  std::vector<std::pair<std::wstring, std::wstring>> opened;
  bool starts = true;
};

// Reports unsaved records, which is what makes LaunchUpdater ask before it ends the program.
class UnsavedMakeup : public FrameServices {
 public:
  bool HistoryHasRecords() override { return true; }
};
}  // namespace

// The rows also fix the order of the checks. The first two have unsaved makeup yet expect no
// prompt, so the version and the updater's presence are settled before the user is asked; with
// Stay nothing is opened, so the question comes before the start.
TEST_F(LeftBarTabs, TheUpdaterEndsTheProgramOnlyWhenItStartsAndTheUserLetsItGo) {
  enum Prompt { NoPrompt, Stay, Quit };
  struct Case {
    const char* what;
    bool upToDate, updaterPresent, unsaved;
    Prompt prompt;
    bool starts;
    const wchar_t* message;  // null: none
    bool opened, ended;
  } cases[] = {
      {"up to date", true, true, true, NoPrompt, true, L"软件已是最新版本！", false, false},
      {"no updater", false, false, true, NoPrompt, true, L"找不到升级程序，无法在线升级！", false, false},
      {"nothing unsaved", false, true, false, NoPrompt, true, nullptr, true, true},
      {"the start fails", false, true, false, NoPrompt, false, L"升级程序无法启动！", true, false},
      {"unsaved, stay", false, true, true, Stay, true, nullptr, false, false},
      {"unsaved, quit", false, true, true, Quit, true, nullptr, true, true},
  };
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  TempFolder folder("kalyra-updater");
  platform::SetProgramFolderForTesting(folder.Program(""));
  RecordingShell shell;
  AfxSetCommonDialogProvider(&shell);
  std::vector<std::wstring> shown;
  AfxSetMessageBoxProvider([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
    shown.push_back(text);
    return IDOK;
  });
  FrameServices* const ownServices = frame.services;
  UnsavedMakeup unsaved;
  for (const Case& c : cases) {
    // Clears what an earlier row left; removing a file that is not there is no error. The stream
    // in the next line is a temporary, closed at the end of its statement, so the file is complete
    // before the updater is looked for.
    std::filesystem::remove(folder.path() / "DaroZodoroRureri.exe");
    if (c.updaterPresent) std::ofstream(folder.path() / "DaroZodoroRureri.exe") << "updater";
    Edition edition;
    edition.alreadyUpToDate = c.upToDate ? 1 : 0;
    bar.edition = &edition;
    frame.services = c.unsaved ? &unsaved : ownServices;
    shell.opened.clear();
    shell.starts = c.starts;
    shown.clear();
    int ended = 0;
    // Counts instead of ending anything, so the test process lives on to the next row.
    bar.endProgram = [&] { ++ended; };
    if (c.prompt != NoPrompt)
      desk.Script([&] {
        // The button is looked up when the step runs, not when it is scripted: the prompt exists
        // only while LaunchUpdater waits in it, which is also why the script must be set before
        // the call.
        CRect button;
        GetWindowRect(GetDlgItem(GetActiveWindow(), c.prompt == Stay ? IDC_TIP_STAY : IDC_TIP_EXIT), &button);
        desk.MoveTo(button.CenterPoint().x, button.CenterPoint().y);
        desk.Click(button.CenterPoint().x, button.CenterPoint().y);
      });
    bar.LaunchUpdater();
    // A step still pending would mean that the expected prompt never opened.
    EXPECT_EQ(desk.PendingSteps(), 0u) << c.what;
    EXPECT_EQ(ended, c.ended ? 1 : 0) << c.what;
    ASSERT_EQ(shell.opened.size(), c.opened ? 1u : 0u) << c.what;
    if (c.opened) {
      EXPECT_EQ(shell.opened[0].second, folder.Program("DaroZodoroRureri.exe")) << c.what;
    }
    ASSERT_EQ(shown.size(), c.message ? 1u : 0u) << c.what;
    if (c.message) {
      EXPECT_EQ(shown[0], c.message) << c.what;
    }
  }
  // The providers and services refer to locals of this test, so they are taken back before those
  // go out of scope.
  frame.services = ownServices;
  bar.edition = nullptr;
  AfxSetMessageBoxProvider(nullptr);
  AfxSetCommonDialogProvider(nullptr);
  platform::SetProgramFolderForTesting(L"");
}

// While the preset worker renders, the manager would list half-made presets: it stays shut and
// the user is told why.
TEST_F(LeftBarTabs, ThePresetManagerStaysShutWithAMessageWhileThumbnailsAreRendered) {
  int shown = 0;
  AfxSetMessageBoxProvider([&](HWND, const std::wstring&, const std::wstring&, UINT) {
    ++shown;
    return IDOK;
  });
  frame.thumbnailThreadState = 1;
  bar.ShowPresetManager();
  EXPECT_EQ(shown, 1);
  frame.thumbnailThreadState = 2;
  AfxSetMessageBoxProvider(nullptr);
}

TEST_F(LeftBarTabs, ANewPhotoResetsTheLensOffsetsAndTheBrowsCoverage) {
  CChildDlgMeiMao brows{own.context};
  brows.leftBrowCovered = brows.rightBrowCovered = 1;
  brows.currentTab = 1;
  brows.growPixels = 3;
  bar.brows.browPanel = &brows;
  // SetPhoto reaches the bar's lens offsets, eyelid points and brow panel through this link.
  view.panelLink = &bar.viewSide;
  bar.lenses.leftLensOffset = {4, -2};
  bar.lenses.rightLensOffset = {7, 7};
  bar.panelSet.eyelidPanel.firstEyelidPoints[0] = bar.panelSet.eyelidPanel.secondEyelidPoints[4] = {12, 9};
  bar.panelSet.eyelidPanel.pointCount = 10;
  auto photo = MakeBitmap(40, 50, Px{10, 20, 30, 255});
  view.SetPhoto(photo.get());
  EXPECT_EQ(bar.panelSet.eyelidPanel.pointCount, 0) << "the old photo's eyelid points are gone";
  // Two cleared points at -1 each give -2. One is taken from each list, at different indexes, so
  // that both lists are seen to be cleared.
  EXPECT_EQ(bar.panelSet.eyelidPanel.firstEyelidPoints[0].x + bar.panelSet.eyelidPanel.secondEyelidPoints[4].x, -2);
  EXPECT_EQ(bar.lenses.leftLensOffset.x, 0);
  EXPECT_EQ(bar.lenses.leftLensOffset.y, 0);
  // The right lens starts at (1, 1), not at zero like the left.
  EXPECT_EQ(bar.lenses.rightLensOffset.x, 1);
  EXPECT_EQ(bar.lenses.rightLensOffset.y, 1);
  EXPECT_EQ(brows.leftBrowCovered + brows.rightBrowCovered, 0);
  // The brow tab and the grown pixels are settings, not traces of the old photo: they outlive
  // SetPhoto and reach the composer as browTab and browLift.
  const ComposePanels panels = view.GatherComposePanels();
  EXPECT_EQ(panels.browTab, 1);
  EXPECT_EQ(panels.browLift, 3);
  colorBar.visible = true;
  EXPECT_TRUE(bar.viewSide.ColorBarVisible());
  view.panelLink = nullptr;
  bar.brows.browPanel = nullptr;
}

TEST_F(LeftBarTabs, ANewPhotoLeavesNoPanelShowingAChosenMaterial) {
  view.panelLink = &bar.viewSide;
  CFeaturePanel* panels[] = {&bar.panelSet.eyeShadowPanel, &bar.panelSet.eyelinerPanel, &bar.panelSet.eyelashPanel,
                             &bar.panelSet.eyebrowPanel,   &bar.panelSet.lipsPanel,     &bar.panelSet.blushPanel};
  // Slot 2 stands for a chosen material in each panel; -1 afterwards means that none is chosen.
  for (CFeaturePanel* panel : panels) panel->grid.selectedSlot = 2;
  auto photo = MakeBitmap(40, 50, Px{10, 20, 30, 255});
  view.SetPhoto(photo.get());
  for (CFeaturePanel* panel : panels) EXPECT_EQ(panel->grid.selectedSlot, -1) << panel->traits.dialogId;
  view.panelLink = nullptr;
}
