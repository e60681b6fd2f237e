/*
 * Turns a caller's packed pixels into an image, scans it with a cascade and writes the face boxes
 * in that image's pixels. A buffer first becomes a working image with its width padded to a
 * multiple of 4, then goes to the plain or the mirrored detection. Both let ScanLevels shrink and
 * scan the image, multiply the boxes by the factor it returns, and end in Emit, which thins the
 * list and cuts it to the capacity. Nothing is kept between calls, and sizes must have passed
 * FitsPipeline before a buffer comes in.
 */
#include "visorel/src/Pipeline.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "visorel/src/CvHandles.h"
#include "visorel/src/DetectFaces.h"

namespace visorel {
namespace {


// Scans the image (after the mode's halvings) and returns the faces in scan-level pixels,
// with the factor that maps them back.
std::vector<CvRect> ScanLevels(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int knob,
                               int& f) {
  StoragePtr storage(cvCreateMemStorage(0));
  // scan is a plain pointer to the newest level, so levels has to own the images until the scan is
  // over.
  std::vector<ImagePtr> levels;
  const IplImage* scan = image;
  f = 1;
  for (int k = 0; k < ModeHalvings(mode); ++k) {
    if (scan->width < 2 || scan->height < 2) return {};
    // The halved sizes are cut to whole pixels: a width of 101 becomes 50, then 25 with f = 4, and
    // a box found at x = 10 there maps back to x = 40.
    ImagePtr next(cvCreateImage(cvSize(scan->width / 2, scan->height / 2), IPL_DEPTH_8U, scan->nChannels));
    cvPyrDown(scan, next.get(), CV_GAUSSIAN_5x5);
    scan = next.get();
    levels.push_back(std::move(next));
    f *= 2;
  }
  std::vector<CvRect> boxes;
  if (CvSeq* faces = cvDetectFaces(scan, cascade, storage.get(), ModeScaleStep(mode), 2, 0, knob)) {
    for (int k = 0; k < faces->total; ++k) boxes.push_back(reinterpret_cast<CvAvgComp*>(cvGetSeqElem(faces, k))->rect);
  }
  return boxes;
}

void Emit(std::vector<FACERECTANGLE>& boxes, int& count, FACERECTANGLE* out, int capacity) {
  int n = static_cast<int>(boxes.size());
  // Thinned before the cut to capacity, so that a nested box does not take the place of a face
  // further down the list.
  RemoveNestedBoxes(boxes.data(), n);
  count = n < capacity ? n : capacity;
  if (count > 0) std::memcpy(out, boxes.data(), count * sizeof(FACERECTANGLE));
}

}  // namespace

double ModeScaleStep(int mode) { return mode == 0 ? 1.1 : 1.2; }

// Any mode outside 0 to 3, negative ones included, gets three halvings and so a factor of 8.
int ModeHalvings(int mode) {
  switch (mode) {
    case 0:
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 3;
  }
}

bool FitsPipeline(int width, int height) {
  // Has to match AlignWidthTo4. The size is worked out in 64 bits: 30000 x 30000 needs 2.7 billion
  // bytes, which is above INT_MAX and refused, while an int product would overflow.
  const long long stride = (static_cast<long long>(width) + 3) / 4 * 4;
  return 3 * stride * height <= INT_MAX;
}

int AlignWidthTo4(int width) { return width % 4 == 0 ? width : width / 4 * 4 + 4; }

// src rows are packed with no padding, and dst must hold 3 x AlignWidthTo4(width) x height bytes;
// the caller allocates it before stride is set here.
int ConvertToPaddedBgr(const unsigned char* src, int width, int height, int bitCount, unsigned char* dst,
                       int& stride) {
  stride = AlignWidthTo4(width);
  const std::size_t row = 3 * static_cast<std::size_t>(stride);
  if (bitCount == 24 && width == stride) {
    std::memcpy(dst, src, row * height);
    return 1;
  }
  // Blackens the padding columns, and the whole image when bitCount is neither 8 nor 24, as the
  // loop then copies nothing.
  std::memset(dst, 0, row * height);
  for (int r = 0; r < height; ++r) {
    unsigned char* d = dst + row * r;
    if (bitCount == 8) {
      const unsigned char* s = src + static_cast<std::size_t>(width) * r;
      for (int c = 0; c < width; ++c) d[3 * c] = d[3 * c + 1] = d[3 * c + 2] = s[c];
    } else if (bitCount == 24) {
      std::memcpy(d, src + 3 * static_cast<std::size_t>(width) * r, 3 * static_cast<std::size_t>(width));
    }
  }
  return 1;
}

void RemoveNestedBoxes(FACERECTANGLE* boxes, int& count) {
  std::vector<char> marked(count > 0 ? count : 0, 0);
  for (int i = 0; i < count - 1; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (marked[i] || marked[j]) continue;
      const FACERECTANGLE& a = boxes[i];
      const FACERECTANGLE& b = boxes[j];
      // An earlier 20 x 20 box at (10, 10) drops a later 30 x 30 one at (5, 5), as 3 x 400 > 900,
      // but not a 40 x 40 one, as 1200 < 1600. With the larger box first, nothing is dropped.
      if (a.x > b.x && a.y > b.y && a.x + a.width < b.x + b.width && a.y + a.height < b.y + b.height &&
          3LL * a.width * a.height > static_cast<long long>(b.width) * b.height)
        marked[j] = 1;
    }
  }
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (!marked[i]) boxes[kept++] = boxes[i];
  count = kept;
}

