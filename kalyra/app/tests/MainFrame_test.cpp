// The main frame as a window on the in-memory desktop: every way of closing goes through the one
// prompt, the size limits, which caption presses drag, the fill toggle, the themes from
// "Kalyra.ini" and the web pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "kalyra/app/CDlgAdvertise.h"
#include "kalyra/app/CDlgTipSaveas.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FramePrompts.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/app/FrameServices.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"

namespace {
using platform::headless::HeadlessDesktop;

// Takes the place of the application behind the frame. Tests set the answers beforehand and read
// the counters afterwards, so no real save dialog or wizard opens.
class FakeServices : public FrameServices {
 public:
  OwnProgramContext own;
  // Returns a reference into this object, so the services must outlive the frame made with them.
  const ProgramContext& Context() override { return own.context; }
  bool history = false;
  bool saveSucceeds = true;
  int saves = 0, wizards = 0;
  bool HistoryHasRecords() override { return history; }
  // Counts the attempt before answering, so a failed or cancelled save counts too.
  bool RunSaveDialog() override {
    ++saves;
    return saveSucceeds;
  }
  void RunOpenPhotoWizard() override { ++wizards; }
  std::vector<std::wstring> webTipPages;
  void RunWebTipPage(const CString& title, const CString& page) override {
    // Title and page are joined with a bar, so one comparison checks both values and the order of
    // the calls.
    webTipPages.push_back(title.str() + L"|" + page.str());
  }
};

// The caller owns the new bitmap. The temporary Graphics ends with its statement, so the colour is
// in place before the bitmap is returned.
Gdiplus::Bitmap* Solid(int w, int h, BYTE r, BYTE g, BYTE b) {
  auto* bitmap = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics(bitmap).Clear(Gdiplus::Color(255, r, g, b));
  return bitmap;
}

// Gives each test its own desktop, skin and program folder. A test changes the skin, the ini or
// the services first and then calls Make, because the frame takes its images and stored theme
// while it is being created.
class MainFrameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folders.
    // Tests of one process share the name, hence the removal before and after each.
    root = std::filesystem::temp_directory_path() / ("kalyra_frame_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "SkinBag" / "Default" / "MainWnd");
    platform::SetProgramFolderForTesting(platform::ProgramPath(root.string()) + L"\\");
    // AppFolderPath is global, so its old value is kept here and put back in TearDown; otherwise
    // later tests would point into a deleted folder.
    savedAppFolder = AppFolderPath;
    AppFolderPath = CString((platform::ProgramPath(root.string()) + L"\\").c_str());
    services.own.context.programFolder = AppFolderPath;
    // The skin's sizes; each system button face in a colour of its own.
    SkinImages& s = skin;
    s.top_02 = Solid(64, 90, 40, 90, 160);
    s.main_left_08 = Solid(4, 64, 40, 90, 160);
    s.main_right_11 = Solid(4, 64, 40, 90, 160);
    s.bottom_17 = Solid(64, 26, 40, 90, 160);
    // The normal faces use 200 and the hover faces 250 in the same channels, so a single pixel
    // tells both which button was drawn and in which state.
    s.close_normal = Solid(28, 22, 200, 0, 0);
    s.close_hover = Solid(28, 22, 250, 0, 0);
    s.restore_normal = Solid(28, 22, 0, 200, 0);
    s.restore_hover = Solid(28, 22, 0, 250, 0);
    s.maximize_normal = Solid(28, 22, 0, 0, 200);
    s.maximize_hover = Solid(28, 22, 0, 0, 250);
    s.minimize_normal = Solid(28, 22, 200, 200, 0);
    s.minimize_hover = Solid(28, 22, 250, 250, 0);
    s.btn_blue = Solid(76, 34, 0, 120, 220);
    s.button_close_normal = Solid(13, 10, 90, 90, 90);  // the prompt's close button
    s.button_close_hover = Solid(13, 10, 60, 60, 60);
  }
  void TearDown() override {
    // DestroyWindow does not go through WM_CLOSE, so a test may end with unsaved makeup and no
    // prompt will wait for an answer. Tests whose window is already gone set frame to null.
    if (frame && IsWindow(main)) DestroyWindow(main);
    AppFolderPath = savedAppFolder;
    platform::SetProgramFolderForTesting(L"");
    std::filesystem::remove_all(root);
  }

