// Where the expression reshape panel puts its picture, slider rows, buttons and group separators
// for a client size, and the rectangle that shows the face enlarged in the picture area.
#pragma once
#include <vector>

#include "kalyra/effects/ReshapeStrokes.h"
#include "platform/core/Geometry.h"

struct ReshapeLayout {
  CRect displayArea;                     // the picture's part of the client area
  CRect rows[reshape::kSliderCount];     // slider k on row k
  CRect groupResets[reshape::kGroupCount];
  CRect resetAll, apply;
  std::vector<CPoint> separators;        // top-left corners of the group separator lines
  int separatorWidth = 0;
};

// Client size w x h; trackWidth is the width of the slider's track image, thumbHeight the
// height of its thumb image.
ReshapeLayout ComputeReshapeLayout(int w, int h, int trackWidth, int thumbHeight);

// The rectangle in which a width x height photo is drawn so that `area` shows the face box
// (x, y, w, h) enlarged and centred, the photo fitted to the box first.
CRect FaceZoomRect(const int faceRect[4], int width, int height, const CRect& area);
