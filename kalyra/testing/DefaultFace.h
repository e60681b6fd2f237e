// The face model of the default model photo, for tests and tools that need a face without
// locating one.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"

// The default template's landmarks at `scale` times its 400-pixel-wide size (truncated), with the
// control points taken from landmarks; the mouth's control points are left as they were (only
// DefaultFaceModel places them, from the mouth corners).
void DefaultFace(double scale, LandmarkSet& landmarks, ControlPointSet& controlPoints);

// The default template's face model as the photo loader makes it at `scale`: landmarks, control
// points (the mouth's placed from its corners) and key points.
struct FaceModel {
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
};
FaceModel DefaultFaceModel(double scale);
