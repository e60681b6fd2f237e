// The frame's logic apart from its window: theme choice, caption hit codes and presses, size
// limits, the fill toggle and the close decision.
#include <gtest/gtest.h>

#include <vector>
#include "kalyra/app/CaptionLayout.h"
#include "kalyra/app/CloseFlow.h"
#include "kalyra/app/FrameThemes.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

TEST(FrameThemes, StoredNumbersPickTheirThemeAndNothingElseDoes) {
  // Theme 3 is command 32782 but theme 4 is 32784, so a stored number cannot become a command by
  // adding a constant. A command number such as 32787 in place of a stored number gives 0, as 6
  // and -1 do.
  const std::vector<std::pair<int, UINT>> cases = {{0, 0u}, {1, 32780u}, {2, 32781u}, {3, 32782u}, {4, 32784u},
                                                   {5, 32785u}, {6, 0u}, {-1, 0u}, {32787, 0u}};
  for (auto [stored, command] : cases) EXPECT_EQ(StartupThemeCommand(stored), command) << stored;
}

TEST(FrameThemes, ChoosingSetsOffsetsOnceAndTheDefaultOnlyUndoesAnActiveTheme) {
  // One state runs through the whole test, so the order of the steps matters: each result depends
  // on the theme left on by the step before.
  FrameThemeState s;
  // 99 is neither a stored theme number nor -1, so finding -1 below proves that ChooseTheme sets
  // the output even when it reports Nothing.
  int written = 99;
  // The default skin while no theme is active: nothing to draw, nothing to write.
  EXPECT_EQ(ChooseTheme(s, *ThemeForCommand(ID_SKIN_DEFAULT), &written), ThemeStep::Nothing);
  EXPECT_EQ(written, -1);
  // The second round chooses the theme that is already on. If offsets were added up, blue would
  // reach -280 instead of staying at -140.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ChooseTheme(s, *ThemeForCommand(ID_SKIN_JADE_GREEN), &written), ThemeStep::Recolor);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(s.colorOffsetR, 0);
    EXPECT_EQ(s.colorOffsetG, 0);
    EXPECT_EQ(s.colorOffsetB, -140);
  }
  EXPECT_EQ(ChooseTheme(s, *ThemeForCommand(ID_SKIN_MAPLE_RED), &written), ThemeStep::Recolor);
  EXPECT_EQ(s.colorOffsetR, 210);  // replaced, not added
  EXPECT_EQ(s.colorOffsetG, -130);
  // Restore gives 0 as the number to store, while the -1 that goes with Nothing means there is no
  // number to store.
  EXPECT_EQ(ChooseTheme(s, *ThemeForCommand(ID_SKIN_DEFAULT), &written), ThemeStep::Restore);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(s.colorOffsetR + s.colorOffsetG + s.colorOffsetB, 0);
  EXPECT_EQ(ChooseTheme(s, *ThemeForCommand(ID_SKIN_DEFAULT), &written), ThemeStep::Nothing);
  // 32783 lies in the gap between the commands of themes 3 and 4. The lookup returns null there,
  // so code that takes arbitrary commands must test the pointer first; the calls above dereference
  // it because their commands are known.
  EXPECT_EQ(ThemeForCommand(32783), nullptr);
}

// A caption for a 1140-pixel window with the skin's sizes: system buttons 28 x 22, toolbar
// buttons from a 76 x 34 face.
CaptionLayout TestLayout(int W = 1140) {
  SkinImages skin;
  // The skin holds pointers to these stack bitmaps, so they have to outlive the LayoutCaption
  // call. Only the finished layout leaves this function.
  Gdiplus::Bitmap button(28, 22, PixelFormat32bppARGB), face(76, 34, PixelFormat32bppARGB);
  skin.close_normal = skin.restore_normal = skin.minimize_normal = &button;
  skin.btn_blue = &face;
  return LayoutCaption(skin, W);
}

