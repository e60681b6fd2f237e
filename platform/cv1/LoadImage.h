// cvLoadImage over the graphics layer's codecs (PNG, JPEG, BMP, GIF): OpenCV 4.6 has no C loader.
#pragma once
#include <opencv2/core/core_c.h>

#if __has_include(<opencv2/imgcodecs/legacy/constants_c.h>)
#include <opencv2/imgcodecs/legacy/constants_c.h>
#else
enum {
  CV_LOAD_IMAGE_UNCHANGED = -1,
  CV_LOAD_IMAGE_GRAYSCALE = 0,
  CV_LOAD_IMAGE_COLOR = 1,
  CV_LOAD_IMAGE_ANYDEPTH = 2,
  CV_LOAD_IMAGE_ANYCOLOR = 4,
};
#endif

// A new 8-bit image: 3 channels BGR for CV_LOAD_IMAGE_COLOR (transparent pixels keep their colour),
// 1 channel for CV_LOAD_IMAGE_GRAYSCALE, 4 channels BGRA for CV_LOAD_IMAGE_UNCHANGED when the file
// has alpha. The name is UTF-8 (or the system code page when it is not valid UTF-8) and may be a
// program path with backslashes. Null when the file is missing or cannot be decoded.
IplImage* cvLoadImage(const char* filename, int iscolor = CV_LOAD_IMAGE_COLOR);
