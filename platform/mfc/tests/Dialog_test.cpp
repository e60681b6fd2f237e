/*
 * Drives dialogs, menus and message boxes on a headless desktop with simulated mouse and keyboard
 * input, then checks results, focus, window order and pixels. The fixture registers two dialog
 * templates before each test, and most tests open a CTestDialog or a subclass of it on them.
 * DoModal, TrackPopupMenu and an unscripted message box block until they're answered, so input for
 * them is queued with desk.Script first and runs inside the call. Dialogs made with Create don't
 * block, and the test plays input to them directly. Choosers take their answers from
 * ScriptedDialogs, which also records what was asked.
 */
#include <gtest/gtest.h>
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/mfc/Afx.h"

using platform::headless::HeadlessDesktop;
using platform::headless::ScriptedDialogs;
using platform::win::DialogItem;
using platform::win::DialogTemplate;

namespace {
// The first two are template ids, the rest control ids within the main template.
constexpr int kMain = 900, kNested = 901, kEditId = 1001, kDrawnId = 1002, kReflectId = 1003;

void RegisterTemplates() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // Positions and sizes here are dialog units: a quarter of the base width across, an eighth of
  // the base height down.
  t.x = 20;
  t.y = 20;
  t.cx = 200;
  t.cy = 100;
  t.caption = L"测试";
  // The order matters: it's the tab order, and the first tab stop gets the focus when the dialog
  // opens. Tests count on kEditId, kReflectId, IDOK in that sequence.
  t.items = {
      {L"Edit", L"", kEditId, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 10, 120, 14},
      {L"Edit", L"", kReflectId, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 0, 10, 30, 120, 24},
      {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 70, 50, 14},
      {L"Button", L"取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 70, 70, 50, 14},
      {L"Button", L"", kDrawnId, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 130, 70, 50, 14},
  };
  platform::win::RegisterDialogTemplate(kMain, t);
  // The nested template keeps the style and position set above; just the caption, size and items
  // are replaced. It has neither an edit nor the owner-drawn button.
  t.caption = L"内层";
  t.cx = 120;
  t.cy = 60;
  t.items = {{L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 40, 50, 14},
             {L"Button", L"取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 60, 40, 50, 14}};
  platform::win::RegisterDialogTemplate(kNested, t);
}

// An owner-drawn button that records the states it was drawn in.
class CDrawnButton : public CButton {
 public:
  // One entry per drawing, so back() is how the button looks now.
  std::vector<UINT> states;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    states.push_back(dis->itemState);
    CDC* dc = CDC::FromHandle(dis->hDC);
    // The two colours let a test read the pressed state from the screen as well as from the
    // recorded flags.
    dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200));
  }
};

// An edit that answers its own change notifications, which then never reach the dialog.
class CSelfEdit : public CEdit {
 public:
  int changes = 0;

 protected:
  void OnChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};
// A reflected entry names no control id, because the map belongs to the control that sent the
// notification.
BEGIN_MESSAGE_MAP(CSelfEdit, CEdit)
  ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

class CTestDialog : public CDialog {
 public:
  // The id picks the template DoModal uses; tests that call Create name it again there.
  explicit CTestDialog(UINT id = kMain, CWnd* parent = nullptr) : CDialog(id, parent) {}
  CDrawnButton drawn;
  CSelfEdit self;
  int clicks = 0;
  int changes = 0;
  int menuCommands = 0;
  INT_PTR nestedResult = 0;
  bool ownerDisabledDuringNested = false;
  // Runs inside the click handler, so it can open a nested dialog while this one is still in its
  // modal loop. May be left empty.
  std::function<void()> onDrawnClick;

  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    // The class is also used with kNested, which has neither control, so each is looked up before
    // it's bound.
    if (GetDlgItem(kDrawnId)) DDX_Control(dx, kDrawnId, drawn);
    if (GetDlgItem(kReflectId)) DDX_Control(dx, kReflectId, self);
  }

 protected:
  void OnDrawnClicked() {
    // Counted before the callback, which may not return until a nested dialog has ended.
    ++clicks;
    if (onDrawnClick) onDrawnClick();
  }
  void OnEditChange() { ++changes; }
  // The map has an entry for kReflectId just so that a notification CSelfEdit should have kept for
  // itself fails the test.
  void OnReflectChange() { ADD_FAILURE() << "a reflected notification reached the parent"; }
  void OnSkin() { ++menuCommands; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_BN_CLICKED(kDrawnId, OnDrawnClicked)
  ON_EN_CHANGE(kEditId, OnEditChange)
  ON_EN_CHANGE(kReflectId, OnReflectChange)
  ON_COMMAND(32781, OnSkin)
END_MESSAGE_MAP()

POINT CentreOf(HWND h) {
  // Screen coordinates, with integer halving: edges 10 and 61 give 35.
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// gtest builds a new fixture for each test, and SetUp runs after the members exist, so the desktop
// is in place when the templates are registered.
class Framework : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTemplates(); }
  HeadlessDesktop desk{1024, 768};
  ScriptedDialogs dialogs;
  // Goes through the screen position rather than sending the button a message, so the window must
  // be visible and uncovered at its centre.
  void ClickOn(HWND h) {
    const POINT p = CentreOf(h);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
  }
};
}  // namespace

