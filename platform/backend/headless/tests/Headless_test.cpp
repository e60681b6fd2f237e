/*
 * Checks the headless desktop through the same window calls a program makes. The picture tests
 * create plain filled windows, pump so that they paint, and compare single pixels whose values can
 * be worked out by hand. The loop tests cover the ways a wait can end: a scripted step, a post
 * from another thread, or starvation. Each test builds its own desktop, which must exist before
 * the first window is created.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <thread>
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/gdiplus/Gdiplus.h"

using platform::headless::HeadlessDesktop;

namespace {
// The fill colour travels in the window's user data, so one procedure serves every window made
// here.
LRESULT FillProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    const COLORREF c = static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA));
    HBRUSH b = CreateSolidBrush(c);
    RECT r{};
    GetClientRect(h, &r);
    FillRect(dc, &r, b);
    // Layered windows get a key-coloured hole in the middle.
    if (!(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_LAYERED)) {
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    HBRUSH key = CreateSolidBrush(RGB(177, 178, 179));
    // In a 200 x 200 window the hole spans 50 up to but not including 150 both ways, so (100, 100)
    // is inside and (10, 10) outside.
    RECT hole{r.right / 4, r.bottom / 4, r.right * 3 / 4, r.bottom * 3 / 4};
    FillRect(dc, &hole, key);
    DeleteObject(key);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// The rectangle gives edges, not a size. The window starts hidden, which leaves time to store the
// colour before the first paint.
HWND MakeFilled(RECT r, COLORREF c, DWORD ex = 0) {
  static bool registered = false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FillProc;
  wc.lpszClassName = L"Filled";
  RegisterClass(&wc);
  (void)registered;
  HWND h = CreateWindowEx(ex, L"Filled", L"", WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                          nullptr, nullptr, nullptr);
  SetWindowLongPtr(h, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  return h;
}
}  // namespace

TEST(Headless, ColourKeyAndAlphaCompositeInTheScreenshot) {
  HeadlessDesktop desk(400, 300);
  HWND below = MakeFilled({0, 0, 200, 200}, RGB(0, 200, 0));
  HWND mask = MakeFilled({0, 0, 200, 200}, RGB(0, 0, 0), WS_EX_LAYERED);
  SetLayeredWindowAttributes(mask, RGB(177, 178, 179), 200, LWA_COLORKEY | LWA_ALPHA);
  ShowWindow(below, SW_SHOW);
  ShowWindow(mask, SW_SHOW);
  desk.Pump();
  const auto shot = desk.Screen();
  // The hole shows the window beneath unchanged; elsewhere black at 200/255 darkens it.
  EXPECT_EQ(shot.At(100, 100), RGB(0, 200, 0));
  // The sum repeats the compositor's rounding: 200 * 55 + 127 = 11127, and divided by 255 that
  // gives 43.
  EXPECT_EQ(shot.At(10, 10), RGB(0, (200 * 55 + 127) / 255, 0));
  EXPECT_EQ(shot.At(300, 250), desk.background);
  // Keyed pixels let the pointer through to the window beneath.
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), below);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), mask);
  // The PNG holds the same pixels.
  const std::wstring path = L"headless_shot.png";
  ASSERT_TRUE(desk.SaveScreenshot(path));
  Gdiplus::Bitmap back(path.c_str());
  ASSERT_EQ(back.GetWidth(), 400u);
  Gdiplus::Color c;
  back.GetPixel(100, 100, &c);
  EXPECT_EQ(c.GetG(), 200);
  const auto one = desk.Window(mask);
  EXPECT_EQ(one.AlphaAt(100, 100), 0);
  // The layered attributes give no per-pixel alpha, so outside the hole the picture's alpha is the
  // constant 200.
  EXPECT_EQ(one.AlphaAt(10, 10), 200);
  std::remove("headless_shot.png");
}

TEST(Headless, ZOrderAndRegionsDecideWhatShows) {
  HeadlessDesktop desk(300, 300);
  HWND a = MakeFilled({0, 0, 100, 100}, RGB(255, 0, 0));
  HWND b = MakeFilled({50, 50, 150, 150}, RGB(0, 0, 255));
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  // The region uses window coordinates and corners of radius 30. Screen (60, 60) is window (10,
  // 10), about 28 from the corner's centre at (30, 30) and so inside; screen (51, 51) is window
  // (1, 1), about 41 away and so cut off.
  SetWindowRgn(b, CreateRoundRectRgn(0, 0, 100, 100, 60, 60), TRUE);
  desk.Pump();
  auto s = desk.Screen();
  EXPECT_EQ(s.At(60, 60), RGB(0, 0, 255));
  EXPECT_EQ(s.At(51, 51), RGB(255, 0, 0));  // cut off by b's round corner
  EXPECT_EQ(s.At(70, 99), RGB(0, 0, 255));
  // Activation must raise the red window: (70, 99) lies in both, in the last row of the red one,
  // so it changes from blue to red.
  SetActiveWindow(a);
  desk.Pump();
  s = desk.Screen();
  EXPECT_EQ(s.At(70, 99), RGB(255, 0, 0));
}

TEST(Headless, AScriptDrivesANestedLoopAndTheGuardCatchesAStarvedOne) {
  HeadlessDesktop desk(300, 300);
  HWND w = MakeFilled({0, 0, 100, 100}, RGB(1, 2, 3));
  ShowWindow(w, SW_SHOW);
  bool done = false;
  // This step leaves the end condition false, so the loop has to wait a second time and reach the
  // next step.
  desk.Script([&] { desk.Click(10, 10); });
  desk.Script([&] {
    done = true;
    PostMessage(w, WM_NULL, 0, 0);  // a loop looks at its end condition after a message
  });
  EXPECT_TRUE(platform::win::RunNestedLoop([&] { return done; }));
  EXPECT_EQ(desk.PendingSteps(), 0u);
  // With no grace the empty script is reported at once instead of after the default two seconds.
  desk.SetWorkerGrace(0);
  EXPECT_THROW(platform::win::RunNestedLoop([] { return false; }), platform::headless::StarvedLoop);
  std::string why;
  desk.SetStarvationHandler([&](const std::string& s) { why = s; });
  // This handler returns instead of throwing, so the wait itself reports failure and the nested
  // loop gives up with false.
  EXPECT_FALSE(platform::win::RunNestedLoop([] { return false; }));
  EXPECT_FALSE(why.empty());
}

TEST(Headless, AWaitingLoopTakesAWorkersPost) {
  HeadlessDesktop desk(300, 300);
  bool got = false;
  // Nothing is scripted, so the loop depends on the grace period, and 20 ms lies well within its
  // 2000.
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::win::PostToUiThread([&] { got = true; });
  });
  EXPECT_TRUE(platform::win::RunNestedLoop([&] { return got; }));
  worker.join();
}

TEST(Headless, TimersRunOnTheDesktopsFakeClock) {
  HeadlessDesktop desk(300, 300);
  HWND w = MakeFilled({0, 0, 10, 10}, 0);
  int ticks = 0;
  // A lambda used as a timer procedure cannot capture, so it reaches the local count through a
  // static pointer.
  static int* counter = nullptr;
  counter = &ticks;
  SetTimer(w, 5, 200, [](HWND, UINT, UINT_PTR, DWORD) { ++*counter; });
  // At a period of 200 ms, 799 ms hold the ticks at 200, 400 and 600; one more millisecond reaches
  // 800. The ticks are expected from Advance alone, without a pump.
  desk.Advance(799);
  EXPECT_EQ(ticks, 3);
  desk.Advance(1);
  EXPECT_EQ(ticks, 4);
}

TEST(Headless, PerPixelAlphaFromUpdateLayeredWindow) {
  HeadlessDesktop desk(200, 200);
  desk.background = RGB(0, 0, 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = L"Plain";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(WS_EX_LAYERED, L"Plain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  std::vector<BYTE> px(40 * 40 * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i + 2] = 255;                               // red
    // Clear pixels are red too, so the second pixel check would fail if their alpha were ignored.
    px[i + 3] = (i / 4) % 40 < 20 ? 255 : 0;       // left half opaque, right half clear
  }
  HBITMAP bmp = CreateBitmap(40, 40, 1, 32, px.data());
  SelectObject(mem, bmp);
  POINT at{50, 60}, src{0, 0};
  SIZE size{40, 40};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The call also moves the window to (50, 60) and enlarges it from 10 x 10 to 40 x 40. Screen
  // (55, 70) is then bitmap pixel (5, 10) in the opaque half, and (85, 70) is (35, 10) in the
  // clear half.
  ASSERT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, mem, &src, 0, &blend, ULW_ALPHA));
  ShowWindow(w, SW_SHOWNA);
  const auto s = desk.Screen();
  EXPECT_EQ(s.At(55, 70), RGB(255, 0, 0));
  EXPECT_EQ(s.At(85, 70), RGB(0, 0, 0));
  DeleteDC(mem);
  DeleteObject(bmp);
}
