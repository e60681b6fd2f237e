// A face with two eyes as a photo shows them: open, in a deep shade, closed, or behind dark
// glasses; for what is drawn on and around eyes.
#pragma once
#include <array>
#include <cstdlib>
#include <memory>

#include "kalyra/renderer/tests/PixelFixtures.h"

namespace two_eyes {

inline constexpr Px kFaceSkin{120, 150, 200, 255}, kFaceWhite{235, 235, 235, 255}, kFaceLashes{30, 30, 35, 255};

// The height at x of the lid through the eye's points `order` (control-point indices, left to right).
inline double LidAt(const std::array<POINT, 8>& e, const int (&order)[5], int x) {
  int k = 0;
  while (k < 3 && x > e[order[k + 1]].x) ++k;
  const POINT& a = e[order[k]];
  const POINT& b = e[order[k + 1]];
  return a.y + (b.y - a.y) * double(x - a.x) / (b.x - a.x);
}

// Two eyes 60 pixels wide on a face 320 x 200, as the photo shows them.
inline constexpr int kFaceWidth = 320, kFaceHeight = 200;
inline std::array<POINT, 8> EyeAt(int left) {
  return {{{left, 90}, {left + 15, 98}, {left + 30, 101}, {left + 45, 98}, {left + 60, 90}, {left + 45, 81},
           {left + 30, 80}, {left + 15, 81}}};
}
inline const std::array<POINT, 8> kFaceEyes[2] = {EyeAt(70), EyeAt(190)};

enum class Eyes { Open, Shaded, PaleIrises, WarmGlasses, Closed, ShadedClosed, DarkGlasses, TintedGlasses };

// Skin, and per eye: open (white, a dark iris, a lash line), open in a deep shade (the lid and
// the skin round the eye dark, the white dim), open with an iris hardly darker than a dim white
// (a pale iris in a soft photo: the iris search sees none), open behind an orange glass (the skin
// round the eye dark, the white and a faint iris far redder than the cheeks), closed (lid skin
// with a lash line across), closed in a deep shade (the skin round the eye and the lid at half
// their light, the lid a little pinker than the cheeks, a dark lash line across), or behind a
// dark lens of glasses reaching over lid and cheek (flat, or a tint through which a faint eye
// shows).
inline std::unique_ptr<Gdiplus::Bitmap> FacePhoto(Eyes kind) {
  auto photo = MakeBitmap(kFaceWidth, kFaceHeight, kFaceSkin);
  PackedPixels p;
  ReadPixels(photo.get(), p);
  auto put = [&](int x, int y, const Px& c) {
    for (int k = 0; k < 4; ++k) p.At(x, y)[k] = static_cast<BYTE>(c[k]);
  };
  for (const auto& eye : kFaceEyes) {
    const int cx = eye[2].x, cy = 90;
    for (int y = 0; y < kFaceHeight; ++y)
      for (int x = eye[0].x - 15; x <= eye[4].x + 15; ++x) {
        const double upper = x < eye[0].x || x > eye[4].x ? 1e9 : LidAt(eye, {0, 7, 6, 5, 4}, x);
        const double lower = x < eye[0].x || x > eye[4].x ? -1e9 : LidAt(eye, {0, 1, 2, 3, 4}, x);
        const bool iris = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9 * 9;
        const bool lens = (x - cx) * (x - cx) / (45.0 * 45.0) + (y - cy) * (y - cy) / (28.0 * 28.0) <= 1.0;
        switch (kind) {
          case Eyes::Open:
          case Eyes::Shaded:
            if (kind == Eyes::Shaded && std::abs(y - cy) <= 25) put(x, y, {40, 50, 70, 255});
            if (y >= upper - 3 && y < upper) put(x, y, kFaceLashes);
            if (y >= upper && y < lower) put(x, y, iris ? Px{20, 25, 35, 255} : kind == Eyes::Open ? kFaceWhite : Px{130, 130, 130, 255});
            break;
          case Eyes::PaleIrises:
            if (y >= upper - 3 && y < upper) put(x, y, kFaceLashes);
            if (y >= upper && y < lower) put(x, y, iris ? Px{180, 178, 172, 255} : Px{200, 200, 200, 255});
            break;
          case Eyes::WarmGlasses:
            if (std::abs(y - cy) <= 25) put(x, y, {60, 75, 100, 255});
            if (y >= upper - 3 && y < upper) put(x, y, kFaceLashes);
            if (y >= upper && y < lower) put(x, y, iris ? Px{40, 80, 150, 255} : Px{40, 90, 170, 255});
            break;
          case Eyes::Closed:
            if (y >= upper && y < lower && std::abs(y - 92) < 1) put(x, y, {70, 85, 110, 255});
            break;
          case Eyes::ShadedClosed:
            if (std::abs(y - cy) <= 25) put(x, y, {60, 75, 100, 255});
            if (y >= upper && y < lower) put(x, y, std::abs(y - 92) < 1 ? Px{25, 28, 35, 255} : Px{62, 76, 106, 255});
            break;
          case Eyes::DarkGlasses:
          case Eyes::TintedGlasses:
            if (lens) put(x, y, kind == Eyes::TintedGlasses && y >= upper && y < lower ? Px{40, 38, 45, 255} : Px{30, 28, 34, 255});
            if (lens && kind == Eyes::TintedGlasses && iris && y >= upper && y < lower) put(x, y, {26, 24, 30, 255});
            break;
        }
      }
  }
  WritePixels(photo.get(), p);
  return photo;
}


}  // namespace two_eyes
