// The preset renderer's inputs as the full-makeup panel reads them from the view and the left bar.
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

// Wires a frame, view and left bar by hand, gives the inputs recognisable values and checks that
// one ReadPresetInputs call brings them together. One element stands for each of the three point
// arrays.
TEST(ReadPresetInputsTest, InputsAreCopiedFromTheViewAndThePanels) {
  const FaceModel face = DefaultFaceModel(2.0);
  CKalyraView view;
  CMainFrame frame;
  OwnProgramContext own;
  CBarLeft bar{own.context};
  CChildDlgMouth& lips = bar.panelSet.lipsPanel;
  CChildDlgMeiMao brows{own.context};
  CChildDlgSaiHong& blush = bar.panelSet.blushPanel;
  frame.view = &view;
  frame.barLeft = &bar.viewSide;
  // The lips and blush panels belong to the bar's panelSet, but the brow panel here is a separate
  // object, so it must be hooked up before the read.
  bar.brows.browPanel = &brows;
  view.controlPoints = face.controlPoints;
  view.keyPoints = face.keyPoints;
  view.landmarks = face.landmarks;
  // Width and height differ, so swapping photoWidth and photoHeight would fail the checks below.
  view.originalPhoto = MakeBitmap(640, 480, {0, 0, 0, 255});
  brows.currentTab = 1;
  brows.growPixels = 3;
  lips.useInnerOutline = 1;
  lips.colorStyle = 2;
  blush.angleSlider.SetPos(135);
  blush.colorMode = BlushFill::Gradient;
  const PresetInputs read = ReadPresetInputs(&frame);
  EXPECT_EQ(read.face.cp[13].x, face.controlPoints[13].x);
  EXPECT_EQ(read.face.kp[4].y, face.keyPoints[4].y);
  EXPECT_EQ(read.face.lm[40].x, face.landmarks[40].x);
  EXPECT_EQ(read.settings.photoWidth, 640);
  EXPECT_EQ(read.settings.photoHeight, 480);
  EXPECT_EQ(read.settings.browTab, 1);
  EXPECT_EQ(read.settings.browGrowPixels, 3);
  EXPECT_EQ(read.settings.lipShapeMode, 1);
  EXPECT_EQ(read.settings.lipTextureChoice, 2);
  EXPECT_EQ(read.settings.gradientAngle, 135);
  EXPECT_EQ(read.settings.blushFillMode, BlushFill::Gradient);
  // Nothing above sets a lens size, so 100 is the value read when it is left untouched.
  EXPECT_EQ(read.settings.lensSizePosition, 100);
  // Without a frame the defaults stand.
  const PresetInputs none = ReadPresetInputs(nullptr);
  EXPECT_EQ(none.settings.blushFillMode, BlushFill::Single);
  EXPECT_EQ(none.settings.photoWidth, 0);
}

}  // namespace
