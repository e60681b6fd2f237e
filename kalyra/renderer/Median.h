// The median of a list of values, alone and along a line of them (a lid's columns): the upper of
// the two middle values for an even count, so that it is always one of the values.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

// The middle of the values sorted, the upper middle one for an even count; T{} for none.
template <class T>
T UpperMedian(std::vector<T> values) {
  if (values.empty()) return T{};
  const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

// Each value replaced by the UpperMedian of those within `reach` places of it, the fewer that
// there are towards the line's ends.
template <class T>
std::vector<T> SlidingMedian(const std::vector<T>& values, int reach) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(values.size()), r = std::max(reach, 0);
  std::vector<T> out(values.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const auto from = values.begin() + std::max<std::ptrdiff_t>(0, i - r), to = values.begin() + std::min(n, i + r + 1);
    out[static_cast<size_t>(i)] = UpperMedian(std::vector<T>(from, to));
  }
  return out;
}