TEST(CaptionLayout, ButtonsStandFromTheRightEdge) {
  const CaptionLayout l = TestLayout();
  // The buttons are placed from the right edge: 1140 - 10 = 1130 is the right side of close, 28
  // less is its left side 1102, and a gap of 3 puts the next button's right side at 1099.
  EXPECT_EQ(l.close, CRect(1102, 3, 1130, 25));
  EXPECT_EQ(l.restore, CRect(1071, 3, 1099, 25));
  EXPECT_EQ(l.minimize, CRect(1040, 3, 1068, 25));
  // Toolbar buttons repeat every 79 pixels, the face's 76 plus a gap of 3, and count from the
  // left: button i starts at W - (6 - i) * 79 - 150. That is 911 for button 5 and 516 for button
  // 0.
  EXPECT_EQ(l.toolbar[5], CRect(1140 - 79 - 150, 9, 1140 - 79 - 150 + 76, 38));
  EXPECT_EQ(l.toolbar[0], CRect(1140 - 6 * 79 - 150, 9, 1140 - 6 * 79 - 150 + 76, 38));
  // Without images nothing can be hit.
  SkinImages none;
  // Missing images give empty rectangles, and an empty rectangle contains no point, so the hit
  // tests need no image checks of their own.
  const CaptionLayout empty = LayoutCaption(none, 1140);
  EXPECT_TRUE(empty.close.IsRectEmpty());
  EXPECT_TRUE(empty.toolbar[0].IsRectEmpty());
}

TEST(CaptionLayout, HitCodesOfTheInvisibleBoxesAndTheTopEdgeAreCaption) {
  // The top edge and top right corner turn into caption, so they no longer size the window, while
  // the top left corner keeps its own code. HTMAXBUTTON also passes through unchanged, unlike the
  // minimise and close codes.
  const std::vector<std::pair<LRESULT, LRESULT>> cases = {
      {HTTOP, HTCAPTION},          {HTTOPRIGHT, HTCAPTION}, {HTMINBUTTON, HTCAPTION}, {HTCLOSE, HTCAPTION},
      {HTCAPTION, HTCAPTION},      {HTTOPLEFT, HTTOPLEFT},  {HTLEFT, HTLEFT},         {HTBOTTOMRIGHT, HTBOTTOMRIGHT},
      {HTMAXBUTTON, HTMAXBUTTON},  {HTCLIENT, HTCLIENT},    {HTBORDER, HTBORDER},     {HTSYSMENU, HTSYSMENU}};
  for (auto [system, want] : cases) EXPECT_EQ(FrameHitCode(system), want) << system;
}

TEST(CaptionLayout, PressesDragOnlyOnThePlainCaptionAndNeverInTheBand) {
  const CaptionLayout l = TestLayout();
  struct Case {
    const char* what;
    LRESULT hit;
    CPoint p;
    // Index of the toolbar button hit, or -1 for none.
    int toolbar;
    CaptionButton armed;
    // Compared with defaultHandling: true leaves the press to the system, which then moves the
    // window or, on a border, sizes it.
    bool drag;
  };
  // The points sit on the limits. The band covers y 36 to 89 and wins over a toolbar button, whose
  // rectangle reaches down to 37. Right and bottom sides are exclusive: y 24 is minimise's last
  // row, and x 1069 falls in the gap between 1068 and 1071. A toolbar button also counts when the
  // system's code is HTBORDER.
  const Case cases[] = {
      {"caption 20 below the top", HTCAPTION, {200, 20}, -1, CaptionButton::None, true},
      {"band 36", HTCAPTION, {200, 36}, -1, CaptionButton::None, false},
      {"band 50", HTCAPTION, {200, 50}, -1, CaptionButton::None, false},
      {"band 89", HTCAPTION, {200, 89}, -1, CaptionButton::None, false},
      {"band 50 over a toolbar button", HTCAPTION, {l.toolbar[2].left + 5, 36}, -1, CaptionButton::None, false},
      {"35 is caption", HTCAPTION, {200, 35}, -1, CaptionButton::None, true},
      {"left border", HTLEFT, {1, 300}, -1, CaptionButton::None, true},
      {"toolbar 0", HTCAPTION, {l.toolbar[0].left + 1, 12}, 0, CaptionButton::None, false},
      {"toolbar 5 below the caption", HTBORDER, {l.toolbar[5].left + 40, 30}, 5, CaptionButton::None, false},
      {"maximise", HTCAPTION, {1080, 10}, -1, CaptionButton::Maximize, false},
      {"close", HTCAPTION, {1110, 3}, -1, CaptionButton::Close, false},
      {"minimise", HTCAPTION, {1040, 24}, -1, CaptionButton::Minimize, false},
      {"between minimise and maximise", HTCAPTION, {1069, 10}, -1, CaptionButton::None, true},
  };
  for (const Case& c : cases) {
    const CaptionPress press = DecideCaptionPress(c.hit, c.p, 1140, l);
    EXPECT_EQ(press.toolbar, c.toolbar) << c.what;
    EXPECT_EQ(press.armed, c.armed) << c.what;
    EXPECT_EQ(press.defaultHandling, c.drag) << c.what;
  }
}

