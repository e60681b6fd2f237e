// A fresh desktop with a fake clock for each test, and windows whose procedures are lambdas
// that log what they receive.
#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <vector>
#include "platform/win/Backend.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

namespace wintest {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool* handled)>;

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A local static in an inline function: sources that include this header share one map within the
// program.
inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> h;
  return h;
}
inline std::vector<Logged>& Log() {
  static std::vector<Logged> l;
  return l;
}
// Holds Make's handler until the new window's first message, which arrives inside CreateWindowEx,
// before the caller knows the handle.
inline Handler& Pending() {
  static Handler h;
  return h;
}

inline LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Pending() && !Handlers().count(hwnd)) {
    Handlers()[hwnd] = Pending();
    Pending() = nullptr;
  }
  // Logged before the handler runs, so messages that a handler causes come after their cause.
  Log().push_back(Logged{hwnd, msg, wParam, lParam});
  auto it = Handlers().find(hwnd);
  if (it != Handlers().end() && it->second) {
    bool handled = false;
    // A copy, so the callable stays alive even if its map entry is replaced while it runs.
    Handler h = it->second;
    const LRESULT r = h(hwnd, msg, wParam, lParam, &handled);
    if (handled) return r;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::win::SetClock(&clock);
    platform::win::ResetDesktop();
    Handlers().clear();
    Log().clear();
    Pending() = nullptr;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TestProc;
    wc.lpszClassName = L"TestWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    RegisterClass(&wc);
  }
  void TearDown() override {
    platform::win::ResetDesktop();
    // The clock is a member and dies with the fixture, so the desktop must not keep its address.
    platform::win::SetClock(nullptr);
    Handlers().clear();
  }

  // r holds edges, not a size: {20, 20, 60, 60} gives a 40 by 40 window. An empty h leaves the
  // window to DefWindowProc.
  HWND Make(DWORD style, RECT r, HWND parent = nullptr, Handler h = nullptr, DWORD exStyle = 0, int id = 0) {
    Pending() = std::move(h);
    HWND w = CreateWindowEx(exStyle, L"TestWindow", L"test", style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                            nullptr, nullptr);
    // Normally taken already; if creation failed before any message, the next window must not
    // inherit it.
    Pending() = nullptr;
    return w;
  }

  static int Count(HWND hwnd, UINT msg) {
    int n = 0;
    for (auto& l : Log())
      if (l.hwnd == hwnd && l.msg == msg) ++n;
    return n;
  }
  // Keeps arrival order and repeats, so a comparison checks both sequence and count.
  static std::vector<UINT> Messages(HWND hwnd, std::initializer_list<UINT> only) {
    std::vector<UINT> out;
    for (auto& l : Log())
      if (l.hwnd == hwnd && std::find(only.begin(), only.end(), l.msg) != only.end()) out.push_back(l.msg);
    return out;
  }
  static void Move(int x, int y) {
    platform::win::input::MouseMove(POINT{x, y});
    platform::win::PumpPending();
  }
  static void Press(int x, int y, bool down) {
    platform::win::input::MouseButton(platform::win::input::Button::Left, down, POINT{x, y});
    platform::win::PumpPending();
  }

  platform::win::FakeClock clock;
};

}  // namespace wintest
