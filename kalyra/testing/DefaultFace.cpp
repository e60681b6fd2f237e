/*
 * Builds a face from the built-in landmark template at a given scale: DefaultFace truncates each
 * scaled coordinate itself, while DefaultFaceModel leaves all scaling and derived points to
 * ScaleFaceModel.
 */
#include "kalyra/testing/DefaultFace.h"

void DefaultFace(double scale, LandmarkSet& landmarks, ControlPointSet& controlPoints) {
  for (int i = 0; i < kLandmarkCount; ++i)
    landmarks[i] = POINT{static_cast<int>(kDefaultLandmarkTemplate[i].x * scale),
                         static_cast<int>(kDefaultLandmarkTemplate[i].y * scale)};
  DeriveControlPoints(landmarks, controlPoints);
}

FaceModel DefaultFaceModel(double scale) {
  FaceModel face;
  face.landmarks = kDefaultLandmarkTemplate;
  ScaleFaceModel(face.landmarks, face.controlPoints, face.keyPoints, scale);
  return face;
}