TEST_F(Framework, TemplateControlsArePlacedInDialogUnits) {
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Create(kMain));
  const DialogTemplate& t = *platform::win::FindDialogTemplate(kMain);
  const SIZE base = platform::win::DialogBaseUnits(t);
  EXPECT_GT(base.cx, 2);
  EXPECT_GT(base.cy, 8);
  RECT client{};
  dlg.GetClientRect(&client);
  // With base units of 8 by 16, for example, 200 by 100 dialog units make a client area of 400 by
  // 200 pixels.
  EXPECT_EQ(client.right, 200 * base.cx / 4);
  EXPECT_EQ(client.bottom, 100 * base.cy / 8);
  for (const DialogItem& item : t.items) {
    CWnd* c = dlg.GetDlgItem(item.id);
    ASSERT_NE(c, nullptr);
    CRect r;
    c->GetWindowRect(&r);
    // The control's rectangle comes in screen coordinates, while the template measures from the
    // dialog's client corner.
    dlg.ScreenToClient(&r);
    // The template stores sizes but a RECT stores edges: the first edit, 10, 10, 120, 14, becomes
    // 10, 10, 130, 24. MapDialogRect then converts it in place.
    RECT want{item.x, item.y, item.x + item.cx, item.y + item.cy};
    MapDialogRect(dlg.m_hWnd, &want);
    EXPECT_EQ(r, want) << item.id;
    // Worked out by hand too, so that the check doesn't rest on MapDialogRect alone.
    EXPECT_EQ(r.left, item.x * base.cx / 4);
    EXPECT_EQ(r.bottom, (item.y + item.cy) * base.cy / 8);
  }
  // The caption and frame come from the template's style.
  CRect w;
  dlg.GetWindowRect(&w);
  // The frame adds 3 pixels on each side, and the caption adds to the height alone.
  EXPECT_EQ(w.Width(), client.right + 6);
  EXPECT_EQ(w.Height(), client.bottom + 6 + GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(Framework, KeysAndTheCloseBoxEndAModalDialog) {
  struct Case {
    const char* what;
    std::function<void(CTestDialog&)> act;
    INT_PTR want;
  } cases[] = {
      {"Enter in the edit", [&](CTestDialog&) { desk.Key(VK_RETURN, L'\r'); }, IDOK},
      {"Escape", [&](CTestDialog&) { desk.Key(VK_ESCAPE, 27); }, IDCANCEL},
      {"Enter on the cancel button",
       [&](CTestDialog& d) {
         // Enter goes to the focused push button ahead of the default one, so the result is
         // cancel, not IDOK.
         d.GetDlgItem(IDCANCEL)->SetFocus();
         desk.Key(VK_RETURN, L'\r');
       },
       IDCANCEL},
      {"the close box",
       [&](CTestDialog& d) {
         CRect r;
         d.GetWindowRect(&r);
         // A point near the top right corner of the window, inside the system close box.
         desk.MoveTo(r.right - 8, r.top + 10);
         desk.Click(r.right - 8, r.top + 10);
       },
       IDCANCEL},
      {"the OK button", [&](CTestDialog& d) { ClickOn(d.GetDlgItem(IDOK)->m_hWnd); }, IDOK},
  };
  for (auto& c : cases) {
    CTestDialog dlg;
    // Queued before DoModal, which blocks. Capturing by reference works because the script runs
    // before this pass of the loop ends.
    desk.Script([&] {
      EXPECT_EQ(GetFocus(), dlg.GetDlgItem(kEditId)->m_hWnd) << c.what;  // the first tab stop
      c.act(dlg);
    });
    EXPECT_EQ(dlg.DoModal(), c.want) << c.what;
    // The window is destroyed and the object detached by the time DoModal returns.
    EXPECT_EQ(dlg.m_hWnd, nullptr) << c.what;
  }
  // Enter in a multi-line edit that wants it types a line break instead.
  CTestDialog dlg;
  desk.Script([&] {
    dlg.GetDlgItem(kReflectId)->SetFocus();
    desk.Key(VK_RETURN, L'\r');
    CString text;
    dlg.GetDlgItem(kReflectId)->GetWindowText(text);
    EXPECT_EQ(text, L"\r\n");
    // Escape still closes the dialog from this edit; the IDCANCEL below also shows that Enter
    // hadn't ended it with IDOK.
    desk.Key(VK_ESCAPE, 27);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(Framework, ModalDialogsNestWithTheirOwnResults) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr));
  CTestDialog outer(kMain, &owner);
  // Runs when the first script below clicks the button. The inner DoModal blocks inside the outer
  // dialog's click handler, and its script ends it with Enter, giving IDOK.
  outer.onDrawnClick = [&] {
    CTestDialog inner(kNested, &outer);
    desk.Script([&] {
      outer.ownerDisabledDuringNested = !outer.IsWindowEnabled();
      desk.Key(VK_RETURN, L'\r');
    });
    outer.nestedResult = inner.DoModal();
  };
  desk.Script([&] {
    EXPECT_FALSE(owner.IsWindowEnabled());
    ClickOn(outer.drawn.m_hWnd);
  });
  // Queued before the inner dialog's script, yet expected to wait until that dialog has gone: a
  // script queued while another runs goes ahead of those already waiting.
  desk.Script([&] {
    EXPECT_TRUE(outer.IsWindowEnabled());  // back after the inner dialog
    desk.Key(VK_ESCAPE, 27);
  });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(outer.clicks, 1);
  EXPECT_EQ(outer.nestedResult, IDOK);
  EXPECT_TRUE(outer.ownerDisabledDuringNested);
  // Ending the outer dialog must both enable the owner again and make it active.
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(GetActiveWindow(), owner.m_hWnd);
}

// A dialog or chooser opened without a parent while a modal dialog disables the main window
// belongs to that dialog: it stays above it, and the dialog (not the disabled main window) is
// active again afterwards.
TEST_F(Framework, WithoutAParentANestedDialogBelongsToTheDialogAboveTheMainWindow) {
  CWinApp app;
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr));
  // Makes this the application's main window, the candidate owner that the dialog above it must
  // win against.
  app.m_pMainWnd = &main;
  CTestDialog outer;
  // Handles are kept in locals because the inner dialog is gone, and outer's m_hWnd null, by the
  // time they're compared.
  HWND outerWindow = nullptr, innerOwner = nullptr, activeAfter = nullptr;
  bool outerDisabled = false;
  std::vector<HWND> stackDuring;
  outer.onDrawnClick = [&] {
    outerWindow = outer.m_hWnd;
    CTestDialog inner(kNested);
    desk.Script([&] {
      innerOwner = GetWindow(inner.m_hWnd, GW_OWNER);
      outerDisabled = !outer.IsWindowEnabled();
      // Walks the top-level windows from the top of the stack down, so index 0 is the nested
      // dialog.
      for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h)) stackDuring.push_back(h);
      desk.Key(VK_RETURN, L'\r');
    });
    inner.DoModal();
    activeAfter = GetActiveWindow();
    // No answer is scripted, so the chooser is cancelled at once, but its owner is still recorded
    // in chooserOwners.
    CFileDialog open(TRUE);
    open.DoModal();
  };
  desk.Script([&] { ClickOn(outer.drawn.m_hWnd); });
  desk.Script([&] { desk.Key(VK_ESCAPE, 27); });
  outer.DoModal();
  EXPECT_EQ(innerOwner, outerWindow);
  EXPECT_TRUE(outerDisabled);
  // An ASSERT, because the lines below index up to 2.
  ASSERT_GE(stackDuring.size(), 3u);
  EXPECT_EQ(stackDuring[1], outerWindow) << "the outer dialog lies between the nested one and the main window";
  EXPECT_EQ(stackDuring[2], main.m_hWnd);
  EXPECT_EQ(activeAfter, outerWindow);
  EXPECT_EQ(dialogs.chooserOwners, std::vector<HWND>{outerWindow});
  EXPECT_EQ(GetActiveWindow(), main.m_hWnd);
  // app is declared before main and so outlives it; the pointer is cleared before main is
  // destroyed.
  app.m_pMainWnd = nullptr;
}