  // May run several times in one test, provided the previous window has been destroyed, since
  // frame and main are simply overwritten. A failed ASSERT leaves only this function, not the
  // calling test.
  void Make() {
    frame = new CMainFrame(services);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CKalyraView);
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr, &context));
    main = frame->m_hWnd;
    frame->ShowWindow(SW_SHOWNORMAL);
    desk.Pump();
  }
  CRect Window() const {
    // Read afresh on each call, because drags and the fill toggle move the window.
    CRect r;
    GetWindowRect(main, &r);
    return r;
  }
  CPoint Screen(const CRect& inWindow) const {
    // Button rectangles are relative to the window's top left corner, while the desktop takes
    // screen points. In a window at (70, 30), a centre of (1116, 14) becomes (1186, 44).
    return CPoint(Window().left + inWindow.CenterPoint().x, Window().top + inWindow.CenterPoint().y);
  }
  void ClickAt(CPoint p) {
    // The move comes first so that the button is already hovered when the press arrives, as with a
    // real mouse.
    desk.MoveTo(p.x, p.y);
    desk.Press(p.x, p.y);
    desk.Release(p.x, p.y);
  }
  void Drag(CPoint from, CPoint to) {
    desk.MoveTo(from.x, from.y);
    desk.Press(from.x, from.y);
    // The pointer jumps to the end in one move, so a drag shifts the window by exactly the
    // difference of the two points.
    desk.MoveTo(to.x, to.y);
    desk.Release(to.x, to.y);
  }
  // The prompt's button as the user clicks it.
  void ClickPromptButton(int id) {
    // The open prompt is the active window, so this works only from a scripted step that runs
    // while the prompt is up. If the main window is still active, the ASSERT stops before clicking
    // anything.
    HWND prompt = GetActiveWindow();
    ASSERT_NE(prompt, main);
    CRect r;
    GetWindowRect(GetDlgItem(prompt, id), &r);
    desk.MoveTo(r.CenterPoint().x, r.CenterPoint().y);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  }
  COLORREF Pixel(CPoint inWindow) const { return desk.Window(main).At(inWindow.x, inWindow.y); }
  std::string Ini() const {
    // A missing file gives an empty string, so a search in the result simply finds nothing.
    std::ifstream in(root / "Kalyra.ini");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The temporary stream closes at the end of the statement, so the whole text is on disk before a
  // following Make reads it.
  void WriteIni(const std::string& text) { std::ofstream(root / "Kalyra.ini") << text; }

  // 1280 x 800 with 40 rows taken off leaves a work area of 1280 x 760. It is declared before the
  // services and the skin, and so it is destroyed after them.
  HeadlessDesktop desk{1280, 800, 40};
  platform::headless::ScriptedDialogs dialogs;
  FakeServices services;
  // Only another name for the images inside services, so it must be declared after them. A change
  // here is what the frame sees.
  SkinImages& skin = services.own.images;
  std::filesystem::path root;
  CString savedAppFolder;
  CMainFrame* frame = nullptr;
  HWND main = nullptr;
};

