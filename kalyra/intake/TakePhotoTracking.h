// The arithmetic of the take-photo dialog apart from its window: the running average of the
// landmarks of a face held still, the check that located points lie in the frame, the scaling
// onto the picker, and the mapping of the amplifier sliders onto a device's ranges.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"

struct FaceBox {
  int x = 0, y = 0, width = 0, height = 0;
};

void SetAllLandmarks(LandmarkSet& set, int value);

class LandmarkAverager {
 public:
  // A face that moved by less than this in x and in y counts as still.
  static constexpr int kStillDistance = 5;
  // After this many still frames the average starts again from the next one.
  static constexpr int kCountLimit = 4000;

  LandmarkAverager() { SetAllLandmarks(averageLandmarks, -1); }
  // One frame in which a face was found: averages while the face stays still, restarts after a
  // move or at the count limit; the face box is remembered for the next frame.
  void Add(const LandmarkSet& detected, const FaceBox& faceRect);

  LandmarkSet averageLandmarks;
  int averageCount = 0;
  FaceBox lastFaceRect;
};

// True when every point lies in the half-size frame, its right and bottom edges included.
bool ValidateLandmarks(const LandmarkSet& set, int frameWidth, int frameHeight);
// Each coordinate times its scale, truncated toward zero.
LandmarkSet ScaleLandmarks(const LandmarkSet& set, float scaleX, float scaleY);
// The device value of slider `position` (of 20) for amplifier property `index` (0 brightness,
// 1 contrast, 2 saturation) in [minimum, maximum], truncated toward zero.
long AmplifierValue(int index, int position, long minimum, long maximum);