TEST_F(Framework, OwnerDrawnButtonsAreDrawnPressedAndClick) {
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Create(kMain));
  dlg.ShowWindow(SW_SHOW);
  // Lets the pending paints run, so the button has been drawn before its states are read.
  desk.Pump();
  // Stops the test here if nothing was drawn, since back() on an empty vector is undefined.
  ASSERT_FALSE(dlg.drawn.states.empty());
  EXPECT_FALSE(dlg.drawn.states.back() & ODS_SELECTED);
  const POINT p = CentreOf(dlg.drawn.m_hWnd);
  desk.MoveTo(p.x, p.y);
  desk.Press(p.x, p.y);
  EXPECT_TRUE(dlg.drawn.states.back() & ODS_SELECTED);
  EXPECT_EQ(desk.Screen().At(p.x, p.y), RGB(200, 0, 0));
  // The press alone must not click; the command comes with the release over the button.
  EXPECT_EQ(dlg.clicks, 0);
  desk.Release(p.x, p.y);
  EXPECT_EQ(dlg.clicks, 1);
  EXPECT_FALSE(dlg.drawn.states.back() & ODS_SELECTED);
  // A release away from the button is no click.
  desk.Press(p.x, p.y);
  // Moves the pointer well past the button's edge while it's held down.
  desk.MoveTo(p.x + 300, p.y);
  desk.Release(p.x + 300, p.y);
  EXPECT_EQ(dlg.clicks, 1);
}