TEST_F(MainFrameWindow, EveryWayOfClosingGoesThroughTheOnePrompt) {
  // Inside this test the enumerator CaptionButton hides the type of the same name.
  enum Way { CaptionButton, AltF4, WindowManager, Message };
  enum Answer { NoPrompt, Stay, CloseBox, Escape, Quit, SaveOk, SaveFails };
  struct Case {
    Way way;
    bool history;
    Answer answer;
    bool closes;
    int saves;
  };
  const Case cases[] = {
      {CaptionButton, false, NoPrompt, true, 0}, {CaptionButton, true, Stay, false, 0},
      {CaptionButton, true, CloseBox, false, 0}, {CaptionButton, true, Escape, false, 0},
      {CaptionButton, true, Quit, true, 0},      {CaptionButton, true, SaveOk, true, 1},
      {CaptionButton, true, SaveFails, false, 1}, {AltF4, false, NoPrompt, true, 0},
      {AltF4, true, Stay, false, 0},             {AltF4, true, SaveOk, true, 1},
      {WindowManager, true, Escape, false, 0},   {WindowManager, true, Quit, true, 0},
      {Message, true, SaveFails, false, 1},      {Message, false, NoPrompt, true, 0},
  };
  for (const Case& c : cases) {
    const std::string what = "way " + std::to_string(c.way) + " answer " + std::to_string(c.answer);
    // Each row closes its window in the end, so each one needs a new frame. The services are
    // shared by all rows and are set again below.
    Make();
    services.history = c.history;
    services.saveSucceeds = c.answer != SaveFails;
    services.saves = 0;
    // The step has to be queued before the close begins, because the prompt runs its own message
    // loop and the step answers from inside it.
    if (c.answer != NoPrompt)
      desk.Script([&] {
        switch (c.answer) {
          case Stay: ClickPromptButton(IDC_TIP_STAY); break;
          case CloseBox: ClickPromptButton(IDC_TIP_CLOSE); break;
          case Escape: desk.Key(VK_ESCAPE); break;
          case Quit: ClickPromptButton(IDC_TIP_EXIT); break;
          default: ClickPromptButton(IDC_TIP_SAVE); break;
        }
      });
    switch (c.way) {
      case CaptionButton: ClickAt(Screen(frame->sysCloseButton.rect)); break;
      case AltF4:
        // Alt is held down around the F4 press, so the key arrives as a system key, and it is let
        // go afterwards so that later rows do not inherit it.
        platform::win::input::Key(VK_MENU, true);
        desk.Key(VK_F4);
        platform::win::input::Key(VK_MENU, false);
        break;
      case WindowManager: PostMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case Message: PostMessage(main, WM_CLOSE, 0, 0); break;
    }
    desk.Pump();
    // A step left over would mean that the expected prompt never opened.
    EXPECT_EQ(desk.PendingSteps(), 0u) << what;
    EXPECT_EQ(!IsWindow(main), c.closes) << what;
    EXPECT_EQ(services.saves, c.saves) << what;
    if (IsWindow(main)) {
      // A stay keeps the window usable, and the release after the prompt closes nothing.
      EXPECT_TRUE(IsWindowEnabled(main)) << what;
      // The history is emptied to show that the earlier prompt alone makes this close ask again.
      // Quitting then ends the window, so the next row starts clean.
      services.history = false;
      desk.Script([&] { ClickPromptButton(IDC_TIP_EXIT); });  // once asked, every close asks
      SendMessage(main, WM_CLOSE, 0, 0);
      EXPECT_FALSE(IsWindow(main)) << what;
    }
    // The window is gone at this point, and a null frame keeps TearDown from touching it.
    frame = nullptr;
  }
}

TEST_F(MainFrameWindow, ASuccessfulSaveClosesWithoutAskingUntilTheMakeupChanges) {
  Make();
  services.history = true;
  int prompts = 0;
  // The count goes up inside the scripted step, so it records prompts that really opened and not
  // merely attempts to close.
  auto closeAndStay = [&](const char* what) {
    desk.Script([&] {
      ++prompts;
      ClickPromptButton(IDC_TIP_STAY);
    });
    SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(main)) << what;
    EXPECT_EQ(desk.PendingSteps(), 0u) << what;
  };
  services.saveSucceeds = false;
  // Button 2 is save. This one fails, so the makeup still counts as unsaved.
  frame->OnToolbarButton(2);
  closeAndStay("a failed save");
  services.saveSucceeds = true;
  frame->OnToolbarButton(2);
  // Composing the layers counts as a change, so the successful save just before no longer covers
  // the makeup.
  frame->view->ComposeMakeupLayers();
  closeAndStay("a change after the save");
  EXPECT_EQ(prompts, 2);
  frame->OnToolbarButton(2);
  // Two prompts were shown before, yet this close does not ask: a successful save also ends the
  // rule that a frame that has asked once keeps asking. No step is queued, so a prompt here would
  // have nobody to answer it.
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main)) << "saved and unchanged";
  EXPECT_EQ(prompts, 2);
  frame = nullptr;
}

// A saved photo is written at the overall strength: moving it after a save is a change that the
// close asks about.
TEST_F(MainFrameWindow, AChangeOfTheOverallStrengthAfterASaveAsksAtTheClose) {
  Make();
  services.history = true;
  std::unique_ptr<Gdiplus::Bitmap> photo(Solid(40, 30, 90, 120, 160));
  frame->view->SetPhoto(photo.get());
  // Composed before the save, so that the strength is the only thing that changes after it.
  frame->view->ComposeMakeupLayers();
  frame->OnToolbarButton(2);
  ASSERT_EQ(services.saves, 1);
  // The return value is checked first, because a strength that was not applied would be no change
  // and the close would have no reason to ask.
  ASSERT_TRUE(frame->view->ShowMakeupAtOpacity(60));
  int prompts = 0;
  desk.Script([&] {
    ++prompts;
    ClickPromptButton(IDC_TIP_STAY);
  });
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(main));
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(desk.PendingSteps(), 0u);
}

