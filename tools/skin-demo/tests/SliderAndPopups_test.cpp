// The slider's notifications and the tip and mask windows, live on the headless desktop with its
// fake clock.
#include <gtest/gtest.h>
#include "../SkinDemo.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"

namespace {

using skindemo::DemoSkin;

constexpr int kSliderId = 501;

// A plain top-level window painted in one colour that records its slider's notifications.
class CHostWnd : public CWnd {
 public:
  std::vector<int> codes;
  // The mask test works out its expected dimmed colour from these three values.
  COLORREF colour = RGB(200, 120, 60);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    // Both the control id in wParam and the one in the header must match; other notifications go
    // on to the base class.
    if (static_cast<int>(wParam) == kSliderId && nm && nm->idFrom == kSliderId) {
      codes.push_back(static_cast<int>(nm->code));
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, colour);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

struct DemoSkins {
  DemoSkins() { skindemo::LoadDemoSkins(platform::ProgramPath(SKIN_DEMO_PROGRAM_FOLDER)); }
};

class LiveSlider : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host has no frame and stands at (100, 100) with the slider in its client corner. At
    // relies on this when it adds 100 to both coordinates.
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 60, nullptr,
                              nullptr));
    // Images come before creation, which fails without a thumb, and the range before the position,
    // which is clamped to it.
    slider.SetImages(DemoSkin().non2, DemoSkin().non1, DemoSkin().non3, nullptr, nullptr);
    ASSERT_TRUE(slider.CreateSlider(&host, SIZE{200, 20}, kSliderId, 1, 2, 0));
    slider.SetRange(0, 100, FALSE);
    slider.SetPos(50);
    slider.SetStep(5);
    slider.ShowWindow(SW_SHOW);
    desk.Pump();
  }
  void TearDown() override {
    slider.DestroyWindow();
    host.DestroyWindow();
  }
  // Screen point of a slider client point.
  CPoint At(int x, int y) const { return CPoint(100 + x, 100 + y); }
  // Moves the pointer over the slider and lets the clock run on, which gives the slider the focus.
  // The wheel works only in that state.
  void Hover(int x = 20, int y = 10) {
    desk.MoveTo(At(x, y).x, At(x, y).y);
    desk.Advance(1);
  }
  // Empties the record as it returns it, so a check sees only the codes sent since the last call.
  std::vector<int> Take() {
    std::vector<int> c = host.codes;
    host.codes.clear();
    return c;
  }
  // The order matters: the desktop comes first, then the skins, then the windows that need both.
  platform::headless::HeadlessDesktop desk{800, 600};
  DemoSkins skins;
  CHostWnd host;
  COwnDrawSliderCtrl slider;
};

using Codes = std::vector<int>;

TEST_F(LiveSlider, AClickSettlesAtTheRelease) {
  Hover();
  const CRect track = slider.model.trackRect;
  // A quarter of the way along the track stands for 25 in a range of 0 to 100.
  const CPoint p = At(track.left + track.Width() / 4, 10);
  desk.Press(p.x, p.y);
  EXPECT_EQ(Take(), Codes{}) << "a press changes the value silently";
  EXPECT_EQ(slider.GetPos(), 25);
  desk.Release(p.x, p.y);
  // The release sends both codes at once, and the long wait below shows that no late 1000 follows.
  EXPECT_EQ(Take(), (Codes{1000, 1001}));
  desk.Advance(2000);
  EXPECT_EQ(Take(), Codes{});
}

TEST_F(LiveSlider, ADragReportsEveryMoveAndSettlesAfterFourQuietTicks) {
  Hover();
  const CRect track = slider.model.trackRect;
  desk.Press(At(track.left, 10).x, At(track.left, 10).y);
  desk.MoveTo(At(track.left + 10, 10).x, At(0, 10).y);
  desk.MoveTo(At(track.left + 10, 10).x, At(0, 10).y);  // no change of value: still reported
  desk.MoveTo(At(track.right, 10).x, At(0, 10).y);
  EXPECT_EQ(Take(), (Codes{1001, 1001, 1001}));
  EXPECT_EQ(slider.GetPos(), 100);
  // Four ticks make 800, so 799 is just short of the fourth and the next step completes it.
  desk.Advance(799);
  EXPECT_EQ(Take(), Codes{});
  desk.Advance(1);
  EXPECT_EQ(Take(), Codes{1000}) << "four quiet ticks while still pressed";
  // Once settled, holding the button still sends nothing more, however long it lasts.
  desk.Advance(2000);
  EXPECT_EQ(Take(), Codes{});
  desk.Release(At(track.right, 10).x, At(0, 10).y);
  // The release reports again even though the value had already settled at 100.
  EXPECT_EQ(Take(), (Codes{1000, 1001}));
}

