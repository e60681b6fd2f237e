// The blush controller on the default face with a history list and the texts of a language file
// of the test's own: the pair of records, the shapes kept per template, turning template 0's
// ellipses and the point-editing toggles of the panel's shape buttons.
#include <gtest/gtest.h>

#include "kalyra/bars/BlushTemplates.h"
#include "kalyra/bars/tests/RecordListFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

class BlushController : public RecordListFixture {
 protected:
  void SetUp() override {
    RecordListFixture::SetUp();
    UseProgramFolder("kalyra-blush",
                     "KYBarLeftTip00=模板\nKYBarLeftTip04=左脸腮红\nKYBarLeftTip05=右脸腮红\nKYBarLeftRecTip08=腮红\n");
    UseDefaultFace(1.5);
    view.workPhoto = MakeBitmap(600, 780, Px{120, 140, 170, 255});
    bar.currentFeature = 9;
  }
  static int MaxAlpha(Gdiplus::Bitmap* b) {
    int best = 0;
    if (!b) return -1;
    for (UINT y = 0; y < b->GetHeight(); ++y)
      for (UINT x = 0; x < b->GetWidth(); ++x) best = std::max<int>(best, PixelAt(b, x, y)[3]);
    return best;
  }
};

TEST_F(BlushController, FirstTemplateListsThePairAtHalfStrengthAndKeepsItsShape) {
  bar.blush.ApplyBlushTemplate(1);
  const HistoryModel& h = records.history;
  ASSERT_EQ(h.visibleRecords.size(), 2u);
  EXPECT_EQ(h.visibleRecords[0], &view.blushLayer[1]);  // the right cheek above its left partner
  EXPECT_EQ(h.visibleRecords[1], &view.blushLayer[0]);
  EXPECT_EQ(h.selectedRecord, 0);
  EXPECT_EQ(view.blushLayer[0].name, CString(L"左脸腮红--模板1"));
  EXPECT_EQ(view.blushLayer[1].name, CString(L"右脸腮红--模板1"));
  for (const MakeupLayer& cheek : view.blushLayer) {
    EXPECT_EQ(cheek.strength, 50);
    EXPECT_EQ(cheek.points.size(), 5u);
    ASSERT_NE(cheek.image, nullptr);
  }
  EXPECT_EQ(blushPanel.currentTemplate, 1);
  ASSERT_EQ(blushPanel.savedShapes[1][0].size(), 5u);
  EXPECT_EQ(blushPanel.savedShapes[1][1][4].x, view.blushLayer[1].points[4].x);
  // The cheeks lie about as far left of the face's middle as right of it, at about one height.
  auto mean = [](const std::vector<POINT>& v, bool y) {
    long sum = 0;
    for (const POINT& p : v) sum += y ? p.y : p.x;
    return static_cast<double>(sum) / static_cast<double>(v.size());
  };
  const double middle = (view.controlPoints[0].x + view.controlPoints[5].x) / 2.0;
  const auto& l = view.blushLayer[0].points;
  const auto& r = view.blushLayer[1].points;
  EXPECT_LT(mean(l, false), middle - 40);
  EXPECT_NEAR(middle - mean(l, false), mean(r, false) - middle, 8);
  EXPECT_NEAR(mean(l, true), mean(r, true), 8);
  EXPECT_EQ(blushPanel.shapeButtons[0].text, CString(L"添加控制点"));
  // Again: new names, no new records.
  bar.blush.ApplyBlushTemplate(4);
  EXPECT_EQ(h.visibleRecords.size(), 2u);
  EXPECT_EQ(view.blushLayer[1].name, CString(L"右脸腮红--模板4"));
}

TEST_F(BlushController, AdjustedShapeComesBackWithItsTemplate) {
  bar.blush.ApplyBlushTemplate(1);
  std::vector<POINT> left = view.blushLayer[0].points, right = view.blushLayer[1].points;
  left[2].x += 9;
  left.push_back({left[0].x + 3, left[0].y + 30});  // a point added
  bar.viewSide.SetBlushShape(left, right);                     // the view's drag ends
  bar.blush.ApplyBlushTemplate(3);
  EXPECT_NE(view.blushLayer[0].points, left);
  bar.blush.ApplyBlushTemplate(1);
  EXPECT_EQ(view.blushLayer[0].points, left);
  EXPECT_EQ(view.blushLayer[1].points, right);
  // Saved under the template applied last only; a new photo forgets every shape.
  EXPECT_EQ(blushPanel.savedShapes[3][0].size(), 5u);
  bar.viewSide.ResetForNewPhoto();
  for (const auto& pair : blushPanel.savedShapes) EXPECT_TRUE(pair[0].empty() && pair[1].empty());
  // ... and takes the gradient's default angle from the new face's outline points 0, 2 and 5.
  const auto& c = view.controlPoints;
  EXPECT_EQ(blushPanel.defaultAngle, (c[2].y - c[0].y) * 10 / (c[5].x - c[0].x));
  EXPECT_EQ(blushPanel.angleSlider.GetPos(), blushPanel.defaultAngle);
}

