/*
 * Checks brush masks at sub-pixel positions: the smooth subsampled form, the solid form, the
 * pressure-adjusted form and the scaled brush behind them. Expected subsampled masks come from a
 * slow reference that gathers pixels through its own kernel table. The caches live in BrushState,
 * and several tests compare returned pointers to tell a reused result from a new one. The fixture
 * builds a state and a brush for each test and frees them afterwards.
 */
#include "foundation/imaging/BrushMask.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The subsampling kernels written out once more, independently of the code under test.
const int kK[5][5][9] = {
    {{64, 64, 0, 64, 64, 0, 0, 0, 0}, {25, 103, 0, 25, 103, 0, 0, 0, 0}, {0, 128, 0, 0, 128, 0, 0, 0, 0},
     {0, 103, 25, 0, 103, 25, 0, 0, 0}, {0, 64, 64, 0, 64, 64, 0, 0, 0}},
    {{25, 25, 0, 103, 103, 0, 0, 0, 0}, {6, 44, 0, 44, 162, 0, 0, 0, 0}, {0, 50, 0, 0, 206, 0, 0, 0, 0},
     {0, 44, 6, 0, 162, 44, 0, 0, 0}, {0, 25, 25, 0, 103, 103, 0, 0, 0}},
    {{0, 0, 0, 128, 128, 0, 0, 0, 0}, {0, 0, 0, 50, 206, 0, 0, 0, 0}, {0, 0, 0, 0, 256, 0, 0, 0, 0},
     {0, 0, 0, 0, 206, 50, 0, 0, 0}, {0, 0, 0, 0, 128, 128, 0, 0, 0}},
    {{0, 0, 0, 103, 103, 0, 25, 25, 0}, {0, 0, 0, 44, 162, 0, 6, 44, 0}, {0, 0, 0, 0, 206, 0, 0, 50, 0},
     {0, 0, 0, 0, 162, 44, 0, 44, 6}, {0, 0, 0, 0, 103, 103, 0, 25, 25}},
    {{0, 0, 0, 64, 64, 0, 64, 64, 0}, {0, 0, 0, 25, 103, 0, 25, 103, 0}, {0, 0, 0, 0, 128, 0, 0, 128, 0},
     {0, 0, 0, 0, 103, 25, 0, 103, 25}, {0, 0, 0, 0, 64, 64, 0, 64, 64}},
};

// Slow reference: each destination pixel gathers the source pixels its kernel reaches.
std::vector<std::uint8_t> ReferenceSubsample(const MaskBuffer& m, int i1, int i2, int sx, int sy) {
  // A 3 x 3 kernel reaches two pixels past its start, so the result is two larger each way.
  const int dw = m.width + 2, dh = m.height + 2;
  std::vector<std::uint8_t> out(static_cast<size_t>(dw) * dh, 0);
  for (int Y = sy; Y < dh; ++Y)
    for (int X = 0; X < dw; ++X) {
      unsigned sum = 0;
      for (int r = 0; r < 3; ++r)
        for (int t = 0; t < 3; ++t) {
          // Works backwards: kernel entry (r, t) of source pixel (i, j) lands on (X, Y) once the
          // whole-pixel shift is taken off.
          const int i = Y - sy - r, j = X - sx - t;
          if (i >= 0 && i < m.height && j >= 0 && j < m.width)
            sum += m.data[static_cast<size_t>(i) * m.width + j] * static_cast<unsigned>(kK[i2][i1][r * 3 + t]);
        }
      // Each kernel's weights add up to 256, hence the shift by 8. An exact half rounds down in
      // rows that still have a source row and up in the last two: a sum of 128 gives 0 with 127
      // and 1 with 128.
      const unsigned round = Y - sy < m.height ? 127 : 128;
      out[static_cast<size_t>(Y) * dw + X] = static_cast<std::uint8_t>((sum + round) >> 8);
    }
  return out;
}

class BrushMaskTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeBrushMaskCaches(&state_);
    FreeGeneratedBrush(brush_);
  }
  BrushState state_;
  GeneratedBrush* brush_ = CreateCircleFuzzyBrush();
};

TEST_F(BrushMaskTest, SubsamplingMatchesTheReferenceForEveryCell) {
  const MaskBuffer& m = *brush_->mask;
  for (int i2 = 0; i2 < 5; ++i2)
    for (int i1 = 0; i1 < 5; ++i1) {
      // Aims at the middle of each fifth of a pixel, away from cell borders: i1 = 2 gives x =
      // 40.5.
      const double x = 40 + (i1 + 0.5) / 5, y = 12 + (i2 + 0.5) / 5;
      const MaskBuffer* sub = SubsampledMask(&state_, &m, x, y);
      ASSERT_TRUE(sub);
      ASSERT_EQ(sub->width, 31);
      EXPECT_EQ(sub->data, ReferenceSubsample(m, i1, i2, 0, 0)) << i1 << "," << i2;
    }
}

