// The skinned controls in a live dialog on the headless desktop.
#include <gtest/gtest.h>
#include "../SkinDemo.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"

namespace {

// Counts the close requests instead of ending the dialog.
class CCountingDialog : public skindemo::CSkinDemoDialog {
 public:
  // Handling WM_CLOSE without ending the dialog lets one test press the close button several times
  // and count the requests.
  int closes = 0;

 protected:
  void OnClose() { ++closes; }
  DECLARE_MESSAGE_MAP()
};
// The derived map is searched before the base one, so OnClose here gets WM_CLOSE first.
BEGIN_MESSAGE_MAP(CCountingDialog, skindemo::CSkinDemoDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

// The skins are loaded before the dialog takes its close images from them.
struct DemoSkins {
  DemoSkins() { skindemo::LoadDemoSkins(platform::ProgramPath(SKIN_DEMO_PROGRAM_FOLDER)); }
};

// Opens the dialog modeless, so a test body can drive the desktop directly instead of queueing
// steps. No main window or mask is set, so OnInitDialog skips the mask.
class LiveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    skindemo::RegisterSkinDemoTemplate();
    ASSERT_TRUE(dlg.Create(skindemo::kTemplate));
    dlg.ShowWindow(SW_SHOW);
    desk.Pump();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  CRect Window() const {
    CRect w;
    dlg.GetWindowRect(&w);
    return w;
  }
  CPoint CloseCentre() const {
    const CRect w = Window();
    // The close button's rectangle is measured from the window's corner, not the client's, so
    // adding the window position gives a screen point.
    return CPoint(w.left + dlg.closeButton.rect.CenterPoint().x, w.top + dlg.closeButton.rect.CenterPoint().y);
  }
  // A press at p, a drag by (30, 20) and the release.
  void PressAndDrag(CPoint p) {
    desk.MoveTo(p.x, p.y);
    desk.Press(p.x, p.y);
    desk.MoveTo(p.x + 30, p.y + 20);
    desk.Release(p.x + 30, p.y + 20);
  }
  // Members are built in this order: the desktop must exist before windows do, and the skins
  // before the dialog. Destruction runs the other way round.
  platform::headless::HeadlessDesktop desk{800, 600};
  DemoSkins skins;
  CCountingDialog dlg;
};

TEST_F(LiveDialog, APressOnTheCloseButtonClosesAndMovesAsAllowed) {
  struct Case {
    const char* what;
    int allowDrag;
    bool maximised;
    bool moves;
  } cases[] = {
      {"allowDrag 1", 1, false, true},
      {"allowDrag 0", 0, false, false},
      {"maximised", 1, true, false},
  };
  for (const Case& c : cases) {
    dlg.allowDrag = c.allowDrag;
    dlg.ShowWindow(c.maximised ? SW_SHOWMAXIMIZED : SW_RESTORE);
    desk.Pump();
    // Counts and positions are compared with those just before the press, so a case does not
    // depend on where the last one left the dialog.
    const int closesBefore = dlg.closes;
    const CRect before = Window();
    PressAndDrag(CloseCentre());
    // One close is expected in every case, even though the pointer has left the button by the time
    // of the release.
    EXPECT_EQ(dlg.closes, closesBefore + 1) << c.what;
    const CRect after = Window();
    EXPECT_EQ(after.left - before.left, c.moves ? 30 : 0) << c.what;
    EXPECT_EQ(after.top - before.top, c.moves ? 20 : 0) << c.what;
  }
  dlg.ShowWindow(SW_RESTORE);
  desk.Pump();
  // Elsewhere on the caption a press only moves.
  const int closes = dlg.closes;
  dlg.allowDrag = 1;
  const CRect before = Window();
  // A point 60 from the left and 10 down is on the caption strip, well away from the close button
  // at the right.
  PressAndDrag(CPoint(before.left + 60, before.top + 10));
  EXPECT_EQ(dlg.closes, closes);
  EXPECT_EQ(Window().left - before.left, 30);
}

TEST_F(LiveDialog, TheCloseButtonFollowsTheWidthAndShowsItsHoverFace) {
  dlg.SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  desk.Pump();
  // The button keeps 15 pixels from the right edge, so a window 500 wide puts its right side at
  // 485.
  EXPECT_EQ(dlg.closeButton.rect.right, 500 - 15);
  EXPECT_EQ(dlg.closeButton.current, dlg.closeButton.normal);
  const CPoint c = CloseCentre();
  desk.MoveTo(c.x, c.y);
  EXPECT_EQ(dlg.closeButton.current, dlg.closeButton.hover);
  desk.MoveTo(Window().left + 60, Window().top + 10);
  EXPECT_EQ(dlg.closeButton.current, dlg.closeButton.normal);
}

TEST_F(LiveDialog, TheTransparentEditShowsTheParentAroundItsTextAndKeepsItsNotifications) {
  CRect edit;
  dlg.note.GetWindowRect(&edit);
  desk.Click(edit.right - 4, edit.top + 8);
  desk.Key(VK_END);
  desk.Type(L"，真好看呀");
  desk.Pump();
  // Two origins are needed: the shot is indexed from the window's corner, while the background
  // bands count from the client's.
  const CRect w = Window();
  CPoint origin(0, 0);
  dlg.ClientToScreen(&origin);
  // Every pixel of the edit is the parent's band colour or text ink: no background of its own.
  auto inspect = [&](int* background, int* ink, int* other) {
    const platform::headless::Image shot = desk.Window(dlg.m_hWnd);
    *background = *ink = *other = 0;
    // Leaving out two pixels on each side keeps the edit's border from being counted.
    for (int y = edit.top + 2; y < edit.bottom - 2; ++y)
      for (int x = edit.left + 2; x < edit.right - 2; ++x) {
        const COLORREF p = shot.At(x - w.left, y - w.top);
        // The band colours cannot pass for ink, because their greens, 214 and 232, are above the
        // limit of 200 tested next.
        if (p == skindemo::BackgroundAt(x - origin.x, y - origin.y)) ++*background;
        else if (GetRValue(p) > 180 && GetGValue(p) < 200 && GetBValue(p) < 200) ++*ink;
        else ++*other;
      }
  };
  int background, ink, other;
  inspect(&background, &ink, &other);
  EXPECT_GT(ink, 40) << "red text";
  // The edit is 250 by 56, so 246 * 52 = 12792 pixels are inspected: more than 9594 must be
  // background and fewer than 639 may be neither background nor ink.
  EXPECT_GT(background, (edit.Width() - 4) * (edit.Height() - 4) * 3 / 4);
  EXPECT_LT(other, (edit.Width() - 4) * (edit.Height() - 4) / 20) << "anti-aliased edges only";
  // Wiping the text leaves no trace of it.
  for (int i = 0; i < 20; ++i) desk.Key(VK_BACK, L'\b');
  // The template's 10 characters and the 5 typed make 15, so 20 backspaces empty the edit and the
  // last few meet no text.
  CString left;
  dlg.note.GetWindowText(left);
  EXPECT_EQ(left.str(), L"");
  desk.Pump();
  dlg.SetFocus();  // the edit loses the focus, and its caret goes with it
  desk.Pump();
  inspect(&background, &ink, &other);
  EXPECT_EQ(ink, 0);
  EXPECT_EQ(dlg.editChangesSeen, 0) << "the edit answers its own change notifications";
}

TEST_F(LiveDialog, TheTabStripReportsEachSelection) {
  CRect t;
  dlg.tabs.GetWindowRect(&t);
  // Tabs are 72 wide: 154 falls in the third, index 2, and 5 in the first, index 0. The last click
  // is at a tab's x but 60 down, below the strip of 26.
  desk.Click(t.left + 72 * 2 + 10, t.top + 10);
  desk.Click(t.left + 5, t.top + 10);
  desk.Click(t.left + 100, t.top + 60);  // the page: no tab
  EXPECT_EQ(dlg.tabNotices, (std::vector<int>{2, 0}));
  EXPECT_EQ(dlg.tabs.GetSelected(), 0);
}

TEST_F(LiveDialog, AButtonShowsItsDownFaceAndClicksOnRelease) {
  CRect b;
  dlg.done.GetWindowRect(&b);
  const CPoint p = b.CenterPoint();
  desk.MoveTo(p.x, p.y);
  desk.Advance(2);
  EXPECT_EQ(dlg.done.currentImage, dlg.done.hoverImage);
  desk.Press(p.x, p.y);
  EXPECT_EQ(dlg.done.currentImage, dlg.done.downImage);
  // The press alone must not count as a click; the id is recorded at the release.
  EXPECT_TRUE(dlg.clicked.empty());
  desk.Release(p.x, p.y);
  // The pointer is still over the button after the release, so the hover face returns, not the
  // normal one.
  EXPECT_EQ(dlg.done.currentImage, dlg.done.hoverImage);
  EXPECT_EQ(dlg.clicked, std::vector<int>{skindemo::kDone});
  desk.MoveTo(5, 5);
  desk.Advance(2);
  EXPECT_EQ(dlg.done.currentImage, dlg.done.normalImage);
}

}  // namespace