TEST_F(Framework, TypedChineseReachesTheEditWithChangeNotifications) {
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Create(kMain));
  dlg.ShowWindow(SW_SHOW);
  ClickOn(dlg.GetDlgItem(kEditId)->m_hWnd);
  EXPECT_EQ(GetFocus(), dlg.GetDlgItem(kEditId)->m_hWnd);
  desk.Type(L"你好");
  desk.Key('A', L'a');
  CString text;
  dlg.GetDlgItem(kEditId)->GetWindowText(text);
  EXPECT_EQ(text, L"你好a");
  // One notification per character: two Chinese ones and the letter. The backspace below makes the
  // fourth.
  EXPECT_EQ(dlg.changes, 3);
  desk.Key(VK_BACK, 8);
  dlg.GetDlgItem(kEditId)->GetWindowText(text);
  EXPECT_EQ(text, L"你好");
  EXPECT_EQ(dlg.changes, 4);
  // The self-answering edit keeps its notifications to itself.
  ClickOn(dlg.self.m_hWnd);
  desk.Type(L"妆");
  EXPECT_EQ(dlg.self.changes, 1);
  EXPECT_EQ(dlg.changes, 4);
}

TEST_F(Framework, APopupMenuReturnsTheChosenCommand) {
  AfxRegisterMenu(159, {{L"皮肤", 0, {{L"海宝蓝", 32780, {}}, {L"枫叶红", 32781, {}}, {L"", 0, {}}, {L"默认皮肤", 32787, {}}}}});
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Create(kMain));
  dlg.ShowWindow(SW_SHOW);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(159));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  // The separator counts as an item, so the entries have indices 0 to 3, with the separator at 2.
  EXPECT_EQ(popup->GetMenuItemCount(), 4);
  auto clickItem = [&](int i) {
    // i is captured by value because the script runs after clickItem has returned. The item's
    // rectangle is asked for inside it, since the menu isn't open before then.
    desk.Script([&, i] {
      const RECT r = platform::win::PopupMenuItemRect(i);
      desk.MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      desk.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
  };
  clickItem(3);
  EXPECT_EQ(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 300, 300, &dlg), 32787);
  // The click must leave the menu open, so a second script is needed to end it; a menu closed
  // without a choice returns 0.
  clickItem(2);  // a separator: nothing, then Escape
  desk.Script([&] { desk.Key(VK_ESCAPE, 27); });
  EXPECT_EQ(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 300, 300, &dlg), 0);
  // Without TPM_RETURNCMD the command goes to the owner's message map.
  clickItem(1);
  EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 300, 300, &dlg));
  // The command is delivered through the message queue, so it has to be pumped before the count is
  // checked. Item 1 carries 32781, which the map sends to OnSkin.
  desk.Pump();
  EXPECT_EQ(dlg.menuCommands, 1);
}

