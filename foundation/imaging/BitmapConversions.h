// Conversions between 32-bit ARGB bitmaps and 3-channel 8-bit OpenCV images, rotation by whole
// degrees into a bitmap sized to the turned bounds, and the bilinear resize and transposition of
// bare 4-byte-per-pixel buffers (rows packed, bytes B, G, R, A).
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }
struct _IplImage;
typedef struct _IplImage IplImage;

// A new 3-channel image (release with cvReleaseImage); fully transparent pixels become white.
IplImage* BitmapToIplImage(Gdiplus::Bitmap* bitmap);

// A new opaque 32-bit ARGB bitmap from a 3-channel 8-bit image; null for any other kind.
Gdiplus::Bitmap* IplImageToBitmap(IplImage* image);

// A new bitmap, in the source's pixel format, holding the source turned by angle degrees
// (clockwise on the screen) with nearest sampling; uncovered pixels are white with alpha 0.
Gdiplus::Bitmap* RotateBitmap(Gdiplus::Bitmap* bitmap, int angle);

// out = a new buffer (delete[]) of outWidth = trunc(width * xFactor + 0.5) by
// outHeight = trunc(height * yFactor + 0.5) pixels with bilinear colour and byte 3 = 255. out is
// null when it cannot be allocated or the sizes or factors are not positive.
void ResizeBufferBilinear(const BYTE* source, BYTE*& out, int width, int height, int& outWidth, int& outHeight,
                          double xFactor, double yFactor);

// out = a new buffer (delete[]) of height x width pixels with out (x, y) = source (y, x).
void TransposeBuffer(const BYTE* source, BYTE*& out, int width, int height, int& outWidth, int& outHeight);
