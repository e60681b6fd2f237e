#pragma once
// From a caller's buffer to face boxes: padding, mirroring, pyramid levels, the scan, mapping
// back to the caller's pixels and removal of boxes that enclose a smaller face.
#include "visorel.h"
#include "visorel/src/CvHandles.h"
#include "visorel/src/HidCascade.h"

namespace visorel {

// The outputs below write at most capacity boxes: the faces after the first capacity are dropped.
int DetectFacesInBuffer(const unsigned char* image, int width, int height, int bitCount, int mode, int knob,
                        CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, int capacity,
                        bool mirror);
int ConvertToPaddedBgr(const unsigned char* src, int width, int height, int bitCount, unsigned char* dst,
                       int& stride);
int AlignWidthTo4(int width);
// Whether a width x height buffer's working image (3 bytes a pixel, rows padded to 4 pixels) has
// a size that an image can hold.
bool FitsPipeline(int width, int height);
// The working image of a buffer: 3 channels, the width rounded up to a multiple of 4.
ImagePtr CreatePaddedImage(const unsigned char* image, int width, int height, int bitCount);
// The image the detection scans: a grey buffer stays grey (one channel, padded the same way),
// since the scan's grey copy of three equal channels is the grey value itself; others are
// CreatePaddedImage's.
ImagePtr CreateWorkingImage(const unsigned char* image, int width, int height, int bitCount);
void DetectFacesPlain(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int& count,
                      FACERECTANGLE* out, int knob, int capacity);
void DetectFacesMirrored(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int& count,
                         FACERECTANGLE* out, int knob, bool mirror, int capacity);
// B, G, R rows of 3 x width bytes rounded up to a multiple of 4, copied into a width x height
// image (not widened) and scanned as it is.
int DetectFacesInBgrBuffer(const unsigned char* image, int width, int height, int mode, int knob,
                           CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, bool mirror);
// Drops every later box of a pair that strictly encloses an earlier one less than three times its area.
void RemoveNestedBoxes(FACERECTANGLE* boxes, int& count);

// Scale step and pyramid halvings of a detection mode.
double ModeScaleStep(int mode);
int ModeHalvings(int mode);

}  // namespace visorel
