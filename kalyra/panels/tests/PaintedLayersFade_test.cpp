// The transparency step of every painting panel: each painted layer again from its untouched copy,
// so that steps never add up and moving back restores the opacity; a layer without a copy stays.
#include <gtest/gtest.h>

#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

TEST(PaintedLayersFade, EachStepStartsFromTheCopiesAndALayerWithoutOneStays) {
  PaintedLayerSet set;
  set.committedLayers.push_back(MakeBitmap(2, 2, {10, 20, 30, 200}));
  set.committedLayers.push_back(MakeBitmap(2, 2, {1, 2, 3, 100}));
  set.committedCopies.emplace_back(CloneWholeBitmap(set.committedLayers[0]));
  set.committedCopies.emplace_back();
  set.layer = MakeBitmap(2, 2, {40, 50, 60, 120});
  set.layerCopy.reset(CloneWholeBitmap(set.layer));
  const struct {
    double factor;
    int committed, top;
  } steps[] = {{0.5, 100, 60}, {0.5, 100, 60}, {0.25, 50, 30}, {1.0, 200, 120}, {1.5, 255, 180}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.factor);
    CFeaturePanel::FadePaintedLayers(set, s.factor);
    EXPECT_EQ(PixelAt(set.committedLayers[0], 1, 1), (Px{10, 20, 30, s.committed}));
    EXPECT_EQ(PixelAt(set.layer, 0, 1), (Px{40, 50, 60, s.top}));
    ASSERT_NE(set.committedLayers[1], nullptr);
    EXPECT_EQ(PixelAt(set.committedLayers[1], 0, 0), (Px{1, 2, 3, 100}));
  }
  // Without a copy of the newest layer it too stays.
  ReplaceBitmap(set.layerCopy, nullptr);
  CFeaturePanel::FadePaintedLayers(set, 0.5);
  EXPECT_EQ(PixelAt(set.layer, 0, 0), (Px{40, 50, 60, 180}));
  EXPECT_EQ(PixelAt(set.committedLayers[0], 0, 0), (Px{10, 20, 30, 100}));
}
