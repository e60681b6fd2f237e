// A view installed as the main window's, with the default face model scaled to a photo size.
#pragma once
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barColor = &colorBar;
    view.colorBar = &colorBar;
    bar.colorBar = &colorBar;
    bar.kalyraView = &view;
    bar.mainFrame = &frame;
    colorBar.mainFrame = &frame;
    colorBar.kalyraView = &view;
  }

  // The default template's face at `scale` times its 400-pixel-wide size.
  void UseDefaultFace(double scale) { DefaultFace(scale, view.landmarks, view.controlPoints); }
  // One of a pair of flat layers of one colour, alpha 200, as a template feature leaves them.
  static void Flat(MakeupLayer& layer, const wchar_t* name) {
    ResetMakeupLayer(layer);
    layer.name = name;
    layer.image.reset(MakeBitmap(6, 4, Px{10, 20, 30, 200}).release());
    layer.sourceImage.reset(MakeBitmap(6, 4, Px{10, 20, 30, 200}).release());
  }

  CMainFrame frame;
  CKalyraView view;
  OwnProgramContext own;
  CBarColor colorBar{own.context};
  CBarLeft bar{own.context};
  CChildDlgSaiHong& blushPanel = bar.panelSet.blushPanel;
};
