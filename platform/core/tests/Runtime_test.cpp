/*
 * Exercises the core runtime pieces through their public calls: the random sequence and its
 * per-thread state, a worker thread that can be stopped and started again, a named lock whose
 * refused second holder can signal the first, and the tick and calendar clocks. The tests share no
 * state, and those that wait for another thread poll a counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TempDir.h"
#include "platform/core/Rand.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"

namespace {

TEST(RandTest, TheRuntimeSequence) {
  platform::CrtSrand(1);
  const int first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int want : first) EXPECT_EQ(platform::CrtRand(), want);
  platform::CrtSrand(1);
  EXPECT_EQ(platform::CrtRand(), 41);
  int maxSeen = 0;
  // The sequence is fixed by the seed, so this long run meets the same maximum each time.
  for (int i = 0; i < 200000; ++i) maxSeen = std::max(maxSeen, platform::CrtRand());
  EXPECT_EQ(maxSeen, platform::kCrtRandMax);
  // Each thread starts from seed 1.
  int other = 0;
  std::thread([&] { other = platform::CrtRand(); }).join();
  EXPECT_EQ(other, 41);
}

TEST(ThreadTest, StopsCooperativelyAndRestarts) {
  platform::Thread t;
  std::atomic<int> loops{0};
  t.Start([&](const std::atomic<bool>& stop) {
    while (!stop) { ++loops; std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  });
  while (loops < 3) std::this_thread::yield();
  t.StopAndJoin();
  EXPECT_FALSE(t.Running());
  std::atomic<bool> ran{false};
  t.Start([&](const std::atomic<bool>&) { ran = true; });
  // The body may not have begun when the stop is requested; it must still run once.
  t.StopAndJoin();
  EXPECT_TRUE(ran);
}

TEST(SingleInstanceTest, SecondInstanceIsRefusedAndReachesTheFirst) {
  TempDir dir;
  platform::SingleInstance first("kalyra-test", dir.path().string());
  ASSERT_TRUE(first.Acquire());
  std::atomic<int> knocks{0};
  first.OnActivate([&] { ++knocks; });
  {
    platform::SingleInstance second("kalyra-test", dir.path().string());
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(second.NotifyRunning());
  }
  // The callback can arrive after NotifyRunning returns, so this polls for about a second at most
  // (500 waits of 2 ms).
  for (int i = 0; i < 500 && knocks == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(knocks, 1);
  platform::SingleInstance other("kalyra-other", dir.path().string());
  EXPECT_TRUE(other.Acquire());
}

TEST(TimeTest, ClockMovesForward) {
  const DWORD a = GetTickCount();
  Sleep(5);
  // Unsigned subtraction stays correct if the counter wraps.
  EXPECT_GE(GetTickCount() - a, 4u);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_GE(t.wYear, 2024);
  EXPECT_TRUE(t.wMonth >= 1 && t.wMonth <= 12);
}

}  // namespace