TEST(CaptionLayout, AReleaseClicksOnlyTheButtonThePressBeganOn) {
  const CaptionLayout l = TestLayout();
  const CPoint onClose(1110, 10), onMax(1080, 10), onMin(1050, 10), elsewhere(300, 10);
  // The result is a button only if the one under the pointer equals the one armed by the press;
  // with None armed, a release on close does nothing.
  EXPECT_EQ(DecideCaptionRelease(onClose, CaptionButton::Close, l), CaptionButton::Close);
  EXPECT_EQ(DecideCaptionRelease(onMax, CaptionButton::Maximize, l), CaptionButton::Maximize);
  EXPECT_EQ(DecideCaptionRelease(onMin, CaptionButton::Minimize, l), CaptionButton::Minimize);
  EXPECT_EQ(DecideCaptionRelease(onClose, CaptionButton::None, l), CaptionButton::None);
  EXPECT_EQ(DecideCaptionRelease(onClose, CaptionButton::Maximize, l), CaptionButton::None);
  EXPECT_EQ(DecideCaptionRelease(elsewhere, CaptionButton::Close, l), CaptionButton::None);
  // The band is the top 50 rows, 0 to 49, and x must be less than the window's width, so x 1140 is
  // already outside.
  EXPECT_TRUE(InFillDoubleClickBand({500, 49}, 1140));
  EXPECT_FALSE(InFillDoubleClickBand({500, 50}, 1140));
  EXPECT_FALSE(InFillDoubleClickBand({1140, 10}, 1140));
}

TEST(CaptionLayout, TrackLimitsHoldForEveryScreen) {
  for (SIZE screen : {SIZE{800, 600}, SIZE{1280, 800}, SIZE{3840, 2160}}) {
    // Zeroed, so the limits read below can only come from the call.
    MINMAXINFO mmi{};
    ApplyFrameTrackLimits(&mmi, screen);
    // The minimum is fixed and does not follow the screen: at 800 x 600 it stays 1140 x 700,
    // although the maximum is the smaller screen size.
    EXPECT_EQ(mmi.ptMinTrackSize.x, 1140);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 700);
    EXPECT_EQ(mmi.ptMaxTrackSize.x, screen.cx);
    EXPECT_EQ(mmi.ptMaxTrackSize.y, screen.cy);
  }
}

TEST(FillToggle, TwiceGivesBackThePlacementAlsoWhenShownMaximised) {
  const RECT work{0, 0, 1280, 760};
  WINDOWPLACEMENT start{};
  start.showCmd = SW_SHOWNORMAL;
  // 1210 - 70 = 1140, the same width that the first Next call is given as the current one.
  start.rcNormalPosition = {70, 30, 1210, 738};
  for (UINT show : {static_cast<UINT>(SW_SHOWNORMAL), static_cast<UINT>(SW_SHOWMAXIMIZED)}) {
    // The toggle remembers the placement between its two calls, so each show command needs a fresh
    // one.
    FillToggle toggle;
    // A width of 1140 is less than the work area's 1280, so this call fills and keeps the start
    // placement for the next call.
    const WINDOWPLACEMENT filled = toggle.Next(start, 1140, work, false, show, 0);
    EXPECT_EQ(filled.rcNormalPosition, work);
    EXPECT_EQ(filled.showCmd, show);
    // Maximised, the window may stand wider than the work area; it still counts as filling.
    const int widthNow = show == SW_SHOWMAXIMIZED ? 1288 : 1280;
    const WINDOWPLACEMENT back = toggle.Next(filled, widthNow, work, show == SW_SHOWMAXIMIZED, show, 0);
    EXPECT_EQ(back.rcNormalPosition, start.rcNormalPosition);
    // The way back uses the remembered show command, so the window returns to normal even after it
    // was filled with SW_SHOWMAXIMIZED.
    EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  }
}

// The close decision with a scripted prompt and save.
class ScriptedClose : public CloseFlow {
 public:
  bool history = false;
  // Stay is the default, so a test that sets only the history gets a refused close.
  SavePromptAnswer answer = SavePromptAnswer::Stay;
  bool saveSucceeds = true;
  int prompts = 0, saves = 0;

 protected:
  bool HistoryHasRecords() override { return history; }
  // The revision stays constant, so in these tests a close never depends on makeup that changed
  // after a save.
  unsigned MakeupRevision() override { return 0; }
  SavePromptAnswer RunSavePrompt() override {
    ++prompts;
    return answer;
  }
  bool Save() override {
    ++saves;
    return saveSucceeds;
  }
};

