#include <X11/keysym.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <thread>
#include "Display.h"
// After the test headers: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include "platform/core/CodePage.h"

namespace display {
namespace {
using Windows = DisplayTest;

TEST_F(Windows, SurfacesReachTheScreenWhereverTheKitPlacesThem) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 80, 300, 200});
  ASSERT_TRUE(ShownOnScreen(h));
  auto shot = Screen();
  EXPECT_EQ(shot.At(110, 90), rec.left);
  EXPECT_EQ(shot.At(290, 190), rec.right);
  struct Step {
    RECT to;
  } steps[] = {{{300, 250, 500, 370}}, {{300, 250, 460, 450}}, {{0, 0, 60, 40}}};
  for (const Step& s : steps) {
    MoveWindow(h, s.to.left, s.to.top, s.to.right - s.to.left, s.to.bottom - s.to.top, TRUE);
    EXPECT_TRUE(ShownOnScreen(h)) << s.to.left << "," << s.to.top;
  }
  // Hidden, the window leaves the screen.
  const COLORREF under = Screen().At(600, 600);
  ShowWindow(h, SW_HIDE);
  EXPECT_TRUE(RunUntil([&] { return Screen().At(30, 20) == under; }));
  DestroyWindow(h);
}

TEST_F(Windows, PointerWheelAndKeysArriveAsTheKitsMessages) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  ASSERT_TRUE(ShownOnScreen(h));
  SetFocus(h);
  MoveTo(150, 160);
  ASSERT_TRUE(RunUntil([&] {
    const MSG* m = rec.Last(WM_MOUSEMOVE);
    return m && m->lParam == MAKELPARAM(50, 60);
  }));
  Button(1, true);
  Button(1, false);
  Button(3, true);
  Button(3, false);
  Button(4, true);  // the wheel, one notch away from the user
  Button(4, false);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_RBUTTONUP) && rec.Count(WM_MOUSEWHEEL); }));
  EXPECT_EQ(rec.Last(WM_LBUTTONDOWN)->lParam, MAKELPARAM(50, 60));
  EXPECT_EQ(rec.Count(WM_LBUTTONUP), 1);
  EXPECT_EQ(rec.Count(WM_RBUTTONDOWN), 1);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(rec.Last(WM_MOUSEWHEEL)->wParam), WHEEL_DELTA);
  ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == h; }));
  Tap(XK_a);
  Tap(XK_Escape);
  Tap(XK_Left);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_KEYUP) >= 3; }));
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const MSG& m : rec.seen)
    if (m.message == WM_KEYDOWN || m.message == WM_CHAR) keys.emplace_back(m.message, m.wParam);
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_KEYDOWN, 'A'},       {WM_CHAR, 'a'},
                                                      {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27},
                                                      {WM_KEYDOWN, VK_LEFT}};
  EXPECT_EQ(keys, expected);
  DestroyWindow(h);
}

TEST_F(Windows, LeavingEveryWindowEndsHoverTracking) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 300, 250});
  ASSERT_TRUE(ShownOnScreen(h));
  MoveTo(150, 150);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_MOUSEMOVE) > 0; }));
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE | TME_HOVER, h, 100};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  EXPECT_TRUE(RunUntil([&] { return rec.Count(WM_MOUSEHOVER) == 1; }));
  tme.dwFlags = TME_LEAVE;
  TrackMouseEvent(&tme);
  MoveTo(700, 600);  // out over the bare screen
  EXPECT_TRUE(RunUntil([&] { return rec.Count(WM_MOUSELEAVE) == 1; }));
  DestroyWindow(h);
}

TEST_F(Windows, TextTypedThroughTheInputMethodReachesAnEdit) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 200});
  const HWND edit = CreateWindowEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, h,
                                   reinterpret_cast<HMENU>(5), nullptr, nullptr);
  ASSERT_TRUE(ShownOnScreen(h));
  ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == h; }));
  SetFocus(edit);
  Tap(XK_b);
  // The input method's own way to enter a character by its code: Ctrl+Shift+U, the digits, space.
  Key(XK_Control_L, true);
  Key(XK_Shift_L, true);
  Tap(XK_u);
  Key(XK_Shift_L, false);
  Key(XK_Control_L, false);
  for (unsigned k : {XK_4, XK_e, XK_2, XK_d, XK_space}) Tap(k);
  wchar_t text[16] = {};
  EXPECT_TRUE(RunUntil([&] {
    GetWindowText(edit, text, 16);
    return std::wstring(text) == L"b中";
  })) << platform::WideToUtf8(text);
  DestroyWindow(h);
}