// The view-details link of the frame's tip opens the page the panel named last; before any page
// was named it does nothing.
TEST_F(MainFrameWindow, TheTipsLinkOpensTheWebTipPageOfTheLastNamedPage) {
  Make();
  auto clickLink = [&] {
    // The tip is shown anew for each click, and the link is then found through its rectangle,
    // which is in the tip's client coordinates and has to be converted to the screen.
    frame->tipWnd.ShowTip(L"一款清新自然的全妆", 300, 300);
    desk.Pump();
    CPoint link = frame->tipWnd.linkButton.rect.CenterPoint();
    frame->tipWnd.ClientToScreen(&link);
    ClickAt(link);
  };
  clickLink();
  EXPECT_TRUE(services.webTipPages.empty());
  frame->tipWnd.SetDetailPage(L"清新", L"quanzhuang02");
  clickLink();
  // The second click adds the same entry again: opening a page does not use up the stored name.
  clickLink();
  EXPECT_EQ(services.webTipPages, (std::vector<std::wstring>{L"清新|quanzhuang02", L"清新|quanzhuang02"}));
}

TEST_F(MainFrameWindow, AReleaseOnCloseAfterAPressElsewhereDoesNotClose) {
  Make();
  const CPoint close = Screen(frame->sysCloseButton.rect), restore = Screen(frame->sysRestoreButton.rect);
  // Pressed on the maximise button and released on close.
  Drag(restore, close);
  Drag(close, CPoint(close.x, close.y + 200));  // pressed on close, released over the view
  desk.MoveTo(close.x - 300, close.y);
  // The third gesture starts 300 pixels lower, in the view, so the caption never saw its press and
  // has no button armed for the release.
  desk.Press(close.x - 300, close.y + 300);
  desk.Release(close.x, close.y);
  EXPECT_TRUE(IsWindow(main));
}

// Nothing is looked up: the tip window, the view and its compare handle take the skin of the
// services the frame was made with, and the view knows the frame it shows in.
TEST_F(MainFrameWindow, TheFrameItsTipAndItsViewUseTheServicesTheFrameWasMadeWith) {
  // Both images are set before Make, and the checks below compare pointers: the windows must use
  // these very bitmaps and not copies.
  skin.btn_dlg_bg = Solid(40, 20, 10, 20, 30);
  skin.before_after_handle = Solid(12, 30, 30, 20, 10);
  Make();
  EXPECT_EQ(frame->services, &services);
  EXPECT_EQ(frame->tipWnd.linkButton.normal, skin.btn_dlg_bg);
  ASSERT_NE(frame->view, nullptr);
  EXPECT_EQ(frame->view->mainFrame, frame);
  EXPECT_EQ(frame->view->SplitHandle(), skin.before_after_handle);
}

// At least 1140 wide, and as tall as the panels' lowest tools need (the caption's 90 and the
// bottom strip's 26 around 670) as far as the work area (800 - 40) allows.
TEST_F(MainFrameWindow, TheWindowNeverGetsSmallerThanItsBarsNeed) {
  Make();
  EXPECT_GE(Window().Width(), 1140);
  EXPECT_GE(Window().Height(), 700);
  const CRect start = Window();
  // One pixel inside the edge hits the border. The drag asks for 399 pixels less width, and the
  // window stops at 1140.
  Drag(CPoint(start.left + 1, start.CenterPoint().y), CPoint(start.left + 400, start.CenterPoint().y));
  EXPECT_EQ(Window().Width(), 1140);
  Drag(CPoint(start.CenterPoint().x, Window().bottom - 1), CPoint(start.CenterPoint().x, Window().bottom - 300));
  // The strips and panels want 786, but the work area ends at 760. That is the height the window
  // keeps, although the drag asked for 299 less.
  EXPECT_EQ(Window().Height(), 760);
  // Wider again: the caption's buttons follow the new right edge at once.
  Drag(CPoint(Window().right - 1, Window().CenterPoint().y), CPoint(Window().right + 50, Window().CenterPoint().y));
  // The edge goes from one pixel inside to 50 beyond, 51 in all, so 1140 becomes about 1191.
  EXPECT_GT(Window().Width(), 1180);
  EXPECT_EQ(frame->sysCloseButton.rect.right, Window().Width() - 10);
  // The normal face is expected because the pointer is at the window's right border and not on the
  // button.
  EXPECT_EQ(Pixel(frame->sysCloseButton.rect.CenterPoint()), RGB(200, 0, 0));
}