TEST_F(BrushMaskTest, WholePixelUsesTheTwoByTwoKernelAndHalfPixelCopies) {
  MaskBuffer one;
  one.width = one.height = one.bytes = 1;
  one.data = {200};
  const MaskBuffer* sub = SubsampledMask(&state_, &one, 5.0001, 7.0001);
  // Four weights of 64 spread the single value: (200 * 64 + 127) >> 8 = 50.
  EXPECT_EQ(sub->data, (std::vector<std::uint8_t>{50, 50, 0, 50, 50, 0, 0, 0, 0}));
  const MaskBuffer& m = *brush_->mask;
  // At half a pixel the whole weight of 256 sits in the kernel's centre, so the mask is copied one
  // pixel in from the top left.
  const MaskBuffer* centred = SubsampledMask(&state_, &m, 3.5, 3.5);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) ASSERT_EQ(centred->Row(y + 1)[x + 1], m.Row(y)[x]);
}

TEST_F(BrushMaskTest, EvenMasksShiftAtTheWrap) {
  MaskBuffer even;
  even.width = even.height = 2;
  even.bytes = 1;
  even.data = {10, 20, 30, 40};
  // Fraction 0.9 gives cell 4 + 2, which wraps to 1 with a one-pixel shift.
  const MaskBuffer* sub = SubsampledMask(&state_, &even, -0.1, 0.1);
  EXPECT_EQ(sub->data, ReferenceSubsample(even, 1, 2, 1, 0));
  // Every nonzero value becomes 255. The fraction 0.7 moves the block one column further right,
  // while 0.2 leaves the rows alone.
  const MaskBuffer* solid = SolidMask(&state_, &even, 0.7, 0.2);
  const std::vector<std::uint8_t> expected = {0, 0, 0, 0,  //
                                              0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0};
  EXPECT_EQ(solid->data, expected);
}

TEST_F(BrushMaskTest, CachesReuseUntilTheMaskChanges) {
  const MaskBuffer& m = *brush_->mask;
  const MaskBuffer* a = SubsampledMask(&state_, &m, 10.0001, 10.0001);
  // Only the fraction of the position selects a cached mask, so another whole pixel returns the
  // same pointer, while 10.5 falls into a different cell.
  EXPECT_EQ(SubsampledMask(&state_, &m, 99.0001, 3.0001), a);
  EXPECT_NE(SubsampledMask(&state_, &m, 10.5, 10.0001), a);

  // The 29-pixel mask scales to 29 * 4 = 116, and subsampling adds 2 for the dab's 118.
  state_.scale = 4.0;
  // BrushMaskForDab takes its brush from the state, not from an argument.
  state_.currentBrush = brush_;
  const MaskBuffer* scaled = ScaledBrushMask(&state_, brush_);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 116);
  EXPECT_TRUE(state_.cacheInvalid);
  // The subsample cache validates the scaled mask it was built from.
  const MaskBuffer* dab = BrushMaskForDab(&state_, kBrushSoft, 1.0, 20.0001, 20.0001);
  EXPECT_EQ(dab->width, 118);
  EXPECT_FALSE(state_.cacheInvalid);
  // The pointer is read again from the state, so the next check compares with the mask now cached.
  scaled = state_.scaledMask;
  EXPECT_EQ(ScaledBrushMask(&state_, brush_), scaled);
  EXPECT_EQ(BrushMaskForDab(&state_, kBrushSoft, 1.0, 50.0001, 7.0001), dab);

  // At scale 1 the brush's own mask is returned without a copy; a scale of 0 gives no dab at all.
  state_.scale = 1.0;
  EXPECT_EQ(ScaledBrushMask(&state_, brush_), brush_->mask);
  state_.scale = 0;
  EXPECT_EQ(BrushMaskForDab(&state_, kBrushSoft, 1.0, 5, 5), nullptr);
}

TEST_F(BrushMaskTest, SolidAndPressureMasks) {
  const MaskBuffer& m = *brush_->mask;
  const MaskBuffer* solid = SolidMask(&state_, &m, 4.2, 4.2);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) ASSERT_EQ(solid->Row(y + 1)[x + 1], m.Row(y)[x] ? 255 : 0);
  EXPECT_EQ(SolidMask(&state_, &m, 9.9, 1.1), solid);  // odd masks never shift

  const MaskBuffer* sub = SubsampledMask(&state_, &m, 6.3, 6.3);
  // Pressure 0.5 is neutral and hands back the subsampled mask itself, while 1.0 doubles each
  // value up to the limit of 255.
  EXPECT_EQ(PressureMask(&state_, &m, 6.3, 6.3, 0.5), sub);
  const MaskBuffer* doubled = PressureMask(&state_, &m, 6.3, 6.3, 1.0);
  ASSERT_NE(doubled, sub);
  for (size_t i = 0; i < sub->data.size(); ++i) ASSERT_EQ(doubled->data[i], std::min(2 * sub->data[i], 255));
  EXPECT_EQ(BrushMaskForDab(&state_, kBrushHard, 1.0, 4.2, 4.2), nullptr);  // no current brush
}

}  // namespace