TEST_F(Windows, CaptionDragsAndBorderDragsGoThroughTheWindowManager) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  ASSERT_TRUE(ShownOnScreen(h));
  // The window manager takes the pointer a moment after the press, and motions sent before that
  // never reach it: at the end of its way the pointer trembles, as a hand does, until the X server
  // shows the window where the pointer took it (or a few seconds pass); only then is the button let
  // go. The server is asked, not the program, which may hear of a move only when the drag ends.
  auto onServer = [&] {
    GdkWindow* w = gtk_widget_get_window(Gtk().WindowOf(h));
    XWindowAttributes a{};
    int x = 0, y = 0;
    ::Window child = 0;
    XGetWindowAttributes(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), &a);
    XTranslateCoordinates(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), DefaultRootWindow(GDK_WINDOW_XDISPLAY(w)), 0, 0,
                          &x, &y, &child);
    return RECT{x, y, x + a.width, y + a.height};
  };
  auto holdAt = [&](int x, int y, const std::function<bool(const RECT&)>& followed) {
    for (int i = 0; i < 50; ++i) {
      if (RunUntil([&] { return followed(onServer()); }, 60)) return;
      MoveTo(x + 1, y + 1);
      Gtk().WaitForEvents(10);
      MoveTo(x, y);
    }
  };
  const RECT start = onServer();
  // Press on the caption, move, release: the window follows the pointer.
  MoveTo(200, 112);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_NCMOUSEMOVE) > 0; }));
  Button(1, true);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_NCLBUTTONDOWN) > 0; }));
  for (int i = 1; i <= 10; ++i) {
    MoveTo(200 + 10 * i, 112 + 7 * i);
    Gtk().WaitForEvents(10);
  }
  holdAt(300, 182, [&](const RECT& q) { return q.left - start.left == 100 && q.top - start.top == 70; });
  Button(1, false);
  Settle();  // the drag has seen its release before the pointer moves on
  RECT r{};
  EXPECT_TRUE(RunUntil([&] {
    GetWindowRect(h, &r);
    return r.left == 200 && r.top == 170;
  })) << r.left << "," << r.top;
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_TRUE(ShownOnScreen(h));
  // The bottom-right corner resizes.
  MoveTo(r.right - 2, r.bottom - 2);
  const int moves = rec.Count(WM_NCMOUSEMOVE);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_NCMOUSEMOVE) > moves; }));
  const int before = rec.Count(WM_NCLBUTTONDOWN);
  Button(1, true);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_NCLBUTTONDOWN) > before; }));
  for (int i = 1; i <= 5; ++i) {
    MoveTo(r.right - 2 + 10 * i, r.bottom - 2 + 8 * i);
    Gtk().WaitForEvents(10);
  }
  holdAt(r.right - 2 + 50, r.bottom - 2 + 40,
         [&](const RECT& q) { return q.right - q.left == start.right - start.left + 50; });
  Button(1, false);
  Settle();
  RECT s{};
  EXPECT_TRUE(RunUntil([&] {
    GetWindowRect(h, &s);
    return s.right - s.left == 350 && s.bottom - s.top == 240;
  })) << s.right - s.left << "x" << s.bottom - s.top;
  EXPECT_EQ(s.left, 200);
  EXPECT_TRUE(ShownOnScreen(h));
  // Dragged far inwards, the corner stops at the size the window asks for at least.
  rec.minTrack = SIZE{240, 150};
  MoveTo(s.right - 2, s.bottom - 2);
  const int movesNow = rec.Count(WM_NCMOUSEMOVE);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_NCMOUSEMOVE) > movesNow; }));
  const int pressesNow = rec.Count(WM_NCLBUTTONDOWN);
  Button(1, true);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_NCLBUTTONDOWN) > pressesNow; }));
  for (int i = 1; i <= 5; ++i) {
    MoveTo(s.right - 2 - 40 * i, s.bottom - 2 - 30 * i);
    Gtk().WaitForEvents(10);
  }
  holdAt(s.right - 2 - 200, s.bottom - 2 - 150,
         [&](const RECT& q) { return q.right - q.left < start.right - start.left + 50; });
  Button(1, false);
  Settle();
  RECT small{};
  EXPECT_TRUE(RunUntil([&] {
    GetWindowRect(h, &small);
    return small.right - small.left == 240 && small.bottom - small.top == 150 && rec.Count(WM_EXITSIZEMOVE) == 3;
  })) << small.right - small.left << "x" << small.bottom - small.top << " exits " << rec.Count(WM_EXITSIZEMOVE) << " enters " << rec.Count(WM_ENTERSIZEMOVE);
  EXPECT_TRUE(ShownOnScreen(h));
  // Each drag was announced and closed; the program saw the rectangles proposed on the way.
  EXPECT_EQ(rec.Count(WM_ENTERSIZEMOVE), 3);
  EXPECT_GT(rec.Count(WM_MOVING), 0);
  EXPECT_GT(rec.Count(WM_SIZING), 0);
  // The kit's own buttons are up again: a later click is an ordinary click.
  EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
  DestroyWindow(h);
}

