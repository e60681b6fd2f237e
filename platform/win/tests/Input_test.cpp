/*
 * Drives the kit's input routing with a scripted pointer, keyboard and wheel, and checks which
 * window hears about each event. Move and Press feed pointer events at screen points, the windows'
 * handlers react during dispatch by tracking, capturing or recording, and the checks count
 * messages in the shared log. Hover waits run on the fake clock, which the tests advance by hand.
 * Events fed straight to the input calls need PumpPending before the log is read.
 */
#include "WinFixture.h"

using namespace wintest;
using platform::win::input::Button;

class Input : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    top = Make(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    // Child rectangles are relative to the parent's client area. With the frameless `top` at
    // (100,100), `left` covers screen (110,110) to (210,160) and `right` (250,110) to (350,160),
    // with bare parent between them.
    left = Make(WS_CHILD | WS_VISIBLE, {10, 10, 110, 60}, top, TrackOnMove(), 0, 11);
    right = Make(WS_CHILD | WS_VISIBLE, {150, 10, 250, 60}, top, TrackOnMove(), 0, 12);
    // Creation logs messages too; dropping them lets each test count from zero.
    Log().clear();
  }
  // Like the skinned controls: every move asks for hover and leave, 1 ms hover time.
  static Handler TrackOnMove() {
    // The handled flag stays unset, so default handling still follows; the wheel test relies on
    // that to reach the parent.
    return [](HWND h, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
      if (m == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT t{};
        t.dwFlags = TME_HOVER | TME_LEAVE;
        t.hwndTrack = h;
        t.dwHoverTime = 1;
        TrackMouseEvent(&t);
      }
      return 0;
    };
  }
  HWND top = nullptr, left = nullptr, right = nullptr;
};

TEST_F(Input, HoverComesAfterTheHoverTimeAndLeaveWhenThePointerGoes) {
  Move(130, 130);  // over `left`
  EXPECT_EQ(Count(left, WM_MOUSEMOVE), 1);
  EXPECT_EQ(Count(left, WM_MOUSEHOVER), 0);  // the clock has not moved yet
  clock.Advance(1);
  EXPECT_EQ(Count(left, WM_MOUSEHOVER), 1);
  Move(131, 131);
  clock.Advance(5);
  // One hover in 5 ms despite the 1 ms hover time: a request is used up when it fires, and only a
  // move renews it.
  EXPECT_EQ(Count(left, WM_MOUSEHOVER), 2);  // the next move asked again
  // Over the parent: `left` hears that the pointer left, once.
  Move(230, 130);
  EXPECT_EQ(Count(left, WM_MOUSELEAVE), 1);
  Move(235, 135);
  EXPECT_EQ(Count(left, WM_MOUSELEAVE), 1);
  // Straight from one control to the next.
  Move(130, 130);
  Move(260, 130);
  EXPECT_EQ(Count(left, WM_MOUSELEAVE), 2);
  EXPECT_EQ(Count(right, WM_MOUSEMOVE), 1);
  // Off the window altogether.
  Move(700, 700);
  EXPECT_EQ(Count(right, WM_MOUSELEAVE), 1);
}

TEST_F(Input, HoverWaitsWhileThePointerKeepsMoving) {
  Handlers()[top] = [](HWND h, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_MOUSEMOVE) {
      TRACKMOUSEEVENT t{sizeof(t), TME_HOVER, h, 100};
      TrackMouseEvent(&t);
    }
    return 0;
  };
  Move(300, 250);
  clock.Advance(60);
  Move(310, 250);  // beyond the hover rectangle: the wait starts again
  clock.Advance(60);
  // 120 ms have passed since the first move but only 60 since the second, so 40 more complete the
  // 100 ms wait.
  EXPECT_EQ(Count(top, WM_MOUSEHOVER), 0);
  clock.Advance(40);
  EXPECT_EQ(Count(top, WM_MOUSEHOVER), 1);
  const auto& hover = Log().back();
  EXPECT_EQ(GET_X_LPARAM(hover.lParam), 210);  // client coordinates
  EXPECT_EQ(GET_Y_LPARAM(hover.lParam), 150);
}

