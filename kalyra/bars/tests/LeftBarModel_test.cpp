// The left bar's rules apart from its window: tab layout, per-tab settings, the colour bar's
// step and the contour tools' toggles.
#include <gtest/gtest.h>

#include "kalyra/bars/LeftBarModel.h"

namespace {

// A tab of 100 x 40 and a sub-tab of 80 x 24: the foundation and lips tabs carry 2 x 24 + 10.
LeftBarSkinSizes Sizes() {
  LeftBarSkinSizes s;
  s.tab = {100, 40};
  s.subTab = {80, 24};
  s.arrow = {30, 20};
  s.sliderHeight = 16;
  return s;
}

int Top(int i, int shift) { return 15 + i * 45 + shift; }

}  // namespace

TEST(LeftBarLayout, TabsAfterTheCurrentOneMoveDownByItsSubTabs) {
  const LeftBarSkinSizes sizes = Sizes();
  const int extra = 2 * 24 + 10;
  struct Case {
    int current;
    int firstShifted;  // tabs from here on move down by the extra height; 11: none
  } cases[] = {{0, 11}, {1, 11}, {2, 3}, {3, 11}, {7, 11}, {8, 9}, {10, 11}};
  for (const Case& c : cases) {
    const int e = TabExtraHeight(c.current, sizes);
    EXPECT_EQ(e, c.current == 2 || c.current == 8 ? extra : 0) << c.current;
    const LeftBarLayout l = LayOutLeftBar(380, 700, c.current, e, sizes);
    for (int i = 0; i < kFeatureTabCount; ++i) {
      const int shift = i >= c.firstShifted ? extra : 0;
      EXPECT_EQ(l.tabs[i], CRect(2, Top(i, shift), 102, Top(i, shift) + 40)) << "current " << c.current << " tab " << i;
    }
  }
}

TEST(LeftBarLayout, SeparatorsMoveWithTheTabsBesideThem) {
  const LeftBarSkinSizes sizes = Sizes();
  struct Case {
    int current;
    int above3, below6;  // relative to tab 3's top and tab 6's bottom as laid out
  } cases[] = {{0, 0, 0}, {2, 3, 0}, {3, -5, 0}, {6, 0, 4}, {7, 0, -2}, {8, 0, 0}};
  for (const Case& c : cases) {
    const LeftBarLayout l = LayOutLeftBar(380, 700, c.current, TabExtraHeight(c.current, sizes), sizes);
    EXPECT_EQ(SeparatorAboveTab3(l, c.current), l.tabs[3].top + c.above3) << c.current;
    EXPECT_EQ(SeparatorBelowTab6(l, c.current), l.tabs[6].bottom + c.below6) << c.current;
  }
  // On the foundation tab the separator sits below its sub-tabs.
  const LeftBarLayout l = LayOutLeftBar(380, 700, 2, TabExtraHeight(2, sizes), sizes);
  EXPECT_GT(SeparatorAboveTab3(l, 2), l.foundationSubTabs[1].bottom);
}

TEST(LeftBarLayout, SubTabsButtonsAndPanels) {
  const LeftBarLayout l = LayOutLeftBar(380, 700, 8, TabExtraHeight(8, Sizes()), Sizes());
  EXPECT_EQ(l.foundationSubTabs[0], CRect(35, l.tabs[2].bottom, 115, l.tabs[2].bottom + 24));
  EXPECT_EQ(l.foundationSubTabs[1].top, l.tabs[2].bottom + 29);
  EXPECT_EQ(l.lipSubTabs[0], CRect(35, l.tabs[8].bottom, 115, l.tabs[8].bottom + 24));
  EXPECT_EQ(l.lipSubTabs[1].bottom, l.tabs[9].top - 10);  // 5 below and above the pair
  EXPECT_EQ(l.actions[0], CRect(5, 600, 98, 628));
  EXPECT_EQ(l.actions[2], CRect(5, 666, 98, 694));
  EXPECT_EQ(l.stylePanel, CRect(112, 0, 379, 420));
  EXPECT_EQ(l.panel, CRect(112, 0, 379, 700));
  EXPECT_EQ(l.lensSlider, CRect(152, 435, 370, 451));
  EXPECT_EQ(l.lensSides[1], CRect(202, 470, 262, 498));
  EXPECT_EQ(l.lensArrows[3], CRect(182, 550, 212, 570));
  EXPECT_EQ(l.contour[2], CRect(192, 485, 257, 510));
}

