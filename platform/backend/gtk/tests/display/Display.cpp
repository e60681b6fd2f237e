/*
 * Gives the display tests their fixture: it starts the desktop, registers a window class that
 * records its messages, and plays the user through the XTest extension. Simulated input goes
 * through the X server and comes back as ordinary events, so a test must run the loop, with
 * RunUntil or Settle, before it looks at the result. Each window finds its Recorder through its
 * user data.
 */
#include "Display.h"
#include "platform/win/Dialog.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <cstdlib>
#include <string>

namespace display {
namespace {
Display* X() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The Recorder arrives with WM_NCCREATE and is kept in the window's user data; messages before
// that find a null pointer and are not recorded. Recording comes before handling, so messages
// answered here are seen too. WM_NCCREATE itself goes on to DefWindowProc, whose answer lets the
// creation continue.
LRESULT RecorderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* rec = reinterpret_cast<Recorder*>(GetWindowLongPtr(h, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    rec = static_cast<Recorder*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(rec));
  }
  if (rec) rec->seen.push_back(MSG{h, msg, wParam, lParam, 0, {}});
  if (msg == WM_PAINT && rec) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c{};
    GetClientRect(h, &c);
    HBRUSH a = CreateSolidBrush(rec->left), b = CreateSolidBrush(rec->right);
    RECT l = c, r = c;
    // The halves share an edge, so an odd width leaves no gap: 201 splits into 0 to 100 and 100 to
    // 201.
    l.right = r.left = c.right / 2;
    FillRect(dc, &l, a);
    FillRect(dc, &r, b);
    DeleteObject(a);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  // Claims the background is erased, so that only the two colours of WM_PAINT are drawn.
  if (msg == WM_ERASEBKGND) return 1;
  // A width of 0 means the test set no minimum, and the default applies.
  if (msg == WM_GETMINMAXINFO && rec && rec->minTrack.cx) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{rec->minTrack.cx, rec->minTrack.cy};
    return 0;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}
}  // namespace

void DisplayTest::SetUp() {
  desktop_ = platform::gtk::Desktop::Start();
  if (!desktop_->Real()) {
    GTEST_SKIP() << "no display";
  }
  // The script that starts a compositing manager says so; wait until it runs.
  if (std::getenv("KALYRA_EXPECT_COMPOSITOR")) {
    ASSERT_TRUE(RunUntil([&] { return Gtk().Composited(); })) << "no compositing manager came up";
  }
  if (std::getenv("KALYRA_EXPECT_WINDOW_MANAGER")) {
    ASSERT_TRUE(RunUntil([&] {
      // GDK reports "unknown" as long as no window manager has announced itself.
      return std::string(gdk_x11_screen_get_window_manager_name(gdk_screen_get_default())) != "unknown";
    })) << "no window manager came up";
  }
  platform::win::RegisterStandardClasses();
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = L"Recorder";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClass(&wc);
}

void DisplayTest::TearDown() { desktop_.reset(); }

Recorder& DisplayTest::NewRecorder() { return recorders_.emplace_back(); }

// The condition is checked after each pump and before the time limit, so it is tested at least
// once. Waiting at most 20 ms per round lets it notice changes that bring no event.
bool DisplayTest::RunUntil(const std::function<bool()>& done, int limitMs) {
  const DWORD until = GetTickCount() + static_cast<DWORD>(limitMs);
  for (;;) {
    platform::win::PumpPending();
    if (done()) return true;
    if (GetTickCount() > until) return false;
    Gtk().WaitForEvents(20);
  }
}

bool DisplayTest::ShownOnScreen(HWND h) {
  return RunUntil([&] { return platform::gtk::ShownFraction(Screen(), h) > 0.999; });
}

void DisplayTest::MoveTo(int x, int y) {
  XTestFakeMotionEvent(X(), -1, x, y, CurrentTime);
  XFlush(X());
}

void DisplayTest::Button(int button, bool down) {
  XTestFakeButtonEvent(X(), static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XFlush(X());
}

// The key is pressed by its place on the keyboard, so a capital letter also needs Shift held down
// by the test.
void DisplayTest::Key(unsigned keysym, bool down) {
  XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), keysym), down ? True : False, CurrentTime);
  XFlush(X());
}

// The order matters: the server first handles everything sent so far, and only then are the
// resulting events there to be pumped.
void DisplayTest::Settle() {
  XSync(X(), False);
  Gtk().Flush();
  platform::win::PumpPending();
}

POINT DisplayTest::PointerOnScreen() {
  Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  XQueryPointer(X(), DefaultRootWindow(X()), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return POINT{rx, ry};
}

int Recorder::Count(UINT message) const {
  int n = 0;
  for (const MSG& m : seen) n += m.message == message;
  return n;
}

// Searches from the newest message back; null if the message never came.
const MSG* Recorder::Last(UINT message) const {
  for (auto it = seen.rbegin(); it != seen.rend(); ++it)
    if (it->message == message) return &*it;
  return nullptr;
}

// Turns the edges into a size, so {50, 50, 250, 150} is 200 by 100, and passes the recorder on as
// the creation parameter that WM_NCCREATE picks up.
HWND MakeWindow(Recorder* rec, DWORD style, DWORD exStyle, RECT r, HWND owner) {
  return CreateWindowEx(exStyle, L"Recorder", L"测试窗口", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        owner, nullptr, nullptr, rec);
}

}  // namespace display
