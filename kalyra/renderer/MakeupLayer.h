// One layer slot of the made-up photo, and lists of bitmaps. A record owns its images, regions
// and part images and deletes each before replacing it; lists of records never free records.
#pragma once
#include <cstdint>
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
  Gdiplus::Bitmap* image = nullptr;
  Gdiplus::Bitmap* sourceImage = nullptr;
  CString materialName;
  RECT rect{0, 0, 0, 0};
  std::intptr_t link = 0;
  int strength = 100;
  int styleIndex = -1;
  int visible = 1;
  std::vector<POINT> points;
  Gdiplus::Region* region = nullptr;
  Gdiplus::Region* region2 = nullptr;
  int colorChanged = 0;
  COLORREF colors[3] = {kLayerColor0New, kLayerColor1, kLayerColor2};
  int partCount = 0;
  Gdiplus::Bitmap* partImages[kMakeupPartCount] = {};
  Gdiplus::Bitmap* partSourceImages[kMakeupPartCount] = {};

  MakeupLayer() = default;
  // Frees what it owns; copies would double-free, so records are never copied implicitly.
  ~MakeupLayer();
  MakeupLayer(const MakeupLayer&) = delete;
  MakeupLayer& operator=(const MakeupLayer&) = delete;
  // A move hands every image and region over; the source is left empty.
  MakeupLayer(MakeupLayer&& other) noexcept;
  MakeupLayer& operator=(MakeupLayer&& other) noexcept;
};

using BitmapList = std::vector<Gdiplus::Bitmap*>;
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
