// Lenses placed on the irises a photo shows: the default face with eyes painted in, looking aside.
#include "kalyra/renderer/LensPlacement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/PaintedEyes.h"

// The slot's alpha at a photo pixel (the template pixel the slot is stretched over it with).
int LensAlphaAt(Gdiplus::Bitmap* slot, const LensBox& box, int x, int y) {
  const int i = static_cast<int>((x + 0.5 - box.x) / box.unitX), j = static_cast<int>((y + 0.5 - box.y) / box.unitY);
  if (i < 0 || j < 0 || i >= kEyeTemplateWidth || j >= kEyeTemplateHeight) return 0;
  return PixelAt(slot, i, j)[3];
}

TEST(LensPlacement, ALensCoversAnIrisTurnedAsideAndLeavesTheWhite) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  const int radius = eyeWidth / 5;
  auto lens = MakeBitmap(64, 64, Px{200, 100, 30, 255});
  // Irises towards the nose, and both to one side: one towards the nose, the
  // other a temple.
  for (Gaze gaze : {Gaze::TowardsNose, Gaze::ImageLeft, Gaze::ImageRight}) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(testing::Message() << "gaze " << static_cast<int>(gaze) << ", eye " << which);
      auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
      const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, gaze, eyeWidth / 4, radius);
      const LensEye eye = LensEyeOf(cp, which);
      ASSERT_TRUE(LensOnIris(photo.get(), eye, kNewPhotoLensOffset[which], 100).onIris);
      // Across the iris's middle the lens is whole: the template's opening,
      // drawn round the eye's middle, would cut its side towards the corner.
      std::unique_ptr<Gdiplus::Bitmap> slot(
          DrawLensOnEye(lens.get(), photo.get(), eye, kNewPhotoLensOffset[which], 100));
      ASSERT_NE(slot, nullptr);
      for (int dx : {-radius / 2, 0, radius / 2})
        EXPECT_GE(LensAlphaAt(slot.get(), eye.box, iris[which].x + dx, iris[which].y), 250) << dx;
      // A lens half as large again as the iris reaches over the white of the
      // eye beside it, but leaves it white.
      std::unique_ptr<Gdiplus::Bitmap> large(
          DrawLensOnEye(lens.get(), photo.get(), eye, kNewPhotoLensOffset[which], 160));
      ASSERT_NE(large, nullptr);
      int onIris = 0, onWhite = 0;
      for (int y = iris[which].y - 2 * radius; y <= iris[which].y + 2 * radius; ++y)
        for (int x = iris[which].x - 2 * radius; x <= iris[which].x + 2 * radius; ++x) {
          const double d = std::hypot(x - iris[which].x, y - iris[which].y);
          const int alpha = LensAlphaAt(large.get(), eye.box, x, y);
          if (d < radius - 3 && std::abs(y - iris[which].y) < 3) onIris += alpha >= 250;
          if (d > radius + 3 && alpha > 0) ++onWhite;
        }
      EXPECT_GT(onIris, 20);
      EXPECT_EQ(onWhite, 0);
    }
  }
}

// An eye whose iris the photo hides gets no lens; a photo the finder sees no eye in at all keeps
// the lens at its template place.
TEST(LensPlacement, NoLensWhereTheIrisIsHidden) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  auto lens = MakeBitmap(64, 64, Px{200, 100, 30, 255});
  struct Case {
    const char* what;
    bool eyes, darkGlasses, lens;
  } cases[] = {
      {"open eyes", true, false, true},
      {"the eyes behind dark glasses", true, true, false},
      {"a photo without eyes", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
    if (c.eyes) PaintEyes(photo.get(), cp, Gaze::TowardsNose, eyeWidth / 5, eyeWidth / 5);
    if (c.darkGlasses) {
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(photo.get(), p));
      for (size_t i = 0; i < p.Count() * 4; ++i)
        if (i % 4 != 3) p.bytes[i] = static_cast<BYTE>(30 + (p.bytes[i] - 50) * 6 / 100);
      ASSERT_TRUE(WritePixels(photo.get(), p));
    }
    for (int which = 0; which < 2; ++which) {
      std::unique_ptr<Gdiplus::Bitmap> slot(
          DrawLensOnEye(lens.get(), photo.get(), LensEyeOf(cp, which), kNewPhotoLensOffset[which], 100));
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(CountAlpha(slot.get()) > 0, c.lens) << which;
    }
  }
}
