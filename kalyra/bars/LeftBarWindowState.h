// The left bar's own window state: the controls it paints and hit-tests itself (the tab column,
// the sub-tabs, the foundation tab's contour tools, the pupil tab's lens controls, the three
// actions), the pointer, the client size and what the last tab switch set.
#pragma once
#include "kalyra/bars/LeftBarModel.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

struct LeftBarWindowState {
  CPoint mousePoint, lastMousePoint;
  int tabColumnWidth = kTabColumnWidth;
  struct {
    int cx = 0, cy = 0;
  } clientSize;
  PanelButton tabButtons[kFeatureTabCount];
  // The tab's extra height and the colour bar's palette variant, as the last tab switch set them.
  int tabExtraHeight = 0;
  int paletteVariant = 0;
  PanelButton actionButtons[3];
  PanelButton contourButtons[4];  // show face curve, add point, remove point, refine edge
  int faceCurveShown = 0;
  PanelButton lensSideButtons[2];
  PanelButton lensArrowButtons[4];  // left, up, right, down
  COwnDrawSliderCtrl lensSizeSlider;
  PanelButton foundationSubTabs[2];
  PanelButton lipSubTabs[2];
  CString presetName;
  // The feature whose panel shows.
  int shownPanel = kTabFullMakeup;
  // What a tab switch did with the colour bar last (for the colour bar, which docks itself).
  ColorBarStep lastColorBarStep = ColorBarStep::None;
  // The tools seen through a client shorter than they are; the thumb's drag (-1: none) from the
  // press's y in the client and the offset then.
  LeftBarScroll scroll;
  int thumbPressY = -1, thumbPressOffset = 0;
};