TEST(LeftBarTabRules, EachTabsSettings) {
  LeftBarSelections s;
  s.foundationMode = FoundationMode::Powder;
  s.lipMode = LipMode::Liner;
  s.blushTab = 1;
  s.blushColorMode = BlushFill::Gradient;
  s.eyeShadowParts = 3;
  using V = TabViewReset;
  struct Case {
    int tab, extra, variant;
    V view;
    int colours;
    bool never, slider;
  } cases[] = {
      {0, 0, 0, V::EditModeZero, 0, true, false},   {1, 0, 0, V::Unchanged, 1, false, false},
      {2, 58, 1, V::FoundationSetup, 1, false, false}, {3, 0, 0, V::EditModeZero, 1, true, true},
      {4, 0, 0, V::Unchanged, 3, false, false},     {5, 0, 0, V::EditModeZero, 1, false, false},
      {6, 0, 0, V::EditModeZero, 1, false, false},  {7, 0, 0, V::EditModeZero, 1, false, false},
      {8, 58, 1, V::EditModeZero, 1, false, false}, {9, 0, 1, V::EditModeZero, 2, false, false},
      {10, 0, 0, V::Unchanged, 0, true, false},
  };
  for (const Case& c : cases) {
    const TabSettings t = SettingsForTab(c.tab, s, Sizes());
    EXPECT_EQ(t.extraHeight, c.extra) << c.tab;
    EXPECT_EQ(t.paletteVariant, c.variant) << c.tab;
    EXPECT_EQ(t.view, c.view) << c.tab;
    EXPECT_EQ(t.colorCount, c.colours) << c.tab;
    EXPECT_EQ(t.colorBarNever, c.never) << c.tab;
    EXPECT_EQ(t.lensSlider, c.slider) << c.tab;
  }
  // One colour without an eye-shadow image, and for blush in one colour or on another tab.
  s.eyeShadowParts = 0;
  EXPECT_EQ(SettingsForTab(4, s, Sizes()).colorCount, 1);
  s.blushColorMode = BlushFill::Single;
  EXPECT_EQ(SettingsForTab(9, s, Sizes()).colorCount, 1);
  s.blushColorMode = BlushFill::Gradient;
  s.blushTab = 2;
  EXPECT_EQ(SettingsForTab(9, s, Sizes()).colorCount, 1);
  EXPECT_EQ(SettingsForTab(9, s, Sizes()).paletteVariant, 2);
  s.lipMode = LipMode::Lipstick;
  EXPECT_EQ(SettingsForTab(8, s, Sizes()).paletteVariant, 2);
}

TEST(LeftBarTabRules, TheColourBarShowsOnlyForAFeatureWithALayer) {
  FeatureLayers none;
  FeatureLayers all;
  all.photo = all.foundation = all.eyeShadow = all.eyeliner = all.eyelash = all.brow = all.lips = all.blush = true;
  using S = ColorBarStep;
  struct Case {
    int tab;
    bool visible, layer;
    S step;
  } cases[] = {
      {0, true, true, S::Hide},     {0, false, true, S::None},    {3, true, true, S::Hide},
      {10, true, false, S::Hide},   {10, false, true, S::None},   {1, false, true, S::Show},
      {1, true, false, S::Hide},    {2, true, true, S::Refresh},  {4, false, false, S::None},
      {7, false, true, S::Show},    {8, true, false, S::Hide},    {9, true, true, S::Refresh},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorBarStepFor(c.tab, c.visible, c.layer ? all : none), c.step)
        << c.tab << " visible " << c.visible << " layer " << c.layer;
  // Each feature looks at its own layer only.
  FeatureLayers lipsOnly;
  lipsOnly.lips = true;
  for (int t = 1; t < kFeatureTabCount; ++t) EXPECT_EQ(FeatureHasLayer(t, lipsOnly), t == kTabLips) << t;
}

