#include "foundation/imaging/MirrorMarker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using imaging_test::AlphaKind;
using imaging_test::At;
using imaging_test::MakePicture;
using imaging_test::Pixels;

TEST(MirrorMarker, MirrorPixels) {
  const Pixels src = MakePicture(7, 5, 3, AlphaKind::Random);
  Pixels once(src.size()), twice(src.size());
  MirrorPixels(once.data(), 7 * 4, src.data(), 7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(0, std::memcmp(At(once, 7, 6 - x, y), At(src, 7, x, y), 4));
  MirrorPixels(twice.data(), 7 * 4, once.data(), 7, 5);
  EXPECT_EQ(twice, src);
  // One pixel wide: unchanged.
  const Pixels column = MakePicture(1, 6, 4, AlphaKind::Random);
  Pixels out(column.size());
  MirrorPixels(out.data(), 4, column.data(), 1, 6);
  EXPECT_EQ(out, column);
  // A wider destination: only the source's width of each row is written.
  Pixels wide(10 * 5 * 4, 9);
  MirrorPixels(wide.data(), 10 * 4, src.data(), 7, 5);
  EXPECT_EQ(0, std::memcmp(At(wide, 10, 0, 2), At(src, 7, 6, 2), 4));
  EXPECT_EQ(At(wide, 10, 8, 2)[0], 9);
}

TEST(MirrorMarker, RotatePoint) {
  const double pi = std::acos(-1.0);
  struct Case {
    POINT point, centre;
    double angle;
    POINT expected;
  } cases[] = {
      {{3, 4}, {0, 0}, 0, {3, 4}},
      {{3, 4}, {0, 0}, pi, {-2, -4}},        // -2.9999999999999996 truncates toward zero
      {{11, 10}, {10, 10}, pi / 2, {10, 9}},  // one right of the centre lands one above
      {{10, 11}, {10, 10}, pi / 2, {11, 10}},
      {{-5, 7}, {-5, 7}, 1.234, {-5, 7}},
      {{20, 10}, {10, 10}, -pi / 2, {10, 20}},
  };
  for (const Case& c : cases) {
    POINT p = c.point;
    RotatePoint(p, c.centre, c.angle);
    EXPECT_EQ(p.x, c.expected.x) << c.point.x << "," << c.point.y << " by " << c.angle;
    EXPECT_EQ(p.y, c.expected.y) << c.point.x << "," << c.point.y << " by " << c.angle;
  }
  CPoint q(2000000000, -2000000000);  // far away: saturates, no overflow
  RotatePoint(q, CPoint(-2000000000, 2000000000), pi / 4);
  EXPECT_EQ(q.y, -2147483647 - 1);
}

TEST(MirrorMarker, MirrorHorizontalBitmaps) {
  using imaging_test::PixelsOf;
  using imaging_test::ToBitmap;
  const Pixels pic = MakePicture(13, 6, 2, AlphaKind::Random);
  auto src = ToBitmap(pic, 13, 6);
  auto once = ToBitmap(Pixels(pic.size()), 13, 6);
  auto twice = ToBitmap(Pixels(pic.size()), 13, 6);
  MirrorHorizontal(once.get(), src.get());
  MirrorHorizontal(twice.get(), once.get());
  EXPECT_EQ(PixelsOf(twice.get()), pic);
  EXPECT_EQ(0, std::memcmp(At(PixelsOf(once.get()), 13, 12, 3), At(pic, 13, 0, 3), 4));
  MirrorHorizontal(src.get(), src.get());  // one bitmap as both: mirrored in place
  EXPECT_EQ(PixelsOf(src.get()), PixelsOf(once.get()));
  MirrorHorizontal(nullptr, src.get());
}

// A device context that draws on one test bitmap.
Gdiplus::Bitmap* g_target = nullptr;
bool ResolveTestContext(HDC hdc, Gdiplus::DeviceTarget* target) {
  if (hdc != reinterpret_cast<HDC>(0x5ca1e) || !g_target) return false;
  target->bitmap = g_target;
  target->origin = Gdiplus::Point(0, 0);
  target->clip = Gdiplus::Rect(0, 0, g_target->GetWidth(), g_target->GetHeight());
  return true;
}

TEST(MirrorMarker, CrosshairMarker) {
  const int size = 41, cx = 20, cy = 20;
  auto bitmap = imaging_test::ToBitmap(imaging_test::Flat(size, size, 255, 255, 255, 255), size, size);
  g_target = bitmap.get();
  Gdiplus::SetDeviceTargetResolver(ResolveTestContext);
  const Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 2.0f);
  const HDC hdc = reinterpret_cast<HDC>(0x5ca1e);
  DrawCrosshairMarker(hdc, cx, cy, &pen);
  DrawCrosshairMarker(hdc, cx, cy, nullptr);  // no pen: nothing
  DrawCrosshairMarker(nullptr, cx, cy, &pen);
  const Pixels p = imaging_test::PixelsOf(bitmap.get());
  auto grey = [&](int x, int y) { return At(p, size, x, y)[1]; };
  EXPECT_EQ(grey(cx, cy), 255);  // the point stays visible
  EXPECT_GE(grey(cx + 1, cy), 200);
  for (int d : {3, 5, 7, 11}) {  // the ticks, in all four directions
    EXPECT_LT(grey(cx + d, cy), 100) << d;
    EXPECT_LT(grey(cx - d, cy), 100) << d;
    EXPECT_LT(grey(cx, cy + d), 100) << d;
    EXPECT_LT(grey(cx, cy - d), 100) << d;
  }
  EXPECT_EQ(grey(cx + 15, cy), 255);  // they end at 12
  EXPECT_EQ(grey(cx, cy - 15), 255);
  // The circle of radius 9, away from the ticks; inside and outside it the picture is untouched.
  EXPECT_LT(grey(cx + 6, cy - 7) + grey(cx + 7, cy - 6) + grey(cx + 6, cy - 6), 600);
  EXPECT_LT(grey(cx - 6, cy + 7) + grey(cx - 7, cy + 6) + grey(cx - 6, cy + 6), 600);
  EXPECT_EQ(grey(cx + 3, cy + 3), 255);
  EXPECT_EQ(grey(cx + 9, cy + 9), 255);
  // Anti-aliased: the circle has partial coverage somewhere.
  bool partial = false;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) partial |= grey(x, y) > 20 && grey(x, y) < 235;
  EXPECT_TRUE(partial);
  Gdiplus::SetDeviceTargetResolver(nullptr);
  g_target = nullptr;

  // On a bitmap's own graphics (the wizard's guide): the same marker, the caller's mode kept.
  auto other = imaging_test::ToBitmap(imaging_test::Flat(size, size, 255, 255, 255, 255), size, size);
  {
    Gdiplus::Graphics g(other.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    DrawCrosshairMarker(g, cx, cy, &pen);
    DrawCrosshairMarker(g, cx, cy, nullptr);
    EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeNone);
  }
  EXPECT_EQ(imaging_test::PixelsOf(other.get()), p);
}

}  // namespace
