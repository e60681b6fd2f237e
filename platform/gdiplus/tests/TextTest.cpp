/*
 * These tests check font choice, measuring and drawing of Chinese and Latin text. Layout is tested
 * by comparing a measured box with the bounds of the pixels actually inked. Most limits carry a
 * tolerance because glyph shapes depend on the installed fonts, but the Song family test names the
 * face it expects, so that font has to be present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdiplus/TextLayout.h"
#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;

namespace {
// The start values are reversed, so the first inked pixel sets all four bounds. For an empty
// bitmap count stays 0 and right and bottom stay -1.
struct Ink {
  int count = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
Ink InkOf(Bitmap& b) {
  Ink k;
  for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y)
    for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x)
      if (At(b, x, y) >> 24) {
        ++k.count;
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
      }
  return k;
}
// Eight characters, a number the width check in MeasureAndDrawChinese relies on.
const wchar_t kChinese[] = L"彩妆软件文字测试";
}  // namespace

TEST(Text, ChineseFamiliesHaveGlyphs) {
  for (const wchar_t* family : {L"宋体", L"新宋", L"微软雅黑", L"MS Shell Dlg", L"Microsoft Sans Serif"}) {
    Font f(family, 14, FontStyleRegular, UnitPixel);
    EXPECT_EQ(text::UnknownGlyphs(kChinese, f), 0);
  }
}

TEST(Text, SongFamiliesDrawLatinInTheDialogFaceAtTheirOwnWidthsAndChineseInTheirMingFace) {
  // Page numbers and the version beside Chinese captions: the letters and digits must look like the
  // dialog font's, while the rows and buttons sized for the Song family's narrow Latin still fit.
  const Font dialog(L"MS Shell Dlg", 12, FontStyleRegular, UnitPixel);
  // The dialog font's own answer is the reference, so the test doesn't name the Latin face itself.
  const std::vector<std::string> dialogFace = text::FacesDrawing(L"V3.1 1/3", dialog);
  ASSERT_EQ(dialogFace.size(), 1u);
  // Nothing is drawn on this bitmap; it only provides a Graphics to measure with.
  Bitmap b(10, 10);
  Graphics g(&b);
  const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (const wchar_t* family : {L"宋体", L"新宋", L"新宋体"}) {
    const Font f(family, 12, FontStyleRegular, UnitPixel);
    EXPECT_EQ(text::FacesDrawing(L"V3.1 1/3", f), dialogFace) << family;
    const std::vector<std::string> mixed = text::FacesDrawing(L"第1/3页", f);
    // The text changes face twice, at the digits and back again, which gives three entries in text
    // order.
    ASSERT_EQ(mixed.size(), 3u) << family;
    EXPECT_EQ(mixed[0], "AR PL UMing CN") << family;
    EXPECT_EQ(mixed[1], dialogFace[0]) << family;
    EXPECT_EQ(mixed[2], mixed[0]) << family;
    // Half a square per Latin letter on average, as the Ming face's own letters measure.
    RectF letters, chinese, both;
    g.MeasureString(alphabet, -1, &f, PointF(0, 0), &letters);
    // 52 letters at 6 pixels, half of the 12 pixel font size, make 312.
    EXPECT_NEAR(letters.Width, 52 * 6, 3) << family;
    g.MeasureString(L"第页", -1, &f, PointF(0, 0), &chinese);
    g.MeasureString(L"第1/3页", -1, &f, PointF(0, 0), &both);
    EXPECT_NEAR(letters.Height, chinese.Height, 1) << family;
    // Mixing the two faces must not make a line taller than pure Chinese text, or captions with
    // numbers would sit differently from those without.
    EXPECT_NEAR(both.Height, chinese.Height, 1) << family;
  }
}

TEST(Text, MeasureAndDrawChinese) {
  Bitmap b(200, 60);
  Graphics g(&b);
  Font f(L"宋体", 16, FontStyleRegular, UnitPixel);
  RectF box;
  ASSERT_EQ(g.MeasureString(kChinese, -1, &f, PointF(10, 10), &box), Ok);
  EXPECT_NEAR(box.Width, 8 * 16, 16);  // eight square glyphs
  EXPECT_GT(box.Height, 14);
  EXPECT_LT(box.Height, 30);
  SolidBrush black(Color(255, 0, 0, 0));
  ASSERT_EQ(g.DrawString(kChinese, -1, &f, PointF(10, 10), &black), Ok);
  const Ink ink = InkOf(b);
  EXPECT_GT(ink.count, 300);
  EXPECT_GE(ink.left, 10);
  // One pixel of slack on the right and bottom, where soft glyph edges may reach past the measured
  // box.
  EXPECT_LE(ink.right, box.GetRight() + 1);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, box.GetBottom() + 1);
  // The colour of inked pixels is the brush's; only alpha carries the shape.
  EXPECT_EQ(At(b, (ink.left + ink.right) / 2, ink.top) & 0xFFFFFF, 0u);
}

TEST(Text, AlignmentWrappingAndNoWrap) {
  Font f(L"微软雅黑", 12, FontStyleRegular, UnitPixel);
  SolidBrush black(Color(255, 0, 0, 0));
  StringFormat centre;
  centre.SetAlignment(StringAlignmentCenter);
  centre.SetLineAlignment(StringAlignmentCenter);
  Bitmap b(120, 40);
  Graphics g(&b);
  g.DrawString(L"中文", -1, &f, RectF(0, 0, 120, 40), &centre, &black);
  const Ink ink = InkOf(b);
  // Column 119 is the last one, so 119 - right is the empty margin on the right; centring makes it
  // about equal to the left margin.
  EXPECT_NEAR(ink.left, 119 - ink.right, 3);
  EXPECT_NEAR(ink.top, 39 - ink.bottom, 4);

  StringFormat far;
  far.SetAlignment(StringAlignmentFar);
  Bitmap r(120, 20);
  Graphics gr(&r);
  gr.DrawString(L"中文", -1, &f, RectF(0, 0, 120, 20), &far, &black);
  EXPECT_GE(InkOf(r).right, 110);

  RectF box;
  INT fitted = 0, lines = 0;
  const wchar_t* longText = L"这是一段很长的中文说明文字需要换行显示";
  g.MeasureString(longText, -1, &f, RectF(0, 0, 60, 200), nullptr, &box, &fitted, &lines);
  // Nineteen characters of about 12 pixels need some 228 pixels, nearly four times the 60
  // available.
  EXPECT_GE(lines, 3);
  EXPECT_LE(box.Width, 60);
  StringFormat noWrap(StringFormatFlagsNoWrap);
  g.MeasureString(longText, -1, &f, RectF(0, 0, 60, 200), &noWrap, &box, &fitted, &lines);
  // The same text and rectangle give a single line once wrapping is off, although the text is far
  // wider than 60.
  EXPECT_EQ(lines, 1);

  // Clipped to the layout rectangle by default.
  Bitmap c(100, 40);
  Graphics gc(&c);
  gc.DrawString(longText, -1, &f, RectF(10, 5, 40, 14), nullptr, &black);
  const Ink ci = InkOf(c);
  EXPECT_GE(ci.left, 10);
  // The rectangle spans columns 10 to 49 and rows 5 to 18, its right and bottom edges being
  // exclusive.
  EXPECT_LE(ci.right, 49);
  EXPECT_LE(ci.bottom, 18);
  EXPECT_EQ(g.DrawString(nullptr, -1, &f, PointF(0, 0), &black), InvalidParameter);
}
