#include <gtest/gtest.h>

#include <thread>

#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;

// A device context as the window layer would keep one: the surface and where the context sits on it.
struct HDC__ {
  Bitmap* surface;
  int x, y, w, h;
};

namespace {
bool Resolve(HDC hdc, DeviceTarget* t) {
  if (hdc == nullptr) return false;
  t->bitmap = hdc->surface;
  t->origin = Point(hdc->x, hdc->y);
  t->clip = Rect(hdc->x, hdc->y, hdc->w, hdc->h);
  return true;
}
}  // namespace

TEST(DeviceTarget, GraphicsOnAContextDrawsAtItsOriginInsideItsClip) {
  SetDeviceTargetResolver(&Resolve);
  Bitmap surface(30, 30);
  HDC__ dc{&surface, 10, 5, 8, 8};
  {
    Graphics g(&dc);
    SolidBrush red(Color(255, 255, 0, 0));
    g.FillRectangle(&red, 0, 0, 100, 100);
  }
  EXPECT_EQ(At(surface, 10, 5), 0xFFFF0000u);
  EXPECT_EQ(At(surface, 17, 12), 0xFFFF0000u);
  EXPECT_EQ(At(surface, 18, 12), 0u);
  EXPECT_EQ(At(surface, 9, 5), 0u);
  Graphics none(static_cast<HDC>(nullptr));
  EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
  SolidBrush red(Color(255, 255, 0, 0));
  none.FillRectangle(&red, 0, 0, 5, 5);  // nothing to draw on: no crash
  SetDeviceTargetResolver(nullptr);
}

TEST(DeviceTarget, TextAndShapesOnWorkerThreads) {
  // Each thread lays out text with its own font objects; results agree.
  auto render = [](std::vector<BYTE>* out) {
    Bitmap b(80, 24);
    Graphics g(&b);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Font f(L"宋体", 14, FontStyleRegular, UnitPixel);
    SolidBrush k(Color(255, 0, 0, 0));
    g.DrawString(L"妆容", -1, &f, PointF(2, 2), &k);
    g.FillEllipse(&k, 50, 4, 16, 16);
    out->assign(b.PixelBytes(), b.PixelBytes() + 80 * 24 * 4);
  };
  std::vector<BYTE> a, b, c;
  std::thread t1(render, &a), t2(render, &b);
  t1.join();
  t2.join();
  render(&c);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
}
