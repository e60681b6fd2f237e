/*
 * Checks a makeup layer record through its life: set to defaults, filled from a template, copied
 * at a scale, reset, and handled in lists. Reset records and newly initialised ones are held to
 * different default colours. The copy test relies on a further rule: a source field that still
 * holds its default doesn't overwrite the target. The list tests separate cloning, which makes new
 * bitmaps, from sharing, where two lists hold the same ones.
 */
#include "kalyra/renderer/MakeupLayer.h"

#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"

namespace {

// Makes an opaque grey bitmap with v in all three colour channels. The caller owns the result, so
// each use hands it straight to a smart pointer or a list entry.
Gdiplus::Bitmap* Solid(int w, int h, BYTE v) {
  auto* b = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Gdiplus::Color(255, v, v, v));
  return b;
}

TEST(MakeupLayerTest, DefaultsOfNewAndResetRecords) {
  MakeupLayer l;
  InitMakeupLayer(l);
  EXPECT_EQ(l.colors[0], 0xA192D6u);
  EXPECT_EQ(l.strength, 100);
  EXPECT_EQ(l.styleIndex, -1);
  EXPECT_EQ(l.visible, 1);
  l.name = L"眼影01";
  l.points.push_back(POINT{1, 2});
  l.image.reset(Solid(4, 4, 10));
  l.partCount = 2;
  l.partImages[3].reset(Solid(2, 2, 1));  // beyond partCount: freed all the same (ASan would see a leak)
  l.region.reset(new Gdiplus::Region(Gdiplus::Rect(0, 0, 5, 5)));
  l.strength = 40;
  ResetMakeupLayer(l);
  // Not the 0xA192D6 that InitMakeupLayer gives, so initialising and resetting can't stand in for
  // each other.
  EXPECT_EQ(l.colors[0], 0x6E6FE0u);
  EXPECT_EQ(l.colors[1], 0xDBEDFDu);
  EXPECT_EQ(l.image, nullptr);
  EXPECT_EQ(l.region, nullptr);
  EXPECT_EQ(l.partImages[3], nullptr);
  EXPECT_EQ(l.strength, 100);
  EXPECT_EQ(l.name, L"眼影01");  // name and points stay
  EXPECT_EQ(l.points.size(), 1u);
}

TEST(MakeupLayerTest, FillWithAndWithoutTemplate) {
  MakeupLayer l;
  std::unique_ptr<Gdiplus::Bitmap> templ(Solid(6, 3, 200));
  FillMakeupLayer(l, templ.get(), RECT{1, 2, 7, 5}, {.name = L"唇彩"});
  ASSERT_NE(l.image, nullptr);
  ASSERT_NE(l.sourceImage, nullptr);
  EXPECT_NE(l.image, l.sourceImage);
  EXPECT_EQ(l.image->GetWidth(), 6u);
  Gdiplus::Bitmap* kept = l.image.get();
  // The 3 x 3 rectangle differs from the 6 x 3 template before it, yet the image must remain the
  // same object.
  FillMakeupLayer(l, nullptr, RECT{0, 0, 3, 3}, {.strength = 50, .styleIndex = 2, .visible = 0, .name = L"x"});
  EXPECT_EQ(l.image.get(), kept);  // no template: images stay
  EXPECT_EQ(l.strength, 50);
  EXPECT_EQ(l.visible, 0);
  EXPECT_EQ(l.name, L"x");
}

TEST(MakeupLayerTest, CopyScaledCopiesOnlyWhatDiffersFromTheDefaults) {
  MakeupLayer src, dst;
  src.rect = RECT{10, 21, 31, 40};
  src.points = {POINT{-3, 7}};
  src.colors[0] = 0x6E6FE0;  // differs from the new-record default: copied
  src.colorChanged = 1;
  src.image.reset(Solid(3, 3, 1));
  src.sourceImage.reset(Solid(3, 3, 2));
  src.region.reset(new Gdiplus::Region(Gdiplus::Rect(0, 0, 4, 4)));
  dst.strength = 30;
  dst.colors[1] = 0x123456;
  CopyMakeupLayerScaled(src, dst, 0.5);
  // Halves are cut off: 21 becomes 10 rather than 10.5, and 31 becomes 15.
  EXPECT_EQ(dst.rect, (RECT{5, 10, 15, 20}));
  ASSERT_EQ(dst.points.size(), 1u);
  // Truncation is towards zero: -3 * 0.5 = -1.5 gives -1, where rounding down would give -2.
  EXPECT_EQ(dst.points[0], (POINT{-1, 3}));
  EXPECT_EQ(dst.colors[0], 0x6E6FE0u);
  EXPECT_EQ(dst.colors[1], 0x123456u);  // source holds the default: left alone
  // The source's strength was never set, so the target keeps its own 30.
  EXPECT_EQ(dst.strength, 30);
  EXPECT_EQ(dst.colorChanged, 1);
  ASSERT_NE(dst.image, nullptr);
  // Each record owns its image, so the copy needs a bitmap of its own.
  EXPECT_NE(dst.image, src.image);
  ASSERT_NE(dst.region, nullptr);
  EXPECT_TRUE(dst.region->IsVisible(2, 2));

  MakeupLayer untouched;
  untouched.rect = RECT{1, 1, 2, 2};
  untouched.points = {POINT{9, 9}};
  MakeupLayer empty;
  // A source with no rectangle and no points changes nothing; scaling the target's own rectangle
  // would have given 2, 2, 4, 4.
  CopyMakeupLayerScaled(empty, untouched, 2.0);
  EXPECT_EQ(untouched.rect, (RECT{1, 1, 2, 2}));
  EXPECT_EQ(untouched.points.size(), 1u);
}

TEST(MakeupLayerTest, ListsOfRecordsAndBitmaps) {
  MakeupLayerList none;
  ReleaseMakeupLayerList(none);
  MakeupLayer a, b, c;
  a.strength = b.strength = c.strength = 5;
  // The list holds plain pointers to records on the stack, so releasing it must reset them without
  // deleting them.
  MakeupLayerList three = {&a, &b, &c};
  ReleaseMakeupLayerList(three);
  EXPECT_TRUE(three.empty());
  // Three records back at the default strength of 100, up from 5 each.
  EXPECT_EQ(a.strength + b.strength + c.strength, 300);

  BitmapList source = {BitmapList::value_type(Solid(2, 2, 7))};
  BitmapList target = {BitmapList::value_type(Solid(1, 1, 1)), BitmapList::value_type(Solid(1, 1, 2))};
  CloneBitmapList(source, target);
  // Two old entries gave way to one: cloning replaces the target's content and doesn't append.
  ASSERT_EQ(target.size(), 1u);
  EXPECT_NE(target[0], source[0]);
  CloneBitmapList(target, target);  // onto itself: stays valid
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ(target[0]->GetWidth(), 2u);
  BitmapList shared;
  ShareBitmapList(source, shared);
  EXPECT_EQ(shared[0], source[0]);
  ShareBitmapList(shared, shared);  // onto itself: frees nothing it still holds
  EXPECT_EQ(shared[0]->GetWidth(), 2u);
  DeleteBitmapList(source);  // emptying either list leaves the other's bitmaps alive
  EXPECT_EQ(shared[0]->GetWidth(), 2u);
  DeleteBitmapList(shared);
  DeleteBitmapList(target);
  EXPECT_TRUE(shared.empty());
}

}  // namespace
