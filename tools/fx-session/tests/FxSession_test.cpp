// The catalogue as the user drives it, on the in-memory desktop over the main frame.
#include "FxSession.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/FramePrompts.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/effects/PhotoEffectFilters.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "tools/common/ToolFace.h"

namespace {

using fxsession::Stage;

// Copies the bitmap into one tightly packed vector of width * 4 bytes per row, so two pictures
// compare with == whatever padding their rows have in memory. The result is empty when the bitmap
// cannot be locked.
std::vector<BYTE> PixelsOf(Gdiplus::Bitmap* b) {
  imaging::BitmapLock lock(b);
  if (!lock.ok()) return {};
  const size_t row = static_cast<size_t>(b->GetWidth()) * 4;
  std::vector<BYTE> p;
  for (UINT y = 0; y < b->GetHeight(); ++y) {
    // The cast keeps the offset signed, so a negative stride steps back through memory instead of
    // wrapping to a huge unsigned offset.
    const BYTE* r = lock.bits() + static_cast<ptrdiff_t>(y) * lock.stride();
    p.insert(p.end(), r, r + row);
  }
  return p;
}

// The expected picture for the invert entry: the filter runs on a private copy, so the photo it is
// compared with later is not altered. The copy is owned here and freed on return.
std::vector<BYTE> Inverted(Gdiplus::Bitmap* photo) {
  std::unique_ptr<Gdiplus::Bitmap> copy(photofx::CopyArgb(photo));
  EffectInvert(copy.get(), photo);
  return PixelsOf(copy.get());
}

TEST(FxSession, TheScriptedSessionShowsEveryStep) {
  const std::filesystem::path dir = FX_SESSION_SHOTS;
  std::filesystem::create_directories(dir);
  const auto r = fxsession::RunScriptedSession(FX_SESSION_RUNTIME, (dir / "fx").wstring());
  // Two files for each of the six steps, the screenshot and the photo.
  EXPECT_EQ(r.shots.size(), 12u);
  // Fatal on a mismatch, because the loop below indexes six steps.
  ASSERT_EQ(r.steps.size(), 6u);
  // In step order: opening, changing the tab and choosing an effect push nothing; the stroke
  // pushes the opening picture and the painted one, making 2; undo takes one off; commit empties
  // the stack.
  const size_t stacks[] = {0, 0, 0, 2, 1, 0};
  const wchar_t* labels[] = {L"1/3", L"1/2", L"1/2", L"1/2", L"1/2", L"1/2"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(r.steps[i].stackSize, stacks[i]) << platform::WideToUtf8(r.steps[i].name);
    EXPECT_EQ(r.steps[i].pageLabel, labels[i]) << platform::WideToUtf8(r.steps[i].name);
  }
  EXPECT_EQ(r.dialogResult, IDOK);
  EXPECT_TRUE(r.committedShown);
  // Undo went back to the bottom of the stack, the photo at opening, and took the effect with it.
  EXPECT_FALSE(r.photoChanged);
}

// The catalogue run over the frame with the default model photo; each test scripts its steps.
class LiveCatalogue : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the work photo
  // without checking it again.
  void SetUp() override {
    ASSERT_TRUE(stage.view && stage.view->workPhoto);
    catalogue.mainFrame = stage.frame;
  }
  CPoint Screen(CPoint client) { return Stage::OnScreen(catalogue, client); }
  void Click(CPoint screen) {
    stage.desk.MoveTo(screen.x, screen.y);
    stage.desk.Click(screen.x, screen.y);
  }
  // The cell counts within the visible page, not the whole tab. Pages hold 8 entries, so cell 5 on
  // the second page is entry 8 + 5 = 13.
  void ClickCell(int cell) { Click(Screen(catalogue.layout.cellRects[cell].CenterPoint())); }
  // A press on the preview's centre, moves by `moves` steps of 5 pixels, and the release.
  void Stroke(int moves) {
    const CPoint p = Screen(catalogue.layout.previewRect.CenterPoint());
    stage.desk.MoveTo(p.x, p.y);
    stage.desk.Press(p.x, p.y);
    // Starts at 1 because the press already covers the starting point. Stroke(0) is therefore a
    // press and release on one spot, while Stroke(8) ends 40 pixels to the right.
    for (int i = 1; i <= moves; ++i) stage.desk.MoveTo(p.x + 5 * i, p.y);
    // Released where the last move ended, so the release adds no distance of its own.
    stage.desk.Release(p.x + 5 * moves, p.y);
    stage.desk.Pump();
  }
  void Undo() { Click(Stage::Centre(catalogue.penPanel.undoButton)); }
  void Reset() { Click(Stage::Centre(catalogue.penPanel.resetButton)); }
  size_t StackSize() const { return stage.frame->bitmapHistory.size(); }
  // Declared before the catalogue because the catalogue's constructor takes stage.frame. Members
  // are built in this order and destroyed in reverse, so the stage also outlives the catalogue.
  Stage stage{FX_SESSION_RUNTIME};
  CPopOutJiaoSe catalogue{ToolContext(), stage.frame};
};

