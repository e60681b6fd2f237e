// A main window with a view, a left bar and a colour bar, and brush strokes faked by writing
// pixels into the work photo, as the brush engine would.
#pragma once
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

class PaintTest : public ::testing::Test {
 protected:
  static constexpr int kW = 48, kH = 36;
  static constexpr Px kPhoto{90, 110, 130, 255};

  CMainFrame frame;
  CKalyraView view;
  OwnProgramContext own;
  CBarLeft bar{own.context};
  CBarColor colors{own.context};

  void SetUp() override {
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barLeft = &bar.viewSide;
    frame.barColor = &colors;
    view.colorBar = &colors;
    bar.colorBar = &colors;
    bar.kalyraView = &view;
    bar.mainFrame = &frame;
    colors.mainFrame = &frame;
    colors.kalyraView = &view;
    colors.leftBar = &bar;
    view.workPhoto = MakeBitmap(kW, kH, kPhoto);
    view.paintMargin = 3;
  }

  void SetColour(BYTE r, BYTE g, BYTE b) {
    colors.currentRed[0] = r;
    colors.currentGreen[0] = g;
    colors.currentBlue[0] = b;
  }

  // A brush mark over the rectangle [x0, x1) x [y0, y1) of the work photo.
  void Stroke(int x0, int y0, int x1, int y1) {
    PackedPixels p;
    ReadPixels(view.workPhoto.get(), p);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) p.At(x, y)[2] = 250;
    WritePixels(view.workPhoto.get(), p);
  }

  bool PhotoIsClean() {
    for (const Px& p : AllPixels(view.workPhoto.get()))
      if (p != kPhoto) return false;
    return true;
  }
};
