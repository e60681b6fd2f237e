#include <algorithm>
#include <atomic>
#include <thread>
#include "WinFixture.h"

using namespace wintest;

class MessageLoop : public WinTest {};

TEST_F(MessageLoop, SendRunsTheHandlerAtOnceAndReentrantly) {
  std::vector<std::string> trace;
  HWND a = nullptr, b = nullptr;
  const UINT ping = WM_USER + 1, pong = WM_USER + 2;
  a = Make(WS_POPUP, {0, 0, 50, 50}, nullptr, [&](HWND, UINT m, WPARAM w, LPARAM, bool* h) -> LRESULT {
    if (m == ping) {
      *h = true;
      trace.push_back("a" + std::to_string(w));
      // A's handler sends to B, whose handler sends back to A: both run nested, at once.
      if (w < 2) return SendMessage(b, pong, w + 1, 0) + 1;
      return 100;
    }
    return 0;
  });
  b = Make(WS_POPUP, {0, 0, 50, 50}, nullptr, [&](HWND, UINT m, WPARAM w, LPARAM, bool* h) -> LRESULT {
    if (m == pong) {
      *h = true;
      trace.push_back("b" + std::to_string(w));
      return SendMessage(a, ping, w + 1, 0) + 10;
    }
    return 0;
  });
  EXPECT_EQ(SendMessage(a, ping, 0, 0), 100 + 10 + 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b1", "a2"}));
  EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(0x1234), ping, 0, 0), 0);
}

TEST_F(MessageLoop, PostedMessagesArriveInPostingOrderAfterTheSender) {
  std::vector<WPARAM> got;
  HWND a = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [&](HWND, UINT m, WPARAM w, LPARAM, bool*) -> LRESULT {
    if (m == WM_APP) got.push_back(w);
    return 0;
  });
  HWND b = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [&](HWND, UINT m, WPARAM w, LPARAM, bool*) -> LRESULT {
    if (m == WM_APP) got.push_back(w + 100);
    return 0;
  });
  PostMessage(a, WM_APP, 1, 0);
  PostMessage(b, WM_APP, 2, 0);
  PostMessage(a, WM_APP, 3, 0);
  EXPECT_TRUE(got.empty());  // nothing runs until the loop takes them
  DestroyWindow(b);
  PostMessage(a, WM_APP, 4, 0);
  PostQuitMessage(7);
  MSG m;
  std::vector<UINT> order;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  // The message for the destroyed window is dropped; the rest keep their order.
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 3, 4}));
}

TEST_F(MessageLoop, TimersFireInTimeOrderOnTheFakeClock) {
  std::vector<std::pair<UINT_PTR, std::uint64_t>> fired;
  HWND w = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [&](HWND h, UINT m, WPARAM id, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_TIMER) {
      *handled = true;
      fired.emplace_back(id, clock.NowMs());
      if (id == 3) KillTimer(h, 3);  // a one-shot
    }
    return 0;
  });
  const std::uint64_t t0 = clock.NowMs();
  SetTimer(w, 1, 200, nullptr);
  SetTimer(w, 2, 150, nullptr);
  SetTimer(w, 3, 50, nullptr);
  clock.Advance(199);
  SetTimer(w, 2, 150, nullptr);  // setting again restarts the period
  clock.Advance(251);
  std::vector<std::pair<UINT_PTR, std::uint64_t>> want = {
      {3, t0 + 50}, {2, t0 + 150}, {1, t0 + 200}, {1, t0 + 400}, {2, t0 + 349}};
  std::sort(want.begin(), want.end(), [](auto& x, auto& y) { return x.second < y.second; });
  EXPECT_EQ(fired, want);
  fired.clear();
  KillTimer(w, 1);
  DestroyWindow(w);  // its timers die with it
  clock.Advance(1000);
  EXPECT_TRUE(fired.empty());
}

