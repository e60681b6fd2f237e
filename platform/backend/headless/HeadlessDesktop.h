// The in-memory desktop every automated test drives: a screen of a chosen size, a fake clock,
// injected pointer, wheel and keys, scripted steps for modal loops, and a compositor that
// writes PNG screenshots of the desktop or of one window.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>
#include "platform/win/Backend.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

namespace platform::headless {

// Thrown (by default) when a message loop waits for input that no script step will give.
class StarvedLoop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // straight alpha, rows top to bottom
  COLORREF At(int x, int y) const;
  BYTE AlphaAt(int x, int y) const;
  bool SavePng(const std::wstring& path) const;
};

class HeadlessDesktop : public platform::win::Backend {
 public:
  // Installs itself and its fake clock; the desktop starts empty.
  explicit HeadlessDesktop(int width = 1280, int height = 800, int taskbarHeight = 40);
  ~HeadlessDesktop() override;
  HeadlessDesktop(const HeadlessDesktop&) = delete;
  HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

  platform::win::FakeClock& Clock() { return clock_; }
  void Advance(std::uint64_t ms) { clock_.Advance(ms); }

  // Input; each call delivers what it causes before it returns.
  void MoveTo(int x, int y);
  void Press(int x, int y, platform::win::input::Button b = platform::win::input::Button::Left);
  void Release(int x, int y, platform::win::input::Button b = platform::win::input::Button::Left);
  void Click(int x, int y, platform::win::input::Button b = platform::win::input::Button::Left);
  void Wheel(int delta);
  void Key(int vk, wchar_t ch = 0);  // press and release
  void Type(std::wstring_view text);
  void Pump() { platform::win::PumpPending(); }

  // Steps a waiting message loop runs, one per wait, in order (a modal dialog's test clicks and
  // types from here). When a loop waits and no step is left, the starvation handler runs (it
  // throws StarvedLoop unless replaced) and the loop ends.
  // A step scripted while another step runs (a nested dialog's) comes next.
  void Script(std::function<void()> step);
  std::size_t PendingSteps() const { return steps_.size(); }
  void SetStarvationHandler(std::function<void(const std::string&)> handler) { onStarved_ = std::move(handler); }
  // How long a waiting loop with no step left waits for a post from another thread.
  void SetWorkerGrace(int ms) { graceMs_ = ms; }

  // Composition of every visible top-level window over the background, honouring z-order,
  // window regions, colour keys, constant and per-pixel alpha.
  Image Screen() const;
  // One window's surface as the screen would show it, transparent where it lets through.
  Image Window(HWND hwnd) const;
  bool SaveScreenshot(const std::wstring& path) const { return Screen().SavePng(path); }
  bool SaveWindowShot(HWND hwnd, const std::wstring& path) const { return Window(hwnd).SavePng(path); }
  HCURSOR Cursor() const { return cursor_; }
  // The language the program last gave the platform's own dialogs (0: none).
  LANGID UiLanguage() const { return uiLanguage_; }
  COLORREF background = RGB(58, 110, 165);

  // Backend.
  SIZE ScreenSize() override { return SIZE{width_, height_}; }
  RECT WorkArea() override { return RECT{0, 0, width_, height_ - taskbar_}; }
  void CursorChanged(HCURSOR c) override { cursor_ = c; }
  void UiLanguageChanged(LANGID language) override { uiLanguage_ = language; }
  bool WaitForEvents(int timeoutMs) override;
  void Wake() override;

 private:
  int width_, height_, taskbar_;
  platform::win::FakeClock clock_;
  std::deque<std::function<void()>> steps_;
  std::vector<std::size_t> inserted_;  // per running step: steps it added so far
  std::function<void(const std::string&)> onStarved_;
  HCURSOR cursor_ = nullptr;
  LANGID uiLanguage_ = 0;
  int graceMs_ = 2000;
  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  bool woken_ = false;
};

}  // namespace platform::headless
