/*
 * Checks the arithmetic and state changes behind skinned dialogs, buttons and tab strips without
 * opening a window. The dialog tests follow the close button from its rectangle through hit codes
 * and presses to hover repaints, then check where the frame pictures go. The ButtonFaces tests
 * replay pointer steps and compare the face shown, the mouseOut flag and the redraw results. The
 * last tests pin down the caption offset and the tab geometry on all four sides.
 */
#include <gtest/gtest.h>
#include "kalyra/ui/ButtonFaces.h"
#include "kalyra/ui/SkinnedFrame.h"
#include "kalyra/ui/TabStripLayout.h"
#include "platform/win/Windows.h"

namespace {

// The right edge is the width minus 15 and the left edge lies one image width before it: 300 - 15
// = 285 and 285 - 24 = 261. The rectangle is 21 high for a 20-pixel image. A null or unloadable
// image collapses it to an empty rectangle, so no point can hit it.
TEST(SkinnedDialogFrame, TheCloseRectangleFollowsTheProposedWidth) {
  Gdiplus::Bitmap close(24, 20), broken(L"/no/such/close.png");
  struct Case {
    int width;
    const Gdiplus::Image* image;
    CRect expected;
  } cases[] = {
      {300, &close, CRect(261, 3, 285, 24)},
      {500, &close, CRect(461, 3, 485, 24)},  // a wider dialog keeps it 15 pixels from the edge
      {300, &broken, CRect(285, 3, 285, 3)},  // no image: no close button
      {300, nullptr, CRect(285, 3, 285, 3)},
  };
  for (const Case& c : cases) {
    const CRect r = DialogCloseRect(c.width, c.image);
    EXPECT_EQ(r, c.expected) << c.width;
    if (c.image != &close) {
      EXPECT_TRUE(r.IsRectEmpty());
    }
  }
}

// The minimise, maximise and close codes become HTCAPTION, so Windows does not treat a press there
// as one on its own caption buttons. The other codes listed come back unchanged.
TEST(SkinnedDialogFrame, SystemBoxesAreCaptionAndOtherHitCodesPass) {
  const std::pair<LRESULT, LRESULT> cases[] = {
      {HTMINBUTTON, HTCAPTION}, {HTMAXBUTTON, HTCAPTION}, {HTCLOSE, HTCAPTION}, {HTCAPTION, HTCAPTION},
      {HTCLIENT, HTCLIENT},     {HTSYSMENU, HTSYSMENU},   {HTBORDER, HTBORDER}, {HTLEFT, HTLEFT},
      {HTNOWHERE, HTNOWHERE},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DialogHitCode(in), out) << in;
}

// The two results are independent. sendClose depends on the place alone, so it also holds when
// zoomed or pinned. startMove ignores the place and needs a dialog that is not maximised and has
// allowDrag set, which is why a press on the close button can ask for both.
TEST(SkinnedDialogFrame, APressClosesAndOrMovesByPlaceAllowDragAndZoom) {
  const CRect close(261, 3, 285, 24);
  struct Case {
    CPoint q;
    bool zoomed;
    int allowDrag;
    bool sendClose, startMove;
  } cases[] = {
      {{270, 10}, false, 1, true, true},    // WM_CLOSE first, then the ordinary caption move
      {{270, 10}, false, 0, true, false},   // pinned: only WM_CLOSE
      {{270, 10}, true, 1, true, false},    // maximised: only WM_CLOSE
      {{100, 10}, false, 1, false, true},   // elsewhere on the caption: a move
      {{100, 10}, true, 1, false, false},   // a maximised dialog neither moves nor closes
      {{100, 10}, false, 0, false, false},
      {{285, 10}, false, 1, false, true},   // the right edge lies outside
      {{261, 3}, false, 0, true, false},    // the top-left corner inside
  };
  for (const Case& c : cases) {
    const FramePress p = DialogFramePress(close, c.q, c.zoomed, c.allowDrag);
    EXPECT_EQ(p.sendClose, c.sendClose) << c.q.x << "," << c.q.y << " zoomed " << c.zoomed << " drag " << c.allowDrag;
    EXPECT_EQ(p.startMove, c.startMove) << c.q.x << "," << c.q.y << " zoomed " << c.zoomed << " drag " << c.allowDrag;
  }
}

TEST(SkinnedDialogFrame, OnlyCrossingTheCloseButtonsEdgeRepaints) {
  const CRect close(261, 3, 285, 24);
  // The far negative point stands for the pointer position before the first mouse move; it lies
  // outside any real close button.
  const CPoint outside(-100000, -100000), in1(270, 10), in2(275, 12), out(200, 10);
  // The arguments are the rectangle, the previous point and the current point. The answer is true
  // when exactly one of the two points is inside.
  EXPECT_TRUE(DialogCloseHoverCrossed(close, outside, in1));  // before the first move: outside
  EXPECT_FALSE(DialogCloseHoverCrossed(close, in1, in2));
  EXPECT_TRUE(DialogCloseHoverCrossed(close, in2, out));
  EXPECT_FALSE(DialogCloseHoverCrossed(close, out, outside));
}

// Only three skin slots are set, so the layout also has to cope with null images for the other
// pieces.
TEST(SkinnedDialogFrame, PiecesFollowTheWindowSize) {
  SkinImages skin;
  Gdiplus::Bitmap corner(6, 6), middle(16, 6), top(6, 25);
  skin.pop_bottom_m = &middle;
  skin.pop_bottom_r = &corner;
  skin.pop_top_l = &top;
  const auto border = DialogBorderPieces(skin, 300, 200, 25);
  // Bottom middle runs past the right edge; the corner comes after it.
  EXPECT_EQ(border[2].x, 6);
  EXPECT_EQ(border[2].width, 310);
  EXPECT_EQ(border[2].height, 6);
  // The corner is anchored to the far edges by its own size: 300 - 6 = 294 and 200 - 6 = 194.
  EXPECT_EQ(border[4].x, 294);
  EXPECT_EQ(border[4].y, 194);
  EXPECT_EQ(border[0].height, 170);
  const auto strip = DialogCaptionPieces(skin, 300, 25);
  EXPECT_EQ(strip[0].width, 6);
  EXPECT_EQ(strip[1].width, 290);
  // The right piece starts at 294 whatever the middle's width is, so it keeps to the right edge of
  // a 300-pixel window.
  EXPECT_EQ(strip[2].x, 294);
}

// Button faces: each step and what it shows next.
TEST(ButtonFaceStates, HoverPressReleaseLeaveWithAndWithoutKeepPressed) {
  // Only the addresses matter: they tell which of the three faces is current.
  Gdiplus::Bitmap n(2, 2), h(2, 2), d(2, 2);
  enum Step { Hover, Leave, Press, Release };
  struct Case {
    const char* what;
    int keepPressed;
    std::vector<Step> steps;
    SkinImage shown;
    int mouseOut;
  } cases[] = {
      {"rest over it", 0, {Hover}, &h, 0},
      {"press", 0, {Hover, Press}, &d, 0},
      {"release over it", 0, {Hover, Press, Release}, &h, 0},
      {"leave", 0, {Hover, Press, Release, Leave}, &n, 1},
      {"leave while pressed", 0, {Hover, Press, Leave}, &n, 1},
      {"keepPressed: leaving keeps the down face", 1, {Hover, Press, Leave}, &d, 1},
      {"keepPressed: leaving keeps the hover face", 1, {Hover, Leave}, &h, 1},
      {"keepPressed: the next hover shows hover again", 1, {Hover, Press, Leave, Hover}, &h, 0},
      {"a second leave changes nothing", 0, {Hover, Leave, Leave}, &n, 1},
  };
  // Each case starts from fresh ButtonFaces, so no state carries over. keepPressed is set after
  // the images and before the first step. mouseOut follows the pointer in either mode, while
  // keepPressed only stops Leave from putting the normal face back.
  for (const Case& c : cases) {
    ButtonFaces f;
    ASSERT_TRUE(f.SetImages(&n, &h, &d));
    f.keepPressed = c.keepPressed;
    for (Step s : c.steps) {
      switch (s) {
        case Hover: f.Hover(); break;
        case Leave: f.Leave(); break;
        case Press: f.Press(); break;
        case Release: f.Release(); break;
      }
    }
    EXPECT_EQ(f.currentImage, c.shown) << c.what;
    EXPECT_EQ(f.mouseOut, c.mouseOut) << c.what;
  }
}

// The results say whether a repaint is needed. Without images, Press and Release have no face to
// show and return false. Hover still returns true once, because the pointer state changed even
// though currentImage stays null.
TEST(ButtonFaceStates, RedrawsOnlyWhenSomethingChanged) {
  Gdiplus::Bitmap n(2, 2), h(2, 2), d(2, 2);
  ButtonFaces f;
  EXPECT_FALSE(f.Press()) << "no down face";
  EXPECT_FALSE(f.Release()) << "no normal face";
  EXPECT_FALSE(f.Leave()) << "the pointer was not over it";
  EXPECT_TRUE(f.Hover());
  EXPECT_FALSE(f.Hover()) << "already over it";
  EXPECT_EQ(f.currentImage, nullptr);
  // The pointer still counts as over the button here, so the following Leave is a real change and
  // returns true.
  f.SetImages(&n, &h, &d);
  EXPECT_TRUE(f.Press());
  EXPECT_TRUE(f.Release());
  EXPECT_TRUE(f.Leave());
}

// A call with any null face is refused as a whole, so the button never ends up with a mix of old
// and new pictures.
TEST(ButtonFaceStates, SetImagesTakesAllThreeOrNothing) {
  Gdiplus::Bitmap n(2, 2), h(2, 2), d(2, 2), n2(2, 2);
  ButtonFaces f;
  ASSERT_TRUE(f.SetImages(&n, &h, &d));
  f.Hover();
  const SkinImage missing = nullptr;
  const std::array<std::array<SkinImage, 3>, 3> partial = {{{missing, &h, &d}, {&n2, missing, &d}, {&n2, &h, missing}}};
  // Each set lacks a different face. The hover face must survive all three refusals, so a refused
  // call does not touch currentImage either.
  for (const auto& set : partial) {
    EXPECT_FALSE(f.SetImages(set[0], set[1], set[2]));
    EXPECT_EQ(f.normalImage, &n);
    EXPECT_EQ(f.hoverImage, &h);
    EXPECT_EQ(f.downImage, &d);
    EXPECT_EQ(f.currentImage, &h);
  }
  EXPECT_TRUE(f.SetImages(&n2, &h, &d));
  // A successful call goes back to the normal face, even though the earlier Hover was not followed
  // by a Leave.
  EXPECT_EQ(f.currentImage, &n2);
}

// The fields are set directly because SetImages refuses a null hover face. Leave then keeps the
// down face, unlike the case with all three faces, and only Release brings back the normal one.
TEST(ButtonFaceStates, WithoutAHoverFaceTheFaceStaysAndAReleaseShowsTheNormalFace) {
  Gdiplus::Bitmap n(2, 2), d(2, 2);
  ButtonFaces f;
  f.normalImage = f.currentImage = &n;
  f.downImage = &d;
  f.Hover();
  EXPECT_EQ(f.currentImage, &n);
  f.Press();
  f.Leave();
  EXPECT_EQ(f.currentImage, &d);
  f.Hover();
  f.Release();
  EXPECT_EQ(f.currentImage, &n);
}

// The caption area is the button inset by 3 pixels on each side. Pressing moves all four edges by
// 1, so the size stays 90 x 18.
TEST(ButtonCaption, ShiftsOnePixelRightAndDownWhilePressed) {
  EXPECT_EQ(ButtonCaptionRect(CRect(0, 0, 96, 24), false), CRect(3, 3, 93, 21));
  EXPECT_EQ(ButtonCaptionRect(CRect(0, 0, 96, 24), true), CRect(4, 4, 94, 22));
}

// Tab indices count from 0, so tab 1 is the second. The page loses the tab height at the top or
// bottom and the tab width at the left or right: 300 - 60 = 240. The strip stays 1 pixel off the
// control's outer edges and reaches 1 pixel into the page, as with 21 against a page top of 20.
TEST(TabStrip, TabsPageAndStripBySide) {
  struct Case {
    int side;
    CRect tab1, page, strip;
  } cases[] = {
      {TabStripLayout::Top, CRect(60, 0, 120, 20), CRect(0, 20, 300, 200), CRect(1, 1, 299, 21)},
      {TabStripLayout::Right, CRect(240, 20, 300, 40), CRect(0, 0, 240, 200), CRect(239, 1, 299, 199)},
      {TabStripLayout::Bottom, CRect(60, 180, 120, 200), CRect(0, 0, 300, 180), CRect(1, 179, 299, 199)},
      {TabStripLayout::Left, CRect(0, 20, 60, 40), CRect(60, 0, 300, 200), CRect(1, 1, 61, 199)},
  };
  for (const Case& c : cases) {
    TabStripLayout t;
    t.side = c.side;
    t.width = 300;
    t.height = 200;
    t.tabWidth = 60;
    t.tabHeight = 20;
    t.tabCount = 3;
    EXPECT_EQ(t.TabRect(1), c.tab1) << c.side;
    EXPECT_EQ(t.PageRect(), c.page) << c.side;
    EXPECT_EQ(t.StripRect(), c.strip) << c.side;
    // TabsAt returns a list of tab indices; a point on the page gives an empty one.
    EXPECT_EQ(t.TabsAt(c.tab1.CenterPoint()), std::vector<int>{1}) << c.side;
    EXPECT_TRUE(t.TabsAt(c.page.CenterPoint()).empty()) << c.side;
  }
}

}  // namespace
