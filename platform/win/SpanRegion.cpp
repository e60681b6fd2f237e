/*
 * Stores a set of pixels as a sorted map from row number to a sorted list of half-open x spans,
 * and builds, combines and walks such sets. The shapes and AddRect fill rows, Combine merges two
 * regions row by row through CombineSpans, and ForEach and Rects hand the result out. A row
 * without pixels is left out of the map; Box depends on this, because it reads the first and last
 * span of each row.
 */
#include "platform/win/detail/SpanRegion.h"
#include <algorithm>
#include <cmath>

namespace platform::win {
namespace {
using Spans = SpanRegion::Spans;

// Boolean combination of two sorted span lists: 1 and, 2 or, 3 xor, 4 a minus b.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  // Membership can change only at a span end, so testing the left end of each piece settles the
  // whole piece. For {0,10} and {5,15} the edges are 0, 5, 10, 15: and gives {5,10}, minus gives
  // {0,5}, xor gives {0,5} and {10,15}.
  std::vector<int> edges;
  for (auto& s : a) { edges.push_back(s.first); edges.push_back(s.second); }
  for (auto& s : b) { edges.push_back(s.first); edges.push_back(s.second); }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto inside = [](const Spans& s, int x) {
    for (auto& p : s)
      if (x >= p.first && x < p.second) return true;
    return false;
  };
  Spans out;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int x = edges[i];
    const bool ia = inside(a, x), ib = inside(b, x);
    bool keep = false;
    switch (mode) {
      case 1: keep = ia && ib; break;
      case 2: keep = ia || ib; break;
      case 3: keep = ia != ib; break;
      default: keep = ia && !ib; break;
    }
    if (!keep) continue;
    // Touching pieces are joined so that equal pixel rows have equal lists, which Rects compares.
    if (!out.empty() && out.back().second == x) out.back().second = edges[i + 1];
    else out.emplace_back(x, edges[i + 1]);
  }
  return out;
}
}  // namespace

SpanRegion SpanRegion::RoundRect(const RECT& r, int ew, int eh) {
  SpanRegion g;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return g;
  // ew and eh are full corner diameters, limited to the rectangle's size.
  const double rx = std::min(ew, w) / 2.0, ry = std::min(eh, h) / 2.0;
  for (int y = 0; y < h; ++y) {
    int inset = 0;
    if (rx > 0 && ry > 0) {
      // Distance of the pixel row's centre into the corner ellipse.
      double dy = 0;
      if (y + 0.5 < ry) dy = ry - (y + 0.5);
      else if (y + 0.5 > h - ry) dy = (y + 0.5) - (h - ry);
      if (dy > 0) {
        // For a 10 by 10 circle, row 0 has dy = 4.5 and t = 0.19, so inset is 5 - 2.18 rounded to
        // 3 and the row keeps 4 pixels.
        const double t = std::max(0.0, 1.0 - (dy * dy) / (ry * ry));
        inset = static_cast<int>(std::lround(rx - rx * std::sqrt(t)));
      }
    }
    if (w - 2 * inset > 0) g.rows_[r.top + y] = Spans{{r.left + inset, r.right - inset}};
  }
  return g;
}

SpanRegion SpanRegion::Ellipse(const RECT& r) {
  return RoundRect(r, r.right - r.left, r.bottom - r.top);
}

RECT SpanRegion::Box() const {
  if (rows_.empty()) return RECT{};
  // Right and bottom are exclusive, hence the last row plus one.
  RECT b{INT32_MAX, rows_.begin()->first, INT32_MIN, rows_.rbegin()->first + 1};
  for (auto& [y, s] : rows_) {
    b.left = std::min<LONG>(b.left, s.front().first);
    b.right = std::max<LONG>(b.right, s.back().second);
  }
  return b;
}

bool SpanRegion::Contains(int x, int y) const {
  auto it = rows_.find(y);
  if (it == rows_.end()) return false;
  for (auto& s : it->second)
    if (x >= s.first && x < s.second) return true;
  return false;
}

void SpanRegion::Offset(int dx, int dy) {
  // Map keys cannot change in place, so a new map is built.
  std::map<int, Spans> moved;
  for (auto& [y, s] : rows_) {
    Spans t = s;
    for (auto& p : t) { p.first += dx; p.second += dx; }
    moved[y + dy] = std::move(t);
  }
  rows_.swap(moved);
}

void SpanRegion::AddRect(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const Spans one{{r.left, r.right}};
  for (int y = r.top; y < r.bottom; ++y) {
    auto it = rows_.find(y);
    if (it == rows_.end()) rows_[y] = one;
    else it->second = CombineSpans(it->second, one, 2);
  }
}

SpanRegion SpanRegion::Combine(const SpanRegion& o, int mode) const {
  SpanRegion out;
  const Spans none;
  auto put = [&](int y, const Spans& a, const Spans& b) {
    Spans s = CombineSpans(a, b, mode);
    if (!s.empty()) out.rows_[y] = std::move(s);
  };
  if (mode == 1) {
    for (auto& [y, s] : rows_)
      if (auto it = o.rows_.find(y); it != o.rows_.end()) put(y, s, it->second);
    return out;
  }
  for (auto& [y, s] : rows_) {
    auto it = o.rows_.find(y);
    put(y, s, it == o.rows_.end() ? none : it->second);
  }
  // In a minus b, rows found only in b add nothing.
  if (mode != 4)
    for (auto& [y, s] : o.rows_)
      if (!rows_.count(y)) put(y, none, s);
  return out;
}

void SpanRegion::ForEach(const std::function<void(int, int, int)>& f) const {
  for (auto& [y, s] : rows_)
    for (auto& p : s) f(y, p.first, p.second);
}

// Joins consecutive rows with identical spans. Rows 0 and 1 holding {0,10} and row 2 holding {0,5}
// give {0,0,10,2} and {0,2,5,3}.
std::vector<RECT> SpanRegion::Rects() const {
  std::vector<RECT> out;
  std::vector<std::size_t> open;  // rectangles that end on the previous row
  int prevY = INT32_MIN;
  const Spans* prev = nullptr;
  for (auto& [y, s] : rows_) {
    if (prev && y == prevY + 1 && *prev == s) {
      for (std::size_t i : open) out[i].bottom = y + 1;
    } else {
      open.clear();
      for (auto& p : s) {
        open.push_back(out.size());
        out.push_back(RECT{p.first, y, p.second, y + 1});
      }
    }
    prevY = y;
    prev = &s;
  }
  return out;
}

}  // namespace platform::win
