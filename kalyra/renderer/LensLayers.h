// Where each eye's coloured lens sits: a frame in which the eye is 36 units wide and 16 high.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"

struct LensBox {
  double unitX = 0.0;  // pixels per unit across
  double unitY = 0.0;  // pixels per unit down
  int x = 0, y = 0;    // photo position of the lens image's top-left pixel
};

// Boxes from the eye control points; left and right are sides of the image.
LensBox LeftLensBox(const ControlPointSet& controlPoints);
LensBox RightLensBox(const ControlPointSet& controlPoints);