// Where the X server has a window, and another client that moves it (as a user's tool or the
// window manager's keyboard move would).
RECT OnServer(GtkWidget* window) {
  GdkWindow* w = gtk_widget_get_window(window);
  XWindowAttributes a{};
  int x = 0, y = 0;
  ::Window child = 0;
  XGetWindowAttributes(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), &a);
  XTranslateCoordinates(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), DefaultRootWindow(GDK_WINDOW_XDISPLAY(w)), 0, 0, &x,
                        &y, &child);
  return RECT{x, y, x + a.width, y + a.height};
}

void MoveFromOutside(GtkWidget* window, int x, int y) {
  ::Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XMoveWindow(other, GDK_WINDOW_XID(gtk_widget_get_window(window)), x, y);
  XSync(other, False);
  XCloseDisplay(other);
}

TEST_F(Windows, ClicksLandOnTheControlTheUserSeesAfterAnotherClientMovedTheWindow) {
  Recorder& rec = NewRecorder();
  Recorder& button = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  MakeWindow(&button, WS_CHILD | WS_VISIBLE, 0, RECT{200, 50, 280, 90}, h);
  ASSERT_TRUE(ShownOnScreen(h));
  struct Step {
    POINT to;
  } steps[] = {{{50, 150}}, {{320, 60}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.to.x);
    const int movings = rec.Count(WM_MOVING);
    MoveFromOutside(Gtk().WindowOf(h), s.to.x, s.to.y);
    RECT kit{};
    ASSERT_TRUE(RunUntil([&] {
      GetWindowRect(h, &kit);
      const RECT real = OnServer(Gtk().WindowOf(h));
      return real.left == s.to.x && real.top == s.to.y && EqualRect(&kit, &real);
    })) << kit.left << "," << kit.top;
    // The program heard of the move as of a move by the user: what it keeps beside it follows.
    EXPECT_GT(rec.Count(WM_MOVING), movings);
    // A click where the control shows reaches it at its own point.
    const int downs = button.Count(WM_LBUTTONDOWN);
    MoveTo(s.to.x + 240, s.to.y + 70);
    Button(1, true);
    Button(1, false);
    ASSERT_TRUE(RunUntil([&] { return button.Count(WM_LBUTTONUP) > downs; }));
    EXPECT_EQ(button.Last(WM_LBUTTONDOWN)->lParam, MAKELPARAM(40, 20));
    EXPECT_TRUE(ShownOnScreen(h));
  }
  DestroyWindow(h);
}

TEST_F(Windows, TimersAndWorkerPostsRunOnTheGlibLoop) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP, 0, RECT{0, 0, 50, 50});
  SetTimer(h, 7, 30, nullptr);
  bool posted = false;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::win::PostToUiThread([&] { posted = true; });
  });
  // The kit's own loop: it waits on GLib with the next timer as the time-out.
  const DWORD start = GetTickCount();
  EXPECT_TRUE(platform::win::RunNestedLoop([&] { return rec.Count(WM_TIMER) >= 3 && posted; }));
  worker.join();
  EXPECT_GE(GetTickCount() - start, 60u);
  EXPECT_EQ(rec.Last(WM_TIMER)->wParam, 7u);
  DestroyWindow(h);
}

