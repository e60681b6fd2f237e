// A set of whole pixels stored as sorted, disjoint runs [x0, x1) per row: the form in which
// regions and clips are rasterised, combined and walked by the fill loops.
#pragma once
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

struct Span {
  int x0 = 0, x1 = 0;
};

class SpanSet {
 public:
  SpanSet() = default;
  static SpanSet FromRect(const Rect& r);

  bool IsEmpty() const;
  Rect GetBounds() const;
  bool Contains(int x, int y) const;
  int Top() const { return top_; }
  int Bottom() const { return top_ + static_cast<int>(rows_.size()); }
  const std::vector<Span>& Row(int y) const;
  // Rows may be added from top to bottom (or anywhere: the row table grows) with sorted spans.
  void SetRow(int y, std::vector<Span> spans);
  void AddSpan(int y, int x0, int x1);
  void Translate(int dx, int dy);
  // Drops empty rows at both ends.
  void Trim();

  static SpanSet Combine(const SpanSet& a, const SpanSet& b, CombineMode mode);

  // Calls f(x0, x1) for every run of row y that meets [x0, x1), clipped to it.
  template <class F>
  void ForEachRun(int y, int x0, int x1, F&& f) const {
    if (y < top_ || y >= Bottom()) return;
    for (const Span& s : rows_[y - top_]) {
      if (s.x1 <= x0) continue;
      if (s.x0 >= x1) break;
      f(s.x0 < x0 ? x0 : s.x0, s.x1 > x1 ? x1 : s.x1);
    }
  }

 private:
  int top_ = 0;
  std::vector<std::vector<Span>> rows_;
};

// Merges a row's runs given in any order, overlapping or touching, into sorted disjoint runs.
void NormaliseRow(std::vector<Span>& row);

}  // namespace Gdiplus
