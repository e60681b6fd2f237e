/*
 * Runs the whole scripted session once and checks its record, then deletes the pictures it wrote.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "../SkinDemo.h"
#include "platform/core/Path.h"

TEST(SkinDemo, AScriptedSessionTypesHoversPressesSelectsAndCloses) {
  const skindemo::SessionResult r = skindemo::RunScriptedSession(platform::ProgramPath(SKIN_DEMO_PROGRAM_FOLDER), L"skin_demo_shot");
  EXPECT_EQ(r.dialogResult, IDCANCEL);
  EXPECT_EQ(r.shots.size(), 4u);
  // Two drag moves, the settle after the rest, then the pair sent by the release.
  EXPECT_EQ(r.sliderCodes, (std::vector<int>{1001, 1001, 1000, 1000, 1001}));
  EXPECT_LT(r.sliderPos, 60);
  EXPECT_EQ(r.clicked, std::vector<int>{skindemo::kDone});
  EXPECT_EQ(r.tabNotices, std::vector<int>{1});
  EXPECT_EQ(r.note, L"小美的妆容：清新粉色，好看");
  for (const std::wstring& shot : r.shots) std::remove(std::string(shot.begin(), shot.end()).c_str());
}