TEST_F(MainFrameWindow, TheCaptionDragsBelowTheTopButNotInTheBandFrom36To89) {
  Make();
  CRect before = Window();
  Drag(CPoint(before.left + 200, before.top + 50), CPoint(before.left + 260, before.top + 90));
  // The whole rectangle is compared, so neither a move nor a resize may have happened. The next
  // drag can therefore still start from the old position.
  EXPECT_EQ(Window(), before);
  Drag(CPoint(before.left + 200, before.top + 20), CPoint(before.left + 260, before.top + 60));
  EXPECT_EQ(Window().TopLeft(), CPoint(before.left + 60, before.top + 40));
}

TEST_F(MainFrameWindow, TheFillToggleTwiceReturnsThePlacementWithTheRestoreImageBetween) {
  Make();
  const CRect start = Window();
  const CPoint fillButton = frame->sysRestoreButton.rect.CenterPoint();
  EXPECT_EQ(Pixel(fillButton), RGB(0, 0, 200));  // maximise face
  ClickAt(Screen(frame->sysRestoreButton.rect));
  EXPECT_EQ(Window(), CRect(0, 0, 1280, 760));
  EXPECT_EQ(Pixel(frame->sysRestoreButton.rect.CenterPoint()), RGB(0, 250, 0));  // restore face, hovered
  // The button's position is worked out again for this click, since it moved with the right edge
  // when the window grew to 1280.
  ClickAt(Screen(frame->sysRestoreButton.rect));
  EXPECT_EQ(Window(), start);
  // The minimise button, and back.
  ClickAt(Screen(frame->sysMinimizeButton.rect));
  EXPECT_TRUE(IsIconic(main));
  ShowWindow(main, SW_RESTORE);
  desk.Pump();
  EXPECT_EQ(Window(), start);
  // A double click in the top 50 pixels fills shown maximised; a second one returns.
  for (int round = 0; round < 2; ++round) {
    // Row 30 is inside the double click area of rows 0 to 49 and still above the band that starts
    // at 36.
    const CPoint p(Window().left + 300, Window().top + 30);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
    desk.Click(p.x, p.y);
    EXPECT_EQ(IsZoomed(main) != FALSE, round == 0);
    // Lets enough time pass that the next round's first click is not paired with the last one of
    // this round.
    desk.Advance(1000);
  }
  EXPECT_EQ(Window(), start);
}

TEST_F(MainFrameWindow, AMissingToolbarIconIsLeftOutAndTheButtonsStillAct) {
  // Only the first icon exists, so the other toolbar buttons have to be drawn and used without
  // one.
  skin.top_menu_icon[0] = Solid(20, 20, 255, 255, 255);
  Make();
  const CPoint over = Screen(frame->toolbarButtons[2].rect);
  desk.MoveTo(over.x, over.y);
  EXPECT_EQ(Pixel(CPoint(frame->toolbarButtons[2].rect.left + 2, frame->toolbarButtons[2].rect.bottom - 2)),
            RGB(0, 120, 220));  // the hover face of the button without an icon
  // A press on the caption hides the tip; a toolbar action hides the mask.
  frame->tipWnd.ShowTip(L"提示", 400, 400);
  // Shown by hand, so that its disappearance can only come from the click below.
  frame->maskWnd.ShowWindow(SW_SHOWNOACTIVATE);
  ASSERT_TRUE(frame->tipWnd.IsWindowVisible());
  ClickAt(over);
  EXPECT_FALSE(frame->tipWnd.IsWindowVisible());
  EXPECT_FALSE(frame->maskWnd.IsWindowVisible());
  EXPECT_EQ(services.saves, 1);
  ClickAt(Screen(frame->toolbarButtons[0].rect));  // no photo yet: no question first
  EXPECT_EQ(services.wizards, 1);
  // A double click on a button is two clicks of it, not a fill toggle.
  const CRect before = Window();
  desk.Click(over.x, over.y);
  desk.Click(over.x, over.y);
  // One save from the single click plus two from the double click. The button's centre is at row
  // 23, inside the double click area, so the button has to take precedence over the fill toggle.
  EXPECT_EQ(services.saves, 3);
  EXPECT_EQ(Window(), before);
  EXPECT_TRUE(IsWindow(main));
}

