// What the window kit core asks of a desktop backend (the headless desktop in tests, real
// windows in the program), and the clock that drives timers.
#pragma once
#include <cstdint>
#include <functional>
#include "platform/win/WinDefs.h"

namespace platform::win {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() const = 0;
};

class RealClock : public Clock {
 public:
  std::uint64_t NowMs() const override;
};

// Time stands still until Advance; Advance fires the timers that fall due in time order, each at
// its own moment, and lets the posted work they cause run before the next one.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::uint64_t startMs = 1000) : now_(startMs) {}
  std::uint64_t NowMs() const override { return now_; }
  void Advance(std::uint64_t ms);
  void Set(std::uint64_t ms) { now_ = ms; }

 private:
  std::uint64_t now_;
};

// What changed about a top-level window, for Backend::WindowChanged.
enum WindowChange : unsigned {
  kChangeGeometry = 1,
  kChangeVisibility = 2,
  kChangeZOrder = 4,
  kChangeLayered = 8,
  kChangeRegion = 16,
  kChangeText = 32,
  kChangeState = 64,  // minimised, maximised, restored
};

// A desktop backend shows top-level windows and feeds input into the core (platform/win/Input.h).
// Every call comes on the user-interface thread except Wake.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual SIZE ScreenSize() = 0;
  // The screen minus task bars.
  virtual RECT WorkArea() = 0;
  virtual void WindowCreated(HWND topLevel) {}
  virtual void WindowDestroyed(HWND topLevel) {}
  virtual void WindowChanged(HWND topLevel, unsigned changes) {}
  // Pixels of a top-level surface changed (rectangle in window coordinates).
  virtual void SurfaceChanged(HWND topLevel, const RECT& dirty) {}
  virtual void CursorChanged(HCURSOR cursor) {}
  // The keyboard focus moved (null: no window has it); an input method follows it.
  virtual void FocusChanged(HWND focus) {}
  virtual void CursorClipChanged(const RECT* clip) {}
  // The program chose the language of the platform's own dialogs (SetThreadUILanguage).
  virtual void UiLanguageChanged(LANGID language) {}
  // A press on a caption (HTCAPTION) or border (HTLEFT..HTBOTTOMRIGHT). Return true when the
  // backend's window manager runs the move or resize; false lets the core track the pointer.
  virtual bool StartMoveSize(HWND topLevel, int hitCode, POINT screen) { return false; }
  // Blocks until something may have arrived for the message loop (input, a post from another
  // thread), or until timeoutMs passed (-1: no limit). Returns false when nothing can ever arrive,
  // which ends the waiting loop.
  virtual bool WaitForEvents(int timeoutMs) = 0;
  // Handles what has already arrived (input, the toolkit's own drawing) without waiting. The loop
  // calls it before it hands out a timer, so that a timer busier than its period starves neither.
  virtual void PollEvents() {}
  // Hands the core the next input event the backend held back until the core had handled the
  // last one; true when it did. Loops ask before paints and waits, as input comes before them.
  virtual bool FeedInput() { return false; }
  // Wakes a WaitForEvents; any thread.
  virtual void Wake() {}
};

// What a backend shows of one top-level window: its surface (frame and client, straight-alpha
// BGRA rows of width * 4 bytes, valid until the window changes) and how it is composed.
struct TopLevelView {
  const std::uint8_t* bgra = nullptr;
  int width = 0;
  int height = 0;
  POINT position{};  // screen
  bool visible = false;   // shown and not minimised
  bool layered = false;
  DWORD layeredFlags = 0;  // LWA_COLORKEY, LWA_ALPHA
  COLORREF colorKey = 0;
  BYTE alpha = 255;
  bool perPixelAlpha = false;
  HRGN region = nullptr;  // window coordinates; owned by the window
};
bool DescribeTopLevel(HWND topLevel, TopLevelView* out);

// Installs the backend and the clock the core uses (null: none, and the real clock).
void SetBackend(Backend* backend);
Backend* GetBackend();
void SetClock(Clock* clock);
Clock& GetClock();

// Destroys every window, timer, queued message and GDI object and forgets input state; the
// calling thread becomes the user-interface thread. Tests start from here.
void ResetDesktop();

// Offered each message PumpPending takes before it is dispatched, as a loop's pre-translation
// (the class library's dialog keys); true means handled.
void SetPreTranslateHook(std::function<bool(MSG*)> hook);

// Filters that a modal loop of the core (a tracked menu) installs while it runs: every message
// taken from the queue, by that loop or by PumpPending, is offered to them first.
void PushMessageFilter(std::function<bool(MSG*)> filter);
void PopMessageFilter();
bool RunMessageFilters(MSG* msg);

// Runs everything that is ready now: posted messages and calls, paints, due timers. Returns the
// number of messages dispatched.
int PumpPending();

// Runs a nested message loop until done() is true. Returns false when the loop had to stop
// because nothing could arrive any more (the backend said so) or WM_QUIT came (which is posted
// again for the outer loop).
bool RunNestedLoop(const std::function<bool()>& done);
// After GetMessage returned FALSE: true when a WM_QUIT was posted (a nested loop posts it again
// for the outer loop), false when the wait ran dry.
bool LastQuitWasPosted();

}  // namespace platform::win