TEST_F(MessageLoop, TimerCallbacksAndTheShortestPeriod) {
  static std::vector<std::uint64_t> calls;
  calls.clear();
  const UINT_PTR id = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { calls.push_back(0); });
  EXPECT_NE(id, 0u);
  clock.Advance(35);
  EXPECT_EQ(calls.size(), 3u);  // a 1 ms request runs every 10 ms, as on the platform
  KillTimer(nullptr, id);
  clock.Advance(100);
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MessageLoop, AWorkersPostedCallRunsOnTheUiThread) {
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> posted{false};
  int value = 0;
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  std::thread worker([&] {
    platform::win::PostToUiThread([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
      PostQuitMessage(0);
    });
    PostMessage(w, WM_APP, 5, 0);  // posting from a worker is allowed too
    posted = true;
  });
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  worker.join();
  EXPECT_TRUE(posted);
  EXPECT_EQ(ranOn, ui);
  EXPECT_EQ(value, 42);
  platform::win::PumpPending();
  EXPECT_EQ(Count(w, WM_APP), 1);
}

namespace {
struct StarvedBackend : platform::win::Backend {
  SIZE ScreenSize() override { return SIZE{800, 600}; }
  RECT WorkArea() override { return RECT{0, 0, 800, 560}; }
  bool WaitForEvents(int) override { ++waits; return false; }
  int waits = 0;
};
}  // namespace

TEST_F(MessageLoop, ANestedLoopEndsWhenNothingCanArrive) {
  StarvedBackend backend;
  platform::win::SetBackend(&backend);
  int dispatched = 0;
  HWND w = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [&](HWND, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_APP) ++dispatched;
    return 0;
  });
  PostMessage(w, WM_APP, 0, 0);
  const bool ended = platform::win::RunNestedLoop([] { return false; });
  platform::win::SetBackend(nullptr);
  EXPECT_FALSE(ended);
  EXPECT_EQ(dispatched, 1);  // what was queued still ran
  EXPECT_EQ(backend.waits, 1);
  // A real quit inside a nested loop ends it and stays posted for the outer loop.
  PostQuitMessage(3);
  EXPECT_FALSE(platform::win::RunNestedLoop([] { return false; }));
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
}

namespace {
// Input that arrives only when the loop asks the backend for it.
struct PolledBackend : platform::win::Backend {
  SIZE ScreenSize() override { return SIZE{800, 600}; }
  RECT WorkArea() override { return RECT{0, 0, 800, 560}; }
  bool WaitForEvents(int) override { return false; }
  void PollEvents() override {
    ++polls;
    if (polls == 3 && target) PostMessage(target, WM_APP, 0, 0);
  }
  HWND target = nullptr;
  int polls = 0;
};
}  // namespace

TEST_F(MessageLoop, ATimerThatOutlastsItsPeriodLetsInputThrough) {
  PolledBackend backend;
  platform::win::SetBackend(&backend);
  std::vector<std::string> trace;
  HWND w = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [&](HWND, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_TIMER) {
      trace.push_back("tick");
      clock.Set(clock.NowMs() + 20);  // the handler takes longer than the period: the next tick is due at once
    }
    if (m == WM_APP) trace.push_back("input");
    return 0;
  });
  backend.target = w;
  SetTimer(w, 1, 10, nullptr);
  clock.Set(clock.NowMs() + 10);
  MSG m;
  for (int i = 0; i < 4 && GetMessage(&m, nullptr, 0, 0); ++i) DispatchMessage(&m);
  platform::win::SetBackend(nullptr);
  // Before each tick the backend is asked for what it has; what it brings goes before the next tick.
  const std::vector<std::string> want{"tick", "tick", "input", "tick"};
  EXPECT_EQ(trace, want);
  EXPECT_GE(backend.polls, 3);
}

TEST_F(MessageLoop, PumpingWhatIsPendingEndsThoughATimerOutlastsItsPeriod) {
  int ticks = 0, other = 0;
  HWND w = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [&](HWND, UINT m, WPARAM id, LPARAM, bool*) -> LRESULT {
    if (m == WM_TIMER && id == 1 && ++ticks < 1000) clock.Set(clock.NowMs() + 20);  // slower than its period
    if (m == WM_TIMER && id == 2) ++other;
    return 0;
  });
  SetTimer(w, 1, 10, nullptr);
  SetTimer(w, 2, 10, nullptr);
  clock.Set(clock.NowMs() + 10);
  PostMessage(w, WM_APP, 0, 0);
  platform::win::PumpPending();
  // What was due ran; the slow timer came back once more at most and ended the pump.
  EXPECT_LE(ticks, 2);
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(other, 1);
  const auto app = std::count_if(Log().begin(), Log().end(), [](const Logged& l) { return l.msg == WM_APP; });
  EXPECT_EQ(app, 1);
}