TEST_F(LiveCatalogue, EffectsDoNotStackAndNameOnlyEntriesKeepThePicture) {
  const std::vector<BYTE> inverted = Inverted(stage.view->workPhoto.get());
  std::vector<BYTE> sepia;
  stage.RunCatalogue(catalogue, {
                                    [&] {
                                      EXPECT_EQ(catalogue.pages.Label(), L"1/3");
                                      // 18 entries at 8 to a page fill two pages and leave 2 for a
                                      // third, hence the label 1/3.
                                      EXPECT_EQ(catalogue.thumbnails.size(), 18u);
                                      Click(Screen(catalogue.layout.nextPageRect.CenterPoint()));
                                      ClickCell(5);  // entry 13: invert
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), inverted);
                                      // Inverting an inverted picture would give the photo back.
                                      // Staying inverted shows that an effect starts from the
                                      // photo and not from the current result.
                                      ClickCell(5);
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), inverted)
                                          << "not the photo again";
                                      ClickCell(0);  // entry 8: sepia
                                      sepia = PixelsOf(catalogue.resultBitmap.get());
                                      Click(Screen(catalogue.layout.tabRects[1].CenterPoint()));
                                      ClickCell(2);  // a name without effect
                                      // The sepia chosen on the other tab is still there: an entry
                                      // with only a name neither resets the preview to the photo
                                      // nor alters it.
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), sepia);
                                      EXPECT_EQ(catalogue.entryNames[2], L"聚光灯");
                                      EXPECT_EQ(StackSize(), 0u) << "effects push nothing";
                                    },
                                });
  // Guards the checks above: had sepia left the inverted picture standing, comparing with it later
  // would prove little.
  EXPECT_NE(sepia, inverted);
}

TEST_F(LiveCatalogue, StrokesUndoAndResetWalkTheStack) {
  std::vector<BYTE> atOpening, afterFirst;
  stage.RunCatalogue(catalogue, {
                                    [&] {
                                      // Read inside the step, while the catalogue is open, as the
                                      // reference that reset and the last undo must reach.
                                      atOpening = PixelsOf(catalogue.resultBitmap.get());
                                      Stroke(0);
                                      EXPECT_EQ(StackSize(), 1u) << "a press alone: the picture at opening";
                                      Reset();
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), atOpening);
                                      EXPECT_EQ(StackSize(), 0u);
                                      Stroke(8);
                                      // The opening picture goes in first as the floor and the
                                      // painted result on top of it; later strokes add one entry
                                      // each, so the next one makes 3.
                                      EXPECT_EQ(StackSize(), 2u) << "the first moving stroke";
                                      afterFirst = PixelsOf(catalogue.resultBitmap.get());
                                      EXPECT_NE(afterFirst, atOpening) << "the stroke painted";
                                      Stroke(8);
                                      EXPECT_EQ(StackSize(), 3u);
                                      ClickCell(7);  // an effect drops the strokes from the preview
                                      Undo();
                                      // Undo drops the top entry and shows the one beneath: 3
                                      // entries become 2, with the first stroke on top. The effect
                                      // pushed nothing, so it has no undo step of its own and
                                      // simply disappears.
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), afterFirst);
                                      Undo();
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), atOpening);
                                      Undo();
                                      EXPECT_EQ(StackSize(), 1u) << "the floor stays";
                                      EXPECT_EQ(PixelsOf(catalogue.resultBitmap.get()), atOpening);
                                    },
                                });
}