TEST_F(LiveSlider, AMoveRestartsTheQuietTicks) {
  Hover();
  const CRect track = slider.model.trackRect;
  desk.Press(At(track.left + 20, 10).x, At(0, 10).y);
  desk.MoveTo(At(track.left + 30, 10).x, At(0, 10).y);
  desk.Advance(600);
  desk.MoveTo(At(track.left + 40, 10).x, At(0, 10).y);
  // 600 and 600 add up to more than 800, but the move between them starts the count afresh, so no
  // 1000 is due. Another 200 after this completes the four ticks.
  desk.Advance(600);
  EXPECT_EQ(Take(), (Codes{1001, 1001}));
  desk.Advance(200);
  EXPECT_EQ(Take(), Codes{1000});
  desk.Release(At(track.left + 40, 10).x, At(0, 10).y);
  Take();
}

TEST_F(LiveSlider, APressAboveOrBelowTheKnobDoesNothing) {
  Hover(20, 1);
  // These rows lie above or below the knob in a slider 20 high. At x 30 the value would be far
  // from 50, so a press that was accepted would show.
  for (int y : {0, 1, 2, 18, 19}) {
    desk.Click(At(30, y).x, At(30, y).y);
    EXPECT_EQ(slider.GetPos(), 50) << y;
  }
  EXPECT_EQ(Take(), Codes{});
}

TEST_F(LiveSlider, TheWheelStepsWithinTheRangeAndAlwaysReports) {
  struct Case {
    int start;
    int delta;
    int after;
  } cases[] = {
      {50, 120, 55}, {50, -120, 45}, {50, 60, 50}, {50, -240, 50},  // other deltas change nothing
      {0, -120, 0},  {100, 120, 100}, {98, 120, 100}, {3, -120, 0},   // either end
  };
  Hover();
  for (const Case& c : cases) {
    slider.SetPos(c.start);
    desk.Wheel(c.delta);
    EXPECT_EQ(slider.GetPos(), c.after) << c.start << " " << c.delta;
    // The code comes even when the value stays the same, as with a delta of 60 or at either end.
    EXPECT_EQ(Take(), Codes{1001}) << c.start << " " << c.delta;
    desk.Advance(799);
    EXPECT_EQ(Take(), Codes{});
    // Waiting out the full 800 leaves no pending 1000 to spill into the next case.
    desk.Advance(1);
    EXPECT_EQ(Take(), Codes{1000}) << c.start << " " << c.delta;
  }
}

TEST_F(LiveSlider, TheWheelActsOnlyWhileThePointerIsOver) {
  desk.MoveTo(600, 500);
  desk.Advance(5);
  // The slider gets the focus by hand here, to show that focus without the pointer is not enough.
  slider.SetFocus();
  desk.Wheel(120);
  EXPECT_EQ(slider.GetPos(), 50);
  EXPECT_EQ(Take(), Codes{});
  // Resting over it gives it the focus, and the wheel then works.
  Hover();
  EXPECT_EQ(CWnd::GetFocus(), &slider);
  desk.Wheel(120);
  EXPECT_EQ(slider.GetPos(), 55);
  // Leaving gives the focus back to the parent.
  desk.MoveTo(600, 500);
  // The focus moves at once, with no clock step after the pointer leaves.
  EXPECT_EQ(CWnd::GetFocus(), &host);
}

TEST_F(LiveSlider, KeysMoveNothing) {
  Hover();
  for (int vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END}) desk.Key(vk);
  // Longer than the 800 of a settle, so a key that had started one would show up as a code.
  desk.Advance(1000);
  EXPECT_EQ(slider.GetPos(), 50);
  EXPECT_EQ(Take(), Codes{});
}

