// Dialog base units of the fonts the program's templates name, and the pixel sizes they give.
#include <gtest/gtest.h>
#include "platform/win/Dialog.h"

namespace {

using platform::win::DialogBaseUnits;
using platform::win::DialogTemplate;
using platform::win::DialogUnitsToPixels;

DialogTemplate InFont(const wchar_t* face, int points) {
  DialogTemplate t;
  t.fontFace = face;
  t.pointSize = points;
  return t;
}

TEST(DialogUnits, BaseUnitsPerTemplateFont) {
  struct Case {
    const wchar_t* face;
    int points;
    LONG cx, cy;
  };
  const Case cases[] = {
      {L"MS Shell Dlg", 8, 6, 13},  // the side bars: the designed 6 x 13
      {L"MS Shell Dlg", 9, 7, 14},
      {L"Microsoft Sans Serif", 10, 8, 15},
      {L"微软雅黑", 9, 7, 15},
      {L"宋体", 9, 6, 13},
  };
  for (const Case& c : cases) {
    const SIZE base = DialogBaseUnits(InFont(c.face, c.points));
    EXPECT_EQ(base.cx, c.cx) << c.face << " " << c.points << " pt";
    EXPECT_EQ(base.cy, c.cy) << c.face << " " << c.points << " pt";
  }
  // A template without a font of its own is in the 8-point dialog font.
  const SIZE fallback = DialogBaseUnits(DialogTemplate{});
  EXPECT_EQ(fallback.cx, 6);
  EXPECT_EQ(fallback.cy, 13);
}

TEST(DialogUnits, BarTemplatesComeOutAtTheDesignedPixelSizes) {
  // The bars' extents in dialog units, and their pixels at 6 x 13.
  struct Case {
    short cx, cy;
    LONG width, height;
  };
  const Case cases[] = {
      {186, 93, 279, 151},   // left
      {141, 183, 211, 297},  // right
      {108, 17, 162, 27},    // top
      {186, 20, 279, 32},    // bottom
      {186, 43, 279, 69},    // colour
  };
  const SIZE base = DialogBaseUnits(InFont(L"MS Shell Dlg", 8));
  for (const Case& c : cases) {
    const RECT r = DialogUnitsToPixels(RECT{0, 0, c.cx, c.cy}, base);
    EXPECT_EQ(r.right, c.width) << c.cx << " x " << c.cy;
    EXPECT_EQ(r.bottom, c.height) << c.cx << " x " << c.cy;
  }
}

}  // namespace
