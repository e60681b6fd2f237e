/*
 * Derives each rectangle of a tab strip from the current side and sizes on every call, so nothing
 * has to be refreshed after a change. A side other than Right, Bottom or Left is laid out as Top.
 */
#include "kalyra/ui/TabStripLayout.h"

// Right and bottom edges are exclusive: with 60 pixel tabs, x = 60 belongs to tab 1, not tab 0.
CRect TabStripLayout::TabRect(int i) const {
  switch (side) {
    case Right: return CRect(width - tabWidth, i * tabHeight, width, (i + 1) * tabHeight);
    case Bottom: return CRect(i * tabWidth, height - tabHeight, (i + 1) * tabWidth, height);
    case Left: return CRect(0, i * tabHeight, tabWidth, (i + 1) * tabHeight);
    default: return CRect(i * tabWidth, 0, (i + 1) * tabWidth, tabHeight);
  }
}

CRect TabStripLayout::PageRect() const {
  switch (side) {
    case Right: return CRect(0, 0, width - tabWidth, height);
    case Bottom: return CRect(0, 0, width, height - tabHeight);
    case Left: return CRect(tabWidth, 0, width, height);
    default: return CRect(0, tabHeight, width, height);
  }
}

// Shifted one pixel inwards: a top strip of height 24 covers y 1 to 24.
CRect TabStripLayout::StripRect() const {
  switch (side) {
    case Right: return CRect(width - tabWidth - 1, 1, width - 1, height - 1);
    case Bottom: return CRect(1, height - tabHeight - 1, width - 1, height - 1);
    case Left: return CRect(1, 1, 1 + tabWidth, height - 1);
    default: return CRect(1, 1, width - 1, 1 + tabHeight);
  }
}

std::vector<int> TabStripLayout::TabsAt(CPoint p) const {
  std::vector<int> hits;
  for (int i = 0; i < tabCount; ++i)
    if (TabRect(i).PtInRect(p)) hits.push_back(i);
  // Empty when p misses the tabs.
  return hits;
}
