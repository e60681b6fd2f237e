#include <gtest/gtest.h>
#include <cstdio>
#include "../DemoDialog.h"
#include "platform/gdiplus/Gdiplus.h"

TEST(DialogDemo, AScriptedSessionClicksTypesAndPhotographs) {
  const std::wstring path = L"dialog_demo_shot.png";
  const demo::SessionResult r = demo::RunScriptedSession(path);
  EXPECT_EQ(r.dialogResult, IDCANCEL);
  EXPECT_EQ(r.typed, L"小美");
  EXPECT_EQ(r.greetings, 1);
  EXPECT_EQ(r.status, L"已问候 1 次。");
  ASSERT_TRUE(r.screenshotSaved);
  Gdiplus::Bitmap shot(path.c_str());
  ASSERT_EQ(shot.GetWidth(), 800u);
  ASSERT_EQ(shot.GetHeight(), 600u);
  // The dialog sits centred in the work area with its caption strip in the skin colour, and the
  // message box lies over it.
  int teal = 0;
  for (UINT y = 0; y < shot.GetHeight(); y += 2)
    for (UINT x = 0; x < shot.GetWidth(); x += 2) {
      Gdiplus::Color c;
      shot.GetPixel(static_cast<int>(x), static_cast<int>(y), &c);
      if (c.GetR() == 10 && c.GetG() == 120 && c.GetB() == 150) ++teal;
    }
  EXPECT_GT(teal, 500);
  std::remove("dialog_demo_shot.png");
}
