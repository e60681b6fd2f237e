// The brow layers' geometry and the arithmetic of brow removal.
#include "kalyra/renderer/BrowLayers.h"

#include <gtest/gtest.h>

#include <array>

#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

// A brow 40 wide and 12 high from (x, y - 1), ordered as the landmark model orders both brows:
// point 0 at its right end, 1 to 3 along the top leftwards, 4 at its left end, 5 to 7 back along
// the bottom.
std::array<POINT, 8> BrowAt(int x, int y) {
  return {POINT{x + 40, y + 6}, {x + 30, y}, {x + 20, y - 1}, {x + 10, y}, {x, y + 6},
          {x + 10, y + 10},      {x + 20, y + 11}, {x + 30, y + 10}};
}

std::array<LONG, 4> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(BrowGeometry, RectangleIsTheBoxWithAnEightPixelMargin) {
  struct Case {
    const char* name;
    std::array<POINT, 8> points;
    std::array<LONG, 4> rect;
  };
  const Case cases[] = {
      {"a brow", BrowAt(50, 40), {42, 31, 98, 59}},
      {"one point repeated", {POINT{5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}, {5, 7}}, {-3, -1, 13, 15}},
      {"at the photo's corner", BrowAt(0, 1), {-8, -8, 48, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeupLayer layer;
    SetBrowGeometry(layer, c.points.data());
    EXPECT_EQ(Edges(layer.rect), c.rect);
    ASSERT_NE(layer.image, nullptr);
    EXPECT_EQ(static_cast<LONG>(layer.image->GetWidth()), c.rect[2] - c.rect[0]);
    EXPECT_EQ(static_cast<LONG>(layer.image->GetHeight()), c.rect[3] - c.rect[1]);
    for (const Px& p : AllPixels(layer.image)) ASSERT_EQ(p, (Px{0, 0, 0, 0}));
    ASSERT_NE(layer.region, nullptr);
  }
}

TEST(BrowRemovalArithmetic, CoverMixesSkinAndBrowAndPatchesLieAboveTheBrow) {
  struct Mix {
    int brow, skin, expected;
  };
  const Mix mixes[] = {{50, 200, 155}, {200, 200, 200}, {255, 0, 75}, {0, 255, 180}, {120, 121, 120}};
  for (const Mix& m : mixes)
    EXPECT_EQ(BrowCoverByte(static_cast<BYTE>(m.brow), static_cast<BYTE>(m.skin)), m.expected)
        << m.brow << " over " << m.skin;

  const RECT r{100, 80, 151, 100};  // 51 x 20
  EXPECT_EQ(Edges(BrowSamplePatch(r, true)), (std::array<LONG, 4>{126, 60, 177, 80})) << "left: half a width inward";
  EXPECT_EQ(Edges(BrowSamplePatch(r, false)), (std::array<LONG, 4>{49, 60, 100, 80})) << "right: a width inward";
  EXPECT_EQ(Edges(ClampToPhoto(RECT{-8, 5, 60, 30}, 50, 100)), (std::array<LONG, 4>{0, 5, 50, 30}));
  EXPECT_EQ(Edges(ClampToPhoto(RECT{60, 5, 80, 30}, 50, 100)), (std::array<LONG, 4>{60, 5, 60, 30})) << "wholly outside: empty";
}

}  // namespace
