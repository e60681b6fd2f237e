// The shared button rules of bars and panels: which button a point hits, hover looks that change
// only on a border crossing, and which notifications count as a slider's.
#include <gtest/gtest.h>

#include "kalyra/ui/PanelButton.h"

TEST(PanelButtons, TheFirstContainingButtonWins) {
  PanelButton row[3];
  row[0].rect = CRect(0, 0, 10, 10);
  row[1].rect = CRect(5, 5, 20, 20);  // overlaps the first
  row[2].rect = CRect(30, 0, 40, 10);
  struct Case {
    POINT p;
    int hit;
  } cases[] = {{{2, 2}, 0}, {{7, 7}, 0}, {{15, 15}, 1}, {{35, 5}, 2}, {{10, 10}, 1}, {{25, 5}, -1}, {{40, 5}, -1}};
  for (const Case& c : cases) EXPECT_EQ(FirstButtonAt(row, 3, c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST(PanelButtons, HoverChangesTheLookOnlyWhenCrossingTheBorder) {
  Gdiplus::Bitmap normal(2, 2, PixelFormat32bppARGB), highlight(2, 2, PixelFormat32bppARGB);
  PanelButton b;
  b.SetImages(&normal, &highlight);
  b.rect = CRect(10, 10, 20, 20);
  struct Step {
    POINT from, to;
    bool redraw;
    Gdiplus::Bitmap* look;
  } steps[] = {
      {{0, 0}, {5, 5}, false, &normal},        // outside to outside
      {{5, 5}, {12, 12}, true, &highlight},    // in
      {{12, 12}, {18, 18}, false, &highlight}, // inside: no repaint
      {{18, 18}, {20, 20}, true, &normal},     // the right and bottom edges are outside
  };
  for (const Step& s : steps) {
    EXPECT_EQ(TrackHover(b, s.from, s.to), s.redraw);
    EXPECT_EQ(b.currentImage, s.look);
  }
  EXPECT_FALSE(b.Highlighted());
}

TEST(PanelButtons, OnlyTheSlidersTwoCodesAreSliderNotices) {
  NMHDR h{};
  h.idFrom = 3003;
  SliderNotice n;
  for (UINT code : {1000u, 1001u}) {
    h.code = code;
    ASSERT_TRUE(ReadSliderNotice(&h, &n));
    EXPECT_EQ(n.controlId, 3003);
    EXPECT_EQ(static_cast<UINT>(n.code), code);
  }
  h.code = 999;
  EXPECT_FALSE(ReadSliderNotice(&h, &n));
  EXPECT_FALSE(ReadSliderNotice(nullptr, &n));
}
