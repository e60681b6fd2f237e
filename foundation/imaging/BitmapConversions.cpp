/*
 * Copies pixels between GDI+ bitmaps, OpenCV images and bare buffers, and rotates, resizes or
 * transposes them on the way. The bitmap functions lock their bitmaps as 32-bit ARGB, walk them
 * row by row through the stride and unlock before returning. The buffer functions work on packed
 * rows, allocate the output themselves and report failure by a null output. No state is kept
 * between calls, and each result belongs to the caller.
 */
#include "foundation/imaging/BitmapConversions.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/cv1/Cv1.h"
#include "platform/gdiplus/Gdiplus.h"

using Gdiplus::Bitmap;
using Gdiplus::BitmapData;
using Gdiplus::Rect;

namespace {
constexpr UINT kReadWrite = Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite;
// Buffers beyond this many pixels are refused rather than risking an overflowing size.
constexpr long long kMaxBufferPixels = 1ll << 28;
}  // namespace

IplImage* BitmapToIplImage(Bitmap* bitmap) {
  if (bitmap == nullptr) return nullptr;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  IplImage* image = cvCreateImage(cvSize(w, h), 8, 3);
  Rect r(0, 0, w, h);
  BitmapData d;
  if (bitmap->LockBits(&r, kReadWrite, PixelFormat32bppARGB, &d) != Gdiplus::Ok) {
    cvReleaseImage(&image);
    return nullptr;
  }
  // Both row addresses come from the stored strides because rows may be padded: an OpenCV row of 5
  // pixels has 15 bytes of data but takes 16.
  for (int y = 0; y < h; ++y) {
    const BYTE* s = static_cast<const BYTE*>(d.Scan0) + static_cast<size_t>(y) * d.Stride;
    auto* o = reinterpret_cast<BYTE*>(image->imageData) + static_cast<size_t>(y) * image->widthStep;
    for (int x = 0; x < w; ++x, s += 4, o += 3) {
      // Only alpha 0 turns white. A partly transparent pixel keeps its colour bytes unblended, and
      // its alpha is dropped.
      if (s[3] != 0) {
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
      } else {
        o[0] = o[1] = o[2] = 255;
      }
    }
  }
  bitmap->UnlockBits(&d);
  return image;
}

Bitmap* IplImageToBitmap(IplImage* image) {
  if (image == nullptr || image->nChannels != 3 || image->depth != IPL_DEPTH_8U || image->width <= 0 ||
      image->height <= 0)
    return nullptr;
  const int w = image->width, h = image->height;
  auto* bitmap = new Bitmap(w, h, PixelFormat32bppARGB);
  Rect r(0, 0, w, h);
  BitmapData d;
  // GDI+ constructors report failure through the object's state instead of throwing, so a width of
  // 0 marks a bitmap that could not be made.
  if (bitmap->GetWidth() == 0 || bitmap->LockBits(&r, kReadWrite, PixelFormat32bppARGB, &d) != Gdiplus::Ok) {
    delete bitmap;
    return nullptr;
  }
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const BYTE*>(image->imageData) + static_cast<size_t>(y) * image->widthStep;
    BYTE* o = static_cast<BYTE*>(d.Scan0) + static_cast<size_t>(y) * d.Stride;
    for (int x = 0; x < w; ++x, s += 3, o += 4) {
      o[0] = s[0];
      o[1] = s[1];
      o[2] = s[2];
      o[3] = 255;
    }
  }
  bitmap->UnlockBits(&d);
  return bitmap;
}

Bitmap* RotateBitmap(Bitmap* bitmap, int angle) {
  if (bitmap == nullptr) return nullptr;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  // Single precision throughout, in this order: the new size is truncated from these float
  // corner products, so their precision and order decide it to the pixel.
  const float theta = static_cast<float>(angle) * 3.1415926535f / 180.0f;
  const float S = std::sin(theta), C = std::cos(theta);
  const float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
  const float cx[4] = {-hw, hw, -hw, hw}, cy[4] = {hh, hh, -hh, -hh};
  float X[4], Y[4];
  // Turns the four corners about the centre. Corners 0 and 3 form one diagonal, 1 and 2 the other,
  // and the longer extent of the two diagonals on each axis gives the new size: 100 x 50 turned by
  // 90 degrees becomes 50 x 100.
  for (int i = 0; i < 4; ++i) {
    X[i] = C * cx[i] + S * cy[i];
    Y[i] = -S * cx[i] + C * cy[i];
  }
  const int nw = static_cast<int>(std::max(std::fabs(X[3] - X[0]), std::fabs(X[2] - X[1])));
  const int nh = static_cast<int>(std::max(std::fabs(Y[3] - Y[0]), std::fabs(Y[2] - Y[1])));
  if (nw <= 0 || nh <= 0) return nullptr;
  // The loop below maps each result pixel back to the source, which leaves no holes. These offsets
  // make the result's centre ((nw - 1) / 2, (nh - 1) / 2) land on the source's centre ((w - 1) /
  // 2, (h - 1) / 2).
  const float ox = static_cast<float>(nw - 1) * -0.5f * C - static_cast<float>(nh - 1) * 0.5f * S +
                   static_cast<float>(w - 1) * 0.5f;
  const float oy = S * static_cast<float>(nw - 1) * 0.5f - C * static_cast<float>(nh - 1) * 0.5f +
                   static_cast<float>(h - 1) * 0.5f;
  // The result has the source's pixel format, but both are locked as 32-bit ARGB, so GDI+ converts
  // and the loop handles just one layout.
  auto* result = new Bitmap(nw, nh, bitmap->GetPixelFormat());
  if (result->GetWidth() == 0) {
    delete result;
    return nullptr;
  }
  Rect sr(0, 0, w, h), rr(0, 0, nw, nh);
  BitmapData sd, rd;
  if (bitmap->LockBits(&sr, kReadWrite, PixelFormat32bppARGB, &sd) != Gdiplus::Ok) {
    delete result;
    return nullptr;
  }
  result->LockBits(&rr, kReadWrite, PixelFormat32bppARGB, &rd);
  for (int i = 0; i < nh; ++i) {
    BYTE* o = static_cast<BYTE*>(rd.Scan0) + static_cast<size_t>(i) * rd.Stride;
    for (int j = 0; j < nw; ++j, o += 4) {
      const float fj = static_cast<float>(j), fi = static_cast<float>(i);
      const int sx = static_cast<int>(fj * C + fi * S + ox + 0.5f);
      const int sy = static_cast<int>(-fj * S + fi * C + oy + 0.5f);
      // The corners of the turned bounds map outside the source; this test keeps the copy from
      // reading there.
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
        std::memcpy(o, static_cast<const BYTE*>(sd.Scan0) + static_cast<size_t>(sy) * sd.Stride + sx * 4, 4);
      } else {
        o[0] = o[1] = o[2] = 255;
        o[3] = 0;
      }
    }
  }
  result->UnlockBits(&rd);
  bitmap->UnlockBits(&sd);
  return result;
}

