// The lash line found on a drawn squinting eye.
#include "kalyra/renderer/LashLine.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

constexpr int kWidth = 160, kHeight = 100;
// The white in the lids' shade, darker than the skin.
constexpr Px kSkin{120, 150, 200, 255}, kWhite{135, 135, 140, 255}, kLashes{30, 30, 35, 255};

// In control-point order (left corner, lower lid left to right, right corner, upper lid right to
// left): the lids 0.09 of the eye's width apart along an iris that spans most of the opening.
constexpr std::array<POINT, 8> kSquint{
    {{30, 50}, {55, 53}, {80, 51}, {105, 53}, {130, 50}, {105, 44}, {80, 42}, {55, 44}}};
constexpr int kIrisX = 80, kIrisY = 47, kIrisRadius = 23;

double Across(const POINT& a, const POINT& b, int x) { return a.y + (b.y - a.y) * double(x - a.x) / (b.x - a.x); }
double Lid(const int (&order)[5], int x) {
  int k = 0;
  while (k < 3 && x > kSquint[order[k + 1]].x) ++k;
  return Across(kSquint[order[k]], kSquint[order[k + 1]], x);
}

// Skin, dark lashes `band` rows high over the upper lid, and between the lids the white and an
// iris of colour `iris` that both lids cut.
std::unique_ptr<Gdiplus::Bitmap> SquintPhoto(const Px& iris, int band) {
  auto photo = MakeBitmap(kWidth, kHeight, kSkin);
  PackedPixels p;
  ReadPixels(photo.get(), p);
  for (int x = kSquint[0].x; x <= kSquint[4].x; ++x) {
    const double upper = Lid({0, 7, 6, 5, 4}, x), lower = Lid({0, 1, 2, 3, 4}, x);
    for (int y = 0; y < kHeight; ++y) {
      Px c = kSkin;
      if (y >= upper - band && y < upper) c = kLashes;
      const int dx = x - kIrisX, dy = y - kIrisY;
      if (y >= upper && y < lower) c = dx * dx + dy * dy <= kIrisRadius * kIrisRadius ? iris : kWhite;
      for (int k = 0; k < 4; ++k) p.At(x, y)[k] = static_cast<BYTE>(c[k]);
    }
  }
  WritePixels(photo.get(), p);
  return photo;
}

}  // namespace

// Over an iris as dark as the lashes the lid shows no step, and the strongest one within reach of
// it is the iris's lower rim on the lower lid: no lash line. Over a paler iris the lashes' lower
// edge is the line, found as before.
TEST(LashLine, TheIrisRimUnderASquintingLidIsNoLashLine) {
  const struct {
    const char* what;
    Px iris;
    int band;
    bool found;
  } cases[] = {
      {"an iris as dark as the lashes", {32, 34, 38, 255}, 3, false},
      {"thick lashes over a dark iris", {32, 34, 38, 255}, 5, false},
      {"a brown iris", {40, 55, 80, 255}, 3, true},
  };
  const UpperLid lid = UpperLidOf(kSquint.data(), 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto photo = SquintPhoto(c.iris, c.band);
    const LashLine lash = OffIrisRim(lid, FindLashLine(photo.get(), lid), kIrisX, kIrisY);
    EXPECT_EQ(lash.found, c.found);
    if (lash.found) {
      EXPECT_NEAR(lid.At(kIrisX) + lash.shift, kSquint[6].y, 1.0);
    }
  }
}
