// One layer slot of the made-up photo, and lists of bitmaps. A record owns its images, regions
// and part images; lists of records never free records.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

constexpr int kMakeupPartCount = 5;
constexpr COLORREF kLayerColor0New = 0xA192D6;
constexpr COLORREF kLayerColor0Reset = 0x6E6FE0;
constexpr COLORREF kLayerColor1 = 0xDBEDFD;
constexpr COLORREF kLayerColor2 = 0xDBFFFF;

struct MakeupLayer {
  CString name;
  std::unique_ptr<Gdiplus::Bitmap> image;
  std::unique_ptr<Gdiplus::Bitmap> sourceImage;
  CString materialName;
  RECT rect{0, 0, 0, 0};
  std::intptr_t link = 0;
  int strength = 100;
  int styleIndex = -1;
  int visible = 1;
  std::vector<POINT> points;
  std::unique_ptr<Gdiplus::Region> region;
  std::unique_ptr<Gdiplus::Region> region2;
  int colorChanged = 0;
  COLORREF colors[3] = {kLayerColor0New, kLayerColor1, kLayerColor2};
  int partCount = 0;
  std::unique_ptr<Gdiplus::Bitmap> partImages[kMakeupPartCount];
  std::unique_ptr<Gdiplus::Bitmap> partSourceImages[kMakeupPartCount];

  // Out of line: the image and region types are complete only there. Records are copied only
  // by CopyMakeupLayerScaled; a move hands every image and region over.
  MakeupLayer();
  ~MakeupLayer();
  MakeupLayer(MakeupLayer&& other) noexcept;
  MakeupLayer& operator=(MakeupLayer&& other) noexcept;
};

// Shared: a list filled by ShareBitmapList holds the same bitmaps as its source, and a bitmap
// lives while either list holds it.
using BitmapList = std::vector<std::shared_ptr<Gdiplus::Bitmap>>;
using MakeupLayerList = std::vector<MakeupLayer*>;

void InitMakeupLayer(MakeupLayer& layer);
void ResetMakeupLayer(MakeupLayer& layer);
void ReleaseMakeupLayerList(MakeupLayerList& list);
// What FillMakeupLayer writes besides the images and the rect; the defaults are what every
// controller and the preset renderer pass.
struct LayerSettings {
  std::intptr_t link = 0;
  int strength = 100;
  int styleIndex = -1;
  int visible = 1;
  CString name;
};
void FillMakeupLayer(MakeupLayer& layer, Gdiplus::Bitmap* templ, const RECT& rect, const LayerSettings& settings);
void CopyMakeupLayerScaled(const MakeupLayer& source, MakeupLayer& destination, double factor);
void DeleteBitmapList(BitmapList& list);
void CloneBitmapList(BitmapList source, BitmapList& target);
void ShareBitmapList(BitmapList source, BitmapList& target);

// A whole-bitmap 32bpp ARGB clone, or null for null.
Gdiplus::Bitmap* CloneWholeBitmap(const Gdiplus::Bitmap* bitmap);
inline Gdiplus::Bitmap* CloneWholeBitmap(const std::unique_ptr<Gdiplus::Bitmap>& bitmap) {
  return CloneWholeBitmap(bitmap.get());
}
