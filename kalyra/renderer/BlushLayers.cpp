/*
 * Turns a cheek's outline points into a soft-edged blush image with its regions and rectangle. The
 * points give a box with a 20-pixel margin, region masks set each pixel's alpha, and a blur
 * softens the result. A gradient is painted before that step; a single colour instead takes tinted
 * photo pixels after the blur. The layer is changed only at the very end, once nothing can return
 * false any more.
 */
#include "kalyra/renderer/BlushLayers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

constexpr double kBlushSigma = 8.0;

// The alpha byte blurred with the kernel shrunk until it fits the smaller side, as the
// four-channel blur does, instead of a kernel longer than the layer.
Gdiplus::Bitmap* BlurAlphaFitted(Gdiplus::Bitmap* source, double sigma) {
  const int w = static_cast<int>(source->GetWidth()), h = static_cast<int>(source->GetHeight());
  const int full = gaussian::KernelRadius(sigma);
  // A kernel is 2 x radius + 1 long. When that exceeds the smaller side, the radius shrinks: a
  // side of 41 gives r = 20 and a kernel of exactly 41.
  if (2 * full + 1 <= std::min(w, h)) return GaussianBlurAlpha(source, sigma);
  const int r = (std::min(w, h) - 1) / 2;
  // The clone keeps the colours, and only its alpha is overwritten below. If it cannot be locked,
  // the caller gets the unblurred clone, which it owns either way.
  Gdiplus::Bitmap* result = CloneWholeBitmap(source);
  imaging::BitmapLock lock(result);
  if (!lock.ok()) return result;
  std::vector<BYTE> plane(static_cast<size_t>(w) * h), blurred(plane.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[static_cast<size_t>(y) * w + x] = lock.bits()[y * lock.stride() + x * 4 + 3];
  const std::vector<double> kernel = gaussian::BuildKernel(sigma, r);
  gaussian::BlurPlane(blurred.data(), plane.data(), w, h, 1, kernel.data(), r);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) lock.bits()[y * lock.stride() + x * 4 + 3] = blurred[static_cast<size_t>(y) * w + x];
  return result;
}

// A COLORREF keeps red in its lowest byte, while Color takes alpha, red, green, blue.
Gdiplus::Color Opaque(COLORREF c) {
  return Gdiplus::Color(255, static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
                        static_cast<BYTE>((c >> 16) & 0xFF));
}

// A new image replaces the one being built; a step that made none leaves it.
void ReplaceImage(std::unique_ptr<Gdiplus::Bitmap>& image, Gdiplus::Bitmap* made) {
  if (made) image.reset(made);
}

}  // namespace

