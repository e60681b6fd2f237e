// Lenses placed on the irises a photo shows: the default face with eyes painted in, looking aside.
#include "kalyra/renderer/LensPlacement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LashLine.h"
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
      const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, gaze, eyeWidth / 5, radius);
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

// A lens goes on an iris only where the photo shows one with confidence: a clear disc off the
// eye's corners, inside its opening, while the other eye shows a disc too. Anything less (a
// hidden or faint disc, dark glasses, eyes at a corner, bare skin, lowered lids, a photo without
// eyes) keeps the template's lens, drawn as the template draws it.
TEST(LensPlacement, ALensGoesOnAnIrisOnlyWhereOneIsSeenWithConfidence) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  auto lens = MakeBitmap(64, 64, Px{200, 100, 30, 255});
  const Px skin{140, 150, 170, 255};
  // An iris's grey on the white's 225: 50 is clear, 165 faint, 200 too faint to be seen; no eye
  // at all where the points lie: skin.
  constexpr int kClear = 50, kFaint = 165, kUnseen = 200, kSkin = -1;
  // The skin's hue as bright as the white: a closed lid where the white would be.
  const Px kLidAsWhite{205, 218, 247, 255};
  struct Case {
    const char* what;
    bool eyes, darkGlasses;
    std::array<int, 2> irisGrey;
    std::array<bool, 2> lens;  // on the iris found, else at the template place
    Gaze gaze = Gaze::TowardsNose;
    int asidePercent = 20;  // of the eye's width, from its middle
    int raisedPercent = 0;  // the eyes' points located this share of the eye's width above them
    bool lidSkin = false;   // the whites in the lid's colour, as bright
  } cases[] = {
      {"open eyes", true, false, {kClear, kClear}, {true, true}},
      {"the eyes behind dark glasses", true, true, {kClear, kClear}, {false, false}},
      {"a photo without eyes", false, false, {kClear, kClear}, {false, false}},
      {"a faint iris beside an open eye", true, false, {kClear, kFaint}, {true, false}},
      {"a faint disc beside a closed lid", true, false, {kUnseen, kFaint}, {false, false}, Gaze::TowardsNose, 20, 0,
       true},
      {"a pale iris beside a hidden one between open lids", true, false, {kUnseen, kFaint}, {false, false}},
      {"irises turned far aside", true, false, {kClear, kClear}, {false, false}, Gaze::ImageLeft, 32},
      {"faint discs by the corners", true, false, {kFaint, kFaint}, {false, false}, Gaze::ImageLeft, 32},
      {"bare skin beside an open eye", true, false, {kSkin, kClear}, {false, false}},
      {"both eyes looking down", true, false, {kClear, kClear}, {false, true}, Gaze::TowardsNose, 20, 10},
      {"a dark disc low beside a faint one: lowered lids", true, false, {kClear, kFaint}, {false, false},
       Gaze::TowardsNose, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto photo = MakeBitmap(800, 1000, skin);
    if (c.eyes) {
      PaintEyes(photo.get(), cp, c.gaze, eyeWidth * c.asidePercent / 100, eyeWidth / 5);
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(photo.get(), p));
      for (int which = 0; which < 2; ++which) {
        const POINT* e = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
        for (int y = e[6].y - eyeWidth / 2; y <= e[2].y + eyeWidth / 2; ++y)
          for (int x = e[0].x - eyeWidth / 2; x <= e[4].x + eyeWidth / 2; ++x) {
            BYTE* q = p.At(x, y);
            if (c.irisGrey[which] == kSkin) {
              for (int k = 0; k < 3; ++k) q[k] = static_cast<BYTE>(skin[k]);
            } else if (q[0] == kClear && q[1] == kClear && q[2] == kClear) {
              q[0] = q[1] = q[2] = static_cast<BYTE>(c.irisGrey[which]);
            } else if (c.lidSkin && q[0] == 225 && q[1] == 225 && q[2] == 225) {
              for (int k = 0; k < 3; ++k) q[k] = static_cast<BYTE>(kLidAsWhite[k]);
            }
          }
      }
      ASSERT_TRUE(WritePixels(photo.get(), p));
    }
    if (c.darkGlasses) {
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(photo.get(), p));
      for (size_t i = 0; i < p.Count() * 4; ++i)
        if (i % 4 != 3) p.bytes[i] = static_cast<BYTE>(30 + (p.bytes[i] - 50) * 6 / 100);
      ASSERT_TRUE(WritePixels(photo.get(), p));
    }
    ControlPointSet located = cp;
    for (int first : {control::kLeftEye, control::kRightEye})
      for (int k = 0; k < control::kGroupPointCount; ++k) located[first + k].y -= eyeWidth * c.raisedPercent / 100;
    for (int which = 0; which < 2; ++which) {
      const LensEye eye = LensEyeOf(located, which);
      // The grey levels make the irises what the cases say they are.
      const IrisDisc seen = FindIrisInPhoto(photo.get(), eye.points, eye.eyeDistance);
      if (c.eyes && !c.darkGlasses) {
        ASSERT_EQ(seen.found && seen.faint, c.irisGrey[which] == kFaint) << which;
        ASSERT_EQ(seen.hidden, c.irisGrey[which] == kUnseen) << which;
        ASSERT_EQ(seen.found, c.irisGrey[which] == kClear || c.irisGrey[which] == kFaint) << which;
      }
      std::unique_ptr<Gdiplus::Bitmap> slot(
          DrawLensOnEye(lens.get(), photo.get(), eye, kNewPhotoLensOffset[which], 100));
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(LensOnIris(photo.get(), eye, kNewPhotoLensOffset[which], 100).onIris, c.lens[which]) << which;
      if (!c.lens[which]) {
        // The template's lens, as the template draws it.
        std::unique_ptr<Gdiplus::Bitmap> plain(
            DrawLensSlot(lens.get(), LensRadius(100), LensPlaceFor(which, kNewPhotoLensOffset[which])));
        EXPECT_EQ(AllPixels(slot.get()), AllPixels(plain.get())) << which;
      }
    }
  }
}

