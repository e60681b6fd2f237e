// A real desktop on the test's display, and real pointer and key events sent through the X
// server, for the tests that run under a virtual display.
#pragma once
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/GtkDialogs.h"
#include "platform/win/Windows.h"

namespace display {

// A window class whose procedure records what it receives and paints the window in two colours
// (left half, right half).
struct Recorder {
  std::vector<MSG> seen;
  COLORREF left = RGB(200, 30, 30), right = RGB(30, 30, 200);
  SIZE minTrack{};  // answered to WM_GETMINMAXINFO when set
  int Count(UINT message) const;
  const MSG* Last(UINT message) const;
};
class DisplayTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  platform::gtk::GtkDesktop& Gtk() { return *desktop_->Gtk(); }
  platform::gtk::GtkDialogs& Dialogs() { return *desktop_->Dialogs(); }
  // Runs the kit and GTK until done() holds; false after the time limit.
  bool RunUntil(const std::function<bool()>& done, int limitMs = 30000);
  // Until the screen shows the window as it drew itself.
  bool ShownOnScreen(HWND h);
  platform::headless::Image Screen() { return Gtk().CaptureScreen(); }

  // Input through the X server, as a user would give it.
  void MoveTo(int x, int y);
  void Button(int button, bool down);
  void Key(unsigned keysym, bool down);
  void Tap(unsigned keysym) {
    Key(keysym, true);
    Key(keysym, false);
  }
  POINT PointerOnScreen();
  // Lets GTK handle every event the X server has sent so far.
  void Settle();
  // A recorder that outlives the test's windows.
  Recorder& NewRecorder();

 private:
  std::deque<Recorder> recorders_;
  std::unique_ptr<platform::gtk::Desktop> desktop_;
};

HWND MakeWindow(Recorder* rec, DWORD style, DWORD exStyle, RECT r, HWND owner = nullptr);

}  // namespace display