void ResizeBufferBilinear(const BYTE* source, BYTE*& out, int width, int height, int& outWidth, int& outHeight,
                          double xFactor, double yFactor) {
  out = nullptr;
  // The sizes are written before the checks, so they can be set even when out stays null.
  outWidth = static_cast<int>(width * xFactor + 0.5);
  outHeight = static_cast<int>(height * yFactor + 0.5);
  if (source == nullptr || width <= 0 || height <= 0 || !(xFactor > 0) || !(yFactor > 0) || outWidth <= 0 ||
      outHeight <= 0 || static_cast<long long>(outWidth) * outHeight > kMaxBufferPixels)
    return;
  // The pixel limit keeps this at or below 2^30 bytes, which fits a 32-bit size_t.
  const size_t bytes = static_cast<size_t>(outWidth) * outHeight * 4;
  out = new (std::nothrow) BYTE[bytes];
  if (out == nullptr) return;
  // Sets byte 3 of each pixel to 255 for good, as the loop below writes bytes 0 to 2 only.
  std::memset(out, 255, bytes);
  const double sx = 1 / xFactor, sy = 1 / yFactor;
  auto P = [&](int x, int y, int c) -> double {
    // The map never leaves the source; the clamp only guards against rounding at the last pixel.
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    return source[(static_cast<size_t>(y) * width + x) * 4 + c];
  };
  for (int i = 0; i < outHeight; ++i) {
    // Output row i samples source row i / yFactor, with t as the weight of the row below; columns
    // work alike with u. At factor 2, output column 3 reads 1.5, half of column 1 and half of
    // column 2.
    const double Y = i * sy;
    const int iy = static_cast<int>(Y);
    const double t = Y - iy;
    for (int j = 0; j < outWidth; ++j) {
      const double X = j * sx;
      const int ix = static_cast<int>(X);
      const double u = X - ix;
      BYTE* o = out + (static_cast<size_t>(i) * outWidth + j) * 4;
      for (int c = 0; c < 3; ++c) {
        double value;
        // The last source row or column has no neighbour beyond it, so the blend runs along that
        // edge only, and the corner pixel is copied. With width 3 and factor 2, output column 5
        // reads 2.5 and repeats column 2.
        if (X >= width - 1 || Y >= height - 1) {
          if (Y >= height - 1)
            value = X >= width - 1 ? P(ix, iy, c) : u * P(ix + 1, iy, c) + (1 - u) * P(ix, iy, c);
          else
            value = t * P(ix, iy + 1, c) + (1 - t) * P(ix, iy, c);
        } else {
          value = t * (P(ix, iy + 1, c) * (1 - u) + u * P(ix + 1, iy + 1, c)) +
                  (1 - t) * (u * P(ix + 1, iy, c) + (1 - u) * P(ix, iy, c));
        }
        // The blend is truncated, not rounded, so 127.9 is stored as 127.
        o[c] = static_cast<BYTE>(value);
      }
    }
  }
}

void TransposeBuffer(const BYTE* source, BYTE*& out, int width, int height, int& outWidth, int& outHeight) {
  out = nullptr;
  // Width and height change places: in a 3 x 2 source, pixel (2, 0) moves to (0, 2) of a 2 x 3
  // result.
  outWidth = height;
  outHeight = width;
  if (source == nullptr || width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBufferPixels)
    return;
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  out = new (std::nothrow) BYTE[bytes]();
  if (out == nullptr) return;
  for (int y = 0; y < outHeight; ++y)
    for (int x = 0; x < outWidth; ++x)
      std::memcpy(out + (static_cast<size_t>(y) * outWidth + x) * 4, source + (static_cast<size_t>(x) * width + y) * 4,
                  4);
}
