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

// Gives every pixel the colour and lets the mask decide the alpha. The mask needs one entry per
// pixel, row by row. A bitmap that cannot be read stays as it is.
void FillPixels(Gdiplus::Bitmap* bitmap, COLORREF color, const std::vector<uint8_t>& inside, BYTE in) {
  PackedPixels p;
  if (!ReadPixels(bitmap, p)) return;
  for (size_t i = 0; i < p.Count(); ++i) {
    BYTE* q = &p.bytes[i * 4];
    // Pixels start with blue, which a COLORREF keeps in its third byte. The colour is written
    // under zero alpha too, so a blur that averages neighbours does not pull in black at the edge.
    q[0] = static_cast<BYTE>((color >> 16) & 0xFF);
    q[1] = static_cast<BYTE>((color >> 8) & 0xFF);
    q[2] = static_cast<BYTE>(color & 0xFF);
    q[3] = inside[i] ? in : 0;
  }
  WritePixels(bitmap, p);
}

// The weights add up to 256, so the shift brings the sum back to 0..255 and a grey keeps its own
// value.
int Luma(const BYTE* bgr) { return (bgr[2] * 77 + bgr[1] * 150 + bgr[0] * 29) >> 8; }

// A light brow colour must not lighten dark hairs: each pixel of the placed mask (lying at
// (left, top) on the photo) lighter than the photo under it is darkened to the photo's brightness,
// its hue and alpha kept. True when any pixel changed.
bool KeepNoLighterThanPhoto(Gdiplus::Bitmap* placed, int left, int top, Gdiplus::Bitmap* photo) {
  // The mask's pixels are worked on as a copy and written back only if one changed; the photo is
  // just read.
  PackedPixels m;
  if (!photo || !ReadPixels(placed, m)) return false;
  LockedPixels p(photo);
  if (!p.ok()) return false;
  bool changed = false;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const int px = x + left, py = y + top;
      BYTE* q = m.At(x, y);
      // Transparent pixels and those beyond the photo have nothing to be compared with and stay.
      if (q[3] == 0 || px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
      const int under = Luma(p.At(px, py)), own = Luma(q);
      if (own <= under) continue;
      // own is greater than under here and so above zero, which the division relies on. With under
      // 50 and own 200 the scale is 0.25, and a channel of 120 becomes 30.
      const double scale = static_cast<double>(under) / own;
      for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(q[c] * scale);
      changed = true;
    }
  if (changed) WritePixels(placed, m);
  return changed;
}

}  // namespace

// Draws the blurred brow onto image, whose top left corner lies at (left, top) on the photo. The
// mask is first drawn into a bitmap of the image's size, so that its pixels line up with the photo
// for the brightness check.
void DrawBrowMask(Gdiplus::Bitmap* image, Gdiplus::Bitmap* softMask, int left, int top, Gdiplus::Bitmap* photo) {
  const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
  std::unique_ptr<Gdiplus::Bitmap> placed(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  {
    // The block ends the drawing before the pixels are read back.
    Gdiplus::Graphics g(placed.get());
    g.DrawImage(softMask, 0, 0, w - 1, h - 1);
  }
  Gdiplus::Graphics g(image);
  if (KeepNoLighterThanPhoto(placed.get(), left, top, photo)) {
    g.DrawImage(placed.get(), 0, 0);
    return;
  }
  // Nothing had to be darkened, so the mask goes straight onto the image.
  g.DrawImage(softMask, 0, 0, w - 1, h - 1);
}

// Sets region, image and rectangle together, so that they agree. The new image is blank and waits
// for CoverBrow or SetBrowImage to fill it.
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
  // Eight pixels of margin on each side leave room for the soft edge: points from x = 100 to 150
  // give a width of 66 and a rect from 92 to 158.
  layer.rect = RECT{minX - 8, minY - 8, minX - 8 + w, minY - 8 + h};
}