namespace {
// A display that delivers the user's whole gesture at once: the backend hands the kit the rest
// only when the loop asks for it.
struct HoldingBackend : platform::win::Backend {
  SIZE ScreenSize() override { return SIZE{800, 600}; }
  RECT WorkArea() override { return RECT{0, 0, 800, 560}; }
  bool WaitForEvents(int) override { return false; }
  bool FeedInput() override {
    if (held.empty()) return false;
    held.front()();
    held.erase(held.begin());
    return true;
  }
  std::vector<std::function<void()>> held;
};
}  // namespace

TEST_F(MessageLoop, HeldInputIsRoutedAfterTheLastPressWasHandledAndBeforePaints) {
  HoldingBackend backend;
  platform::win::SetBackend(&backend);
  std::vector<std::string> trace;
  HWND w = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 200}, nullptr,
                [&](HWND h, UINT m, WPARAM, LPARAM l, bool*) -> LRESULT {
                  if (m == WM_LBUTTONDOWN) {
                    // Confined to the window's left half while held.
                    const RECT half{100, 100, 200, 200};
                    ClipCursor(&half);
                    InvalidateRect(h, nullptr, FALSE);
                  }
                  if (m == WM_LBUTTONUP) {
                    ClipCursor(nullptr);
                    trace.push_back("up " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
                  }
                  if (m == WM_LBUTTONDOWN) trace.push_back("down");
                  if (m == WM_PAINT) trace.push_back("paint");
                  return 0;
                });
  EXPECT_NE(w, nullptr);
  platform::win::PumpPending();
  trace.clear();
  using platform::win::input::Button;
  platform::win::input::MouseButton(Button::Left, true, POINT{150, 150});
  EXPECT_TRUE(platform::win::input::Unhandled());
  // The hand goes on past the half and off the window, and lets go there.
  backend.held.push_back([] { platform::win::input::MouseMove(POINT{500, 400}); });
  backend.held.push_back([] { platform::win::input::MouseButton(Button::Left, false, POINT{500, 400}); });
  platform::win::PumpPending();
  platform::win::SetBackend(nullptr);
  EXPECT_FALSE(platform::win::input::Unhandled());
  const std::vector<std::string> want{"down", "up 99,99", "paint"};
  EXPECT_EQ(trace, want);
  RECT clip{}, screen{};
  GetClipCursor(&clip);
  GetWindowRect(GetDesktopWindow(), &screen);
  EXPECT_TRUE(EqualRect(&clip, &screen));
}

TEST_F(MessageLoop, CreationSendsItsMessagesInOrder) {
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 310, 210});
  auto seq = Messages(w, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                          WM_ACTIVATE, WM_SETFOCUS});
  std::vector<UINT> want{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                         WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(seq, want);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  // A window whose WM_CREATE fails is never made.
  HWND bad = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, [](HWND, UINT m, WPARAM, LPARAM, bool* h) -> LRESULT {
    if (m == WM_CREATE) { *h = true; return -1; }
    return 0;
  });
  EXPECT_EQ(bad, nullptr);
}

TEST_F(MessageLoop, AWorkersTimerAndInvalidationHappenOnTheUiThread) {
  int ticks = 0;
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, nullptr, [&](HWND, UINT m, WPARAM, LPARAM, bool*) -> LRESULT {
    if (m == WM_TIMER) ++ticks;
    return 0;
  });
  platform::win::PumpPending();
  std::thread worker([&] {
    SetTimer(w, 9, 100, nullptr);
    InvalidateRect(w, nullptr, TRUE);
  });
  worker.join();
  EXPECT_EQ(ticks, 0);
  const int paintsBefore = Count(w, WM_PAINT);
  platform::win::PumpPending();  // the posted calls run here
  EXPECT_EQ(Count(w, WM_PAINT), paintsBefore + 1);
  clock.Advance(100);
  EXPECT_EQ(ticks, 1);
}
