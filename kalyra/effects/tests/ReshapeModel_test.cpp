#include "kalyra/effects/ReshapeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

using imaging_test::Pixels;
using imaging_test::PixelsOf;
using imaging_test::ToBitmap;
using reshape::WarpStrokeArgs;
using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// Records what the model asks of the engine. Its picture is the start picture with the first
// pixel's four bytes holding (as one number) the start value plus the summed lengths |dx| + |dy|
// of the strokes since the start, so a test can tell which snapshot and which strokes made it.
class RecordingWarp : public ReshapeWarp {
 public:
  struct Run {
    imaging_test::Pixels start;
    LiquifyBrush brush;
    std::vector<WarpStrokeArgs> strokes;
  };
  std::vector<Run> runs;

  void Start(int width, int height, const std::uint8_t* pixels) override {
    runs.push_back({imaging_test::Pixels(pixels, pixels + static_cast<size_t>(width) * height * 4), {}, {}});
    out_ = runs.back().start;
  }
  void SetBrush(const LiquifyBrush& brush) override { runs.back().brush = brush; }
  void Stroke(int toX, int toY, int fromX, int fromY) override {
    runs.back().strokes.push_back({fromX, fromY, toX, toY});
    SetStamp(out_, Stamp(out_) + static_cast<std::uint32_t>(std::abs(toX - fromX) + std::abs(toY - fromY)));
  }
  const std::uint8_t* Pixels() const override { return out_.empty() ? nullptr : out_.data(); }

  static std::uint32_t Stamp(const imaging_test::Pixels& p) {
    std::uint32_t v;
    std::memcpy(&v, p.data(), 4);
    return v;
  }
  static void SetStamp(imaging_test::Pixels& p, std::uint32_t v) { std::memcpy(p.data(), &v, 4); }

 private:
  imaging_test::Pixels out_;
};

// Every point of the face model apart, so that a wrong index or group shows.
struct SyntheticFace {
  LandmarkSet landmarks{};
  ControlPointSet controls{};
  SyntheticFace() {
    for (int i = 0; i < kLandmarkCount; ++i) landmarks[i] = {100 + 7 * i, 51 + 5 * i};
    for (int i = 0; i < kControlPointCount; ++i) controls[i] = {401 + 11 * i, 300 + 3 * i};
  }
  // By absolute index: face outline 0..27, brows 28 (image's right) and 36 (image's left), nose
  // 60..72; control points: eyes 9 and 17, mouth 48.
  POINT L(int i) const { return landmarks[i]; }
  POINT C(int i) const { return controls[i]; }
};

POINT At(POINT p, int dx, int dy) { return {p.x + dx, p.y + dy}; }
WarpStrokeArgs Drag(POINT from, POINT to) { return {from.x, from.y, to.x, to.y}; }
int Mid(int a, int b) { return (a + b) / 2; }

class ReshapeModelTest : public ::testing::Test {
 protected:
  static constexpr int kW = 8, kH = 6;
  void SetUp() override {
    photo_ = ToBitmap(imaging_test::MakePicture(kW, kH, 7, imaging_test::AlphaKind::Opaque), kW, kH);
    ASSERT_TRUE(model_.Open(photo_.get()));
  }
  void Release(int slider, int position) { model_.ReleaseSlider(slider, position, face_.landmarks, face_.controls); }
  std::uint32_t WorkStamp() const { return RecordingWarp::Stamp(PixelsOf(model_.Work())); }
  std::uint32_t BaseStamp() const { return RecordingWarp::Stamp(PixelsOf(model_.Base())); }
  std::uint32_t PhotoStamp() const { return RecordingWarp::Stamp(PixelsOf(photo_.get())); }

  SyntheticFace face_;
  RecordingWarp warp_;
  ReshapeModel model_{warp_};
  Bmp photo_;
};

