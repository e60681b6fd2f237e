/*
 * Looks for tilted faces by turning a grey copy of the image and running the upright detection on
 * the result. DetectFacesRotated takes its angles from RotationAngles; each pass sizes and fills a
 * turned copy, scans it through the plain or mirrored pipeline, and maps its boxes back with the
 * same angle and size that made the copy. The passes keep separate lists, which are joined only
 * after the last one.
 */
#include "visorel/src/Rotation.h"

#include <climits>
#include <cmath>
#include <memory>

#include "visorel/src/CvHandles.h"
#include "visorel/src/Pipeline.h"

namespace visorel {
namespace {

constexpr double kPi = 3.1415926535;

double Radians(int degrees) { return degrees * kPi / 180; }


inline unsigned char PixelFromBottom(const IplImage* img, int h, int x, int y) {
  return reinterpret_cast<const unsigned char*>(img->imageData)[static_cast<std::size_t>(img->widthStep) * (h - 1 - y) + x];
}

}  // namespace

// Worked in double, as the sums could overflow an int. fmod keeps the sign of its dividend, hence
// the added 360: angle 30 and spread 15 give -45, -15 and -30, so 315, 345 and 330.
void RotationAngles(int angle, int spread, int& a1, int& a2, int& a3) {
  a1 = static_cast<int>(std::fmod(-static_cast<double>(angle) - spread, 360.0));
  if (a1 < 0) a1 += 360;
  a2 = static_cast<int>(std::fmod(static_cast<double>(spread) - angle, 360.0));
  if (a2 < 0) a2 += 360;
  // INT_MIN cannot be negated in an int, so it is replaced by 0.
  a3 = angle == INT_MIN ? 0 : -angle;
  if (a3 < 0) a3 += 360;
}

// Measures the turned corners about the centre and takes the wider diagonal. For 100 x 60 at 90
// degrees the corners are at 49 and 29 either side, so the extents are 58 and 98, and the width is
// rounded up to 60.
RotatedSize ComputeRotatedSize(int w, int h, int angle) {
  const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
  const int x0 = (1 - w) / 2, x1 = (w - 1) / 2, y0 = (1 - h) / 2, y1 = (h - 1) / 2;
  auto X = [&](int x, int y) { return x * c + y * s; };
  auto Y = [&](int x, int y) { return -x * s + y * c; };
  int width = static_cast<int>(std::max(std::fabs(X(x0, y0) - X(x1, y1)), std::fabs(X(x1, y0) - X(x0, y1))) + 0.5);
  const int height =
      static_cast<int>(std::max(std::fabs(Y(x0, y0) - Y(x1, y1)), std::fabs(Y(x1, y0) - Y(x0, y1))) + 0.5);
  if (width % 4) width += 4 - width % 4;
  return {width, height};
}

unsigned char SampleBilinear(const IplImage* img, int w, int h, float x, float y) {
  // Written as negated comparisons so that a NaN coordinate also counts as outside.
  if (!(x >= 0) || x > w - 1 || !(y >= 0) || y > h - 1) return 255;
  // On the last column or row the blend must drop its second neighbour: x = w - 1 would otherwise
  // read column w, beyond the pixels.
  const bool lastColumn = x > w - 1 - 0.0001f;
  const bool lastRow = y > h - 1 - 0.0001f;
  const int x0 = lastColumn ? w - 1 : static_cast<int>(x);
  const int y0 = lastRow ? h - 1 : static_cast<int>(y);
  const float fx = x - x0, fy = y - y0;
  if (lastColumn && lastRow) return PixelFromBottom(img, h, x0, y0);
  if (lastColumn)
    return static_cast<unsigned char>(PixelFromBottom(img, h, x0, y0) * (1 - fy) +
                                      PixelFromBottom(img, h, x0, y0 + 1) * fy);
  if (lastRow)
    return static_cast<unsigned char>(PixelFromBottom(img, h, x0, y0) * (1 - fx) +
                                      PixelFromBottom(img, h, x0 + 1, y0) * fx);
  const float top = PixelFromBottom(img, h, x0, y0) * (1 - fx) + PixelFromBottom(img, h, x0 + 1, y0) * fx;
  const float bottom = PixelFromBottom(img, h, x0, y0 + 1) * (1 - fx) + PixelFromBottom(img, h, x0 + 1, y0 + 1) * fx;
  return static_cast<unsigned char>(top * (1 - fy) + bottom * fy);
}

void RotateImageBilinear(const IplImage* src, int angle, IplImage* dst) {
  const float c = static_cast<float>(std::cos(Radians(angle))), s = static_cast<float>(std::sin(Radians(angle)));
  const int w = src->width, h = src->height, W = dst->width, H = dst->height;
  const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f, dcx = (W - 1) / 2.0f, dcy = (H - 1) / 2.0f;
  for (int v = 0; v < H; ++v) {
    auto* row = reinterpret_cast<unsigned char*>(dst->imageData) + static_cast<std::size_t>(dst->widthStep) * (H - 1 - v);
    const float dv = v - dcy;
    for (int k = 0; k < W; ++k) {
      const float dk = k - dcx;
      // Goes backwards, from each target pixel to its source point, so that no target pixel is
      // left unset.
      row[k] = SampleBilinear(src, w, h, cx + dk * c + dv * s, cy - dk * s + dv * c);
    }
  }
}

// Here y runs downwards, while RotateImageBilinear counts rows upwards. In downward rows its
// target-to-source step is a turn by +angle, so the same angle leads a box back to the source.
CvPoint RotatePointDegrees(int x, int y, int cx, int cy, int angle) {
  const double dx = x - cx, dy = y - cy;
  const double radius = std::sqrt(dx * dx + dy * dy), polar = std::atan2(dy, dx) + Radians(angle);
  return cvPoint(static_cast<int>(cx + radius * std::cos(polar)), static_cast<int>(cy + radius * std::sin(polar)));
}

void MapRotatedFaceBoxes(std::vector<FACERECTANGLE>& boxes, RotatedSize rotated, int W, int H, int angle) {
  const int cx = rotated.width / 2 - 1, cy = rotated.height / 2 - 1;
  for (FACERECTANGLE& b : boxes) {
    const CvPoint corners[4] = {
        RotatePointDegrees(b.x, b.y, cx, cy, angle), RotatePointDegrees(b.x + b.width, b.y, cx, cy, angle),
        RotatePointDegrees(b.x + b.width, b.y + b.width, cx, cy, angle),
        RotatePointDegrees(b.x, b.y + b.width, cx, cy, angle)};
    int minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y;
    for (const CvPoint& p : corners) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
    }
    // Takes off half the size difference, as both images share a centre: for a 60 x 98 copy of a
    // 100 x 60 image, X is minX + 20 and Y is minY - 19.
    int X = minX - (rotated.width - W) / 2, Y = minY - (rotated.height - H) / 2;
    if (X < 0) X = 0;
    if (Y < 0) Y = 0;
    int extent = maxX - minX;
    if (X + extent > W - 1) extent = W - X - 1;
    const int B = static_cast<int>(1.2 * b.width);
    FACERECTANGLE r;
    // A turned square's bounding box grows, so it is held to 1.2 times the found width and
    // centred: width 100 at 45 degrees spans about 141, giving 120 with a shift of about 10. At 90
    // degrees the span is about 100 and is kept.
    if (B < extent) {
      const int shift = (extent - B) / 2;
      r = {X + shift, Y + shift, B, B};
      if (r.x + B > W - 1) r.width = W - r.x - 1;
      if (r.y + B > H - 1) r.height = H - r.y - 1;
    } else {
      r = {X, Y, extent, extent};
      if (Y + extent > H - 1) r.height = H - Y - 1;
    }
    // A box pushed past the image edge keeps no negative size.
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    b = r;
  }
}