bool BuildBlushLayer(MakeupLayer& layer, bool rightCheek, BlushFill fill, int sliderPosition, Gdiplus::Bitmap* photo,
                     const Gdiplus::Region* faceRegion) {
  const std::vector<POINT> points = layer.points;
  RECT box;
  // Fewer than three points or a box without width or height enclose nothing: the layer stays.
  if (points.size() < 3 || !PointBox(points.data(), static_cast<int>(points.size()), box) ||
      box.right == box.left || box.bottom == box.top)
    return false;
  const int n = static_cast<int>(points.size());

  // Everything is built aside and moved in at the end, so a failure leaves the layer as it was.
  const int w = box.right - box.left + 40, h = box.bottom - box.top + 40;
  std::unique_ptr<Gdiplus::Bitmap> image(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  if (image->GetWidth() == 0) return false;  // too large to make
  std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(points.data(), n));
  std::unique_ptr<Gdiplus::Region> region2(ClosedCurveBandRegion(points.data(), n, 8.0f));
  const RECT rect{box.left - 20, box.top - 20, box.left - 20 + w, box.top - 20 + h};
  // Shifts photo coordinates into image coordinates. Points from x = 100 to 160 give w = 100, a
  // rect from 80 to 180 and dx = -80, so the first point lands at x = 20, leaving the margin for
  // the blur to spread into.
  const int dx = -rect.left, dy = -rect.top;

  if (fill == BlushFill::Gradient) {
    // The right cheek mirrors the angle: a slider at 30 gives 150.
    const float angle = static_cast<float>(rightCheek ? 180 - sliderPosition : sliderPosition);
    Gdiplus::LinearGradientBrush brush(Gdiplus::Rect(0, 0, w, h), Opaque(layer.colors[0]), Opaque(layer.colors[1]),
                                       angle, FALSE);
    Gdiplus::Graphics g(image.get());
    g.FillRectangle(&brush, 0, 0, w, h);
  }

  // The band grows with the layer, in whole pixels: a width of 100 gives 100 / 8 = 12.
  std::unique_ptr<Gdiplus::Region> band(ClosedCurveBandRegion(points.data(), n, static_cast<float>(w / 8)));
  const std::vector<uint8_t> inA = RegionInsideMask(region.get(), dx, dy, w, h);
  const std::vector<uint8_t> inB = RegionInsideMask(band.get(), dx, dy, w, h);
  std::vector<uint8_t> inF(inA.size(), 1);  // without a face region nothing is cut
  if (faceRegion) inF = RegionInsideMask(faceRegion, dx, dy, w, h);

  {
    // The enclosing block releases the lock before the blur works on the same image.
    imaging::BitmapLock lock(image.get());
    if (!lock.ok()) return false;
    // Strength 100 gives 130 inside and 80 on the band; the clamp keeps both within a byte.
    const int inside = std::clamp(layer.strength + 30, 0, 255), edge = std::clamp(layer.strength - 20, 0, 255);
    for (int y = 0; y < h; ++y) {
      BYTE* p = lock.bits() + static_cast<size_t>(y) * lock.stride();
      for (int x = 0; x < w; ++x, p += 4) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (fill == BlushFill::Gradient) {
          // The band wins where it overlaps the interior, so the alpha steps down towards the
          // outline before the blur smooths it.
          p[3] = static_cast<BYTE>(inA[i] && !inB[i] ? inside : inB[i] ? edge : 0);
        } else {
          // Only the shape matters here, as the colour is copied in from the tinted photo later.
          p[0] = p[1] = p[2] = 0;
          p[3] = inA[i] && inF[i] ? 255 : 0;
        }
      }
    }
  }
  if (fill == BlushFill::Gradient) {
    // The right cheek blurs alpha alone and keeps its gradient colours exact; the left blurs all
    // four channels.
    ReplaceImage(image, rightCheek ? BlurAlphaFitted(image.get(), kBlushSigma) : GaussianBlur(image.get(), kBlushSigma));
  } else {
    GaussianBlurBitmap(image.get(), 30, 30);
  }

  if (fill == BlushFill::Single && photo) {
    const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
    // The rectangle can reach past the photo, so only the shared part is cloned.
    const int x0 = std::max<int>(rect.left, 0), y0 = std::max<int>(rect.top, 0);
    const int x1 = std::min<int>(rect.right, pw), y1 = std::min<int>(rect.bottom, ph);
    const COLORREF c = layer.colors[0];
    const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
    // A grey has no hue to tint with, so the step is passed over.
    if (x1 > x0 && y1 > y0 && !(red == green && green == blue)) {
      std::unique_ptr<Gdiplus::Bitmap> part(photo->Clone(x0, y0, x1 - x0, y1 - y0, PixelFormat32bppARGB));
      std::unique_ptr<Gdiplus::Bitmap> tinted(ColorizeBitmap(part.get(), TintHueDegrees(red, green, blue), -30, 100));
      // With rect.left at -5 the photo part starts at x = 0 and dx is 5, so it is placed 5 pixels
      // into the image.
      const BlockPlacement at{
          .targetX = std::max(dx, 0), .targetY = std::max(dy, 0), .width = x1 - x0, .height = y1 - y0};
      // Color mode keeps the target's alpha, so the blurred shape survives the copy.
      ReplaceImage(image, CopyBitmapBlock(tinted.get(), image.get(), at, BlockCopyMode::Color));
    }
  }
  // Cloned before the move, which leaves image null.
  layer.sourceImage.reset(CloneWholeBitmap(image));
  layer.image = std::move(image);
  layer.region = std::move(region);
  layer.region2 = std::move(region2);
  layer.rect = rect;
  return true;
}
