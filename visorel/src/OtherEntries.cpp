// The lower-level exported entries: caller-owned cascades, 3-channel buffers, files, rotations.
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cv1/LoadImage.h"
#include "visorel.h"
#include "visorel/src/Pipeline.h"
#include "visorel/src/Rotation.h"

namespace {

// The sign checks are needed beside FitsPipeline, which tests only an upper limit: a width of 0
// gives a size of 0 there and would pass.
bool ValidBuffer(const unsigned char* image, int width, int height, const FACERECTANGLE* out) {
  return image && out && width > 0 && height > 0 && visorel::FitsPipeline(width, height);
}

// The 3-channel detection on an image as it is, not widened.
void DetectOnImage(const IplImage* image, int mode, int knob, CvHidHaarClassifierCascade* cascade, int& count,
                   FACERECTANGLE* out, bool mirror) {
  // The literal true matters: DetectFacesMirrored returns at once, with count and out untouched,
  // when its own mirror argument is false. In both branches out needs room for VISOREL_MAX_FACES
  // boxes.
  if (mirror)
    visorel::DetectFacesMirrored(image, cascade, mode, count, out, knob, true, VISOREL_MAX_FACES);
  else
    visorel::DetectFacesPlain(image, cascade, mode, count, out, knob, VISOREL_MAX_FACES);
}

}  // namespace

namespace visorel {

int DetectFacesInBgrBuffer(const unsigned char* image, int width, int height, int mode, int knob,
                           CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, bool mirror) {
  // The caller's rows are padded to 4 bytes, not to 4 pixels: a width of 5 makes (15 + 3) / 4 * 4
  // = 16 bytes a row, one of them padding.
  const std::size_t rowBytes = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
  ImagePtr img(cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3));
  // Row by row, since the image's widthStep need not equal rowBytes; only the 3 x width pixel
  // bytes are taken, so the row padding does not turn into pixels.
  for (int r = 0; r < height; ++r)
    std::memcpy(img->imageData + static_cast<std::size_t>(img->widthStep) * r, image + rowBytes * r,
                3 * static_cast<std::size_t>(width));
  DetectOnImage(img.get(), mode, knob, cascade, count, out, mirror);
  return 0;
}

}  // namespace visorel

int nVisorel = 0;

extern "C" {

void AdaBoostFaceDector(bool frontal, CvHidHaarClassifierCascade* buffer) {
  if (buffer) visorel::BuildBuiltinCascade(frontal, buffer);
}

int bOutFaceDectionMain(const unsigned char* image, int width, int height, int bitCount, int mode, int knob,
                        CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, bool mirror) {
  // Refused input and success both return 0, so a caller can tell them apart only through count,
  // which it must set beforehand.
  if (!ValidBuffer(image, width, height, out)) return 0;
  try {
    int n = 0;
    visorel::DetectFacesInBuffer(image, width, height, bitCount, mode, knob, cascade, n, out, VISOREL_MAX_FACES,
                                 mirror);
    count = n;
  } catch (...) {
    // No memory for the images: nothing is reported, count stays as it was.
  }
  return 0;
}

int fOutFaceDectionMain(char path[], int mode, int knob, CvHidHaarClassifierCascade* cascade, int& count,
                        FACERECTANGLE* out, bool mirror) {
  if (!path || !out) return 0;
  try {
    visorel::ImagePtr img(cvLoadImage(path, CV_LOAD_IMAGE_COLOR));
    // DetectOnImage passes the image on without a null check, so a path that gives no image has to
    // stop here.
    if (!img) return 0;
    int n = 0;
    DetectOnImage(img.get(), mode, knob, cascade, n, out, mirror);
    count = n;
  } catch (...) {
  }
  return 0;
}

int fnVisorel() { return 42; }

// A Windows module entry: nothing to do on load or unload.
VISOREL_API int DllMain(void*, unsigned int, void*) { return 1; }

}  // extern "C"

int bOutFaceDectionMain(const unsigned char* image, int width, int height, int mode, int knob,
                        CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, bool mirror) {
  // Four bytes a pixel bounds the padded row: 3 x width rounded up to 4 is at most 4 x width,
  // reached at widths 1 to 3 (4, 8 and 12 bytes).
  if (!image || !out || width <= 0 || height <= 0 || 4LL * width * height > INT_MAX) return 0;
  try {
    int n = 0;
    visorel::DetectFacesInBgrBuffer(image, width, height, mode, knob, cascade, n, out, mirror);
    count = n;
  } catch (...) {
  }
  return 0;
}

int bOutFaceDectionMain(const unsigned char* image, int width, int height, int bitCount, int mode, int knob,
                        CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, bool mirror,
                        bool rotate, int angle, int spread, bool* found, bool /*square*/) {
  // With rotate false nothing is scanned; there is no fallback to the upright detection.
  if (!rotate || !ValidBuffer(image, width, height, out)) return 0;
  try {
    // CreatePaddedImage rather than CreateWorkingImage: DetectFacesRotated converts from BGR to
    // grey and so needs three channels even for an 8-bit buffer.
    visorel::ImagePtr img = visorel::CreatePaddedImage(image, width, height, bitCount);
    int n = 0;
    if (visorel::DetectFacesRotated(img.get(), mode, knob, cascade, n, out, VISOREL_MAX_FACES, mirror, angle, spread,
                                    found))
      count = n;
  } catch (...) {
  }
  return 0;
}

int fOutFaceDectionMain(char path[], int mode, int knob, CvHidHaarClassifierCascade* cascade, int& count,
                        FACERECTANGLE* out, bool mirror, bool rotate, int angle, int spread, bool* found,
                        bool /*square*/) {
  if (!rotate || !path || !out) return 0;
  try {
    visorel::ImagePtr img(cvLoadImage(path, CV_LOAD_IMAGE_COLOR));
    // A failed load needs no check here: DetectFacesRotated returns false for a null image, and
    // count then keeps its value.
    int n = 0;
    if (visorel::DetectFacesRotated(img.get(), mode, knob, cascade, n, out, VISOREL_MAX_FACES, mirror, angle, spread,
                                    found))
      count = n;
  } catch (...) {
  }
  return 0;
}

CVisorel::CVisorel() = default;

CVisorel& CVisorel::operator=(const CVisorel&) { return *this; }
