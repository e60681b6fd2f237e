/*
 * Passes the face arrays held here on to the view in targetView. Detected points are copied across
 * unchanged, while for manual ones the landmarks are rebuilt from the control points on the way.
 */
#include "kalyra/app/FaceLandmarkObject.h"

#include "kalyra/app/CKalyraView.h"

FaceLandmarkObject::FaceLandmarkObject() { keyPoints.fill(kUnsetKeyPoint); }

LandmarkSet& FaceLandmarkObject::BuildDefaultLandmarkTemplate(LandmarkSet& set, double divisor) {
  DefaultLandmarkTemplate(set, divisor);
  return set;
}

// The scaled key points go only to the view; this object's own keyPoints keep their old values.
void FaceLandmarkObject::ScaleLandmarks(double factor) {
  KeyPointSet derived{};
  ScaleFaceModel(landmarks, controlPoints, derived, factor);
  if (targetView) targetView->keyPoints = derived;
}

int FaceLandmarkObject::ResampleOutline(const POINT* in, int n, int m, POINT* out) {
  return ResampleOutlinePoints(in, n, m, out);
}

// Unlike the manual path, this leaves the view's keyPoints as they were.
void FaceLandmarkObject::DeriveLandmarksFromDetected() {
  CKalyraView* view = targetView;
  if (!view) return;
  view->landmarks = landmarks;
  view->controlPoints = controlPoints;
  view->eyeAngle[0] = view->eyeAngle[1] = 0.0;
}

void FaceLandmarkObject::DeriveLandmarksFromManual() {
  CKalyraView* view = targetView;
  if (!view) return;
  // The result lands directly in the view, so landmarks in this object stays unchanged.
  LandmarksFromControlPoints(controlPoints, view->landmarks);
  view->keyPoints = keyPoints;
  view->controlPoints = controlPoints;
  view->eyeAngle[0] = view->eyeAngle[1] = 0.0;
}

void FaceLandmarkObject::ResetKeyPoints() {
  keyPoints.fill(kUnsetKeyPoint);
  placingKeyPoints = 0;
  usedManualPositioning = 0;
  manualStep = 0;
}