TEST_F(Input, CaptureGetsThePointerEverywhereUntilReleased) {
  Handlers()[left] = [](HWND h, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_LBUTTONDOWN) SetCapture(h);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return 0;
  };
  Press(120, 120, true);
  EXPECT_EQ(GetCapture(), left);
  Log().clear();
  Move(600, 500);  // far outside, even outside the top-level window
  ASSERT_EQ(Count(left, WM_MOUSEMOVE), 1);
  const auto& mv = Log().back();
  EXPECT_EQ(mv.hwnd, left);
  EXPECT_EQ(GET_X_LPARAM(mv.lParam), 600 - 110);  // in the captor's client coordinates
  EXPECT_EQ(GET_Y_LPARAM(mv.lParam), 500 - 110);
  EXPECT_TRUE(mv.wParam & MK_LBUTTON);
  Press(600, 500, false);
  EXPECT_EQ(Count(left, WM_LBUTTONUP), 1);
  EXPECT_EQ(Count(left, WM_CAPTURECHANGED), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  Move(610, 500);
  // With the capture gone, a point outside the windows no longer reaches `left`.
  EXPECT_EQ(Count(left, WM_MOUSEMOVE), 1);
}

TEST_F(Input, ConfinementKeepsThePointerInside) {
  RECT r{110, 110, 210, 160};
  ClipCursor(&r);
  Move(500, 20);
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 209);  // right and bottom edges lie outside
  EXPECT_EQ(p.y, 110);
  ClipCursor(nullptr);
  Move(500, 20);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 500);
}

TEST_F(Input, WheelGoesToTheFocusAndUpToItsParents) {
  SetFocus(left);
  // The point is over `top` but outside `left`, so `left` can only be reached through the focus.
  platform::win::input::MouseWheel(-120, POINT{300, 200});
  platform::win::PumpPending();
  ASSERT_EQ(Count(left, WM_MOUSEWHEEL), 1);
  EXPECT_EQ(Count(top, WM_MOUSEWHEEL), 1);  // default handling passes it up
  for (auto& l : Log()) {
    if (l.msg == WM_MOUSEWHEEL) {
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wParam), -120);
    }
  }
}

TEST_F(Input, KeysAndTypedTextReachTheFocusWindow) {
  std::wstring typed;
  Handlers()[right] = [&](HWND, UINT m, WPARAM w, LPARAM, bool*) -> LRESULT {
    if (m == WM_CHAR) typed += static_cast<wchar_t>(w);
    return 0;
  };
  // Gives the next call a focus holder to notify with WM_KILLFOCUS.
  SetFocus(left);
  SetFocus(right);
  EXPECT_EQ(Count(left, WM_KILLFOCUS), 1);
  EXPECT_EQ(Count(right, WM_SETFOCUS), 1);
  platform::win::input::Key('A', true, L'a');
  platform::win::input::Key('A', false);
  // Text brings characters without key presses, so WM_KEYDOWN stays at one.
  platform::win::input::Text(L"中文");
  platform::win::PumpPending();
  EXPECT_EQ(typed, L"a中文");
  EXPECT_EQ(Count(right, WM_KEYDOWN), 1);
  EXPECT_EQ(Count(right, WM_KEYUP), 1);
  // A disabled window gets no keys and loses the focus.
  EnableWindow(right, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Input, PressesOnADisabledOwnerActivateItsModalPopup) {
  HWND dialog = Make(WS_POPUP | WS_VISIBLE, {500, 100, 600, 200}, top);
  EnableWindow(top, FALSE);
  // Activation starts on the owner, so the last check shows that the press moved it.
  SetActiveWindow(top);
  Press(130, 130, true);
  Press(130, 130, false);
  // `left` itself is enabled; its disabled parent is what blocks the press.
  EXPECT_EQ(Count(left, WM_LBUTTONDOWN), 0);
  EXPECT_EQ(GetActiveWindow(), dialog);
}

TEST_F(Input, DoubleClicksNeedTheClassStyleInTheClientArea) {
  // Both presses share a point and a clock time, so only the missing class style keeps the second
  // from being a double click.
  Press(130, 130, true);
  Press(130, 130, false);
  Press(130, 130, true);
  EXPECT_EQ(Count(left, WM_LBUTTONDOWN), 2);
  EXPECT_EQ(Count(left, WM_LBUTTONDBLCLK), 0);
}
