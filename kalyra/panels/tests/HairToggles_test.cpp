// The hair-dye panel's toggles: each click from each state, one row per case.
#include <gtest/gtest.h>

#include "kalyra/panels/HairToggles.h"

namespace {

using T = HairToggle;

struct Row {
  T click;
  bool was;
  // dye brush, move picture, erase, show curve, add point, delete point
  bool on[kHairToggleCount];
  int editMode, curveEditing, overlay;
  int erasing;  // -1: left as it was
};

TEST(HairToggles, EveryClickFromEveryStateGivesItsRow) {
  const Row rows[] = {
      {T::DyeBrush, false, {1, 0, 0, 0, 0, 0}, 40, 0, 0, 0},
      {T::DyeBrush, true, {0, 0, 0, 1, 0, 0}, 70, 1, 1, 0},
      {T::MovePicture, false, {0, 1, 0, 0, 0, 0}, 0, 0, 0, 0},
      {T::MovePicture, true, {1, 0, 0, 0, 0, 0}, 40, 0, 0, 0},
      {T::Erase, false, {0, 0, 1, 0, 0, 0}, 40, 0, 0, 1},
      {T::Erase, true, {1, 0, 0, 0, 0, 0}, 40, 0, 0, 0},
      {T::ShowCurve, false, {0, 0, 0, 1, 0, 0}, 70, 1, 1, -1},
      {T::ShowCurve, true, {1, 0, 0, 0, 0, 0}, 40, 0, 0, 0},
      {T::AddPoint, false, {0, 0, 0, 1, 1, 0}, 73, 1, 1, -1},
      {T::AddPoint, true, {0, 0, 0, 1, 0, 0}, 70, 1, 1, -1},
      {T::DeletePoint, false, {0, 0, 0, 1, 0, 1}, 74, 1, 1, -1},
      {T::DeletePoint, true, {0, 0, 0, 1, 0, 0}, 70, 1, 1, -1},
  };
  for (const Row& r : rows) {
    const int i = static_cast<int>(r.click);
    // Start from a state with the toggle as it "was", every other toggle on where that is
    // possible, and the eraser flag set, so that a row that leaves something alone shows it.
    for (int erasingBefore : {0, 1}) {
      HairToggles t;
      t.editMode = static_cast<EditMode>(99);
      t.faceCurveEditing = t.showEditOverlay = 1;
      t.erasing = erasingBefore;
      for (bool& b : t.on) b = !r.was;
      t.on[i] = r.was;
      t.Click(r.click);
      SCOPED_TRACE(testing::Message() << "toggle " << i << (r.was ? " on" : " off") << ", erasing " << erasingBefore);
      for (int k = 0; k < kHairToggleCount; ++k) EXPECT_EQ(t.on[k], r.on[k]) << "toggle " << k;
      EXPECT_EQ(static_cast<int>(t.editMode), r.editMode);
      EXPECT_EQ(t.faceCurveEditing, r.curveEditing);
      EXPECT_EQ(t.showEditOverlay, r.overlay);
      EXPECT_EQ(t.erasing, r.erasing < 0 ? erasingBefore : r.erasing);
    }
  }
}

TEST(HairToggles, BrushOffLeadsToTheCurveAndEraseOffBackToTheBrush) {
  HairToggles t;
  t.CurveState();  // the tab opens on the face curve
  t.Click(T::DyeBrush);
  EXPECT_EQ(t.editMode, EditMode::Brush);
  t.Click(T::Erase);
  EXPECT_FALSE(t.Is(T::DyeBrush));
  EXPECT_EQ(t.erasing, 1);
  t.Click(T::Erase);
  EXPECT_TRUE(t.Is(T::DyeBrush));
  EXPECT_EQ(t.erasing, 0);
  t.Click(T::DyeBrush);
  EXPECT_TRUE(t.Is(T::ShowCurve));
  EXPECT_EQ(t.editMode, EditMode::Contour) << "not idle";
}

}  // namespace