bool DetectFacesRotated(const IplImage* image, int mode, int knob, CvHidHaarClassifierCascade* cascade,
                        int& count, FACERECTANGLE* out, int capacity, bool mirror, int angle, int spread,
                        bool* found) {
  // A spread of 0 would make the first two angles equal; the call is then refused even when angle
  // is not 0.
  if (!image || !cascade || spread == 0) return false;
  int a1, a2, a3;
  RotationAngles(angle, spread, a1, a2, a3);
  ImagePtr grey(cvCreateImage(cvGetSize(image), IPL_DEPTH_8U, 1));
  cvCvtColor(image, grey.get(), CV_BGR2GRAY);

  struct Pass {
    int angle;
    bool run;
    int foundIndex;
    std::vector<FACERECTANGLE> faces;
  };
  // The found slots do not follow the pass order: slot 1, the middle one, belongs to -angle. Slots
  // are only ever set to true, so the caller provides three and clears them first. An angle of 0
  // is skipped, as it would scan the upright image.
  Pass passes[3] = {{a1, a1 != 0, 0, {}}, {a2, a2 != 0, 2, {}}, {a3, angle != 0, 1, {}}};
  for (Pass& p : passes) {
    if (!p.run) continue;
    const RotatedSize size = ComputeRotatedSize(grey->width, grey->height, p.angle);
    if (size.width < 1 || size.height < 1) continue;
    ImagePtr rotated(cvCreateImage(cvSize(size.width, size.height), IPL_DEPTH_8U, 1));
    RotateImageBilinear(grey.get(), p.angle, rotated.get());
    // The detection writes straight into this storage, so it must have its full length before the
    // call and is cut to n afterwards.
    p.faces.resize(kRotatedListSize);
    int n = 0;
    if (mirror)
      DetectFacesMirrored(rotated.get(), cascade, mode, n, p.faces.data(), knob, true, kRotatedListSize);
    else
      DetectFacesPlain(rotated.get(), cascade, mode, n, p.faces.data(), knob, kRotatedListSize);
    p.faces.resize(n);
    if (n > 0) {
      if (found) found[p.foundIndex] = true;
      MapRotatedFaceBoxes(p.faces, size, grey->width, grey->height, p.angle);
    }
  }
  // Merged in the order of a1, a2, a3.
  int total = 0;
  // Nested boxes were removed within each pass only, so a face found at two angles can appear
  // twice.
  for (const Pass& p : passes)
    for (const FACERECTANGLE& f : p.faces)
      if (total < capacity) out[total++] = f;
  count = total;
  return true;
}

}  // namespace visorel
