/*
 * Manages the contents of layer slots: clearing, filling from a template, scaled copying, and
 * lists of bitmaps. Images and regions are handed over as fresh clones, so two layers don't share
 * one, while ShareBitmapList passes on the same bitmaps. CopyMakeupLayerScaled treats default
 * values in its source as "not set", which ties it to the defaults that InitMakeupLayer writes.
 */
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/ReplaceOwned.h"

#include <algorithm>
#include <utility>

#include "platform/gdiplus/Gdiplus.h"

namespace {
Gdiplus::Region* CloneRegion(const std::unique_ptr<Gdiplus::Region>& region) {
  return region ? region->Clone() : nullptr;
}
}  // namespace

// The caller owns the result. The const_cast is needed because GDI+ declares these bitmap methods
// non-const.
Gdiplus::Bitmap* CloneWholeBitmap(const Gdiplus::Bitmap* bitmap) {
  if (!bitmap) return nullptr;
  auto* b = const_cast<Gdiplus::Bitmap*>(bitmap);
  return b->Clone(0, 0, static_cast<INT>(b->GetWidth()), static_cast<INT>(b->GetHeight()), PixelFormat32bppARGB);
}

MakeupLayer::MakeupLayer() = default;
MakeupLayer::~MakeupLayer() = default;
MakeupLayer::MakeupLayer(MakeupLayer&& other) noexcept = default;
MakeupLayer& MakeupLayer::operator=(MakeupLayer&& other) noexcept = default;

// Unlike ResetMakeupLayer, this also empties both names and uses the other first default colour.
// Neither function touches points.
void InitMakeupLayer(MakeupLayer& l) {
  l.name.Empty();
  l.image.reset();
  l.sourceImage.reset();
  l.materialName.Empty();
  l.rect = RECT{0, 0, 0, 0};
  l.link = 0;
  l.strength = 100;
  l.styleIndex = -1;
  l.visible = 1;
  l.region.reset();
  l.region2.reset();
  l.colorChanged = 0;
  l.colors[0] = kLayerColor0New;
  l.colors[1] = kLayerColor1;
  l.colors[2] = kLayerColor2;
  l.partCount = 0;
  for (int i = 0; i < kMakeupPartCount; ++i) {
    l.partImages[i].reset();
    l.partSourceImages[i].reset();
  }
}

void ResetMakeupLayer(MakeupLayer& l) {
  l.visible = 1;
  l.image.reset();
  l.sourceImage.reset();
  l.region.reset();
  l.region2.reset();
  l.styleIndex = -1;
  l.link = 0;
  l.rect = RECT{0, 0, 0, 0};
  l.strength = 100;
  l.colorChanged = 0;
  l.colors[0] = kLayerColor0Reset;
  l.colors[1] = kLayerColor1;
  l.colors[2] = kLayerColor2;
  l.partCount = 0;
  // Every slot, whatever partCount said: stale parts beyond it are freed too.
  for (int i = 0; i < kMakeupPartCount; ++i) {
    l.partImages[i].reset();
    l.partSourceImages[i].reset();
  }
}

// Empties the layers' contents and then the list; the records themselves stay with their owner.
void ReleaseMakeupLayerList(MakeupLayerList& list) {
  for (MakeupLayer* l : list) {
    if (l) ResetMakeupLayer(*l);
  }
  list.clear();
}

// image and sourceImage get separate clones, so changing one leaves the other intact. A null templ
// keeps the present images, but the rect and settings are still written.
void FillMakeupLayer(MakeupLayer& l, Gdiplus::Bitmap* templ, const RECT& rect, const LayerSettings& settings) {
  if (templ) {
    ReplaceOwned(l.image, CloneWholeBitmap(templ));
    ReplaceOwned(l.sourceImage, CloneWholeBitmap(templ));
  }
  l.rect = rect;
  l.link = settings.link;
  l.strength = settings.strength;
  l.styleIndex = settings.styleIndex;
  l.visible = settings.visible;
  l.name = settings.name;
}

// Merges s into d: a source strength of 100 leaves a destination strength of 60 alone. s and d
// must be different layers, because d.points is cleared before s.points is read.
void CopyMakeupLayerScaled(const MakeupLayer& s, MakeupLayer& d, double factor) {
  if (!s.name.IsEmpty()) d.name = s.name;
  if (!s.materialName.IsEmpty()) d.materialName = s.materialName;
  if (s.link != 0) d.link = s.link;
  if (s.strength != 100) d.strength = s.strength;
  if (s.styleIndex != -1) d.styleIndex = s.styleIndex;
  if (s.visible != 1) d.visible = s.visible;
  // A layer cleared by ResetMakeupLayer holds kLayerColor0Reset, which differs from this default
  // and is therefore copied.
  const COLORREF defaults[3] = {kLayerColor0New, kLayerColor1, kLayerColor2};
  for (int i = 0; i < 3; ++i) {
    if (s.colors[i] != defaults[i]) d.colors[i] = s.colors[i];
  }
  if (s.partCount != 0) d.partCount = s.partCount;
  d.colorChanged = s.colorChanged;
  if (!(s.rect == RECT{0, 0, 0, 0})) {
    // Each edge is cut to a whole pixel on its own: at factor 0.5, edges 3 and 10 become 1 and 5.
    d.rect = RECT{static_cast<LONG>(s.rect.left * factor), static_cast<LONG>(s.rect.top * factor),
                  static_cast<LONG>(s.rect.right * factor), static_cast<LONG>(s.rect.bottom * factor)};
  }
  if (!s.points.empty()) {
    d.points.clear();
    for (const POINT& p : s.points) {
      d.points.push_back(POINT{static_cast<LONG>(p.x * factor), static_cast<LONG>(p.y * factor)});
    }
  }
  // The pair is replaced together or not at all, so d never mixes its own image with another
  // layer's source.
  if (s.image && s.sourceImage) {
    ReplaceOwned(d.image, CloneWholeBitmap(s.image));
    ReplaceOwned(d.sourceImage, CloneWholeBitmap(s.sourceImage));
  }
  // Parts are bounded by the slots that exist, whatever partCount claims.
  const int parts = std::min(s.partCount, kMakeupPartCount);
  for (int i = 0; i < parts; ++i) {
    // An empty source part leaves d's part in that slot.
    if (!s.partImages[i]) continue;
    ReplaceOwned(d.partImages[i], CloneWholeBitmap(s.partImages[i]));
    ReplaceOwned(d.partSourceImages[i], CloneWholeBitmap(s.partSourceImages[i]));
  }
  if (s.region) ReplaceOwned(d.region, CloneRegion(s.region));
  if (s.region2) ReplaceOwned(d.region2, CloneRegion(s.region2));
}

void DeleteBitmapList(BitmapList& list) { list.clear(); }

void CloneBitmapList(BitmapList source, BitmapList& target) {
  // Clones are made before the target is emptied, so a list cloned onto itself stays valid.
  BitmapList clones;
  // Null entries stay as null entries, so indices match the source's.
  for (const auto& b : source) clones.emplace_back(CloneWholeBitmap(b.get()));
  target = std::move(clones);
}

// The source is taken by value, so sharing a list with itself frees nothing it still holds.
void ShareBitmapList(BitmapList source, BitmapList& target) { target = std::move(source); }
