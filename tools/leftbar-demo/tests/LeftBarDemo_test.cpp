// Every tab clicked on the in-memory desktop becomes the bar's current one and is photographed.
#include <gtest/gtest.h>

#include <filesystem>
#include "LeftBarDemo.h"

TEST(LeftBarDemo, EveryTabClickedSwitchesAndIsPhotographed) {
  std::filesystem::create_directories(LEFTBAR_DEMO_SHOTS);
  const auto shots = leftbardemo::RunTabSession(LEFTBAR_DEMO_RUNTIME, std::wstring(L"" LEFTBAR_DEMO_SHOTS L"/shot"));
  ASSERT_EQ(shots.size(), 13u);
  for (const leftbardemo::TabShot& s : shots) {
    EXPECT_EQ(s.currentFeature, s.tab);
    EXPECT_FALSE(s.shot.empty()) << s.tab;
  }
  // The face curve shows on the foundation tab (the photo is there); the full-makeup tab has no tool.
  EXPECT_EQ(shots[2].editMode, 70);
  EXPECT_EQ(shots[0].editMode, 0);
}