TEST(CloseFlow, UnsavedMakeupAsksAndOnlyASuccessfulSaveOrAPlainQuitCloses) {
  struct Case {
    const char* what;
    bool history;
    SavePromptAnswer answer;
    bool saveSucceeds;
    bool closes;
    int prompts, saves;
  };
  const Case cases[] = {
      {"no makeup: closes without asking", false, SavePromptAnswer::Stay, true, true, 0, 0},
      {"quit without saving", true, SavePromptAnswer::Quit, true, true, 1, 0},
      {"save and quit, saved", true, SavePromptAnswer::SaveAndQuit, true, true, 1, 1},
      {"save and quit, save cancelled or failed", true, SavePromptAnswer::SaveAndQuit, false, false, 1, 1},
      {"stay (stay button, close box or Escape)", true, SavePromptAnswer::Stay, true, false, 1, 0},
  };
  for (const Case& c : cases) {
    // A new flow for each row, because having asked once changes how a flow treats later closes.
    ScriptedClose flow;
    flow.history = c.history;
    flow.answer = c.answer;
    flow.saveSucceeds = c.saveSucceeds;
    EXPECT_EQ(flow.MayClose(), c.closes) << c.what;
    EXPECT_EQ(flow.prompts, c.prompts) << c.what;
    EXPECT_EQ(flow.saves, c.saves) << c.what;
  }
}

TEST(CloseFlow, OnceAskedEveryLaterCloseAsksEvenWithTheHistoryEmptied) {
  ScriptedClose flow;
  flow.history = true;
  EXPECT_FALSE(flow.MayClose());
  flow.history = false;
  // The history is empty now, yet the prompt runs again: the first prompt left UnsavedChangesFlag
  // set, and that alone is enough to ask.
  EXPECT_FALSE(flow.MayClose());
  EXPECT_EQ(flow.prompts, 2);
  flow.answer = SavePromptAnswer::Quit;
  EXPECT_TRUE(flow.MayClose());
  // Quitting closes without clearing the flag.
  EXPECT_EQ(flow.UnsavedChangesFlag, 1);
}

}  // namespace

TEST(CaptionText, OnlyALightStripShadesTheWhiteText) {
  struct Case {
    const char* theme;
    BYTE r, g, b;
    bool shade;
  } cases[] = {
      {"default blue", 88, 170, 217, false}, {"sea blue", 88, 170, 255, false}, {"green", 88, 170, 77, false},
      {"red", 255, 40, 159, false},          {"purple", 220, 17, 137, false},   {"lemon yellow", 254, 177, 11, true},
      {"white", 255, 255, 255, true},        {"black", 0, 0, 0, false},
  };
  // The channels cannot count equally: the plain mean of sea blue is 171 and that of lemon yellow
  // 147, yet only lemon yellow needs the shade. A single bright channel is not enough either, as
  // red with 255 shows.
  for (const Case& c : cases) {
    // The strip is dark in its top rows; the text row decides.
    Gdiplus::Bitmap strip(40, 90, PixelFormat32bppARGB);
    {
      // The inner block ends the Graphics object before the strip's pixels are read.
      Gdiplus::Graphics g(&strip);
      g.Clear(Gdiplus::Color(255, c.r, c.g, c.b));
      Gdiplus::SolidBrush dark(Gdiplus::Color(255, 20, 20, 20));
      g.FillRectangle(&dark, 0, 0, 40, 10);
    }
    // Row 20 has the theme's colour and row 5 lies in the dark rows 0 to 9, so the same strip
    // gives different answers depending on the row asked for.
    EXPECT_EQ(CaptionTextNeedsShade(&strip, 20), c.shade) << c.theme;
    EXPECT_FALSE(CaptionTextNeedsShade(&strip, 5)) << c.theme;
  }
  // No strip means no shade, so a skin without the image needs no special case at the caller.
  EXPECT_FALSE(CaptionTextNeedsShade(nullptr, 20));
}

TEST(FrameStart, TallEnoughForThePanelsWhereTheWorkAreaHasRoom) {
  const CRect insets(4, 90, 4, 26);  // the default skin's strips
  struct Case {
    int height, workHeight, start;
  } cases[] = {
      {738, 1040, 786},  // a tall screen: the panels' tools fit
      {738, 760, 760},   // the work area caps it
      {738, 728, 738},   // a low screen keeps what the window asked for
      {900, 1040, 900},  // never shorter than asked
  };
  // The start height is the larger of the height asked for and the smaller of 786 and the work
  // height. For 738 on 760 that is max(738, min(786, 760)) = 760; on 728 the 738 asked for wins.
  for (const Case& c : cases)
    EXPECT_EQ(FrameStartHeight(c.height, insets, RECT{0, 0, 1280, c.workHeight}), c.start) << c.workHeight;
}
