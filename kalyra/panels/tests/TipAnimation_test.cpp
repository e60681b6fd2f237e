// The double-eyelid tip's frame table: its timing, its size limit and a picture without frames.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kalyra/panels/TipAnimation.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Steps the tip's frame table by hand, with no window or timer, using blank bitmaps made in
// memory. Each successful Tick gives the frame to show and its delay, then moves the index on,
// wrapping at the frame count.
void GiveFrames(TipAnimation& tip, unsigned count) {
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames(count);
  for (auto& f : frames) f = std::make_unique<Gdiplus::Bitmap>(4, 6, PixelFormat32bppARGB);
  tip.SetFrames(frames.data(), count);
}

TEST(TipAnimation, FramesFiveElevenAndTwelveAreHeldAndTheLastWrapsToTheFirst) {
  TipAnimation tip;
  GiveFrames(tip, 14);
  std::vector<unsigned> shown, delays;
  for (int k = 0; k < 16; ++k) {
    unsigned s = 99, d = 0;
    ASSERT_TRUE(tip.Tick(s, d));
    shown.push_back(s);
    delays.push_back(d);
  }
  // Sixteen ticks over 14 frames: the last two show 0 and 1 again, which leaves the index at 2.
  EXPECT_EQ(shown, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1}));
  for (unsigned k = 0; k < shown.size(); ++k)
    EXPECT_EQ(delays[k], shown[k] == 5 || shown[k] == 11 || shown[k] == 12 ? 2000u : 500u) << shown[k];
  EXPECT_EQ(tip.FrameIndex(), 2u);
}

TEST(TipAnimation, MoreFramesThanSlotsAreCutAndNoFramesMeansNoTicks) {
  TipAnimation tip;
  GiveFrames(tip, 25);
  EXPECT_EQ(tip.FrameCount(), kTipFrameSlots);
  unsigned s = 0, d = 0;
  for (unsigned k = 0; k < kTipFrameSlots; ++k) ASSERT_TRUE(tip.Tick(s, d));
  // The last tick showed the highest slot, so the index has already wrapped to 0.
  EXPECT_EQ(s, kTipFrameSlots - 1);
  EXPECT_EQ(tip.FrameIndex(), 0u);

  // A picture that cannot be read leaves no frames: nothing to tick, no division by the count.
  TipAnimation empty;
  empty.Load(L"/nonexistent/SYPTip.gif");
  EXPECT_EQ(empty.FrameCount(), 0u);
  EXPECT_FALSE(empty.Playable());
  // The 7 is a marker: a refused tick must leave the caller's value alone.
  s = d = 7;
  EXPECT_FALSE(empty.Tick(s, d));
  EXPECT_EQ(s, 7u);
  EXPECT_EQ(empty.Frame(0), nullptr);
  EXPECT_EQ(empty.Width(), 0);
}

TEST(TipAnimation, FewerFramesAfterAReloadKeepTheIndexInRange) {
  TipAnimation tip;
  GiveFrames(tip, 14);
  unsigned s = 0, d = 0;
  // Nine ticks leave the index at 9, past the end of the four-frame table given next.
  for (int k = 0; k < 9; ++k) tip.Tick(s, d);
  EXPECT_EQ(tip.FrameIndex(), 9u);
  GiveFrames(tip, 4);
  EXPECT_LT(tip.FrameIndex(), 4u);
  ASSERT_TRUE(tip.Tick(s, d));
  EXPECT_LT(s, 4u);
}

}  // namespace