TEST_F(LiveSlider, SetPosClampsSilentlyAndTheBitmapFollowsNotifications) {
  slider.SetPos(500);
  EXPECT_EQ(slider.GetPos(), 100);
  slider.SetPos(-3);
  EXPECT_EQ(slider.GetPos(), 0);
  slider.SetRange(10, 20, TRUE);
  // 0 is now outside 10 to 20: the new range is not applied to the value already held.
  EXPECT_EQ(slider.GetPos(), 0) << "SetRange alone leaves the value";
  EXPECT_EQ(Take(), Codes{});
  ASSERT_NE(slider.bitmap, nullptr);
  EXPECT_EQ(slider.bitmap->GetWidth(), 200u);
}

TEST(SliderCreation, FailsWithoutTrackOrThumb) {
  platform::headless::HeadlessDesktop desk(400, 300);
  DemoSkins skins;
  CHostWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
  COwnDrawSliderCtrl noThumb;
  // The third image is the thumb; leaving it out is what makes the creation fail, and no window is
  // left behind.
  noThumb.SetImages(DemoSkin().non2, DemoSkin().non1, nullptr, nullptr, nullptr);
  EXPECT_FALSE(noThumb.CreateSlider(&host, SIZE{200, 20}, 1, 1, 0, 0));
  EXPECT_EQ(noThumb.m_hWnd, nullptr);
  noThumb.SetPos(7);  // no window: nothing to paint, nothing breaks
  host.DestroyWindow();
}

// The mask over a painted main window and the tip over both, as the screen composes them.
TEST(Popups, TheMaskDimsAllButItsHoleAndTheTipIsOpaqueButForItsKeyColour) {
  platform::headless::HeadlessDesktop desk(800, 600);
  DemoSkins skins;
  CHostWnd main;
  ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 560, nullptr, nullptr));
  COwnDrawWndMask mask;
  COwnDrawWnd tip{DemoSkin()};
  ASSERT_TRUE(tip.CreatePopup(&main, 10, 10, 102030));
  ASSERT_TRUE(mask.CreatePopup(&main, 10, 10, 102031));
  // The mask sits at (0, 0) of the screen, so the hole's coordinates are screen coordinates as
  // well.
  mask.SetHoleRect(CRect(100, 100, 300, 250));
  mask.MoveWindow(0, 0, 800, 560);
  mask.ShowWindow(SW_SHOWNORMAL);
  tip.ShowTip(L"眼影", 500, 300);
  desk.Pump();
  const platform::headless::Image screen = desk.Screen();
  const COLORREF m = main.colour;
  EXPECT_EQ(screen.At(200, 175), m) << "the hole lets the main window through";
  const COLORREF dim = screen.At(50, 50);
  // Black at 200 lets 55 of 255 through: red 200 * 55 / 255 is 43 and green 120 * 55 / 255 is 25.
  // The margin of 2 allows for rounding in the blend.
  EXPECT_NEAR(GetRValue(dim), GetRValue(m) * 55 / 255, 2) << "black at 200 of 255 over the window";
  EXPECT_NEAR(GetGValue(dim), GetGValue(m) * 55 / 255, 2);
  // The hole's outline in the frame colour, dimmed like the rest of the mask.
  const COLORREF edge = screen.At(100, 175);
  // The point lies on the hole's left side. The dimmed window has a blue of only about 12 there,
  // so a bluer pixel shows the outline.
  EXPECT_GT(GetBValue(edge), GetBValue(dim));

  CRect tipRect;
  tip.GetWindowRect(&tipRect);
  // The tip starts at the x it was given and 40 above the y, so 300 becomes 260. Its width of 258
  // replaces the 10 it was created with.
  EXPECT_EQ(tipRect.TopLeft(), CPoint(500, 260));
  EXPECT_EQ(tipRect.Width(), 258);
  EXPECT_EQ(screen.At(tipRect.left + 2, tipRect.top + 2), dim) << "key colour: the mask below shows";
  EXPECT_EQ(screen.At(tipRect.left + 230, tipRect.top + 20), RGB(255, 255, 255)) << "the bubble is opaque";
  EXPECT_EQ(screen.At(tipRect.left + 12, tipRect.top + 37), RGB(255, 255, 255)) << "the tail";
  EXPECT_EQ(screen.At(tipRect.left + 2, tipRect.top + 20), dim) << "left of the tail";

  // An empty text leaves the tip as it was.
  tip.ShowTip(L"", 10, 10);
  tip.GetWindowRect(&tipRect);
  EXPECT_EQ(tipRect.TopLeft(), CPoint(500, 260));
  tip.DestroyWindow();
  mask.DestroyWindow();
  main.DestroyWindow();
}

