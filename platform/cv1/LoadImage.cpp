/*
 * Decodes a picture through the GDI+ layer and copies its 4-byte pixels into a new IplImage, which
 * the caller must release. Grey is made by converting a temporary BGR copy.
 */
#include "platform/cv1/LoadImage.h"

#include <cstring>
#include <memory>
#include <opencv2/imgproc/imgproc_c.h>

#include "platform/core/CodePage.h"
#include "platform/gdiplus/Image.h"

namespace {
bool ValidUtf8(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    // The lead byte tells how many bytes must follow: 0xE4 >> 4 is 14, so two. A stray 0x80
    // matches no case and gives -1.
    int n = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
    if (n < 0) return false;
    ++p;
    // The terminating zero fails this test too, so a cut-off sequence never reads past the end.
    for (int i = 0; i < n; ++i, ++p)
      if ((*p & 0xC0) != 0x80) return false;
  }
  return true;
}
}  // namespace

IplImage* cvLoadImage(const char* filename, int iscolor) {
  if (filename == nullptr) return nullptr;
  const std::wstring path = ValidUtf8(filename) ? platform::Utf8ToWide(filename) : platform::GbkToWide(filename);
  Gdiplus::Bitmap bitmap(path.c_str());
  const int w = static_cast<int>(bitmap.GetWidth()), h = static_cast<int>(bitmap.GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  const bool keepAlpha = iscolor < 0 && !bitmap.IsOpaqueFormat();
  const int channels = keepAlpha ? 4 : (iscolor == CV_LOAD_IMAGE_GRAYSCALE ? 1 : 3);
  IplImage* bgr = cvCreateImage(cvSize(w, h), IPL_DEPTH_8U, keepAlpha ? 4 : 3);
  const unsigned char* src = bitmap.PixelBytes();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<unsigned char*>(bgr->imageData + static_cast<size_t>(y) * bgr->widthStep);
    // Source rows are packed, while widthStep may include padding: 5 BGR pixels take 15 bytes in a
    // 16-byte row.
    const unsigned char* s = src + static_cast<size_t>(y) * w * 4;
    if (keepAlpha) {
      std::memcpy(row, s, static_cast<size_t>(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) std::memcpy(row + x * 3, s + x * 4, 3);
    }
  }
  if (channels != 1) return bgr;
  IplImage* grey = cvCreateImage(cvSize(w, h), IPL_DEPTH_8U, 1);
  cvCvtColor(bgr, grey, CV_BGR2GRAY);
  cvReleaseImage(&bgr);
  return grey;
}
