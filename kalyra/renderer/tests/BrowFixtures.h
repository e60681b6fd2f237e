// Two brows placed on a face model and painted dark on a photo of even skin, for the brow tests of
// the renderer and of the left bar.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

constexpr int kRightBrowLandmark = 28, kLeftBrowLandmark = 36;
constexpr int kLeftBrowControl = 25, kRightBrowControl = 33;

// The brows' photo: 200 x 120, skin (200, 170, 150), brows (50, 40, 30).
constexpr int kBrowPhotoWidth = 200, kBrowPhotoHeight = 120;
constexpr Px kBrowPhotoSkin{150, 170, 200, 255};
constexpr Px kBrowPhotoDark{30, 40, 50, 255};

// A brow 40 wide and 12 high from (x, y - 1), ordered as the landmark model orders both brows:
// point 0 at its right end, 1 to 3 along the top leftwards, 4 at its left end, 5 to 7 back along
// the bottom.
inline std::array<POINT, 8> BrowAt(int x, int y) {
  return {POINT{x + 40, y + 6}, {x + 30, y}, {x + 20, y - 1}, {x + 10, y}, {x, y + 6},
          {x + 10, y + 10},      {x + 20, y + 11}, {x + 30, y + 10}};
}

// Both brows' landmarks and control points: the left brow from (leftX, leftY), the right one from
// (rightX, rightY).
inline void PlaceBrows(LandmarkSet& landmarks, ControlPointSet& controlPoints, int leftX, int leftY, int rightX,
                       int rightY) {
  const auto right = BrowAt(rightX, rightY), left = BrowAt(leftX, leftY);
  for (int i = 0; i < 8; ++i) {
    landmarks[kRightBrowLandmark + i] = right[i];
    landmarks[kLeftBrowLandmark + i] = left[i];
    controlPoints[kRightBrowControl + i] = right[i];
    controlPoints[kLeftBrowControl + i] = left[i];
  }
}

// The brows' photo with each brow's box (of its landmarks) painted dark.
inline std::unique_ptr<Gdiplus::Bitmap> PhotoWithBrows(const LandmarkSet& landmarks) {
  std::unique_ptr<Gdiplus::Bitmap> photo = MakeBitmap(kBrowPhotoWidth, kBrowPhotoHeight, kBrowPhotoSkin);
  PackedPixels p;
  ReadPixels(photo.get(), p);
  for (int first : {kRightBrowLandmark, kLeftBrowLandmark}) {
    const POINT* b = &landmarks[first];
    for (int y = b[2].y; y <= b[6].y; ++y)
      for (int x = b[4].x; x <= b[0].x; ++x)
        if (x >= 0 && y >= 0 && x < kBrowPhotoWidth && y < kBrowPhotoHeight)
          for (int c = 0; c < 4; ++c) p.At(x, y)[c] = static_cast<BYTE>(kBrowPhotoDark[c]);
  }
  WritePixels(photo.get(), p);
  return photo;
}

// The pixel's colour channels within 2 of the expected ones.
inline void ExpectColour(const Px& p, const Px& bgr) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], bgr[c], 2) << "channel " << c;
}