TEST_F(Framework, ScriptedFileColourAndShellRequests) {
  CFileDialog save(FALSE, L"jpg", L"photo", OFN_OVERWRITEPROMPT, L"JPEG 文件(*.jpg)|*.jpg;*.jpeg|所有文件|*.*||");
  // The answer has no extension, so the default one is added: /tmp/out/photo becomes
  // /tmp/out/photo.jpg.
  dialogs.AnswerFile(std::wstring(L"/tmp/out/photo"));
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), L"/tmp/out/photo.jpg");
  EXPECT_EQ(save.GetFileName(), L"photo.jpg");
  EXPECT_EQ(save.GetFileExt(), L"jpg");
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  const auto& req = dialogs.fileRequests[0];
  EXPECT_FALSE(req.open);
  // The filter string alternates names and patterns between bars, so its four parts make two
  // pairs.
  ASSERT_EQ(req.filters.size(), 2u);
  EXPECT_EQ(req.filters[0].second, L"*.jpg;*.jpeg");
  EXPECT_EQ(req.filters[1].first, L"所有文件");
  CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Photos|*.jpg|");
  // An empty answer stands for the user cancelling; it serves the first DoModal, and the second
  // finds none left.
  dialogs.AnswerFile(std::nullopt);
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  EXPECT_EQ(open.DoModal(), IDCANCEL);  // unscripted: cancelled, never hangs

  CColorDialog color(RGB(1, 2, 3), CC_FULLOPEN);
  dialogs.AnswerColor(RGB(10, 20, 30));
  ASSERT_EQ(color.DoModal(), IDOK);
  EXPECT_EQ(color.GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(dialogs.colorRequests.back().initial, RGB(1, 2, 3));

  // ShellExecute reports success with a value above 32.
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, L"open", L"http://127.0.0.1/", nullptr, nullptr, SW_SHOWNORMAL)), 32u);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(dialogs.opened[0].second, L"http://127.0.0.1/");
}

TEST_F(Framework, MessageBoxesAreDialogsOrScriptedAnswers) {
  dialogs.AnswerMessageBox(IDYES);
  EXPECT_EQ(AfxMessageBox(L"妆容已添加，是否保存？", MB_YESNOCANCEL), IDYES);
  // Unscripted: our own dialog; its buttons give their ids, Escape gives cancel.
  desk.Script([&] {
    // While the script runs, the message box is the active window, which is how the test gets hold
    // of it.
    HWND box = GetActiveWindow();
    ClickOn(GetDlgItem(box, IDNO));
  });
  EXPECT_EQ(AfxMessageBox(L"是否保存？", MB_YESNOCANCEL), IDNO);
  desk.Script([&] { desk.Key(VK_ESCAPE, 27); });
  // With an OK button alone, Escape gives IDOK.
  EXPECT_EQ(AfxMessageBox(L"您已经打开了彩妆软件!", MB_OK), IDOK);
  // The scripted box is recorded along with the two that were really shown.
  EXPECT_EQ(dialogs.messageBoxTexts.size(), 3u);
}