TEST_F(LiveCatalogue, CommitMakesTheResultThePhotoAndClearsTheMakeup) {
  // Makeup on the face before: the composed overlay shows it.
  Gdiplus::Graphics(stage.view->makeupOverlay.get()).Clear(Gdiplus::Color(128, 200, 40, 60));
  const std::vector<BYTE> inverted = Inverted(stage.view->workPhoto.get());
  // Stays false if the second step never runs, so a commit that does not ask fails the test.
  bool asked = false;
  const INT_PTR result = stage.RunCatalogue(catalogue, {
                                                           [&] {
                                                             // Leaves states on the stack, so finding it empty
                                                             // after the commit means something. The paint itself
                                                             // must not reach the result, as the invert that
                                                             // follows starts from the photo again.
                                                             Stroke(6);
                                                             Click(Screen(catalogue.layout.nextPageRect.CenterPoint()));
                                                             ClickCell(5);  // invert
                                                             Click(Stage::Centre(catalogue.okButton));
                                                           },
                                                           // Asked first, as the makeup goes: on unsaved.
                                                           [&] {
                                                             CWnd* prompt = CWnd::FromHandle(GetActiveWindow());
                                                             // Checks the type of the active window before
                                                             // looking up its button, so another window in front
                                                             // fails the test at EXPECT_TRUE(asked) and its
                                                             // controls are left alone.
                                                             asked = dynamic_cast<CDlgBeSave*>(prompt) != nullptr;
                                                             if (asked) Click(Stage::Centre(*prompt->GetDlgItem(IDC_BESAVE_NO)));
                                                           },
                                                       });
  EXPECT_TRUE(asked);
  EXPECT_EQ(result, IDOK);
  // Commit has to replace all three pictures the view keeps; one left behind would still show the
  // old photo.
  EXPECT_EQ(PixelsOf(stage.view->workPhoto.get()), inverted);
  EXPECT_EQ(PixelsOf(stage.view->basePhoto.get()), inverted);
  EXPECT_EQ(PixelsOf(stage.view->beforePhoto.get()), inverted);
  const std::vector<BYTE> overlay = PixelsOf(stage.view->makeupOverlay.get());
  EXPECT_EQ(std::count(overlay.begin(), overlay.end(), 0), static_cast<long>(overlay.size())) << "no makeup left";
  EXPECT_EQ(StackSize(), 0u) << "the pictures of the old photo are gone";
  EXPECT_EQ(stage.frame->editBitmap, nullptr);
}

TEST_F(LiveCatalogue, CancelKeepsThePhotoAndReopeningAfterAPhotoChangeStartsEmpty) {
  const std::vector<BYTE> photo = PixelsOf(stage.view->workPhoto.get());
  EXPECT_EQ(stage.RunCatalogue(catalogue, {[&] {
                                 Stroke(6);
                                 Stroke(6);
                                 Click(Stage::Centre(catalogue.cancelButton));
                               }}),
            IDCANCEL);
  EXPECT_EQ(PixelsOf(stage.view->workPhoto.get()), photo);
  // The floor and one state for each of the two strokes.
  EXPECT_EQ(StackSize(), 3u) << "cancel leaves the painted states";
  // Another photo of another size, and a hand-over left from before.
  Gdiplus::Bitmap small(300, 200, PixelFormat32bppARGB);
  Gdiplus::Graphics(&small).Clear(Gdiplus::Color(255, 90, 160, 200));
  stage.view->SetPhoto(&small);
  // Copies the last painted state, so this relies on the stack still being filled after the
  // cancel. The next opening must clear both the hand-over and the stack.
  stage.frame->editBitmap = photofx::CopyArgb(stage.frame->bitmapHistory.back().get());
  stage.RunCatalogue(catalogue, {[&] {
                       EXPECT_EQ(StackSize(), 0u);
                       EXPECT_EQ(stage.frame->editBitmap, nullptr);
                       EXPECT_EQ(catalogue.resultBitmap->GetWidth(), 300u);
                       // Undo and reset on an empty stack must leave the preview alone. A state
                       // surviving from the earlier photo would show up as a different width.
                       Undo();
                       Reset();
                       EXPECT_EQ(catalogue.resultBitmap->GetWidth(), 300u);
                       Stroke(4);
                       EXPECT_EQ(StackSize(), 2u) << "the first stroke starts the stack from this photo";
                       EXPECT_EQ(stage.frame->bitmapHistory.front()->GetWidth(), 300u);
                     }});
}