TEST_F(BlushController, ShapeButtonsTurnTemplateZeroByFiveDegrees) {
  bar.blush.ApplyBlushTemplate(0);
  EXPECT_EQ(blushPanel.shapeButtons[0].text, CString(L"腮红左旋转"));
  const int start = bar.blush.blushAngleLeft;
  EXPECT_EQ(bar.blush.blushAngleRight, 180 - start);
  const POINT centre = bar.blush.blushCenterLeft;
  const POINT* cp = view.controlPoints.data();
  EXPECT_EQ(view.blushLayer[0].points, BlushEllipsePoints(cp, centre, start));
  struct Press {
    int button, angle;
  };
  const Press presses[] = {{0, start + 5}, {0, start + 10}, {1, start + 5}, {1, start}, {1, start - 5}};
  for (const Press& p : presses) {
    bar.blush.EditBlushShape(p.button);
    EXPECT_EQ(bar.blush.blushAngleLeft, p.angle);
    EXPECT_EQ(bar.blush.blushAngleRight, 180 - p.angle);
    EXPECT_EQ(view.blushLayer[0].points, BlushEllipsePoints(cp, centre, p.angle));
    EXPECT_EQ(view.blushLayer[1].points, BlushEllipsePoints(cp, bar.blush.blushCenterRight, 180 - p.angle));
    EXPECT_EQ(blushPanel.savedShapes[0][0], view.blushLayer[0].points);  // the turned shape is kept
    EXPECT_EQ(view.editMode, EditMode::Blush);
  }
}

TEST_F(BlushController, OnlySingleColourIsHalvedByTheTemplateRotationAlways) {
  // Each check compares with the cheek built afresh from the same points at the same strength
  // (the gradient's alpha follows the record's strength).
  for (MakeupLayer& cheek : view.blushLayer) cheek.strength = 50;
  auto appliedAndFull = [this](auto apply) {
    apply();
    const int applied = MaxAlpha(view.blushLayer[0].sourceImage.get());
    bar.blush.BuildBlushLayerLeft();
    return std::pair{applied, MaxAlpha(view.blushLayer[0].sourceImage.get())};
  };
  blushPanel.colorMode = BlushFill::Gradient;
  const auto gradient = appliedAndFull([this] { bar.blush.ApplyBlushTemplate(0); });
  EXPECT_GT(gradient.second, 20);
  EXPECT_EQ(gradient.first, gradient.second);
  blushPanel.colorMode = BlushFill::Single;
  const auto single = appliedAndFull([this] { bar.blush.ApplyBlushTemplate(0); });
  EXPECT_GT(single.second, 20);
  EXPECT_NEAR(single.first, single.second / 2, 1);
  blushPanel.colorMode = BlushFill::Gradient;
  const auto turned = appliedAndFull([this] { bar.blush.EditBlushShape(0); });
  EXPECT_NEAR(turned.first, turned.second / 2, 1);
}

TEST_F(BlushController, ShapeButtonsToggleThePointEditModes) {
  bar.blush.EditBlushShape(0);  // no blush yet: nothing
  EXPECT_EQ(view.editMode, EditMode::Idle);
  bar.blush.ApplyBlushTemplate(3);
  PanelButton* b = blushPanel.shapeButtons;
  std::unique_ptr<Gdiplus::Bitmap> normal = MakeBitmap(2, 2, Px{0, 0, 0, 255}), over = MakeBitmap(2, 2, Px{9, 9, 9, 255});
  for (int i = 0; i < 2; ++i) b[i].SetImages(normal.get(), over.get());
  struct Step {
    int button, mode;
    bool highlighted[2];
  };
  const Step steps[] = {{0, 25, {true, false}}, {0, 20, {false, false}}, {0, 25, {true, false}},
                        {1, 26, {false, true}}, {1, 20, {false, false}}};
  for (const Step& s : steps) {
    bar.blush.EditBlushShape(s.button);
    EXPECT_EQ(static_cast<int>(view.editMode), s.mode);
    EXPECT_EQ(view.editHandlesShown, 1);
    EXPECT_EQ(b[0].currentImage == over.get(), s.highlighted[0]);
    EXPECT_EQ(b[1].currentImage == over.get(), s.highlighted[1]);
  }
}

TEST_F(BlushController, WhatTheViewReadsOfTheBlush) {
  bar.blush.ApplyBlushTemplate(0);
  EditPanels press;
  press = PressFromPanels(bar.viewSide);
  EXPECT_EQ(press.blushAnchor[0].x, bar.blush.blushCenterLeft.x);
  EXPECT_EQ(press.blushAnchor[1].y, bar.blush.blushCenterRight.y);
  press.blushAnchor[0] = {11, 22};  // the view dragged the left cheek
  bar.viewSide.StoreEditPanels(press);
  EXPECT_EQ(bar.blush.blushCenterLeft.x, 11);
  EXPECT_EQ(bar.blush.blushCenterLeft.y, 22);
  for (int mode : {1, 2}) {
    blushPanel.colorMode = static_cast<BlushFill>(mode);
    DragPanels drag;
    DragFromPanels(bar.viewSide, drag);
    EXPECT_EQ(drag.blushKind, mode == 1 ? 1 : 0);  // a dragged single-colour cheek is halved again
  }
  BrushSliders sliders;
  blushPanel.brushSizeSlider.SetPos(8);
  sliders = BrushFromPanels(bar.viewSide);
  EXPECT_EQ(sliders.blush, 8);
  // A rebuild after a drag takes the moved points; the panel keeps them for the template.
  view.blushLayer[1].points[0].x += 6;
  bar.viewSide.RebuildBlushCheek(1);
  bar.viewSide.SetBlushShape(view.blushLayer[0].points, view.blushLayer[1].points);
  EXPECT_EQ(blushPanel.savedShapes[0][1][0].x, view.blushLayer[1].points[0].x);
}

}  // namespace
