/*
 * Checks that a ceiling on vector units rules out the wider ones, and that a scoped ceiling puts
 * the earlier value back when it ends.
 */
#include "platform/core/VectorUnits.h"

#include <gtest/gtest.h>

namespace {

using platform::VectorUnit;

TEST(VectorUnits, CeilingBoundsEveryUnitAndIsRestored) {
  const VectorUnit all[] = {VectorUnit::kPortable, VectorUnit::kAvx2, VectorUnit::kAvx512, VectorUnit::kAvx512Vbmi};
  const VectorUnit before = platform::VectorCeiling();
  // What the processor has: a unit is allowed only while every narrower one is.
  bool narrowerAllowed = true;
  for (VectorUnit unit : all) {
    EXPECT_TRUE(narrowerAllowed || !platform::VectorUnitAllowed(unit));
    narrowerAllowed = platform::VectorUnitAllowed(unit);
  }
  for (VectorUnit ceiling : all) {
    {
      const platform::ScopedVectorCeiling scoped(ceiling);
      EXPECT_EQ(platform::VectorCeiling(), ceiling);
      EXPECT_TRUE(platform::VectorUnitAllowed(VectorUnit::kPortable));
      for (VectorUnit unit : all) {
        // Only units above the ceiling have a certain answer; one at or below it may still be
        // missing from the processor.
        if (unit > ceiling) {
          EXPECT_FALSE(platform::VectorUnitAllowed(unit));
        }
      }
    }
    EXPECT_EQ(platform::VectorCeiling(), before);
  }
}

}  // namespace
