// The landmark arrays of a photo being taken in and the operations that hand them to the view.
// The open-photo wizard is one; start-up uses one of its own for the default model picture.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"

class CKalyraView;

class FaceLandmarkObject {
 public:
  FaceLandmarkObject();
  virtual ~FaceLandmarkObject() = default;

  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  int manualStep = 0;
  int placingKeyPoints = 0;
  int usedManualPositioning = 0;
  // The view the derived points go to; its opener sets it (null: the points stay here).
  CKalyraView* targetView = nullptr;

  LandmarkSet& BuildDefaultLandmarkTemplate(LandmarkSet& set, double divisor);
  void ScaleLandmarks(double factor);
  int ResampleOutline(const POINT* in, int n, int m, POINT* out);
  void DeriveLandmarksFromDetected();
  void DeriveLandmarksFromManual();
  void ResetKeyPoints();
};
