/*
 * Smooths the landmark points of a face over successive frames and does the small calculations
 * around that. Add compares each face box with the one left by the call before, so the mean in
 * averageLandmarks builds up while the box barely moves. The other functions keep no state.
 */
#include "kalyra/intake/TakePhotoTracking.h"

#include <cstdlib>

void SetAllLandmarks(LandmarkSet& set, int value) {
  for (POINT& p : set) p = POINT{value, value};
}

void LandmarkAverager::Add(const LandmarkSet& detected, const FaceBox& faceRect) {
  const bool still = std::abs(faceRect.x - lastFaceRect.x) < kStillDistance &&
                     std::abs(faceRect.y - lastFaceRect.y) < kStillDistance;
  if (!still || averageCount >= kCountLimit) {
    // The frame that breaks the run is not averaged itself; the next still frame seeds the mean.
    averageCount = 0;
  } else if (averageCount == 0) {
    averageLandmarks = detected;
    averageCount = 1;
  } else {
    const double n = averageCount;
    for (int i = 0; i < kLandmarkCount; ++i) {
      POINT& a = averageLandmarks[static_cast<size_t>(i)];
      const POINT& v = detected[static_cast<size_t>(i)];
      // The cast drops the fraction at each step: n = 1 with 10 and 13 gives 11, not 11.5.
      a.x = static_cast<LONG>((n * a.x + v.x) / (n + 1));
      a.y = static_cast<LONG>((n * a.y + v.y) / (n + 1));
    }
    ++averageCount;
  }
  lastFaceRect = faceRect;
}

bool ValidateLandmarks(const LandmarkSet& set, int frameWidth, int frameHeight) {
  const int w = frameWidth / 2, h = frameHeight / 2;
  for (const POINT& p : set)
    if (p.x < 0 || p.x > w || p.y < 0 || p.y > h) return false;
  return true;
}

LandmarkSet ScaleLandmarks(const LandmarkSet& set, float scaleX, float scaleY) {
  LandmarkSet out;
  for (size_t i = 0; i < set.size(); ++i)
    out[i] = POINT{static_cast<LONG>(set[i].x * scaleX), static_cast<LONG>(set[i].y * scaleY)};
  return out;
}

long AmplifierValue(int index, int position, long minimum, long maximum) {
  const double p = position;
  if (index == 0) return static_cast<long>(minimum + (static_cast<double>(maximum) - minimum) * p / 20.0);
  return static_cast<long>(static_cast<double>(maximum) * p / 20.0);
}
