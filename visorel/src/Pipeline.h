#pragma once
// From a caller's buffer to face boxes: padding, mirroring, pyramid levels, the scan, mapping
// back to the caller's pixels and removal of boxes that enclose a smaller face.
#include "visorel.h"
#include "visorel/src/HidCascade.h"

namespace visorel {

// The outputs below write at most capacity boxes: the faces after the first capacity are dropped.
int DetectFacesInBuffer(const unsigned char* image, int width, int height, int bitCount, int mode, int knob,
                        CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, int capacity,
                        bool mirror);
int ConvertToPaddedBgr(const unsigned char* src, int width, int height, int bitCount, unsigned char* dst,
                       int& stride);
int AlignWidthTo4(int width);
void DetectFacesPlain(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int& count,
                      FACERECTANGLE* out, int knob, int capacity);
void DetectFacesMirrored(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int& count,
                         FACERECTANGLE* out, int knob, bool mirror, int capacity);
// Drops every later box of a pair that strictly encloses an earlier one less than three times its area.
void RemoveNestedBoxes(FACERECTANGLE* boxes, int& count);

// Scale step and pyramid halvings of a detection mode.
double ModeScaleStep(int mode);
int ModeHalvings(int mode);

}  // namespace visorel
