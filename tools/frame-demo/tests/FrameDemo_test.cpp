// The demo's session on the in-memory desktop: a shot per theme that really differs in colour, the
// web pane on the consultant page, and the save prompt over the frame.
#include <gtest/gtest.h>

#include <set>
#include "FrameDemo.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"

TEST(FrameDemo, EveryThemeHasItsOwnCaptionAndTheWebPaneShowsTheConsultantPage) {
  const std::wstring prefix = platform::Utf8ToWide(FRAME_DEMO_SHOTS);
  const framedemo::SessionResult r = framedemo::RunScriptedSession(FRAME_DEMO_RUNTIME, prefix);
  ASSERT_EQ(r.shots.size(), 7u);
  EXPECT_TRUE(r.promptShown);
  EXPECT_TRUE(r.stayedOpen);
  EXPECT_NE(r.navigated.find(L"\\advertise\\makeup_consultant.html"), std::wstring::npos);
  // The caption strip's colour in the middle of its top band, per theme: six different ones.
  std::set<Gdiplus::ARGB> captions;
  for (size_t i = 0; i < 6; ++i) {
    std::unique_ptr<Gdiplus::Bitmap> shot(Gdiplus::Bitmap::FromFile(r.shots[i].c_str()));
    ASSERT_TRUE(shot && shot->GetWidth() >= 1140) << i;
    Gdiplus::Color c;
    shot->GetPixel(300, 4, &c);
    captions.insert(c.GetValue());
  }
  EXPECT_EQ(captions.size(), 6u);
}