// However long the text, every line of it fits in the box's text area, above the buttons.
TEST_F(Framework, AMessageBoxShowsAllOfItsText) {
  // Covers text without spaces, text that wraps at words, explicit line breaks mixed with a long
  // line, and a very short text.
  const wchar_t* texts[] = {
      L"无法打开这张照片：文件缺失、损坏、太小或不是图片。请换一张照片。",
      L"The photo could not be opened: the file is missing, damaged, too small or not a picture at all.",
      L"第一行\n第二行\n第三行，这一行比较长，一直写到超过一行的宽度为止，还要再长一些才行。",
      L"短",
  };
  for (const wchar_t* text : texts) {
    // These starting values fail the checks below, so a script that never measured can't pass
    // unnoticed.
    LONG needed = 0, shown = 0, gap = -1;
    desk.Script([&] {
      HWND box = GetActiveWindow();
      HWND body = GetDlgItem(box, 0xFFFF);
      HWND ok = GetDlgItem(box, IDOK);
      ASSERT_TRUE(body && ok);
      RECT r{}, b{};
      GetWindowRect(body, &r);
      GetWindowRect(ok, &b);
      shown = r.bottom - r.top;
      gap = b.top - r.bottom;
      HDC dc = GetDC(body);
      // A new DC has the default font, so the control's own is selected; otherwise the measured
      // height wouldn't match what is shown.
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(body, WM_GETFONT, 0, 0)));
      RECT m{0, 0, r.right - r.left, 0};
      // DT_CALCRECT draws nothing and instead sets m.bottom to the height the text needs when
      // wrapped to the width of m.
      DrawText(dc, text, -1, &m, DT_CALCRECT | DT_WORDBREAK);
      SelectObject(dc, old);
      ReleaseDC(body, dc);
      needed = m.bottom - m.top;
      ClickOn(ok);
    });
    EXPECT_EQ(AfxMessageBox(text, MB_OK), IDOK);
    EXPECT_GT(needed, 0) << text;
    EXPECT_GE(shown, needed) << text;
    EXPECT_GE(gap, 0) << text;
  }
}

namespace {
// An edit that answers its own colour request: no background, red text.
class CClearEdit : public CEdit {
 public:
  // A null brush paints nothing, so the parent's pixels stay visible behind the text.
  CClearEdit() { hollow_.CreateStockObject(NULL_BRUSH); }
  int asked = 0;

 protected:
  // The brush returned is used after this function ends, so it belongs to the object, not to a
  // local.
  HBRUSH CtlColor(CDC* dc, UINT type) {
    ++asked;
    EXPECT_EQ(type, CTLCOLOR_EDIT);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 0, 0));
    return static_cast<HBRUSH>(static_cast<HBRUSH__*>(hollow_.m_hObject));
  }
  DECLARE_MESSAGE_MAP()

 private:
  CGdiObject hollow_;
};
BEGIN_MESSAGE_MAP(CClearEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CGreenDialog : public CTestDialog {
 public:
  CClearEdit clear;
  void DoDataExchange(CDataExchange* dx) override {
    CTestDialog::DoDataExchange(dx);
    // The base class leaves kEditId unbound, so it can be tied to this object here.
    DDX_Control(dx, kEditId, clear);
  }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(0, 160, 0));
    // TRUE keeps default handling from erasing over the green.
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGreenDialog, CTestDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
}  // namespace

TEST_F(Framework, AReflectedColourRequestMakesAnEditTransparent) {
  CGreenDialog dlg;
  ASSERT_TRUE(dlg.Create(kMain));
  dlg.ShowWindow(SW_SHOW);
  desk.Pump();
  EXPECT_GT(dlg.clear.asked, 0);
  CRect r;
  // Screen coordinates, used below for both the pixel check and the search for red.
  dlg.clear.GetWindowRect(&r);
  // The parent's green shows through the edit.
  EXPECT_EQ(desk.Screen().At(r.left + 3, r.bottom - 3), RGB(0, 160, 0));
  ClickOn(dlg.clear.m_hWnd);
  desk.Type(L"红字");
  bool red = false;
  // One snapshot serves the whole search, so the pixels all come from the same moment.
  const auto shot = desk.Screen();
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = shot.At(x, y);
      // The margins allow for softened glyph edges. The green background, 0, 160, 0, fails on its
      // red part and can't be mistaken for text.
      red = red || (GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100);
    }
  EXPECT_TRUE(red);
}

