#include "kalyra/renderer/MakeupAnchors.h"

#include <gtest/gtest.h>

namespace {

// One coordinate of an anchor: a control point's x or y plus an offset, the middle of two control
// points, or the middle of two earlier anchors (an anchor plus an offset when b is negative).
struct Coord {
  enum Kind { Cp, CpMid, Anchor, AnchorMid } kind;
  int a, b, add;
};
constexpr Coord cp(int n, int add = 0) { return {Coord::Cp, n, -1, add}; }
constexpr Coord cpMid(int m, int n) { return {Coord::CpMid, m, n, 0}; }
constexpr Coord anchorOf(int n, int add) { return {Coord::Anchor, n, -1, add}; }
constexpr Coord anchorMid(int m, int n) { return {Coord::AnchorMid, m, n, 0}; }

struct AnchorRule {
  Coord x, y;
};

// Every anchor as the face areas are cut along it, by control-point number.
constexpr AnchorRule kRules[38] = {
    // Left cheek.
    {cp(1, 2), cp(42, -6)},           {anchorMid(0, 2), cp(42)},        {cp(13), cp(42)},
    {cp(43, -10), cp(44)},            {anchorMid(3, 5), cp(44, 12)},    {anchorOf(0, 8), cp(44)},
    // Right cheek.
    {cp(4, -10), cp(46, -6)},         {anchorMid(6, 8), cp(46)},        {cp(17, 4), cp(46)},
    {cp(45, 10), cp(44)},             {anchorMid(9, 11), cp(44, 12)},   {anchorOf(6, -8), cp(44)},
    // Forehead and nose bridge.
    {cp(8, -10), cpMid(8, 31)},       {cp(8), cp(8, 10)},               {cp(7), cp(6)},
    {cp(6), cp(6, 10)},               {cp(6, 10), cpMid(6, 39)},        {cp(37, -6), cp(35)},
    {cp(46, -6), cp(42, 10)},         {cp(44), cp(43)},                 {cp(42, 6), cp(42, 10)},
    {cp(25, 6), cp(27)},
    // Around the left eye.
    {cp(41, -4), cp(41)},             {cp(32), cp(32, 10)},             {cp(30), cp(30, 8)},
    {cp(9, -10), cp(9)},              {cp(9), cp(9, 10)},               {cp(12, 2), cp(12, 10)},
    // Around the right eye.
    {cp(47, 2), cp(41)},              {cp(38), cp(38, 10)},             {cp(40), cp(40, 8)},
    {cp(21, 10), cp(21)},             {cp(21), cp(21, 10)},             {cp(18, 2), cp(18, 10)},
    // Around the mouth.
    {cp(48, -8), cp(48)},             {cp(44), cp(44, 8)},              {cp(52, 8), cp(52)},
    {cp(54), cp(54, 20)},
};

TEST(MakeupAnchors, EveryAnchorFromItsControlPoints) {
  // Control points all apart, on both sides of zero, with odd sums, so that a wrong point, axis
  // or rounding of a middle shows.
  POINT controls[56];
  for (int n = 0; n < 56; ++n) controls[n] = POINT{(n * 37) % 101 - 50, 1000 - (n * 53) % 211 * 3 - 7 * (n % 2)};
  POINT anchors[kMakeupAnchorCount];
  ComputeMakeupAnchors(controls, anchors, 0, 0, 1.0);

  POINT want[kMakeupAnchorCount] = {};
  auto value = [&](const Coord& c, bool isX) {
    auto of = [&](const POINT& p) { return static_cast<int>(isX ? p.x : p.y); };
    switch (c.kind) {
      case Coord::Cp: return of(controls[c.a]) + c.add;
      case Coord::CpMid: return (of(controls[c.a]) + of(controls[c.b])) / 2;  // towards zero
      case Coord::Anchor: return of(want[c.a]) + c.add;
      case Coord::AnchorMid: return (of(want[c.a]) + of(want[c.b])) / 2;
    }
    return 0;
  };
  // Middles of anchors read the anchors they name, which may come later in the table.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 38; ++i) want[i] = POINT{value(kRules[i].x, true), value(kRules[i].y, false)};
  for (int i = 0; i < 9; ++i) want[38 + i] = controls[i];

  for (int i = 0; i < kMakeupAnchorCount; ++i) {
    EXPECT_EQ(anchors[i].x, want[i].x) << "anchor " << i;
    EXPECT_EQ(anchors[i].y, want[i].y) << "anchor " << i;
  }
}

}  // namespace