TEST(Popups, TheLinkOpensThePageOnlyOnceOneIsSet) {
  platform::headless::HeadlessDesktop desk(800, 600);
  DemoSkins skins;
  COwnDrawWnd tip{DemoSkin()};
  ASSERT_TRUE(tip.CreatePopup(nullptr, 10, 10, 102030));
  std::vector<std::wstring> opened;
  // Title and page are joined with a bar, so one string checks both arguments.
  tip.openDetailPage = [&](const CString& title, const CString& page) { opened.push_back(title.str() + L"|" + page.str()); };
  tip.ShowTip(L"眼影的画法", 300, 300);
  desk.Pump();
  CRect w;
  tip.GetWindowRect(&w);
  // Worked out once and used again after the second ShowTip, which has the same position and a
  // text of the same five characters.
  const CPoint link(w.left + tip.linkButton.rect.CenterPoint().x, w.top + tip.linkButton.rect.CenterPoint().y);
  desk.Click(link.x, link.y);
  // No page has been set yet, so the click on the link must not call the handler.
  EXPECT_TRUE(opened.empty());
  tip.SetDetailPage(L"眼影", L"yanying.html");
  tip.ShowTip(L"另一个提示", 300, 300);
  desk.Pump();
  desk.Click(link.x, link.y);
  desk.Click(w.left + 40, w.top + 20);  // not on the link
  // Of the three clicks only the one on the link after SetDetailPage counts.
  EXPECT_EQ(opened, std::vector<std::wstring>{L"眼影|yanying.html"});
  tip.DestroyWindow();
}

}  // namespace

namespace {

// Alpha of the slider's picture at the knob's centre for a value.
BYTE KnobAlpha(COwnDrawSliderCtrl& s, int value) {
  // Works on a copy of the model, so asking where the knob would be for another value does not
  // move the real one.
  SliderModel m = s.model;
  m.pos = value;
  m.PlaceThumb();
  Gdiplus::Color c;
  // Reads one pixel below the knob's top edge. The test needs a spot that is transparent whenever
  // the knob is elsewhere.
  s.bitmap->GetPixel(m.thumbRect.CenterPoint().x, m.thumbRect.top + 1, &c);
  return c.GetA();
}

TEST(SliderBitmap, KeepBitmapLeavesTheOldPictureUntilTheOwnerRendersIt) {
  platform::headless::HeadlessDesktop desk(400, 300);
  DemoSkins skins;
  CHostWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
  for (int keep : {0, 1}) {
    COwnDrawSliderCtrl s;
    s.SetImages(DemoSkin().non2, DemoSkin().non1, DemoSkin().non3, nullptr, nullptr);
    ASSERT_TRUE(s.CreateSlider(&host, SIZE{200, 20}, kSliderId, 1, 0, keep));
    s.SetRange(0, 100, FALSE);
    s.SetPos(0);
    // Puts the knob at 0 in the picture for both settings, so the next SetPos starts from the same
    // state.
    s.RenderBitmap();
    s.SetPos(100);
    // With keep 0 the picture already shows the knob at 100; with keep 1 it still shows it at 0,
    // until the RenderBitmap below.
    EXPECT_EQ(KnobAlpha(s, 100) > 0, keep == 0) << keep;
    EXPECT_EQ(KnobAlpha(s, 0) > 0, keep != 0) << keep;
    s.RenderBitmap();
    EXPECT_GT(KnobAlpha(s, 100), 0);
    s.DestroyWindow();
  }
  host.DestroyWindow();
}

}  // namespace