TEST(LeftBarContourTools, TogglesAndTheEditModesTheyGive) {
  ContourTools c;
  c.EnterTab(true);
  EXPECT_EQ(c.editMode, EditMode::Contour);
  EXPECT_TRUE(c.showCurveOn);
  EXPECT_EQ(c.faceCurveShown, 1);
  EXPECT_EQ(c.showEditOverlay, 1);
  enum Op { Curve, Add, Del };
  struct Step {
    Op op;
    bool done;
    int mode, shown;
    bool curveOn, addOn, deleteOn;
  } steps[] = {
      {Add, true, 73, 1, true, true, false},   {Del, true, 74, 1, true, false, true},
      {Del, true, 70, 1, true, false, false},  {Add, true, 73, 1, true, true, false},
      {Curve, true, 40, 0, false, false, false},  // off: the brush mode, every button normal
      {Add, false, 40, 0, false, false, false},   {Del, false, 40, 0, false, false, false},
      {Curve, true, 70, 1, true, false, false},
  };
  for (const Step& s : steps) {
    const bool done = s.op == Curve ? c.ToggleCurve(true) : s.op == Add ? c.ToggleAdd(true) : c.ToggleDelete(true);
    EXPECT_EQ(done, s.done);
    EXPECT_EQ(static_cast<int>(c.editMode), s.mode);
    EXPECT_EQ(c.faceCurveShown, s.shown);
    EXPECT_EQ(c.showCurveOn, s.curveOn);
    EXPECT_EQ(c.addOn, s.addOn);
    EXPECT_EQ(c.deleteOn, s.deleteOn);
  }
  EXPECT_TRUE(c.CanRefine(true));
  EXPECT_FALSE(c.CanRefine(false));
  // Without a photo nothing works and the tab starts with every tool off.
  ContourTools empty;
  empty.EnterTab(false);
  EXPECT_EQ(empty.editMode, EditMode::Idle);
  EXPECT_FALSE(empty.showCurveOn);
  EXPECT_FALSE(empty.ToggleCurve(false));
  EXPECT_FALSE(empty.ToggleAdd(false));
  EXPECT_FALSE(empty.CanRefine(false));
}

// A client shorter than the tools scrolls by the difference; the thumb's share of the strip is the
// client's share of the tools, and it reaches the strip's end at the last offset.
TEST(LeftBarModel, AShortClientScrollsByWhatItLacksAndTheThumbShowsWhere) {
  const int tools = 640;
  struct Case {
    int visible, range;
  } cases[] = {{tools + 30, 0}, {tools, 0}, {602, tools - 602}, {0, 0}};
  for (const Case& c : cases) {
    LeftBarScroll s;
    s.Resize(c.visible, tools);
    EXPECT_EQ(s.Range(), c.range) << c.visible;
    EXPECT_EQ(s.Scrolls(), c.range > 0);
    EXPECT_EQ(s.Strip(300).IsRectEmpty(), c.range == 0);
    EXPECT_FALSE(s.ScrollTo(-5));
    EXPECT_EQ(s.ScrollTo(c.range + 50), c.range > 0);
    EXPECT_EQ(s.offset, c.range);
  }
  LeftBarScroll s;
  s.Resize(602, tools);
  EXPECT_EQ(s.Strip(112), CRect(112 - kScrollStripWidth, 0, 112, 602));
  EXPECT_EQ(s.Thumb(300).top, 0);
  EXPECT_EQ(s.Thumb(300).bottom, 602 * 602 / tools);
  s.ScrollTo(s.Range());
  EXPECT_EQ(s.Thumb(300).bottom, 602);
  // A thumb dragged by the strip's length moves the tools by their height, within the range.
  EXPECT_EQ(s.DraggedOffset(0, 10), 10 * tools / 602);
  EXPECT_EQ(s.DraggedOffset(0, 602), s.Range());
  EXPECT_EQ(s.DraggedOffset(s.Range(), -602), 0);
  // A taller client, or a tab whose tools fit, keeps no offset.
  s.Resize(602, 600);
  EXPECT_EQ(s.offset, 0);
  EXPECT_FALSE(s.Scrolls());
  s.Resize(602, tools);
  EXPECT_TRUE(s.ScrollTo(20));
  s.Resize(700, tools);
  EXPECT_EQ(s.offset, 0);
  EXPECT_TRUE(s.Thumb(300).IsRectEmpty());
}