// A lid hanging lower than its points (by 0.07 of the eye's width) over an eye half as open as
// the default face's: the lashes cover the top of the opening the points give, and the lens
// stays below the lash line the photo shows. So it does where the upper lid's points lie high
// over the eye (a fold or the brow's shade taken for the lid), out of the reach of a search
// round them: the iris tells where the lash line is (the lid's curve, arched more than the eye's
// there, puts it within a row or two of the lashes' lower edge over the iris).
TEST(LensPlacement, ALensStaysBelowTheLashLineThePhotoShows) {
  const struct {
    const char* what;
    bool halfOpen;
    int raisedPercent;  // the upper lid's points located this share of the eye's width above it
    int spareRows;      // lens pixels allowed this near the lashes' lower edge
    int lashGrey = 30;
  } cases[] = {
      {"a lid hanging below its points", true, 0, 2},
      {"the upper lid's points located high", false, 30, 3},
      // Over the iris the photo darkens below them: read across the whole eye, their line lies too high.
      {"grey lashes hanging over an iris darker than they are", true, 0, 2, 90},
  };
  const FaceModel face = DefaultFaceModel(2.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlPointSet cp = face.controlPoints;
    for (int first : {control::kLeftEye, control::kRightEye}) {
      POINT* e = &cp[first];
      const int middle = (e[0].y + e[4].y) / 2;
      if (c.halfOpen)
        for (int k : {1, 2, 3, 5, 6, 7}) e[k].y = middle + (e[k].y - middle) / 2;
    }
    const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
    const int radius = eyeWidth / 5;
    auto lens = MakeBitmap(64, 64, Px{200, 100, 30, 255});
    auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
    const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, Gaze::TowardsNose, 0, radius);
    // The lashes: from just above the upper lid (straight between its points) to 0.07 eye widths
    // below it.
    const int band = eyeWidth * 7 / 100;
    auto lashes = [&](int which, int x, int y) {
      const UpperLid lid = UpperLidOf(&cp[which == 0 ? control::kLeftEye : control::kRightEye], 8);
      if (x < lid.p[0].x || x > lid.p[4].x) return false;
      const double top = lid.At(x);
      return y >= top - 2 && y < top + band;
    };
    {
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(photo.get(), p));
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          if (lashes(0, x, y) || lashes(1, x, y)) {
            BYTE* q = p.At(x, y);
            q[0] = q[1] = static_cast<BYTE>(c.lashGrey), q[2] = static_cast<BYTE>(c.lashGrey + 5);
          }
      ASSERT_TRUE(WritePixels(photo.get(), p));
    }
    ControlPointSet located = cp;
    for (int first : {control::kLeftEye, control::kRightEye})
      for (int k : {5, 6, 7}) located[first + k].y -= eyeWidth * c.raisedPercent / 100;
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(which);
      const LensEye eye = LensEyeOf(located, which);
      std::unique_ptr<Gdiplus::Bitmap> slot(DrawLensOnEye(lens.get(), photo.get(), eye, kNewPhotoLensOffset[which], 100));
      ASSERT_NE(slot, nullptr);
      EXPECT_GE(LensAlphaAt(slot.get(), eye.box, iris[which].x, iris[which].y + radius / 3), 200);
      // Over the lashes, short of their lower edge by a template unit (a template pixel straddles it).
      int onLashes = 0;
      for (int y = iris[which].y - 2 * radius; y < iris[which].y; ++y)
        for (int x = iris[which].x - 2 * radius; x <= iris[which].x + 2 * radius; ++x)
          onLashes += lashes(which, x, y) && lashes(which, x, y + c.spareRows) && LensAlphaAt(slot.get(), eye.box, x, y) > 0;
      EXPECT_EQ(onLashes, 0);
    }
  }
}