TEST_F(MainFrameWindow, AHoveredSystemButtonGoesBackWhenThePointerLeavesTheCaption) {
  Make();
  const CPoint close = frame->sysCloseButton.rect.CenterPoint();
  const CPoint over = Screen(frame->sysCloseButton.rect);
  desk.MoveTo(over.x, over.y);
  EXPECT_EQ(Pixel(close), RGB(250, 0, 0));
  // The pointer goes straight from the button into the view without crossing plain caption, so
  // leaving the caption must itself bring back the normal face.
  desk.MoveTo(Window().CenterPoint().x, Window().CenterPoint().y);  // into the view
  desk.Pump();
  EXPECT_EQ(Pixel(close), RGB(200, 0, 0));
}

TEST_F(MainFrameWindow, TheSkinAndHelpMenusOpenBelowTheButtonToTheirLeft) {
  Make();
  RECT opened{};
  const auto chooseItem = [&](int index) {
    // The index is captured by value because the step runs after chooseItem has returned. The step
    // must be queued before the click, since the open menu keeps control until an item is chosen.
    desk.Script([&, index] {
      // The first item's rectangle is kept whichever item is chosen, because it shows where the
      // menu opened.
      opened = platform::win::PopupMenuItemRect(0);
      const RECT r = platform::win::PopupMenuItemRect(index);
      desk.MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      desk.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
  };
  chooseItem(2);  // 翡翠绿
  ClickAt(Screen(frame->toolbarButtons[4].rect));
  desk.Pump();
  // The first item lies just inside the menu's border.
  EXPECT_NEAR(opened.left, Window().left + frame->toolbarButtons[3].rect.left, 3);
  // The menu of button 4 lines up with button 3, one place to the left, and the help menu of
  // button 5 likewise with button 4.
  EXPECT_GE(opened.top, Window().top + frame->toolbarButtons[3].rect.bottom);
  EXPECT_NE(Ini().find("ColorType=3"), std::string::npos);
  chooseItem(0);
  ClickAt(Screen(frame->toolbarButtons[5].rect));
  desk.Pump();
  EXPECT_NEAR(opened.left, Window().left + frame->toolbarButtons[4].rect.left, 3);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(dialogs.opened[0].second, std::wstring(kMakerWebsite));
}

TEST_F(MainFrameWindow, ThePromptDragsByItsTopStripOnly) {
  skin.logo = Solid(120, 40, 200, 100, 150);
  // The prompt runs here without a main frame; it needs only the program context.
  CDlgTipSaveas prompt(services.Context());
  CRect before, afterBelow, afterStrip;
  desk.Script([&] {
    GetWindowRect(prompt.m_hWnd, &before);
    // Row 60 is below the strip that drags and row 20 is inside it. The second drag moves by (40,
    // 30), and because the first one must not move anything, both can start from the same
    // rectangle.
    Drag(CPoint(before.left + 300, before.top + 60), CPoint(before.left + 340, before.top + 90));
    desk.Pump();
    GetWindowRect(prompt.m_hWnd, &afterBelow);
    Drag(CPoint(before.left + 200, before.top + 20), CPoint(before.left + 240, before.top + 50));
    desk.Pump();
    GetWindowRect(prompt.m_hWnd, &afterStrip);
    // Ends the modal loop so that DoModal can return; Escape counts as Stay.
    desk.Key(VK_ESCAPE);
  });
  prompt.DoModal();
  EXPECT_EQ(afterBelow, before);
  EXPECT_EQ(afterStrip.TopLeft(), CPoint(before.left + 40, before.top + 30));
  EXPECT_EQ(prompt.answer, SavePromptAnswer::Stay);
}

TEST_F(MainFrameWindow, OpeningAPhotoOverMakeupAsksFirstAndACancelStopsThere) {
  Make();
  std::unique_ptr<Gdiplus::Bitmap> photo(Solid(40, 30, 120, 110, 100));
  frame->view->SetPhoto(photo.get());
  const CPoint open = Screen(frame->toolbarButtons[0].rect);
  ClickAt(open);  // a photo without makeup: straight to the wizard
  EXPECT_EQ(services.wizards, 1);
  // One pixel that is not fully transparent is enough to count as makeup. The history stays empty,
  // so this question does not depend on it.
  frame->view->makeupOverlay->SetPixel(5, 5, Gdiplus::Color(80, 200, 40, 60));
  struct Case {
    const char* what;
    int button;  // 0: Escape
    int wizards, saves;
    bool maskShown;
  };
  const Case cases[] = {{"Escape", 0, 0, 0, true},
                        {"cancel", IDC_BESAVE_CANCEL, 0, 0, true},
                        {"save first", IDC_BESAVE_YES, 1, 1, false},
                        {"save first, the save cancelled", IDC_BESAVE_YES, 0, 1, true},
                        {"go on", IDC_BESAVE_NO, 1, 0, false}};
  for (const Case& c : cases) {
    services.wizards = services.saves = 0;
    // The label decides whether the save works: only a text containing "cancelled" makes it fail.
    // The plain "cancel" does not match, so take care when rewording these labels.
    services.saveSucceeds = std::string(c.what).find("cancelled") == std::string::npos;
    // Shown again in each round, because the mask is hidden only when the user goes on. A mask
    // still visible afterwards shows that the action stopped at the question or at the failed
    // save.
    frame->maskWnd.ShowWindow(SW_SHOWNOACTIVATE);
    desk.Script([&] {
      if (c.button == 0) desk.Key(VK_ESCAPE);
      else ClickPromptButton(c.button);
    });
    ClickAt(open);
    EXPECT_EQ(desk.PendingSteps(), 0u) << c.what;
    EXPECT_EQ(services.wizards, c.wizards) << c.what;
    EXPECT_EQ(services.saves, c.saves) << c.what;
    EXPECT_EQ(frame->maskWnd.IsWindowVisible() != FALSE, c.maskShown) << c.what;
  }
  services.saveSucceeds = true;
}

class ThemeFiles : public MainFrameWindow {
 protected:
  void SetUp() override {
    // The base must run first: it empties and creates the folder and fills the skin that the lines
    // below change.
    MainFrameWindow::SetUp();
    // Fresh theme files of one grey-blue; the slots start as something else.
    const auto folder = root / "SkinBag" / "Default" / "MainWnd";
    Gdiplus::CLSID jpeg, png;
    ASSERT_TRUE(Gdiplus::FindEncoderByMime(L"image/jpeg", &jpeg));
    ASSERT_TRUE(Gdiplus::FindEncoderByMime(L"image/png", &png));
    // Each file has its slot's size (a fresh copy of another size is not taken).
    const struct {
      const char* name;
      int w, h;
    } files[] = {{"main_left_08.jpg", 4, 64}, {"main_right_11.jpg", 4, 64}, {"top_02.jpg", 64, 90},
                 {"bottom_17.jpg", 64, 26},   {"main_center_03.png", 64, 39}, {"top_bar1.png", 40, 40}};
    for (const auto& f : files) {
      std::unique_ptr<Gdiplus::Bitmap> b(Solid(f.w, f.h, 100, 120, 200));
      const bool isJpeg = std::string(f.name).find(".jpg") != std::string::npos;
      b->Save(platform::Utf8ToWide((folder / f.name).string()).c_str(), isJpeg ? &jpeg : &png, nullptr);
    }
    // These two slots get 1, 2, 3, far from both the file's colour and the themes' results, so a
    // slot that was never loaded is easy to recognise.
    skin.main_center_03 = Solid(64, 39, 1, 2, 3);
    skin.top_bar1 = Solid(40, 40, 1, 2, 3);
  }
  // Every theme slot holds the file's colour plus the offsets.
  void ExpectThemeSlots(int dR, int dG, int dB, const std::string& what) {
    const SkinImage slots[6] = {skin.main_left_08, skin.main_right_11, skin.top_02,
                                skin.bottom_17,    skin.main_center_03, skin.top_bar1};
    for (SkinImage slot : slots) {
      Gdiplus::Color c;
      slot->GetPixel(0, 0, &c);
      // Sums are limited to 0 to 255: lemon yellow makes red 266 into 255 and blue -6 into 0. The
      // tolerance of 2 allows for JPEG losses.
      EXPECT_NEAR(c.GetR(), std::clamp(100 + dR, 0, 255), 2) << what;
      EXPECT_NEAR(c.GetG(), std::clamp(120 + dG, 0, 255), 2) << what;
      EXPECT_NEAR(c.GetB(), std::clamp(200 + dB, 0, 255), 2) << what;
    }
  }
};

TEST_F(ThemeFiles, TheStoredThemeIsOnBeforeTheFirstShowAndChoosingItAgainChangesNothing) {
  // Has to be there before Make, which reads the stored theme while creating the frame.
  WriteIni("[SkinColor]\nColorType=3\n");
  Make();
  ExpectThemeSlots(0, 0, -140, "from the ini");
  for (int round = 0; round < 2; ++round) {
    SendMessage(main, WM_COMMAND, ID_SKIN_JADE_GREEN, 0);
    // Blue stays at 200 - 140 = 60. Applying the offset to the already coloured image would bring
    // it down to 0.
    ExpectThemeSlots(0, 0, -140, "chosen again");
  }
  SendMessage(main, WM_COMMAND, ID_SKIN_LEMON_YELLOW, 0);
  ExpectThemeSlots(166, 7, -206, "another theme replaces the first");
  EXPECT_NE(Ini().find("ColorType=5"), std::string::npos);
  SendMessage(main, WM_COMMAND, ID_SKIN_DEFAULT, 0);
  // The file's colours come back in full, even though lemon yellow had cut two channels off at the
  // limits. Subtracting the offsets could not do that.
  ExpectThemeSlots(0, 0, 0, "default");
  EXPECT_NE(Ini().find("ColorType=0"), std::string::npos);
  // The default again, with no theme on: nothing is written.
  std::filesystem::remove(root / "Kalyra.ini");
  SendMessage(main, WM_COMMAND, ID_SKIN_DEFAULT, 0);
  EXPECT_FALSE(std::filesystem::exists(root / "Kalyra.ini"));
}

TEST_F(ThemeFiles, AnUnknownStoredThemeLeavesTheDefaultColoursAndTheFileAsItIs) {
  // Covers the default's own number, one past the last theme and a text that is no number. The
  // slots stay untouched in each round, so the next one starts from the same colours.
  for (const std::string stored : {"0", "6", "blue"}) {
    const std::string text = "[SkinColor]\nColorType=" + stored + "\n";
    WriteIni(text);
    Make();
    Gdiplus::Color c;
    skin.top_bar1->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetB(), 3) << stored;  // untouched slot
    EXPECT_EQ(Ini(), text) << stored;
    DestroyWindow(main);
    // Already destroyed, so TearDown must not use it when the last round ends.
    frame = nullptr;
  }
}

TEST(FramePrompts, EscapeOrTheCloseBoxOfTheSaveFirstPromptCancels) {
  HeadlessDesktop desk{1024, 768};
  platform::headless::ScriptedDialogs dialogs;
  CDlgBeSave escape;
  desk.Script([&] { desk.Key(VK_ESCAPE); });
  escape.DoModal();
  // A choice of 0 means cancelled and 1 means save first, so a caller must not take the end of
  // DoModal for consent.
  EXPECT_EQ(escape.choice, 0);
  CDlgBeSave yes;
  desk.Script([&] {
    CRect r;
    GetWindowRect(GetDlgItem(yes.m_hWnd, IDC_BESAVE_YES), &r);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  });
  yes.DoModal();
  EXPECT_EQ(yes.choice, 1);
}

TEST(WebPane, ItOpensOnTheConsultantPageAndItsBrowserOverhangsEverySide) {
  HeadlessDesktop desk{1024, 768};
  platform::headless::ScriptedDialogs dialogs;
  // The folder need not exist, since the scripted dialogs record the address.
  platform::SetProgramFolderForTesting(L"\\opt\\kalyra\\");
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 500), nullptr, 0));
  CDlgAdvertise pane;
  ASSERT_TRUE(pane.Create(IDD_ADVERTISE, &host));
  // Creating the pane already starts the first navigation; the test has not asked for a page yet.
  ASSERT_EQ(dialogs.navigated.size(), 1u);
  EXPECT_EQ(dialogs.navigated[0].first, pane.browser.m_hWnd);
  EXPECT_EQ(dialogs.navigated[0].second, L"\\opt\\kalyra\\advertise\\makeup_consultant.html");
  pane.MoveWindow(10, 20, 300, 400);
  CRect browser;
  pane.browser.GetWindowRect(&browser);
  pane.ScreenToClient(&browser);
  // The pane is 300 x 400 and the browser goes 3 pixels beyond it on each side, which makes 306 x
  // 406. Its rectangle is converted to the pane's client coordinates first, because GetWindowRect
  // answers in screen coordinates.
  EXPECT_EQ(browser, CRect(-3, -3, 303, 403));
  pane.Navigate(L"\\opt\\kalyra\\advertise\\index.html");
  EXPECT_EQ(pane.browser.GetLocationURL(), CString(L"\\opt\\kalyra\\advertise\\index.html"));
  pane.DestroyWindow();
  host.DestroyWindow();
  // The folder override is global, so it is cleared for the tests that run later.
  platform::SetProgramFolderForTesting(L"");
}

}  // namespace
