// The geometry and selection of a tab strip, apart from the window: tabs in a row or column along
// one side of a framed page area.
#pragma once
#include <vector>
#include "platform/core/Geometry.h"

struct TabStripLayout {
  enum Side { Top = 1, Right = 2, Bottom = 3, Left = 4 };
  int side = Top;
  int width = 0, height = 0;  // the control's client size
  int tabWidth = 60, tabHeight = 24;
  int tabCount = 0;
  int selected = 0;

  // Tab i's rectangle: tabs follow each other from the strip's start.
  CRect TabRect(int i) const;
  // The control minus the strip (its outline is drawn on this rectangle).
  CRect PageRect() const;
  // The part of the strip copied to the screen together with the one-pixel border.
  CRect StripRect() const;
  // Every tab under p, in index order.
  std::vector<int> TabsAt(CPoint p) const;
};