TEST_F(LiveCatalogue, ThePenKeepsItsColourButNotItsSlidersAcrossOpenings) {
  CPopoutJiaosePen& pen = catalogue.penPanel;
  std::vector<BYTE> before, after;
  int width = 0;
  stage.RunCatalogue(catalogue, {[&] {
                       // A COLORREF is 0x00BBGGRR: 0x00FFFF is full green and red, which is
                       // yellow, and 0x0000FF is red alone.
                       EXPECT_EQ(pen.penColor, 0x00FFFFu) << "yellow at first";
                       EXPECT_EQ(pen.BrushScale(), 4);
                       EXPECT_EQ(pen.OpacityPercent(), 50);
                       Click(Stage::OnScreen(pen, pen.swatchRects[2].CenterPoint()));
                       EXPECT_EQ(pen.penColor, 0x0000FFu) << "swatch 2 is red";
                       pen.sizeSlider.SetPos(6);
                       before = PixelsOf(catalogue.resultBitmap.get());
                       width = static_cast<int>(catalogue.resultBitmap->GetWidth());
                       Stroke(10);
                       after = PixelsOf(catalogue.resultBitmap.get());
                       // The close box hides the panel; the pen's tool row brings it back unchanged.
                       Click(Stage::OnScreen(pen, pen.closeRect.CenterPoint()));
                       EXPECT_FALSE(pen.IsWindowVisible());
                       const CRect column = catalogue.layout.toolColumnRect;
                       // Tool rows are measured from the column's corner, not the catalogue's, so
                       // the column's origin is added before converting to the screen.
                       const CPoint row = catalogue.layout.toolRects[0].CenterPoint() + column.TopLeft();
                       Click(Screen(row));
                       EXPECT_TRUE(pen.IsWindowVisible());
                       EXPECT_EQ(pen.penColor, 0x0000FFu);
                       EXPECT_EQ(pen.BrushScale(), 6);
                     }});
  // Where the stroke painted, red went up and blue and green came down by about half the way.
  int reddened = 0;
  // Pixels are four bytes in the order blue, green, red, alpha. At half opacity, a red pen takes
  // blue 100, green 120, red 140 to about 50, 60, 197, which counts. A pixel with a channel
  // already at its limit does not, since the comparisons are strict.
  for (size_t i = 0; i + 3 < after.size(); i += 4)
    if (after[i + 2] > before[i + 2] && after[i] < before[i] && after[i + 1] < before[i + 1]) ++reddened;
  EXPECT_GT(reddened, 100) << width;
  // The same catalogue object is opened again, so this separates what lives on in the panel from
  // what each opening sets anew.
  stage.RunCatalogue(catalogue, {[&] {
                       EXPECT_EQ(pen.penColor, 0x0000FFu) << "the colour stays with the catalogue";
                       EXPECT_EQ(pen.BrushScale(), 4) << "the sliders start again";
                       EXPECT_EQ(pen.OpacityPercent(), 50);
                       EXPECT_TRUE(pen.IsWindowVisible());
                     }});
}

TEST_F(LiveCatalogue, OtherToolRowsOnlyTellAndTheColourDialogPicksOrNot) {
  platform::headless::ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(IDOK);
  // Colour answers are used in the order given: the first click on more colours picks this one,
  // the second gets the empty answer, which stands for cancel.
  dialogs.AnswerColor(RGB(10, 200, 30));
  dialogs.AnswerColor(std::nullopt);
  CPopoutJiaosePen& pen = catalogue.penPanel;
  stage.RunCatalogue(catalogue, {[&] {
                       const CRect column = catalogue.layout.toolColumnRect;
                       Click(Screen(catalogue.layout.toolRects[3].CenterPoint() + column.TopLeft()));
                       EXPECT_EQ(catalogue.selectedTool, 0);
                       EXPECT_TRUE(pen.IsWindowVisible());
                       Click(Stage::OnScreen(pen, pen.moreColorsRect.CenterPoint()));
                       EXPECT_EQ(pen.penColor, RGB(10, 200, 30));
                       Click(Stage::OnScreen(pen, pen.moreColorsRect.CenterPoint()));
                       EXPECT_EQ(pen.penColor, RGB(10, 200, 30)) << "a cancelled dialog changes nothing";
                     }});
  // Fatal on a mismatch, because the next line reads the first text. The single message belongs to
  // the tool row, so the pen's own clicks raised none.
  ASSERT_EQ(dialogs.messageBoxTexts.size(), 1u);
  EXPECT_EQ(dialogs.messageBoxTexts[0], L"该功能暂未开放，敬请期待！");
  // Both clicks reached the dialog, so the unchanged colour after the second comes from the cancel
  // and not from a click that missed.
  EXPECT_EQ(dialogs.colorRequests.size(), 2u);
}

}  // namespace
