// Lenses placed on the irises a photo shows: the default face with eyes painted in, looking aside.
#include "kalyra/renderer/LensPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Region.h"

namespace {

// White between the lids, a dark iris of the radius given `aside` pixels towards the nose from
// the middle of each eye; the grey photo of the default face at twice its size.
std::unique_ptr<Gdiplus::Bitmap> PhotoWithEyes(const ControlPointSet& cp, int aside, int radius, POINT iris[2]) {
  auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
  PackedPixels p;
  ReadPixels(photo.get(), p);
  const int noseX = (cp[control::kLeftEye].x + cp[control::kRightEye + 4].x) / 2;
  for (int which = 0; which < 2; ++which) {
    const POINT* eye = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
    const int middle = (eye[0].x + eye[4].x) / 2;
    iris[which] = POINT{middle + (noseX > middle ? aside : -aside), (eye[2].y + eye[6].y) / 2};
    std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(eye, 8));
    const std::vector<uint8_t> in = RegionInsideMask(curve.get(), 0, 0, p.width, p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        if (!in[static_cast<size_t>(y) * p.width + x]) continue;
        const int dx = x - iris[which].x, dy = y - iris[which].y;
        BYTE* q = p.At(x, y);
        q[0] = q[1] = q[2] = dx * dx + dy * dy <= radius * radius ? 50 : 225;
      }
  }
  WritePixels(photo.get(), p);
  return photo;
}

}  // namespace

TEST(LensPlacement, ALensOnAnIrisTowardsTheCornerIsCutByTheEyesOwnOpeningAlone) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  POINT iris[2];
  auto photo = PhotoWithEyes(cp, eyeWidth / 4, eyeWidth / 5, iris);
  auto lens = MakeBitmap(64, 64, Px{200, 100, 30, 255});
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    const LensEye eye = LensEyeOf(cp, which);
    const LensFit fit = LensOnIris(photo.get(), eye, kNewPhotoLensOffset[which], 100);
    ASSERT_TRUE(fit.onIris);
    std::unique_ptr<Gdiplus::Bitmap> slot(DrawLensOnEye(lens.get(), photo.get(), eye, kNewPhotoLensOffset[which], 100));
    ASSERT_NE(slot, nullptr);
    // Every template pixel well inside both the lens disc and the eye's opening keeps the lens
    // whole; the template's own opening, drawn round the eye's middle, would cut it.
    std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(eye.points, 8));
    const std::vector<uint8_t> opening = RegionInsideMask(curve.get(), 0, 0, 800, 1000);
    auto deepInOpening = [&](double x, double y) {
      for (double dy : {-2.0, 0.0, 2.0})
        for (double dx : {-2.0, 0.0, 2.0})
          if (!opening[static_cast<size_t>(std::lround(y + dy)) * 800 + std::lround(x + dx)]) return false;
      return true;
    };
    int checked = 0, whole = 0;
    for (int j = 0; j < kEyeTemplateHeight; ++j)
      for (int i = 0; i < kEyeTemplateWidth; ++i) {
        const double u = (i + 0.5 - fit.place.centre.x) / (fit.radiusX - 1.0);
        const double v = (j + 0.5 - fit.place.centre.y) / (fit.radiusY - 1.0);
        if (u * u + v * v > 1.0) continue;
        if (!deepInOpening(eye.box.x + (i + 0.5) * eye.box.unitX, eye.box.y + (j + 0.5) * eye.box.unitY)) continue;
        ++checked;
        whole += PixelAt(slot.get(), i, j)[3] == 255;
      }
    EXPECT_GT(checked, 40);
    EXPECT_EQ(whole, checked);
  }
}