TEST_F(Windows, NestedModalDialogsEndInnermostFirst) {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 160;
  t.cy = 60;
  t.caption = L"外层";
  t.items = {{L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 30, 50, 14}};
  platform::win::RegisterDialogTemplate(9100, t);
  t.caption = L"内层";
  platform::win::RegisterDialogTemplate(9101, t);
  struct Outer : CDialog {
    Outer() : CDialog(9100) {}
    INT_PTR inner = 0;
    std::vector<std::string> order;
  } outer;
  struct Inner : CDialog {
    Inner() : CDialog(9101) {}
  };
  // Once the outer dialog shows, it opens the inner one; Escape typed on the keyboard ends the
  // inner one, Return the outer one.
  static Outer* running = &outer;
  static DisplayTest* test = this;
  running = &outer;
  test = this;
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (!running->m_hWnd || !IsWindowVisible(running->m_hWnd) || running->inner) return;
    KillTimer(nullptr, id);
    Inner inner;
    running->inner = -5;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id2, DWORD) {
      const HWND a = GetActiveWindow();
      if (!a || a == running->m_hWnd) return;
      KillTimer(nullptr, id2);
      test->Tap(XK_Escape);
    });
    running->inner = inner.DoModal();
    running->order.push_back("inner");
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id3, DWORD) {
      if (GetActiveWindow() != running->m_hWnd) return;
      KillTimer(nullptr, id3);
      test->Tap(XK_Return);
    });
  });
  const INT_PTR result = outer.DoModal();
  outer.order.push_back("outer");
  EXPECT_EQ(outer.inner, IDCANCEL);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(outer.order, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(Windows, ColourKeyedPixelsOfALayeredWindowShowWhatLiesBelow) {
  Recorder& below = NewRecorder();
  Recorder& above = NewRecorder();
  below.left = below.right = RGB(20, 160, 40);
  above.left = RGB(255, 0, 255);  // the key
  above.right = RGB(240, 220, 10);
  const HWND back = MakeWindow(&below, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  ASSERT_TRUE(ShownOnScreen(back));
  const HWND tip = MakeWindow(&above, WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                              RECT{150, 150, 350, 250});
  SetLayeredWindowAttributes(tip, RGB(255, 0, 255), 0, LWA_COLORKEY);
  ShowWindow(tip, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(RunUntil([&] {
    const auto s = Screen();
    return s.At(160, 200) == below.left && s.At(340, 200) == above.right && s.At(120, 120) == below.left;
  })) << (Gtk().Composited() ? "with" : "without") << " a compositor";
  // Constant alpha blends, with a compositor or without (a grey mask over the main window must
  // dim it, not paint it over); keyed pixels still show what lies below.
  SetLayeredWindowAttributes(tip, RGB(255, 0, 255), 128, LWA_COLORKEY | LWA_ALPHA);
  auto blended = [&](COLORREF under) {
    const auto s = Screen();
    const COLORREF c = s.At(340, 200);
    return s.At(160, 200) == under && std::abs(GetRValue(c) - (240 + GetRValue(under)) / 2) <= 2 &&
           std::abs(GetGValue(c) - (220 + GetGValue(under)) / 2) <= 2 &&
           std::abs(GetBValue(c) - (10 + GetBValue(under)) / 2) <= 2;
  };
  EXPECT_TRUE(RunUntil([&] { return blended(below.left); }))
      << (Gtk().Composited() ? "with" : "without") << " a compositor";
  // What the window below paints later shows through.
  below.left = below.right = RGB(0, 60, 220);
  InvalidateRect(back, nullptr, FALSE);
  EXPECT_TRUE(RunUntil([&] { return blended(below.left); }));
  DestroyWindow(tip);
  DestroyWindow(back);
}

// A compositor that starts after the windows were made takes over their blending, and when it
// stops the program blends again.
TEST_F(Windows, LayeredWindowsFollowACompositorThatStartsOrStopsLater) {
  if (Gtk().Composited()) GTEST_SKIP() << "a compositor runs from the start";
  if (std::system("command -v xcompmgr >/dev/null 2>&1") != 0) GTEST_SKIP() << "xcompmgr is not installed";
  Recorder& below = NewRecorder();
  Recorder& above = NewRecorder();
  below.left = below.right = RGB(20, 160, 40);
  above.left = above.right = RGB(240, 220, 10);
  const HWND back = MakeWindow(&below, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  const HWND mask = MakeWindow(&above, WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                               RECT{150, 150, 350, 250});
  SetLayeredWindowAttributes(mask, 0, 128, LWA_ALPHA);
  ShowWindow(mask, SW_SHOWNOACTIVATE);
  auto blended = [&] {
    const COLORREF c = Screen().At(300, 200);
    return std::abs(GetRValue(c) - 130) <= 2 && std::abs(GetGValue(c) - 190) <= 2 && std::abs(GetBValue(c) - 25) <= 2;
  };
  ASSERT_TRUE(RunUntil(blended));
  const pid_t cm = fork();
  ASSERT_GE(cm, 0);
  if (cm == 0) {
    execlp("xcompmgr", "xcompmgr", "-n", static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool cameUp = RunUntil([&] { return Gtk().Composited(); });
  EXPECT_TRUE(cameUp) << "xcompmgr did not come up";
  if (cameUp) {
    // The compositor blends now: the window has an alpha channel.
    EXPECT_EQ(gtk_widget_get_visual(Gtk().WindowOf(mask)), gdk_screen_get_rgba_visual(gdk_screen_get_default()));
    EXPECT_TRUE(RunUntil(blended));
  }
  kill(cm, SIGTERM);
  waitpid(cm, nullptr, 0);
  EXPECT_TRUE(RunUntil([&] { return !Gtk().Composited(); }));
  EXPECT_TRUE(RunUntil(blended));
  DestroyWindow(mask);
  DestroyWindow(back);
}

// The window manager hears the smallest size a sizable window asks for (and a later change of
// it), so that its own ways of sizing the window cannot cut off what the window draws.
TEST_F(Windows, TheWindowManagerKnowsTheSmallestSizeOfASizableWindow) {
  Recorder& rec = NewRecorder();
  rec.minTrack = SIZE{320, 240};
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, RECT{100, 100, 500, 400});
  ASSERT_TRUE(ShownOnScreen(h));
  auto hinted = [&] {
    XSizeHints hints{};
    long supplied = 0;
    GdkWindow* w = gtk_widget_get_window(Gtk().WindowOf(h));
    if (!XGetWMNormalHints(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), &hints, &supplied) || !(hints.flags & PMinSize))
      return SIZE{};
    return SIZE{hints.min_width, hints.min_height};
  };
  EXPECT_TRUE(RunUntil([&] { return hinted().cx == 320 && hinted().cy == 240; }))
      << hinted().cx << "x" << hinted().cy;
  rec.minTrack = SIZE{360, 260};
  MoveWindow(h, 100, 100, 420, 320, TRUE);
  EXPECT_TRUE(RunUntil([&] { return hinted().cx == 360 && hinted().cy == 260; }));
  EXPECT_TRUE(ShownOnScreen(h));
  DestroyWindow(h);
}

// An owner made active while its modal dialog shows (a dialog whose owner was taken for the
// main window) is raised by the display; the dialog must still lie above it, with or without a
// window manager.
TEST_F(Windows, AnOwnedWindowStaysAboveItsOwnerWhenTheOwnerIsActivated) {
  Recorder& ownerRec = NewRecorder();
  Recorder& dialogRec = NewRecorder();
  dialogRec.left = dialogRec.right = RGB(250, 250, 250);
  const HWND owner = MakeWindow(&ownerRec, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, RECT{50, 50, 650, 500});
  ASSERT_TRUE(ShownOnScreen(owner));
  const HWND dialog =
      MakeWindow(&dialogRec, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, RECT{200, 150, 500, 350}, owner);
  ASSERT_TRUE(ShownOnScreen(dialog));
  EnableWindow(owner, FALSE);
  SetActiveWindow(owner);
  Settle();
  // Give the display time to carry out whatever it was asked.
  RunUntil([] { return false; }, 500);
  EXPECT_TRUE(ShownOnScreen(dialog));
  EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  DestroyWindow(owner);
}

TEST_F(Windows, AConfinedPointerIsPutBackIntoItsRectangle) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  ASSERT_TRUE(ShownOnScreen(h));
  MoveTo(200, 200);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_MOUSEMOVE) > 0; }));
  const RECT clip{150, 150, 250, 250};
  ClipCursor(&clip);
  MoveTo(380, 280);
  POINT p{};
  EXPECT_TRUE(RunUntil([&] {
    p = PointerOnScreen();
    return p.x == 249 && p.y == 249;
  })) << p.x << "," << p.y;
  ClipCursor(nullptr);
  MoveTo(380, 280);
  EXPECT_TRUE(RunUntil([&] {
    p = PointerOnScreen();
    return p.x == 380 && p.y == 280;
  }));
  DestroyWindow(h);
}