// Both eyes look to the image's left, one with a paler iris and the shade of its lashes filling
// its far corner: alone, that corner is its darkest round shape. The lens never goes on the
// corner: the clear eye's lens sits on its iris, the pale eye's keeps the template's place.
TEST(LensPlacement, ADarkCornerIsNoIrisWhereTheOtherEyeLooksAside) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  const int radius = eyeWidth / 5;
  for (int shaded = 0; shaded < 2; ++shaded) {
    SCOPED_TRACE(shaded);
    auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
    const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, Gaze::ImageLeft, eyeWidth / 5, radius);
    const POINT* e = &cp[shaded == 0 ? control::kLeftEye : control::kRightEye];
    {
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(photo.get(), p));
      for (int y = e[6].y - radius; y <= e[2].y + radius; ++y)
        for (int x = e[0].x; x <= e[4].x; ++x) {
          BYTE* q = p.At(x, y);
          if (q[0] == 50) q[0] = q[1] = q[2] = 115;
          if (q[0] == 225 && x > e[4].x - eyeWidth / 5) q[0] = q[1] = q[2] = 70;
        }
      ASSERT_TRUE(WritePixels(photo.get(), p));
    }
    ASSERT_GT(std::fabs(FindIrisInPhoto(photo.get(), e, EyeDistance(&cp[control::kLeftEye], &cp[control::kRightEye])).x -
                        iris[shaded].x),
              radius)
        << "the corner is the eye's darkest disc alone";
    for (int which = 0; which < 2; ++which) {
      const LensFit fit = LensOnIris(photo.get(), LensEyeOf(cp, which), kNewPhotoLensOffset[which], 100);
      // The pale iris may be too faint to be seen with confidence: that lens then keeps its
      // template place.
      if (which == shaded && !fit.onIris) continue;
      ASSERT_TRUE(fit.onIris) << which;
      EXPECT_LT(std::hypot(fit.iris.x - iris[which].x, fit.iris.y - iris[which].y), radius / 3.0) << which;
    }
  }
}

