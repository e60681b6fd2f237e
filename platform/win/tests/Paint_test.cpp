/*
 * Checks painting on the test desktop: how invalid areas merge and turn into messages, how
 * children and regions clip, and how GDI, text and GDI+ drawing end up as pixels. Tests make
 * windows through the fixture, let PumpPending or UpdateWindow deliver the messages, then compare
 * the message log or single pixels with what they expect. The solid colour of a PaintWith handler
 * makes one pixel enough to tell which window drew there last.
 */
#include "WinFixture.h"
#include "platform/gdiplus/Gdiplus.h"

using namespace wintest;

class Paint : public WinTest {};

namespace {
// The colour is captured by value, since the handler is stored and runs after this call has
// returned. Messages other than WM_PAINT leave handled false and so go on to DefWindowProc, which
// does the erasing.
Handler PaintWith(COLORREF color) {
  return [color](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    // BeginPaint validates the update region and sends a pending WM_ERASEBKGND before it returns,
    // so the erase lands beneath the fill.
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(color);
    RECT r{};
    GetClientRect(h, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
}

// Window DC coordinates start at the window's outer corner. The pop-ups here have no frame, so
// these equal client coordinates, and a child's pixels show up at the child's offset.
COLORREF At(HWND top, int x, int y) {
  HDC dc = GetWindowDC(top);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(top, dc);
  return c;
}
}  // namespace

TEST_F(Paint, InvalidationsMergeIntoOnePaint) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr, PaintWith(RGB(255, 0, 0)));
  platform::win::PumpPending();
  Log().clear();
  RECT a{0, 0, 10, 10}, b{50, 50, 60, 60};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  RECT u{};
  // The update rectangle is the bounding box of both areas, (0, 0) to (60, 60), hence a right edge
  // of 60 rather than 10.
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.right, 60);
  PostMessage(w, WM_APP, 0, 0);
  platform::win::PumpPending();
  // Posted messages go first; then one paint with one erase.
  EXPECT_EQ(Messages(w, {WM_APP, WM_PAINT, WM_ERASEBKGND}),
            (std::vector<UINT>{WM_APP, WM_PAINT, WM_ERASEBKGND}));
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(At(w, 5, 5), RGB(255, 0, 0));
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndHiddenWindowsWait) {
  HWND w = Make(WS_POPUP, {0, 0, 50, 50}, nullptr, PaintWith(RGB(0, 0, 255)));
  InvalidateRect(w, nullptr, TRUE);
  platform::win::PumpPending();
  EXPECT_EQ(Count(w, WM_PAINT), 0);  // hidden
  ShowWindow(w, SW_SHOW);
  // UpdateWindow sends WM_PAINT straight to the procedure, so the count is right without pumping.
  UpdateWindow(w);
  EXPECT_EQ(Count(w, WM_PAINT), 1);
  EXPECT_EQ(Count(w, WM_NCPAINT), 0);  // a pop-up without frame has nothing to paint there
  UpdateWindow(w);
  EXPECT_EQ(Count(w, WM_PAINT), 1);
}

TEST_F(Paint, ChildrenDrawIntoTheTopLevelSurfaceClipped) {
  HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 100, 100}, nullptr, PaintWith(RGB(0, 255, 0)));
  HWND child = Make(WS_CHILD | WS_VISIBLE, {20, 20, 60, 60}, top, PaintWith(RGB(255, 0, 0)));
  platform::win::PumpPending();
  EXPECT_EQ(At(top, 10, 10), RGB(0, 255, 0));
  EXPECT_EQ(At(top, 30, 30), RGB(255, 0, 0));
  // A child DC cannot draw outside its client area.
  HDC dc = GetDC(child);
  // In child coordinates, reaching past the client area on all four sides. Clipped to the child it
  // covers 20..59 of the parent, which is why (59, 59) turns blue and (60, 60) stays green.
  RECT big{-50, -50, 500, 500};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &big, blue);
  ReleaseDC(child, dc);
  EXPECT_EQ(At(top, 10, 10), RGB(0, 255, 0));
  EXPECT_EQ(At(top, 59, 59), RGB(0, 0, 255));
  EXPECT_EQ(At(top, 60, 60), RGB(0, 255, 0));
  // The parent's own drawing leaves the child alone (clip children).
  dc = GetDC(top);
  FillRect(dc, &big, blue);
  ReleaseDC(top, dc);
  DeleteObject(blue);
  HDC wdc = GetWindowDC(top);
  EXPECT_EQ(GetPixel(wdc, 30, 30), RGB(0, 0, 255));  // the child was blue already
  ReleaseDC(top, wdc);
  // A hidden child draws nothing.
  ShowWindow(child, SW_HIDE);
  platform::win::PumpPending();
  // The DC of a hidden window has an empty visible region, so the red fill changes no pixel.
  dc = GetDC(child);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &big, red);
  ReleaseDC(child, dc);
  DeleteObject(red);
  EXPECT_EQ(At(top, 30, 30), RGB(0, 255, 0));  // the parent repainted the uncovered part
}