// A knob that confines the pointer while it is held (as the program's sliders do). The hand moves
// on before the program has taken the press: the release must still come to the knob, and the
// pointer must be free afterwards.
WNDPROC g_recorderProc = nullptr;
LRESULT ConfiningKnobProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) {
    RECT r{};
    GetWindowRect(h, &r);
    r.right = r.left + (r.right - r.left) / 2;
    ClipCursor(&r);
  } else if (msg == WM_LBUTTONUP) {
    ClipCursor(nullptr);
  }
  return CallWindowProc(g_recorderProc, h, msg, wParam, lParam);
}

TEST_F(Windows, APressThatConfinesThePointerGetsItsReleaseThoughTheHandMovedOnFirst) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  g_recorderProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC));
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ConfiningKnobProc));
  ASSERT_TRUE(ShownOnScreen(h));
  MoveTo(150, 200);
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_MOUSEMOVE) > 0; }));
  // Press, away past the knob and off the window, release: all before the program looks.
  Button(1, true);
  MoveTo(330, 210);
  MoveTo(600, 400);
  Button(1, false);
  Settle();
  ASSERT_TRUE(RunUntil([&] { return rec.Count(WM_LBUTTONUP) == 1; }, 5000));
  EXPECT_EQ(rec.Last(WM_LBUTTONUP)->lParam, MAKELPARAM(149, 199));
  RECT clip{}, screen{};
  GetClipCursor(&clip);
  GetWindowRect(GetDesktopWindow(), &screen);
  EXPECT_TRUE(EqualRect(&clip, &screen));
  MoveTo(600, 400);
  POINT p{};
  EXPECT_TRUE(RunUntil([&] {
    p = PointerOnScreen();
    return p.x == 600 && p.y == 400;
  })) << p.x << "," << p.y;
  DestroyWindow(h);
}

