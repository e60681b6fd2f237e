#pragma once
// Detection over rotated copies of an image and the way back to the image's own pixels.
#include <vector>

#include "visorel.h"
#include "visorel/src/HidCascade.h"

namespace visorel {

// Each rotated list holds at most this many faces.
inline constexpr int kRotatedListSize = 2000;

struct RotatedSize {
  int width;  // a multiple of 4
  int height;
};

RotatedSize ComputeRotatedSize(int width, int height, int angle);
// dst is a grey image of the rotated size; rows of both images are counted from the bottom.
void RotateImageBilinear(const IplImage* src, int angle, IplImage* dst);
// 255 outside the image; rows counted from the bottom.
unsigned char SampleBilinear(const IplImage* img, int w, int h, float x, float y);
CvPoint RotatePointDegrees(int x, int y, int cx, int cy, int angle);
void MapRotatedFaceBoxes(std::vector<FACERECTANGLE>& boxes, RotatedSize rotated, int width, int height, int angle);

// The rotated detection on a loaded 3-channel image: up to three angles derived from angle and
// spread, each scanned on its own rotated grey copy, mapped back and merged (at most capacity).
// Returns false (count untouched) when nothing is to be scanned.
bool DetectFacesRotated(const IplImage* image, int mode, int knob, CvHidHaarClassifierCascade* cascade,
                        int& count, FACERECTANGLE* out, int capacity, bool mirror, int angle, int spread,
                        bool* found);

// The three angles of a rotated detection: (-angle - spread), (spread - angle), -angle.
void RotationAngles(int angle, int spread, int& a1, int& a2, int& a3);

}  // namespace visorel
