// Brow layers: their regions from the brow points, computed brows painted by the renderer, and
// brow images scaled into the layers.
#include "kalyra/renderer/BrowLayers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/PixelOps.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

constexpr int kRightBrowFirst = landmark::kRightBrow;
constexpr int kLeftBrowFirst = landmark::kLeftBrow;

void FillPixels(Gdiplus::Bitmap* bitmap, COLORREF color, const std::vector<uint8_t>& inside, BYTE in) {
  PackedPixels p;
  if (!ReadPixels(bitmap, p)) return;
  for (size_t i = 0; i < p.Count(); ++i) {
    BYTE* q = &p.bytes[i * 4];
    q[0] = static_cast<BYTE>((color >> 16) & 0xFF);
    q[1] = static_cast<BYTE>((color >> 8) & 0xFF);
    q[2] = static_cast<BYTE>(color & 0xFF);
    q[3] = inside[i] ? in : 0;
  }
  WritePixels(bitmap, p);
}

int Luma(const BYTE* bgr) { return (bgr[2] * 77 + bgr[1] * 150 + bgr[0] * 29) >> 8; }

// The value below which the given share of the values lie.
int ValueAtShare(std::vector<int>& values, double share) {
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

// What skin between and beside the hairs keeps of the brow's alpha: enough to fill a sparse brow a
// little, little enough that the brow keeps the outline of its hairs.
constexpr double kSkinShareOfBrow = 0.3;

// Gives a brow mask (browColor at a soft alpha, lying at (left, top) on the photo) the photo's own
// brow: each pixel takes the brow colour scaled by its brightness against the brow's hairs, full
// alpha on hair and less on the skin between and beside the hairs. Pixels off the photo stay.
void TextureBrowMask(Gdiplus::Bitmap* mask, int left, int top, Gdiplus::Bitmap* photo, COLORREF browColor) {
  PackedPixels m;
  if (!photo || !ReadPixels(mask, m)) return;
  LockedPixels p(photo);
  if (!p.ok()) return;
  auto onPhoto = [&](int x, int y) { return x + left >= 0 && y + top >= 0 && x + left < p.width && y + top < p.height; };
  int most = 0;
  for (size_t i = 0; i < m.Count(); ++i) most = std::max<int>(most, m.bytes[i * 4 + 3]);
  if (most == 0) return;
  // The hairs are the darker fifth of the brow's core; the skin the lighter part of what lies round it.
  std::vector<int> core, around;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      if (!onPhoto(x, y)) continue;
      const int a = m.At(x, y)[3], luma = Luma(p.At(x + left, y + top));
      if (2 * a >= most) core.push_back(luma);
      else if (a == 0) around.push_back(luma);
    }
  if (core.empty()) return;
  const int hair = ValueAtShare(core, 0.2);
  const int skin = std::max(hair, around.empty() ? ValueAtShare(core, 0.9) : ValueAtShare(around, 0.75));
  // A brow hardly darker than its skin (pale, sparse) still tells hair from skin by a quarter of the skin.
  const double span = std::max({skin - hair, skin / 4, 1});
  const BYTE bgr[3] = {static_cast<BYTE>((browColor >> 16) & 0xFF), static_cast<BYTE>((browColor >> 8) & 0xFF),
                      static_cast<BYTE>(browColor & 0xFF)};
  const int browLuma = Luma(bgr);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      BYTE* q = m.At(x, y);
      if (q[3] == 0 || !onPhoto(x, y)) continue;
      const int luma = Luma(p.At(x + left, y + top));
      // The brow colour lies on the hairs, and every pixel keeps its brightness against them; a
      // colour lighter than the hairs tints them without lightening anything.
      const double scale = (luma + 1.0) / (std::max(hair, browLuma) + 1.0);
      for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(std::min(255L, std::lround(bgr[c] * scale)));
      const double hairness = std::clamp((skin - luma) / span, 0.0, 1.0);
      q[3] = static_cast<BYTE>(std::lround(q[3] * (kSkinShareOfBrow + (1 - kSkinShareOfBrow) * hairness)));
    }
  WritePixels(mask, m);
}

}  // namespace

