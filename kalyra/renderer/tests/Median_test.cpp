/*
 * Checks a median of a whole list, and one taken in a window sliding along a list, against tables
 * of literal results.
 */
#include "kalyra/renderer/Median.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Median, UpperMedianIsTheUpperMiddleValue) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double median;
  };
  // Sorted, {4, 1, 3, 2} is 1, 2, 3, 4: the upper of the middle pair is expected, not the mean
  // 2.5. An empty list gives 0.
  const Case cases[] = {
      {"none", {}, 0.0},
      {"one", {4}, 4},
      {"odd count", {5, 1, 3}, 3},
      {"even count", {4, 1, 3, 2}, 3},
      {"repeated values", {2, 7, 2, 7, 2}, 2},
      {"negative values", {-1, -6, -3, -2}, -2},
  };
  // Exact comparison of doubles works because a median here is one of the inputs, never an
  // average.
  for (const Case& c : cases) EXPECT_EQ(UpperMedian(c.values), c.median) << c.name;
  EXPECT_EQ(UpperMedian(std::vector<int>{7, 200, 3, 90}), 90);
}

TEST(Median, SlidingMedianTakesFewerValuesTowardsTheEnds) {
  struct Case {
    const char* name;
    std::vector<double> values;
    int reach;
    std::vector<double> expected;
  };
  // With reach 2, index 1 sees only 9, 1, 5, 3; sorted 1, 3, 5, 9, that gives 5.
  const Case cases[] = {
      {"empty", {}, 2, {}},
      // Windows of 3, 4, 5, 5, 4 and 3 values; the even ones take their upper middle.
      {"reach 2", {9, 1, 5, 3, 7, 2}, 2, {5, 5, 5, 3, 5, 3}},
      {"a lone spike goes", {1, 1, 9, 1, 1}, 1, {1, 1, 1, 1, 1}},
      {"reach 0 keeps the values", {3, 1, 2}, 0, {3, 1, 2}},
      {"a negative reach keeps them too", {3, 1, 2}, -2, {3, 1, 2}},
      {"a reach past the line takes every value", {9, 1, 5, 3, 7, 2}, 10, {5, 5, 5, 5, 5, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(SlidingMedian(c.values, c.reach), c.expected) << c.name;
}

}  // namespace