// Both eyes look a little to the image's right with pale irises. The image's left eye has a deep
// shade in its outer corner: its darkest disc there, cut by the corner so that its rim shows on
// one side only, outscores the other eye's iris. The other eye shows a fainter shade between its
// corner and its iris, where the first eye's shade would have it look. The eyes disagree, and the
// eye whose disc ends at its corner is the one searched again, so both lenses sit on the irises.
TEST(LensPlacement, ADiscEndingAtTheCornerGivesWayToTheOtherEyesIris) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const POINT* left = &cp[control::kLeftEye];
  const POINT* right = &cp[control::kRightEye];
  const int eyeWidth = left[4].x - left[0].x;
  const int radius = eyeWidth / 6;
  const double distance = EyeDistance(left, right);
  auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
  const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, Gaze::ImageRight, eyeWidth / 18, radius);
  const POINT corner{left[0].x + eyeWidth * 8 / 100, (left[2].y + left[6].y) / 2};
  const POINT lidShade{right[0].x + (right[4].x - right[0].x) * 3 / 10, (right[2].y + right[6].y) / 2};
  {
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(photo.get(), p));
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        BYTE* q = p.At(x, y);
        if (q[0] == 50) q[0] = q[1] = q[2] = 120;
        if (q[0] == 225 && std::hypot(x - corner.x, y - corner.y) <= radius) q[0] = q[1] = q[2] = 5;
        if (q[0] == 225 && std::hypot(x - lidShade.x, y - lidShade.y) <= eyeWidth * 2 / 15) q[0] = q[1] = q[2] = 120;
      }
    ASSERT_TRUE(WritePixels(photo.get(), p));
  }
  const IrisDisc alone[2] = {FindIrisInPhoto(photo.get(), left, distance), FindIrisInPhoto(photo.get(), right, distance)};
  ASSERT_TRUE(alone[0].found && alone[1].found);
  ASSERT_LT(std::fabs(alone[0].x - corner.x), radius) << "the corner's shade is the first eye's darkest disc";
  ASSERT_TRUE(alone[0].oneSided);
  ASSERT_FALSE(alone[1].oneSided);
  ASSERT_GT(alone[0].score, alone[1].score) << "and outscores the other eye's iris";
  const std::array<IrisDisc, 2> pair = FindIrisPair(photo.get(), left, right, distance);
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    ASSERT_TRUE(pair[which].found);
    EXPECT_LT(std::hypot(pair[which].x - iris[which].x, pair[which].y - iris[which].y), radius / 3.0);
  }
}

// Both eyes' corners on the image's left lie in a deep shade, a disc darker than the iris: alone it
// is each eye's darkest round shape, and both lie as far across their eyes, so the eyes agree on
// it. The lens sits on the iris between the corners, not on the shade, and the eye makeup, which
// reads both irises together, finds the same irises.
TEST(LensPlacement, ADarkDiscAtTheCornerGivesWayToTheIris) {
  const FaceModel face = DefaultFaceModel(2.0);
  const ControlPointSet& cp = face.controlPoints;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  const int radius = eyeWidth / 5;
  const double distance = EyeDistance(&cp[control::kLeftEye], &cp[control::kRightEye]);
  auto lens = MakeBitmap(64, 64, Px{200, 100, 30, 255});
  auto photo = MakeBitmap(800, 1000, Px{140, 150, 170, 255});
  const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, Gaze::TowardsNose, 0, radius);
  std::array<POINT, 2> shade{};
  {
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(photo.get(), p));
    for (int which = 0; which < 2; ++which) {
      const POINT* e = &cp[which == 0 ? control::kLeftEye : control::kRightEye];
      shade[which] = POINT{e[0].x + radius / 2, (e[2].y + e[6].y) / 2};
      for (int y = shade[which].y - radius; y <= shade[which].y + radius; ++y)
        for (int x = shade[which].x - radius; x <= shade[which].x + radius; ++x)
          if (BYTE* q = p.At(x, y); q[0] == 225 && std::hypot(x - shade[which].x, y - shade[which].y) <= radius)
            q[0] = q[1] = q[2] = 15;
    }
    ASSERT_TRUE(WritePixels(photo.get(), p));
  }
  const std::array<IrisDisc, 2> pair =
      FindIrisPair(photo.get(), &cp[control::kLeftEye], &cp[control::kRightEye], distance);
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    ASSERT_TRUE(pair[which].found);
    EXPECT_LT(std::hypot(pair[which].x - iris[which].x, pair[which].y - iris[which].y), radius / 3.0);
    const LensEye eye = LensEyeOf(cp, which);
    const IrisDisc darkest = FindIrisInPhoto(photo.get(), eye.points, distance);
    ASSERT_TRUE(darkest.found);
    ASSERT_LT(std::fabs(darkest.x - shade[which].x), radius) << "the shade is the darkest disc alone";
    const LensFit fit = LensOnIris(photo.get(), eye, kNewPhotoLensOffset[which], 100);
    ASSERT_TRUE(fit.onIris);
    EXPECT_LT(std::hypot(fit.iris.x - iris[which].x, fit.iris.y - iris[which].y), radius / 3.0);
    std::unique_ptr<Gdiplus::Bitmap> slot(DrawLensOnEye(lens.get(), photo.get(), eye, kNewPhotoLensOffset[which], 100));
    ASSERT_NE(slot, nullptr);
    EXPECT_GE(LensAlphaAt(slot.get(), eye.box, iris[which].x, iris[which].y), 250);
    EXPECT_EQ(LensAlphaAt(slot.get(), eye.box, shade[which].x, shade[which].y), 0);
  }
}