namespace {
// A dialog that keeps the system frame sizes but acts on its own close area in the caption and
// turns the system boxes into caption, like the program's skinned dialogs.
class CSkinDialog : public CTestDialog {
 public:
  // Measured from the window's top left corner, not from the client area or the screen.
  CRect closeRect;
  int ncPaints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The base class answers first; only then can its hit-test code be replaced.
    LRESULT r = CTestDialog::WindowProc(message, wParam, lParam);
    if (message == WM_NCHITTEST && (r == HTCLOSE || r == HTMAXBUTTON || r == HTMINBUTTON)) r = HTCAPTION;
    return r;
  }

 protected:
  void OnNcCalcSize(BOOL calc, NCCALCSIZE_PARAMS* p) {
    // On entry rgrc[0] is the window rectangle and default handling shrinks it to the client area,
    // so the width is read before the call below. A width of 400 puts the close area at 370 to 385
    // across.
    const int w = p->rgrc[0].right - p->rgrc[0].left;
    closeRect.SetRect(w - 30, 3, w - 15, 18);
    CWnd::OnNcCalcSize(calc, p);
  }
  // Counts without passing the message on, so the standard frame isn't drawn.
  void OnNcPaint() { ++ncPaints; }
  BOOL OnNcActivate(BOOL) {
    OnNcPaint();
    // TRUE lets the activation change go ahead; the default caption drawing is skipped.
    return TRUE;
  }
  void OnNcLButtonDown(UINT hit, CPoint p) {
    CRect w;
    GetWindowRect(&w);
    // p is in screen coordinates, so the window's origin is subtracted to match closeRect.
    if (closeRect.PtInRect(CPoint(p.x - w.left, p.y - w.top))) SendMessage(WM_CLOSE);
    // WM_CLOSE was sent, not posted, so the window may already be gone here; m_hWnd is tested
    // before IsZoomed uses it. Default then starts the system's caption drag.
    if (m_hWnd && !IsZoomed()) Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSkinDialog, CTestDialog)
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_NCACTIVATE()
  ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()
}  // namespace

TEST_F(Framework, ASkinnedFrameClosesFromItsOwnAreaAndDragsFromTheCaption) {
  CSkinDialog dlg;
  CRect before, after;
  desk.Script([&] {
    EXPECT_GT(dlg.ncPaints, 0);
    dlg.GetWindowRect(&before);
    // The system close box answers as caption; a press on the caption drags.
    EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(before.right - 8, before.top + 10)), HTCAPTION);
    // A point on the caption well to the left of the close area. Moving from 40, 10 to 90, 60
    // should shift the window by 50 both ways.
    desk.MoveTo(before.left + 40, before.top + 10);
    desk.Press(before.left + 40, before.top + 10);
    desk.MoveTo(before.left + 90, before.top + 60);
    desk.Release(before.left + 90, before.top + 60);
    dlg.GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left + 50);
    EXPECT_EQ(after.top, before.top + 50);
    // The own close area sends WM_CLOSE, which the dialog turns into cancel.
    const CPoint close(after.left + dlg.closeRect.CenterPoint().x, after.top + dlg.closeRect.CenterPoint().y);
    desk.MoveTo(close.x, close.y);
    desk.Click(close.x, close.y);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(Framework, TabMovesTheFocusThroughTheTabStops) {
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Create(kMain));
  dlg.ShowWindow(SW_SHOW);
  dlg.GetDlgItem(kEditId)->SetFocus();
  desk.Key(VK_TAB, L'\t');
  EXPECT_EQ(GetFocus(), dlg.GetDlgItem(kReflectId)->m_hWnd);
  desk.Key(VK_TAB, L'\t');
  EXPECT_EQ(GetFocus(), dlg.GetDlgItem(IDOK)->m_hWnd);
  // Shift is held through the input state around the Tab, and released again so that it doesn't
  // affect later keys.
  platform::win::input::Key(VK_SHIFT, true);
  desk.Key(VK_TAB, L'\t');
  platform::win::input::Key(VK_SHIFT, false);
  EXPECT_EQ(GetFocus(), dlg.GetDlgItem(kReflectId)->m_hWnd);
  CString text;
  // This is the multi-line edit, the kind that could take a tab as text.
  dlg.GetDlgItem(kReflectId)->GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());  // no tab was typed
}