TEST_F(Paint, RedrawWithUpdateNowRepaintsParentAndChildrenBeneath) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, PaintWith(RGB(0, 255, 0)));
  HWND child = Make(WS_CHILD | WS_VISIBLE, {20, 20, 60, 60}, top, PaintWith(RGB(255, 0, 0)));
  platform::win::PumpPending();
  Log().clear();
  RECT r{30, 30, 40, 40};
  // RDW_UPDATENOW paints before the call returns, so the log can be read without a pump.
  RedrawWindow(top, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Without clip-children the parent's area covers the child, which repaints after it.
  std::vector<HWND> painted;
  for (auto& l : Log())
    if (l.msg == WM_PAINT) painted.push_back(l.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
}

TEST_F(Paint, MemoryDcBlitsAndRasterOps) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
  platform::win::PumpPending();
  HDC wdc = GetDC(top);
  HDC mem = CreateCompatibleDC(wdc);
  // Made from the window DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with that would have no colour.
  HBITMAP bmp = CreateCompatibleBitmap(wdc, 20, 20);
  HGDIOBJ old = SelectObject(mem, bmp);
  // The left 10 columns become red, the rest stays white. After the blit to x = 5, window pixel 6
  // shows source column 1, red, and pixel 20 shows column 15, white.
  RECT all{0, 0, 20, 20}, half{0, 0, 10, 20};
  FillRect(mem, &all, static_cast<HBRUSH>(static_cast<HBRUSH__*>(GetStockObject(WHITE_BRUSH))));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &half, red);
  EXPECT_TRUE(BitBlt(wdc, 5, 5, 20, 20, mem, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(wdc, 6, 6), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(wdc, 20, 6), RGB(255, 255, 255));
  // MERGECOPY with the default white brush copies unchanged; SRCINVERT twice restores.
  EXPECT_TRUE(BitBlt(wdc, 5, 5, 20, 20, mem, 0, 0, MERGECOPY));
  EXPECT_EQ(GetPixel(wdc, 6, 6), RGB(255, 0, 0));
  // XOR of equal values gives 0, so red over red is black; the second pass XORs 0 with red and
  // brings red back.
  BitBlt(wdc, 5, 5, 20, 20, mem, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(wdc, 6, 6), RGB(0, 0, 0));
  BitBlt(wdc, 5, 5, 20, 20, mem, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(wdc, 6, 6), RGB(255, 0, 0));
  // Stretching doubles; a negative width mirrors.
  StretchBlt(wdc, 0, 0, 40, 40, mem, 0, 0, 20, 20, SRCCOPY);
  EXPECT_EQ(GetPixel(wdc, 19, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(wdc, 20, 0), RGB(255, 255, 255));
  // Runs leftwards from x = 39 to 0, so source column 0 lands on 39 and the white half on the
  // left.
  StretchBlt(wdc, 39, 0, -40, 40, mem, 0, 0, 20, 20, SRCCOPY);
  EXPECT_EQ(GetPixel(wdc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(wdc, 39, 0), RGB(255, 0, 0));
  // A bitmap selected into a DC cannot be deleted.
  EXPECT_FALSE(DeleteObject(bmp));
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(bmp));
  DeleteDC(mem);
  DeleteObject(red);
  ReleaseDC(top, wdc);
}

TEST_F(Paint, TextIsDrawnCentredInItsRectangle) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 40});
  HDC dc = GetDC(top);
  RECT all{0, 0, 200, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(static_cast<HBRUSH__*>(GetStockObject(WHITE_BRUSH))));
  HFONT f = CreateFont(18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
  SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT calc{0, 0, 0, 0};
  DrawText(dc, L"确定", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(calc.right, 10);
  EXPECT_GT(calc.bottom, 10);
  DrawText(dc, L"确定", -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Ink lies around the centre and nowhere near the edges.
  int minX = 1000, maxX = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  // maxX is still -1 if no pixel differed from white; stopping here keeps the centre check from
  // working on the start values.
  ASSERT_GE(maxX, 0);
  EXPECT_NEAR((minX + maxX) / 2.0, 100, 4);
  EXPECT_NEAR(maxX - minX + 1, calc.right, 4);
  ReleaseDC(top, dc);
  DeleteObject(f);
}

TEST_F(Paint, RoundRegionsClipTheWindow) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, top);
  // The window takes over the region handle, so it is not deleted here. The 40 by 40 corner
  // ellipse gives a radius of 20: (1, 1) is about 27 from the corner's centre at (20, 20) and
  // falls outside, while (50, 1) is on the straight top edge.
  SetWindowRgn(child, CreateRoundRectRgn(0, 0, 100, 100, 40, 40), TRUE);
  HDC dc = GetDC(child);
  RECT all{0, 0, 100, 100};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  ReleaseDC(child, dc);
  DeleteObject(red);
  HDC t = GetWindowDC(top);
  EXPECT_NE(GetPixel(t, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(t, 50, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(t, 50, 50), RGB(255, 0, 0));
  ReleaseDC(top, t);
  // Hit testing follows the region as well, so a point in the cut-off corner falls through to the
  // parent.
  EXPECT_EQ(WindowFromPoint(POINT{1, 1}), top);
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), child);
}