void DetectFacesPlain(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int& count,
                      FACERECTANGLE* out, int knob, int capacity) {
  int f;
  std::vector<FACERECTANGLE> boxes;
  for (const CvRect& r : ScanLevels(image, cascade, mode, knob, f))
    boxes.push_back({f * r.x, f * r.y, f * r.width, f * r.height});
  Emit(boxes, count, out, capacity);
}

void DetectFacesMirrored(const IplImage* image, CvHidHaarClassifierCascade* cascade, int mode, int& count,
                         FACERECTANGLE* out, int knob, bool mirror, int capacity) {
  if (!mirror) return;
  ImagePtr flipped(cvCreateImage(cvGetSize(image), IPL_DEPTH_8U, image->nChannels));
  cvFlip(image, flipped.get(), 1);
  const int W = image->width;
  int f;
  std::vector<FACERECTANGLE> boxes;
  // The flipped box's right edge becomes the left edge: with W = 100 and f = 2, x = 10 and width
  // 20 cover 20 to 60 in the flipped image, so the box starts at 100 - 60 = 40.
  for (const CvRect& r : ScanLevels(flipped.get(), cascade, mode, knob, f))
    boxes.push_back({W - f * (r.x + r.width), f * r.y, f * r.width, f * r.height});
  Emit(boxes, count, out, capacity);
}

ImagePtr CreatePaddedImage(const unsigned char* image, int width, int height, int bitCount) {
  int stride = AlignWidthTo4(width);
  std::vector<unsigned char> buffer(3 * static_cast<std::size_t>(stride) * height);
  ConvertToPaddedBgr(image, width, height, bitCount, buffer.data(), stride);
  ImagePtr working(cvCreateImage(cvSize(stride, height), IPL_DEPTH_8U, 3));
  for (int r = 0; r < height; ++r)
    std::memcpy(working->imageData + static_cast<std::size_t>(working->widthStep) * r,
                buffer.data() + 3 * static_cast<std::size_t>(stride) * r, 3 * static_cast<std::size_t>(stride));
  return working;
}

ImagePtr CreateWorkingImage(const unsigned char* image, int width, int height, int bitCount) {
  if (bitCount != 8) return CreatePaddedImage(image, width, height, bitCount);
  ImagePtr working(cvCreateImage(cvSize(AlignWidthTo4(width), height), IPL_DEPTH_8U, 1));
  for (int r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<unsigned char*>(working->imageData) + static_cast<std::size_t>(working->widthStep) * r;
    std::memcpy(row, image + static_cast<std::size_t>(width) * r, width);
    // Clears to the end of the row in memory, so the added columns are black as in
    // CreatePaddedImage and the alignment bytes are defined too.
    std::memset(row + width, 0, working->widthStep - width);
  }
  return working;
}

int DetectFacesInBuffer(const unsigned char* image, int width, int height, int bitCount, int mode, int knob,
                        CvHidHaarClassifierCascade* cascade, int& count, FACERECTANGLE* out, int capacity,
                        bool mirror) {
  ImagePtr working = CreateWorkingImage(image, width, height, bitCount);
  if (mirror)
    DetectFacesMirrored(working.get(), cascade, mode, count, out, knob, true, capacity);
  else
    DetectFacesPlain(working.get(), cascade, mode, count, out, knob, capacity);
  return 0;
}

}  // namespace visorel