// Paints skin over what the new shape leaves bare of the old brow, then draws the new brow on top.
// The caller owns the result, which is null for an empty rectangle.
Gdiplus::Bitmap* ComputedBrowImage(const RECT& rect, const Gdiplus::Region* oldBrow, const Gdiplus::Region* newBrow,
                                   const COLORREF* skin, COLORREF browColor, BYTE browAlpha, Gdiplus::Bitmap* photo) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return nullptr;
  // Regions are in photo coordinates, so the negative corner shifts them into the image.
  const auto inNew = RegionInsideMask(newBrow, -rect.left, -rect.top, w, h);
  auto uncovered = RegionInsideMask(oldBrow, -rect.left, -rect.top, w, h);
  // Skin goes only where the old brow lay and the new one does not.
  for (size_t i = 0; i < uncovered.size(); ++i) uncovered[i] = uncovered[i] && !inNew[i];
  // Without a skin colour the cover stays fully transparent.
  if (!skin) std::fill(uncovered.begin(), uncovered.end(), 0);

  std::unique_ptr<Gdiplus::Bitmap> cover(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  FillPixels(cover.get(), skin ? *skin : 0, uncovered, 255);
  std::unique_ptr<Gdiplus::Bitmap> mask(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  FillPixels(mask.get(), browColor, inNew, browAlpha);

  Gdiplus::Bitmap* image = GaussianBlur(cover.get(), 1.0);
  std::unique_ptr<Gdiplus::Bitmap> softMask(GaussianBlur(mask.get(), 2.0));
  // If the mask's blur failed, the skin cover alone is returned; if the cover's failed, null.
  if (!image || !softMask) return image;
  DrawBrowMask(image, softMask.get(), rect.left, rect.top, photo);
  return image;
}

// Needs the layer's region and rectangle from BuildBrowRegion beforehand. The old brow is outlined
// from the unmoved landmarks, the new one is the layer's region.
void CoverBrow(MakeupLayer& layer, const LandmarkSet& landmarks, Gdiplus::Bitmap* photo, bool rightBrow,
               COLORREF browColor) {
  const int first = rightBrow ? kRightBrowFirst : kLeftBrowFirst;
  // The skin is sampled a few pixels below and right of the brow's outer end.
  const POINT end = landmarks[first + (rightBrow ? control::kBrowRightEnd : control::kBrowLeftEnd)];
  const int inset = rightBrow ? 6 : 4;
  // A right brow ending at (300, 200) is sampled at (306, 206).
  const POINT sample{end.x + inset, end.y + inset};
  std::unique_ptr<Gdiplus::Region> old(ClosedCurveRegion(&landmarks[first], kBrowPointCount));
  // A sample outside the photo would paint black over the brow: no skin is painted then.
  COLORREF skin = 0;
  const bool haveSkin = photo && sample.x >= 0 && sample.y >= 0 && sample.x < static_cast<long>(photo->GetWidth()) &&
                        sample.y < static_cast<long>(photo->GetHeight());
  if (haveSkin) skin = GetPixelColor(photo, sample.x, sample.y);
  // Only the low byte of the strength becomes the brow's alpha, so it has to lie within 0..255.
  ReplaceOwned(layer.image, ComputedBrowImage(layer.rect, old.get(), layer.region.get(), haveSkin ? &skin : nullptr, browColor,
                                              static_cast<BYTE>(layer.strength & 0xFF), photo));
}

void SetBrowImage(MakeupLayer& layer, Gdiplus::Bitmap* image) {
  const int w = layer.rect.right - layer.rect.left, h = layer.rect.bottom - layer.rect.top;
  // The layer's rectangle sets the size, so without one both images stay.
  if (w <= 0 || h <= 0) return;
  auto* scaled = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  // A null image leaves the new bitmap blank, which empties the layer.
  if (image) {
    Gdiplus::Graphics g(scaled);
    g.DrawImage(image, 0, 0, w, h);
  }
  ReplaceOwned(layer.image, scaled);
  // A separate copy, so later changes to the image's pixels leave the source intact.
  ReplaceOwned(layer.sourceImage, CloneWholeBitmap(scaled));
}

void BuildBrowRegion(MakeupLayer& layer, const LandmarkSet& landmarks, BrowShape shape, bool rightBrow) {
  const int first = rightBrow ? kRightBrowFirst : kLeftBrowFirst;
  // A negative first x marks a brow without landmarks, and the layer is left alone.
  if (landmarks[first].x < 0) return;
  POINT moved[kBrowPointCount];
  std::copy_n(&landmarks[first], kBrowPointCount, moved);  // the shape moves some of them
  // Only the copy is moved; CoverBrow still needs the original points for the old outline.
  MoveBrowPoints(&landmarks[first], moved, shape, rightBrow);
  // SetBrowGeometry reads exactly eight points, so the copied count has to match.
  SetBrowGeometry(layer, moved);
}