namespace {
// Copies what a real backend would show: the surface's pixel at (x, y) each time it hears of a change.
struct ShowingBackend : platform::win::Backend {
  SIZE ScreenSize() override { return SIZE{800, 600}; }
  RECT WorkArea() override { return RECT{0, 0, 800, 560}; }
  bool WaitForEvents(int) override { return false; }
  // Changes that miss (x, y) are ignored, so shown keeps the pixel as of the last report that
  // covered it.
  void SurfaceChanged(HWND top, const RECT& dirty) override {
    platform::win::TopLevelView v;
    if (!platform::win::DescribeTopLevel(top, &v) || x < dirty.left || x >= dirty.right || y < dirty.top ||
        y >= dirty.bottom)
      return;
    // Rows follow each other without padding, four bytes a pixel: for (30, 40) in a window 100
    // wide the offset is (40 * 100 + 30) * 4 = 16120.
    const std::uint8_t* p = v.bgra + (static_cast<std::size_t>(y) * v.width + x) * 4;
    shown = RGB(p[2], p[1], p[0]);
  }
  int x = 0, y = 0;
  COLORREF shown = CLR_INVALID;
};
}  // namespace

// A backend converts the pixels it is told about at once, so a Graphics that draws after taking the
// DC must be reported again: else the window keeps showing what was there before it drew.
TEST_F(Paint, WhatAGraphicsDrewInAPaintReachesTheBackend) {
  ShowingBackend backend;
  backend.x = 30;
  backend.y = 40;
  platform::win::SetBackend(&backend);
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr,
                  [](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
                    if (m != WM_PAINT) return 0;
                    *handled = true;
                    PAINTSTRUCT ps;
                    HDC dc = BeginPaint(h, &ps);
                    {
                      // The Graphics must be gone before EndPaint gives up the DC it draws on,
                      // hence the inner block.
                      Gdiplus::Graphics g(dc);
                      Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 200, 0));
                      g.FillRectangle(&green, 0, 0, 100, 100);
                    }
                    EndPaint(h, &ps);
                    return 0;
                  });
  InvalidateRect(top, nullptr, TRUE);
  UpdateWindow(top);
  // The backend is a local, so the desktop must let go of it before the test returns.
  platform::win::SetBackend(nullptr);
  EXPECT_EQ(backend.shown, RGB(0, 200, 0));
}

TEST_F(Paint, AGraphicsOverAWindowDcDrawsIntoTheSurface) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, {20, 30, 60, 70}, top);
  HDC dc = GetDC(child);
  {
    Gdiplus::Graphics g(dc);
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    g.FillRectangle(&red, -10, -10, 200, 200);
  }
  ReleaseDC(child, dc);
  HDC t = GetWindowDC(top);
  EXPECT_EQ(GetPixel(t, 20, 30), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(t, 59, 69), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(t, 60, 69), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(t, 19, 30), RGB(255, 0, 0));
  // And over a memory DC into its bitmap.
  HDC mem = CreateCompatibleDC(t);
  HBITMAP bmp = CreateCompatibleBitmap(t, 4, 4);
  SelectObject(mem, bmp);
  {
    Gdiplus::Graphics g(mem);
    Gdiplus::SolidBrush blue(Gdiplus::Color(255, 0, 0, 255));
    g.FillRectangle(&blue, 0, 0, 4, 4);
  }
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(0, 0, 255));
  // The bitmap is still selected here; deleting the DC first releases it, so that it can be
  // deleted next.
  DeleteDC(mem);
  DeleteObject(bmp);
  ReleaseDC(top, t);
}

TEST_F(Paint, TheLayeredFunctionsAreFoundByName) {
  using SetAttributes = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
  HMODULE user = LoadLibrary(L"User32.DLL");
  ASSERT_NE(user, nullptr);
  auto set = reinterpret_cast<SetAttributes>(GetProcAddress(user, "SetLayeredWindowAttributes"));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetProcAddress(user, "NoSuchFunction"), nullptr);
  EXPECT_EQ(LoadLibrary(L"other.dll"), nullptr);
  HWND w = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, nullptr, WS_EX_LAYERED);
  EXPECT_TRUE(set(w, RGB(1, 2, 3), 200, LWA_COLORKEY | LWA_ALPHA));
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  GetLayeredWindowAttributes(w, &key, &alpha, &flags);
  EXPECT_EQ(key, RGB(1, 2, 3));
  EXPECT_EQ(alpha, 200);
  FreeLibrary(user);
}

TEST_F(Paint, AnUnansweredPaintDoesNotComeBackForever) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 20, 20}, nullptr, [](HWND, UINT m, WPARAM, LPARAM, bool* h) -> LRESULT {
    if (m == WM_PAINT) *h = true;  // no BeginPaint
    return 0;
  });
  // The handler never validates its window, so a desktop that raised paints for as long as the
  // area stays invalid would keep this pump busy. One paint per invalidation is expected instead.
  platform::win::PumpPending();
  EXPECT_EQ(Count(w, WM_PAINT), 1);
  InvalidateRect(w, nullptr, FALSE);
  platform::win::PumpPending();
  EXPECT_EQ(Count(w, WM_PAINT), 2);
}
