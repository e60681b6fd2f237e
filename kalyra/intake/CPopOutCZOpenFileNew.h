// The open-photo wizard: owns the landmark arrays of the photo being taken in and the state of
// manual positioning. The face-model operations are implemented with the renderer.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"

class CPopOutCZOpenFileNew {
 public:
  CPopOutCZOpenFileNew();

  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  int manualStep = 0;
  int placingKeyPoints = 0;
  int usedManualPositioning = 0;

  LandmarkSet& BuildDefaultLandmarkTemplate(LandmarkSet& set, double divisor);
  void ScaleLandmarks(double factor);
  int ResampleOutline(const POINT* in, int n, int m, POINT* out);
  void DeriveLandmarksFromDetected();
  void DeriveLandmarksFromManual();
  void ResetKeyPoints();
};
