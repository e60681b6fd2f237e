#include "foundation/util/GaussianRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "foundation/util/Clock.h"
#include "platform/core/Rand.h"
#include "platform/core/VectorUnits.h"

namespace {

TEST(GaussianRandom, UsesOnePairForTwoCalls) {
  // Replay the runtime generator: the draws of two seeds, and the pair the calls must use.
  auto draws = [](unsigned seed) {
    platform::CrtSrand(seed);
    std::vector<int> v;
    for (int i = 0; i < 64; ++i) v.push_back(platform::CrtRand());
    return v;
  };
  const std::vector<int> d1234 = draws(1234), d777 = draws(777);
  auto pairOf = [](const std::vector<int>& d, double& u1, double& u2, double& s) {
    size_t k = 0;
    do {
      u1 = d[k++] / 32767.0 * 2 - 1;
      u2 = d[k++] / 32767.0 * 2 - 1;
      s = u1 * u1 + u2 * u2;
    } while (!(s > 0 && s < 1));
    return k;
  };
  double u1, u2, s;
  pairOf(d1234, u1, u2, s);
  const double f = std::sqrt(-2 * std::log(s) / s) * 5;

  // The state is process-wide: a first call that draws nothing used a value stored before.
  platform::CrtSrand(1234);
  int first = GaussianRandom();
  const int probe = platform::CrtRand();
  if (probe == d1234[0]) {
    platform::CrtSrand(1234);
    first = GaussianRandom();
  }
  EXPECT_EQ(first, static_cast<int>(u1 * f));
  platform::CrtSrand(777);
  EXPECT_EQ(GaussianRandom(), static_cast<int>(u2 * f));
  EXPECT_EQ(platform::CrtRand(), d777[0]);  // the second call drew nothing
  // The third call draws a new pair.
  double v1, v2, w;
  const size_t used = pairOf(d777, v1, v2, w);
  platform::CrtSrand(777);
  EXPECT_EQ(GaussianRandom(), static_cast<int>(v1 * std::sqrt(-2 * std::log(w) / w) * 5));
  EXPECT_EQ(platform::CrtRand(), d777[used]);
}

TEST(GaussianRandom, Spread) {
  platform::CrtSrand(static_cast<unsigned>(CurrentTime()));
  double sum = 0, squares = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const int v = GaussianRandom();
    sum += v;
    squares += static_cast<double>(v) * v;
  }
  EXPECT_NEAR(sum / n, 0, 0.3);
  EXPECT_NEAR(std::sqrt(squares / n), 4.9, 0.4);  // truncation narrows 5 a little
  std::time_t out = 0;
  EXPECT_EQ(CurrentTime(&out), out);
}

TEST(GaussianRandom, ManyAtOnceAreTheSingleCalls) {
  // Seeds, counts (odd ones leave half a pair), and whether a half pair is waiting first; the
  // processor's loops and the portable ones alike, generator and pair state included.
  const unsigned seeds[] = {1, 1234, 0xFFFFFFFFu, 987654321u};
  const size_t counts[] = {0, 1, 2, 3, 17, 4097, 100001};
  for (bool portable : {false, true}) {
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable
                                                         : platform::VectorUnit::kAvx512Vbmi);
    for (unsigned seed : seeds)
      for (size_t count : counts)
        for (bool halfFirst : {false, true}) {
          auto run = [&](bool many) {
            platform::CrtSrand(seed);
            GaussianRandom();
            if (platform::CrtRandState() == seed) GaussianRandom();  // that one used a waiting half
            if (!halfFirst) GaussianRandom();                        // a half pair waits until here
            std::vector<int> values(count + 1);
            if (many) {
              GaussianRandoms(values.data(), count);
            } else {
              for (size_t i = 0; i < count; ++i) values[i] = GaussianRandom();
            }
            values[count] = GaussianRandom();  // the pair state carries on
            values.push_back(platform::CrtRand());
            return values;
          };
          const std::vector<int> single = run(false);
          ASSERT_EQ(run(true), single) << "seed " << seed << " count " << count << " half " << halfFirst
                                       << " portable " << portable;
        }
  }
}

}  // namespace