// A window manager may move a window's frame without telling the window (Xwayland's, placing a
// new window, and weston's, moving one another program asked it to move, do so): the kit follows
// the display all the same, whether or not the pointer comes by; and a pointer event, whose root
// position may be stale then, does not take it back.
TEST_F(Windows, TheKitFollowsAFrameMovedWithoutAWordToTheWindow) {
  if (std::getenv("KALYRA_EXPECT_WINDOW_MANAGER")) GTEST_SKIP() << "the window manager owns the frames here";
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 300, 200});
  ASSERT_TRUE(ShownOnScreen(h));
  ::Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const ::Window frame = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 400, 300, 0, 0, 0);
  XMapWindow(x, frame);
  XReparentWindow(x, GDK_WINDOW_XID(gtk_widget_get_window(Gtk().WindowOf(h))), frame, 100, 100);
  XSync(x, False);
  Settle();
  struct Step {
    POINT frameTo;  // the window lies 100,100 into its frame
    bool pointerComes;
  } steps[] = {{{60, 40}, false}, {{20, 70}, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frameTo.x);
    const int movings = rec.Count(WM_MOVING);
    XMoveWindow(x, frame, s.frameTo.x, s.frameTo.y);
    XSync(x, False);
    if (s.pointerComes) MoveTo(s.frameTo.x + 140, s.frameTo.y + 140);
    RECT r{};
    EXPECT_TRUE(RunUntil([&] {
      GetWindowRect(h, &r);
      return r.left == s.frameTo.x + 100 && r.top == s.frameTo.y + 100;
    }, 5000)) << r.left << "," << r.top;
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_GT(rec.Count(WM_MOVING), movings);
  }
  DestroyWindow(h);
  XDestroyWindow(x, frame);
  XSync(x, False);
}

TEST_F(Windows, TheKitsCursorShowsOverItsWindows) {
  Recorder& rec = NewRecorder();
  const HWND h = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 300, 200});
  ASSERT_TRUE(ShownOnScreen(h));
  GtkWidget* overlay = gtk_bin_get_child(GTK_BIN(Gtk().WindowOf(h)));
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(overlay));
  GdkWindow* surface = gtk_widget_get_window(area);
  ASSERT_NE(surface, nullptr);
  std::vector<GdkCursor*> seen;
  for (LPCWSTR id : {IDC_HAND, IDC_SIZEWE, IDC_ARROW, IDC_HAND}) {
    SetCursor(LoadCursor(nullptr, id));
    seen.push_back(gdk_window_get_cursor(surface));
    ASSERT_NE(seen.back(), nullptr);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[0], seen[2]);
  EXPECT_EQ(seen[3], seen[0]);
  DestroyWindow(h);
}

}  // namespace
}  // namespace display