TEST_F(ReshapeModelTest, StrokesPerSliderAndSign) {
  const SyntheticFace& f = face_;
  const POINT leftEye{Mid(f.C(9).x, f.C(13).x), f.C(9).y}, rightEye{Mid(f.C(17).x, f.C(21).x), f.C(21).y};
  const POINT lipTop{Mid(f.C(49).x, f.C(51).x), f.C(49).y}, lipBottom = f.C(54);
  auto brows = [&](int p) {
    std::vector<WarpStrokeArgs> s;
    for (int b : {36, 28}) {
      const int y = Mid(f.L(b + 4).y, f.L(b).y);
      s.push_back(Drag({f.L(b + 4).x + 5 * p, y}, {f.L(b + 4).x, y}));
      s.push_back(Drag({f.L(b).x - 5 * p, y}, {f.L(b).x, y}));
    }
    return s;
  };
  const POINT forehead[] = {f.L(25), f.L(26), f.L(27), {Mid(f.L(27).x, f.L(26).x), Mid(f.L(27).y, f.L(26).y)},
                            {Mid(f.L(25).x, f.L(26).x), Mid(f.L(25).y, f.L(26).y)}};
  auto jaw = [&](int dy0, int dy1) {
    std::vector<WarpStrokeArgs> s;
    for (int i : {12, 10, 8, 16, 14}) s.push_back(Drag(At(f.L(i), 0, dy0), At(f.L(i), 0, dy1)));
    return s;
  };
  const struct {
    int slider, position, radius;
    std::vector<WarpStrokeArgs> strokes;
  } cases[] = {
      // Eyes: positive spreads from the centre, negative gathers to it; left eye first.
      {0, 2, 15, {Drag(leftEye, At(leftEye, 8, 0)), Drag(leftEye, At(leftEye, -8, 0)),
                  Drag(rightEye, At(rightEye, 8, 0)), Drag(rightEye, At(rightEye, -8, 0))}},
      {0, -3, 15, {Drag(At(leftEye, -12, 0), leftEye), Drag(At(leftEye, 12, 0), leftEye),
                   Drag(At(rightEye, -12, 0), rightEye), Drag(At(rightEye, 12, 0), rightEye)}},
      {1, 2, 35, {Drag(leftEye, At(leftEye, 0, 8)), Drag(leftEye, At(leftEye, 0, -8)),
                  Drag(rightEye, At(rightEye, 0, 8)), Drag(rightEye, At(rightEye, 0, -8))}},
      {1, -3, 35, {Drag(At(leftEye, 0, -12), leftEye), Drag(At(leftEye, 0, 12), leftEye),
                   Drag(At(rightEye, 0, -12), rightEye), Drag(At(rightEye, 0, 12), rightEye)}},
      {2, 2, 35, {Drag(At(f.L(64), 10, 0), f.L(64)), Drag(At(f.L(68), -10, 0), f.L(68))}},
      {2, -3, 35, {Drag(At(f.L(64), -15, 0), f.L(64)), Drag(At(f.L(68), 15, 0), f.L(68))}},
      {3, 2, 35, {Drag(At(f.L(65), 0, -6), f.L(65)), Drag(At(f.L(66), 0, -6), f.L(66)),
                  Drag(At(f.L(67), 0, -6), f.L(67))}},
      {3, -3, 35, {Drag(At(f.L(65), 0, 9), f.L(65)), Drag(At(f.L(66), 0, 9), f.L(66)),
                   Drag(At(f.L(67), 0, 9), f.L(67))}},
      {4, 2, 15, brows(2)},
      {4, -3, 15, brows(-3)},
      {5, 2, 35, {Drag(At(f.C(48), 10, 0), f.C(48)), Drag(At(f.C(52), -10, 0), f.C(52))}},
      {5, -3, 35, {Drag(At(f.C(48), -15, 0), f.C(48)), Drag(At(f.C(52), 15, 0), f.C(52))}},
      // Lips: both signs move the top lip's content down and the bottom's up.
      {6, 2, 35, {Drag(lipTop, At(lipTop, 0, 10)), Drag(lipBottom, At(lipBottom, 0, -10))}},
      {6, -3, 35, {Drag(At(lipTop, 0, -15), lipTop), Drag(At(lipBottom, 0, 15), lipBottom)}},
      {7, 2, 35, {Drag(At(f.L(3), 8, 0), At(f.L(3), -8, 0)), Drag(At(f.L(5), 8, 0), At(f.L(5), -8, 0)),
                  Drag(At(f.L(7), 8, 0), At(f.L(7), -8, 0)), Drag(At(f.L(16), -8, 0), At(f.L(16), 8, 0)),
                  Drag(At(f.L(18), -8, 0), At(f.L(18), 8, 0)), Drag(At(f.L(20), -8, 0), At(f.L(20), 8, 0))}},
      {7, -3, 35, {Drag(At(f.L(3), -12, 0), At(f.L(3), 12, 0)), Drag(At(f.L(5), -12, 0), At(f.L(5), 12, 0)),
                   Drag(At(f.L(7), -12, 0), At(f.L(7), 12, 0)), Drag(At(f.L(16), 12, 0), At(f.L(16), -12, 0)),
                   Drag(At(f.L(18), 12, 0), At(f.L(18), -12, 0)), Drag(At(f.L(20), 12, 0), At(f.L(20), -12, 0))}},
      {8, 2, 35, jaw(-8, 8)},
      {8, -3, 35, jaw(12, -12)},
      {9, 2, 35, {Drag(At(forehead[0], 0, 10), At(forehead[0], 0, -10)),
                  Drag(At(forehead[1], 0, 10), At(forehead[1], 0, -10)),
                  Drag(At(forehead[2], 0, 10), At(forehead[2], 0, -10)),
                  Drag(At(forehead[3], 0, 10), At(forehead[3], 0, -10)),
                  Drag(At(forehead[4], 0, 10), At(forehead[4], 0, -10))}},
      {9, -3, 35, {Drag(At(forehead[0], 0, -15), At(forehead[0], 0, 15)),
                   Drag(At(forehead[1], 0, -15), At(forehead[1], 0, 15)),
                   Drag(At(forehead[2], 0, -15), At(forehead[2], 0, 15)),
                   Drag(At(forehead[3], 0, -15), At(forehead[3], 0, 15)),
                   Drag(At(forehead[4], 0, -15), At(forehead[4], 0, 15))}},
      {10, 2, 35, jaw(33, 17)},
      {10, -3, 35, jaw(13, 37)},
      {11, 2, 35, {Drag(At(f.L(60), -4, 0), At(f.L(60), 6, 0)), Drag(At(f.L(72), 4, 0), At(f.L(72), -6, 0)),
                   Drag(At(f.L(61), -4, 0), At(f.L(61), 6, 0)), Drag(At(f.L(71), 4, 0), At(f.L(71), -6, 0)),
                   Drag(At(f.L(63), -4, 0), At(f.L(63), 6, 0)), Drag(At(f.L(69), 4, 0), At(f.L(69), -6, 0))}},
      // The nose-side slider cannot go below 0: -3 is 0, no stroke moves anything.
      {11, -3, 35, {Drag(f.L(60), f.L(60)), Drag(f.L(72), f.L(72)), Drag(f.L(61), f.L(61)),
                    Drag(f.L(71), f.L(71)), Drag(f.L(63), f.L(63)), Drag(f.L(69), f.L(69))}},
      {12, 2, 35, {Drag(At(f.C(48), 0, -10), f.C(48)), Drag(At(f.C(52), 0, -10), f.C(52))}},
      {12, -3, 35, {Drag(At(f.C(48), 0, 15), f.C(48)), Drag(At(f.C(52), 0, 15), f.C(52))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slider " << c.slider << " at " << c.position);
    warp_.runs.clear();
    Release(c.slider, c.position);
    ASSERT_EQ(warp_.runs.size(), 1u);
    EXPECT_EQ(warp_.runs[0].strokes, c.strokes);
    const LiquifyBrush& b = warp_.runs[0].brush;
    EXPECT_EQ(b.radius, c.radius);
    EXPECT_EQ(b.mode, kLiquifyMove);
    EXPECT_EQ(b.strength, 0.2);
    EXPECT_EQ(b.bilinear, 1);
    EXPECT_EQ(b.supersample, 0);
  }
}

TEST_F(ReshapeModelTest, EveryStrokeHasLengthZeroAtPositionZero) {
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    SCOPED_TRACE(k);
    warp_.runs.clear();
    Release(k, 0);
    ASSERT_EQ(warp_.runs.size(), 1u);
    EXPECT_FALSE(warp_.runs[0].strokes.empty());
    for (const WarpStrokeArgs& s : warp_.runs[0].strokes) {
      EXPECT_EQ(s.fromX, s.toX);
      EXPECT_EQ(s.fromY, s.toY);
    }
  }
}

// A, then B, then A again: A's second use starts from a snapshot with A's first change and B's.
TEST_F(ReshapeModelTest, SwitchingSlidersFreezesTheShownPicture) {
  const std::uint32_t start = PhotoStamp();
  Release(5, 2);  // mouth width: 2 strokes of 10
  EXPECT_EQ(BaseStamp(), start);
  EXPECT_EQ(WorkStamp(), start + 20);
  Release(5, 4);  // the same slider again: from the same snapshot, an absolute amount
  EXPECT_EQ(warp_.runs.back().start, PixelsOf(photo_.get()));
  EXPECT_EQ(WorkStamp(), start + 40);
  Release(2, 1);  // nose width: 2 strokes of 5, on a snapshot of the picture so far
  EXPECT_EQ(BaseStamp(), start + 40);
  EXPECT_EQ(WorkStamp(), start + 50);
  Release(5, 1);
  EXPECT_EQ(warp_.runs.back().start, PixelsOf(model_.Base()));
  EXPECT_EQ(BaseStamp(), start + 50);
  EXPECT_EQ(WorkStamp(), start + 60);
  Release(5, 0);  // back to 0 no longer undoes the first change
  EXPECT_EQ(PixelsOf(model_.Work()), PixelsOf(model_.Base()));
  EXPECT_EQ(WorkStamp(), start + 50);
  EXPECT_EQ(model_.LastSlider(), 5);
  EXPECT_EQ(model_.Position(5), 0);
  EXPECT_EQ(model_.Position(2), 1);
}

TEST_F(ReshapeModelTest, GroupResetGoesBackToTheLastSnapshot) {
  const std::uint32_t start = PhotoStamp();
  Release(0, 2);  // group 0
  Release(1, 1);  // group 0, snapshot holds slider 0's change (4 strokes of 8)
  EXPECT_EQ(WorkStamp(), start + 32 + 16);
  model_.ResetGroup(0, face_.landmarks, face_.controls);
  EXPECT_EQ(model_.Position(0), 0);
  EXPECT_EQ(model_.Position(1), 0);
  EXPECT_EQ(model_.LastSlider(), 1);
  // Both sliders ran again at 0 on the same snapshot: slider 1's change is gone, slider 0's was
  // frozen by the switch and stays.
  ASSERT_GE(warp_.runs.size(), 2u);
  EXPECT_EQ(warp_.runs[warp_.runs.size() - 2].start, warp_.runs.back().start);
  EXPECT_EQ(PixelsOf(model_.Work()), PixelsOf(model_.Base()));
  EXPECT_EQ(WorkStamp(), start + 32);

  // A reset of a group other than the last slider's undoes that slider's change since its
  // snapshot and leaves its position; positions outside the group stay.
  Release(7, 1);  // cheeks, group 4: 6 strokes of 8
  EXPECT_EQ(WorkStamp(), start + 32 + 48);
  Release(2, 1);  // nose width, group 1: 2 strokes of 10
  model_.ResetGroup(3, face_.landmarks, face_.controls);
  EXPECT_EQ(WorkStamp(), start + 32 + 48);
  EXPECT_EQ(model_.Position(2), 1);
  EXPECT_EQ(model_.Position(7), 1);
  EXPECT_EQ(model_.LastSlider(), 6);
}

TEST_F(ReshapeModelTest, ResetAllStartsFromTheBasePhoto) {
  Release(8, 3);
  Release(9, -2);
  Bmp basePhoto = ToBitmap(imaging_test::MakePicture(kW + 2, kH, 99, imaging_test::AlphaKind::Opaque), kW + 2, kH);
  model_.ResetAll(basePhoto.get());
  for (int k = 0; k < reshape::kSliderCount; ++k) EXPECT_EQ(model_.Position(k), 0);
  EXPECT_EQ(PixelsOf(model_.Work()), PixelsOf(basePhoto.get()));
  EXPECT_EQ(PixelsOf(model_.Base()), PixelsOf(basePhoto.get()));
  EXPECT_NE(model_.Work(), basePhoto.get());
  EXPECT_EQ(model_.LastSlider(), 9);
  // The last slider again: its strokes now run on the base photo.
  Release(9, 1);
  EXPECT_EQ(warp_.runs.back().start, PixelsOf(basePhoto.get()));
  EXPECT_EQ(model_.Work()->GetWidth(), static_cast<UINT>(kW + 2));

  // Without a base photo only the positions go back.
  const Pixels shown = PixelsOf(model_.Work());
  model_.ResetAll(nullptr);
  EXPECT_EQ(model_.Position(9), 0);
  EXPECT_EQ(PixelsOf(model_.Work()), shown);
}

TEST_F(ReshapeModelTest, OpeningAgainStartsFromThePhotoAndKeepsTheLastSlider) {
  Release(3, 4);
  Bmp other = ToBitmap(imaging_test::MakePicture(kW, kH, 3, imaging_test::AlphaKind::Opaque), kW, kH);
  ASSERT_TRUE(model_.Open(other.get()));
  EXPECT_EQ(model_.Position(3), 0);
  EXPECT_EQ(model_.LastSlider(), 3);
  EXPECT_EQ(PixelsOf(model_.Work()), PixelsOf(other.get()));
  EXPECT_EQ(PixelsOf(model_.Base()), PixelsOf(other.get()));
  EXPECT_FALSE(model_.Open(nullptr));
  EXPECT_EQ(PixelsOf(model_.Work()), PixelsOf(other.get()));
}

TEST(ReshapeApplyTest, ApplyCopiesEveryPhotoAndTouchesNothingElse) {
  CKalyraView view;
  Bmp photo = ToBitmap(imaging_test::MakePicture(9, 7, 1, imaging_test::AlphaKind::Opaque), 9, 7);
  view.SetPhoto(photo.get());
  view.beforePhoto = ToBitmap(imaging_test::Flat(9, 7, 1, 2, 3, 255), 9, 7);
  view.landmarks[5] = {12, 34};
  view.controlPoints[7] = {56, 78};
  view.lipLayer.strength = 40;
  Gdiplus::Bitmap* overlay = view.makeupOverlay.get();
  const Pixels originalPixels = PixelsOf(view.originalPhoto.get());
  Bmp reshaped = ToBitmap(imaging_test::MakePicture(9, 7, 2, imaging_test::AlphaKind::Opaque), 9, 7);

  ApplyReshapeToView(reshaped.get(), view);
  // The original photo too: the panels that start again from it would otherwise undo the reshape.
  for (Gdiplus::Bitmap* b :
       {view.workPhoto.get(), view.basePhoto.get(), view.beforePhoto.get(), view.originalPhoto.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, reshaped.get());
    EXPECT_EQ(PixelsOf(b), PixelsOf(reshaped.get()));
  }
  EXPECT_NE(view.workPhoto, view.basePhoto);
  EXPECT_NE(view.basePhoto, view.beforePhoto);
  EXPECT_NE(view.originalPhoto.get(), view.workPhoto.get());
  EXPECT_NE(PixelsOf(view.originalPhoto.get()), originalPixels);
  // No lens copy was made: none is made now.
  EXPECT_EQ(view.workPhotoCopy, nullptr);
  EXPECT_EQ(view.makeupOverlay.get(), overlay);
  EXPECT_EQ(view.landmarks[5].x, 12);
  EXPECT_EQ(view.controlPoints[7].y, 78);
  EXPECT_EQ(view.lipLayer.strength, 40);

  ApplyReshapeToView(nullptr, view);
  EXPECT_EQ(PixelsOf(view.workPhoto.get()), PixelsOf(reshaped.get()));
}

// The overlay depends on the photo (eye shadow fades over its dark lashes, lines follow its lash
// line): after Apply it is the composition over the reshaped photo, not over the one before.
TEST(ReshapeApplyTest, TheOverlayIsComposedOverTheReshapedPhoto) {
  CKalyraView view;
  Bmp plain = MakeBitmap(400, 520, {170, 190, 220, 255});
  view.SetPhoto(plain.get());
  DefaultFace(1.0, view.landmarks, view.controlPoints);
  ReplaceBitmap(view.eyeShadowLayer[0].image, MakeBitmap(71, 47, {180, 120, 200, 255}).release());
  view.ComposeMakeupLayers();
  const std::vector<Px> before = AllPixels(view.makeupOverlay.get());
  ASSERT_GT(CountAlpha(view.makeupOverlay.get()), 1000);
  // The reshaped photo shows dark lashes along the top of the left eye's opening.
  const EyeGeometry eyes = view.CurrentEyes();
  int left = 400, right = 0, top = 520;
  for (const POINT& p : eyes.opening[0]) left = std::min<int>(left, p.x), right = std::max<int>(right, p.x), top = std::min<int>(top, p.y);
  PackedPixels lashes;
  ReadPixels(plain.get(), lashes);
  for (int y = top - 5; y < top; ++y)
    for (int x = left; x <= right; ++x) std::copy_n(std::array<BYTE, 4>{20, 22, 25, 255}.begin(), 4, lashes.At(x, y));
  Bmp reshaped(NewBitmapFromPixels(lashes));

  ApplyReshapeToView(reshaped.get(), view);
  ComposePanels panels = view.GatherComposePanels();
  panels.photo = view.workPhoto.get();
  const ComposedOverlay fresh = ComposeOverlay(view.Document(), {400, 520}, eyes, panels,
                                               FaceClip{view.faceRegion.get(), view.faceMask.get(), false});
  Bmp overlay(fresh.overlay), full(fresh.overlayFull);
  EXPECT_TRUE(AllPixels(view.makeupOverlay.get()) == AllPixels(overlay.get()));
  EXPECT_TRUE(AllPixels(view.makeupOverlay.get()) != before) << "the shadow over the lashes fades";
}

// The liquify engine itself: position 0 gives the photo back byte for byte, for every slider
// and after every kind of move, and a group reset restores exactly.
class ReshapeLiquifyTest : public ::testing::Test {
 protected:
  static constexpr int kW = 400, kH = 520;
  void SetUp() override {
    face_ = DefaultFaceModel(1.0);
    photo_ = ToBitmap(imaging_test::MakePicture(kW, kH, 11, imaging_test::AlphaKind::Patchy), kW, kH);
    ASSERT_TRUE(model_.Open(photo_.get()));
  }
  void Release(int slider, int position) {
    model_.ReleaseSlider(slider, position, face_.landmarks, face_.controlPoints);
  }
  FaceModel face_;
  LiquifyReshapeWarp warp_;
  ReshapeModel model_{warp_};
  Bmp photo_;
};

TEST_F(ReshapeLiquifyTest, PositionZeroIsTheSnapshotByteForByte) {
  const Pixels photo = PixelsOf(photo_.get());
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    SCOPED_TRACE(k);
    Release(k, reshape::SliderMaximum(k));
    EXPECT_NE(PixelsOf(model_.Work()), photo);
    if (reshape::SliderMinimum(k) < 0) {
      Release(k, reshape::SliderMinimum(k));
      EXPECT_NE(PixelsOf(model_.Work()), photo);
    }
    Release(k, 0);
    ASSERT_EQ(PixelsOf(model_.Work()), photo);
    ASSERT_TRUE(model_.Open(photo_.get()));
  }
}

TEST_F(ReshapeLiquifyTest, GroupResetRestoresTheSnapshot) {
  Release(2, 3);
  const Pixels afterNose = PixelsOf(model_.Work());
  Release(11, 5);
  Release(11, 2);
  EXPECT_NE(PixelsOf(model_.Work()), afterNose);
  model_.ResetGroup(7, face_.landmarks, face_.controlPoints);
  EXPECT_EQ(PixelsOf(model_.Work()), afterNose);
  // Group 0's two sliders, one after the other: the second's snapshot holds the first's change.
  Release(0, -4);
  const Pixels afterWidth = PixelsOf(model_.Work());
  Release(1, 5);
  model_.ResetGroup(0, face_.landmarks, face_.controlPoints);
  EXPECT_EQ(PixelsOf(model_.Work()), afterWidth);
}

}  // namespace