void DrawBrowMask(Gdiplus::Bitmap* image, Gdiplus::Bitmap* softMask, int left, int top, Gdiplus::Bitmap* photo,
                  COLORREF browColor) {
  const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
  // Placed first and textured where it lands, so each hair takes its own pixel's brightness.
  std::unique_ptr<Gdiplus::Bitmap> placed(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  {
    Gdiplus::Graphics g(placed.get());
    g.DrawImage(softMask, 0, 0, w - 1, h - 1);
  }
  TextureBrowMask(placed.get(), left, top, photo, browColor);
  Gdiplus::Graphics g(image);
  g.DrawImage(placed.get(), 0, 0);
}

void SetBrowGeometry(MakeupLayer& layer, const POINT points[8]) {
  layer.region.reset(ClosedCurveRegion(points, 8));
  LONG minX = points[0].x, minY = points[0].y, maxX = points[0].x, maxY = points[0].y;
  for (int i = 1; i < 8; ++i) {
    minX = std::min(minX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxX = std::max(maxX, points[i].x);
    maxY = std::max(maxY, points[i].y);
  }
  const int w = static_cast<int>(maxX - minX + 16), h = static_cast<int>(maxY - minY + 16);
  ReplaceOwned(layer.image, new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  layer.rect = RECT{minX - 8, minY - 8, minX - 8 + w, minY - 8 + h};
}

Gdiplus::Bitmap* ComputedBrowImage(const RECT& rect, const Gdiplus::Region* oldBrow, const Gdiplus::Region* newBrow,
                                   const COLORREF* skin, COLORREF browColor, BYTE browAlpha, Gdiplus::Bitmap* photo) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return nullptr;
  const auto inNew = RegionInsideMask(newBrow, -rect.left, -rect.top, w, h);
  auto uncovered = RegionInsideMask(oldBrow, -rect.left, -rect.top, w, h);
  for (size_t i = 0; i < uncovered.size(); ++i) uncovered[i] = uncovered[i] && !inNew[i];
  if (!skin) std::fill(uncovered.begin(), uncovered.end(), 0);

  std::unique_ptr<Gdiplus::Bitmap> cover(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  FillPixels(cover.get(), skin ? *skin : 0, uncovered, 255);
  std::unique_ptr<Gdiplus::Bitmap> mask(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  FillPixels(mask.get(), browColor, inNew, browAlpha);

  Gdiplus::Bitmap* image = GaussianBlur(cover.get(), 1.0);
  std::unique_ptr<Gdiplus::Bitmap> softMask(GaussianBlur(mask.get(), 2.0));
  if (!image || !softMask) return image;
  DrawBrowMask(image, softMask.get(), rect.left, rect.top, photo, browColor);
  return image;
}

void CoverBrow(MakeupLayer& layer, const LandmarkSet& landmarks, Gdiplus::Bitmap* photo, bool rightBrow,
               COLORREF browColor) {
  const int first = rightBrow ? kRightBrowFirst : kLeftBrowFirst;
  // The skin is sampled a few pixels below and right of the brow's outer end.
  const POINT end = landmarks[first + (rightBrow ? control::kBrowRightEnd : control::kBrowLeftEnd)];
  const int inset = rightBrow ? 6 : 4;
  const POINT sample{end.x + inset, end.y + inset};
  std::unique_ptr<Gdiplus::Region> old(ClosedCurveRegion(&landmarks[first], kBrowPointCount));
  // A sample outside the photo would paint black over the brow: no skin is painted then.
  COLORREF skin = 0;
  const bool haveSkin = photo && sample.x >= 0 && sample.y >= 0 && sample.x < static_cast<long>(photo->GetWidth()) &&
                        sample.y < static_cast<long>(photo->GetHeight());
  if (haveSkin) skin = GetPixelColor(photo, sample.x, sample.y);
  ReplaceOwned(layer.image, ComputedBrowImage(layer.rect, old.get(), layer.region.get(), haveSkin ? &skin : nullptr, browColor,
                                              static_cast<BYTE>(layer.strength & 0xFF), photo));
}

void SetBrowImage(MakeupLayer& layer, Gdiplus::Bitmap* image) {
  const int w = layer.rect.right - layer.rect.left, h = layer.rect.bottom - layer.rect.top;
  if (w <= 0 || h <= 0) return;
  auto* scaled = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  if (image) {
    Gdiplus::Graphics g(scaled);
    g.DrawImage(image, 0, 0, w, h);
  }
  ReplaceOwned(layer.image, scaled);
  ReplaceOwned(layer.sourceImage, CloneWholeBitmap(scaled));
}

void BuildBrowRegion(MakeupLayer& layer, const LandmarkSet& landmarks, BrowShape shape, bool rightBrow) {
  const int first = rightBrow ? kRightBrowFirst : kLeftBrowFirst;
  if (landmarks[first].x < 0) return;
  POINT moved[kBrowPointCount];
  std::copy_n(&landmarks[first], kBrowPointCount, moved);  // the shape moves some of them
  MoveBrowPoints(&landmarks[first], moved, shape, rightBrow);
  SetBrowGeometry(layer, moved);
}
