// A row of equal buttons right-aligned in a bar, after whatever the bar shows left of them.
#pragma once
#include <algorithm>

struct ButtonRow {
  int first = 0;  // left edge of the first button
  int step = 0;   // from one button's left edge to the next
  int width = 0;
};

// count buttons of width w, gap apart, the last one ending gap pixels before cx. When they do not
// fit right of limit, they share the room from limit to cx evenly, each narrower by the gap's share,
// so that none lies under what the bar shows left of limit.
inline ButtonRow FitButtonRow(int cx, int limit, int count, int w, int gap) {
  if (count <= 0) return {};
  const int first = cx - count * (w + gap);
  if (first >= limit || cx <= limit) return ButtonRow{first, w + gap, w};
  const int step = (cx - limit) / count;
  return ButtonRow{limit, step, std::max(1, std::min(w, step - std::min(gap, step / 8)))};
}
