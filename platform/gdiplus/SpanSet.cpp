/*
 * Does set arithmetic on pixels held as rows of half-open runs. Combining takes two sets row by
 * row, cuts each row at the run ends of both, keeps the pieces a predicate accepts and finally
 * trims blank rows. Lookups, bounds and point tests depend on rows being sorted, disjoint and
 * without empty runs; AddSpan restores that form itself, while SetRow stores what it is given. Row
 * y sits at index y - top_ of the table.
 */
#include "platform/gdiplus/SpanSet.h"

#include <algorithm>

namespace Gdiplus {
namespace {
// Row returns a reference to this for rows outside the table, so it has to outlive the call.
const std::vector<Span> kEmptyRow;

// Combines two sorted disjoint rows by a predicate on (in a, in b).
template <class Op>
std::vector<Span> CombineRow(const std::vector<Span>& a, const std::vector<Span>& b, Op op) {
  // Membership cannot change between two neighbouring run ends, so one test per piece is enough.
  // For [0, 10) exclude [4, 6) the cuts are 0, 4, 6, 10, and the pieces [0, 4) and [6, 10) remain.
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const Span& s : a) { xs.push_back(s.x0); xs.push_back(s.x1); }
  for (const Span& s : b) { xs.push_back(s.x0); xs.push_back(s.x1); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const int x = xs[i];
    while (ia < a.size() && a[ia].x1 <= x) ++ia;
    while (ib < b.size() && b[ib].x1 <= x) ++ib;
    // Runs ending at or before x have been passed, so the current run holds x exactly if it has
    // started. Both indices only move forward because xs ascends.
    const bool inA = ia < a.size() && a[ia].x0 <= x;
    const bool inB = ib < b.size() && b[ib].x0 <= x;
    if (op(inA, inB)) {
      // Joins touching pieces, so the union of [0, 5) and [5, 8) is the single run [0, 8).
      if (!out.empty() && out.back().x1 == x)
        out.back().x1 = xs[i + 1];
      else
        out.push_back({x, xs[i + 1]});
    }
  }
  return out;
}
}  // namespace

void NormaliseRow(std::vector<Span>& row) {
  row.erase(std::remove_if(row.begin(), row.end(), [](const Span& s) { return s.x1 <= s.x0; }), row.end());
  std::sort(row.begin(), row.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
  size_t n = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    // Compacts in place: n never passes i, so no unread run is overwritten. The max matters for
    // nested runs: [2, 4) after [0, 10) must not shorten it.
    if (n > 0 && row[i].x0 <= row[n - 1].x1)
      row[n - 1].x1 = std::max(row[n - 1].x1, row[i].x1);
    else
      row[n++] = row[i];
  }
  row.resize(n);
}

SpanSet SpanSet::FromRect(const Rect& r) {
  SpanSet s;
  if (r.Width <= 0 || r.Height <= 0) return s;
  s.top_ = r.Y;
  s.rows_.assign(static_cast<size_t>(r.Height), std::vector<Span>{{r.X, r.X + r.Width}});
  return s;
}

// The table may hold blank rows, so its size alone does not decide.
bool SpanSet::IsEmpty() const {
  for (const auto& row : rows_)
    if (!row.empty()) return false;
  return true;
}

Rect SpanSet::GetBounds() const {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool any = false;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].empty()) continue;
    const int y = top_ + static_cast<int>(i);
    if (!any) {
      x0 = rows_[i].front().x0;
      x1 = rows_[i].back().x1;
      y0 = y;
      any = true;
    }
    x0 = std::min(x0, rows_[i].front().x0);
    x1 = std::max(x1, rows_[i].back().x1);
    // Moves on with each filled row and so ends one past the last of them; blank rows in between
    // do not matter.
    y1 = y + 1;
  }
  return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

bool SpanSet::Contains(int x, int y) const {
  if (y < top_ || y >= Bottom()) return false;
  const auto& row = rows_[y - top_];
  // Finds the first run that ends beyond x. In the row [2, 5), [8, 9), x = 5 finds [8, 9), which
  // starts later, so the pixel is outside.
  auto it = std::upper_bound(row.begin(), row.end(), x, [](int v, const Span& s) { return v < s.x1; });
  return it != row.end() && it->x0 <= x;
}

const std::vector<Span>& SpanSet::Row(int y) const {
  if (y < top_ || y >= Bottom()) return kEmptyRow;
  return rows_[y - top_];
}

void SpanSet::SetRow(int y, std::vector<Span> spans) {
  if (rows_.empty()) {
    top_ = y;
    rows_.resize(1);
  } else if (y < top_) {
    // Blank rows go in front so that stored rows keep their y: with top_ = 10 and y = 7, three are
    // inserted.
    rows_.insert(rows_.begin(), static_cast<size_t>(top_ - y), {});
    top_ = y;
  } else if (y >= Bottom()) {
    rows_.resize(static_cast<size_t>(y - top_ + 1));
  }
  rows_[y - top_] = std::move(spans);
}

void SpanSet::AddSpan(int y, int x0, int x1) {
  if (x1 <= x0) return;
  // Works on a copy, since Row gives a const reference that may be the shared empty row.
  std::vector<Span> row = Row(y);
  row.push_back({x0, x1});
  NormaliseRow(row);
  SetRow(y, std::move(row));
}

void SpanSet::Translate(int dx, int dy) {
  top_ += dy;
  if (dx == 0) return;
  for (auto& row : rows_)
    for (auto& s : row) {
      s.x0 += dx;
      s.x1 += dx;
    }
}

void SpanSet::Trim() {
  size_t first = 0;
  while (first < rows_.size() && rows_[first].empty()) ++first;
  size_t last = rows_.size();
  while (last > first && rows_[last - 1].empty()) --last;
  if (first == rows_.size()) {
    rows_.clear();
    top_ = 0;
    return;
  }
  // The tail goes first; erasing the front first would shift the rows that last refers to.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(last), rows_.end());
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first));
  top_ += static_cast<int>(first);
}

SpanSet SpanSet::Combine(const SpanSet& a, const SpanSet& b, CombineMode mode) {
  if (mode == CombineModeReplace) return b;
  SpanSet out;
  const bool aEmpty = a.rows_.empty(), bEmpty = b.rows_.empty();
  if (aEmpty && bEmpty) return out;
  // A set without rows has no meaningful top_, so only the other set's range counts.
  int top = aEmpty ? b.top_ : (bEmpty ? a.top_ : std::min(a.top_, b.top_));
  int bottom = aEmpty ? b.Bottom() : (bEmpty ? a.Bottom() : std::max(a.Bottom(), b.Bottom()));
  out.top_ = top;
  out.rows_.resize(static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    const auto& ra = a.Row(y);
    const auto& rb = b.Row(y);
    std::vector<Span> row;
    switch (mode) {
      case CombineModeIntersect: row = CombineRow(ra, rb, [](bool p, bool q) { return p && q; }); break;
      case CombineModeUnion: row = CombineRow(ra, rb, [](bool p, bool q) { return p || q; }); break;
      case CombineModeXor: row = CombineRow(ra, rb, [](bool p, bool q) { return p != q; }); break;
      case CombineModeExclude: row = CombineRow(ra, rb, [](bool p, bool q) { return p && !q; }); break;
      case CombineModeComplement: row = CombineRow(ra, rb, [](bool p, bool q) { return q && !p; }); break;
      default: break;
    }
    out.rows_[y - top] = std::move(row);
  }
  out.Trim();
  return out;
}

}  // namespace Gdiplus
