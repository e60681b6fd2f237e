// The view that holds the photo, its face model and the makeup layer slots.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"

class CKalyraView {
 public:
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  double eyeAngle[2] = {0.0, 0.0};  // left eye, right eye, radians
  int browShape = 0;
};
