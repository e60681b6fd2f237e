#include "kalyra/renderer/MaskPrimitives.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

using blend::kA;

// Calls f(x, y, inside) for every pixel of a w x h bitmap, containment taken from the region's
// row spans rather than from a point test per pixel.
template <class F>
void ForEachContainment(const Gdiplus::Region& region, int w, int h, F&& f) {
  const std::vector<uint8_t> inside = RegionInsideMask(&region, 0, 0, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f(x, y, inside[static_cast<size_t>(y) * w + x] != 0);
}

}  // namespace

bool MultiplyAlphaByMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  if (!SameSize(mask, layer)) return false;
  PackedPixels m, l;
  if (!ReadPixels(mask, m) || !ReadPixels(layer, l)) return false;
  bool any = false;
  for (size_t i = 0; i < l.Count(); ++i) {
    BYTE& a = l.bytes[i * 4 + kA];
    a = static_cast<BYTE>(a * m.bytes[i * 4 + kA] / 255);
    any = any || a != 0;
  }
  WritePixels(layer, l);
  return any;
}

bool MaskFromRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region) {
  PackedPixels p;
  if (!region || !ReadPixels(bitmap, p)) return false;
  bool any = false;
  ForEachContainment(*region, p.width, p.height, [&](int x, int y, bool inside) {
    p.At(x, y)[kA] = inside ? 255 : 0;
    any = any || inside;
  });
  WritePixels(bitmap, p);
  return any;
}

bool ClearAlphaInRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region) {
  PackedPixels p;
  if (!region || !ReadPixels(bitmap, p)) return false;
  bool anyOutside = false;
  ForEachContainment(*region, p.width, p.height, [&](int x, int y, bool inside) {
    BYTE& a = p.At(x, y)[kA];
    if (inside)
      a = 0;
    else
      anyOutside = anyOutside || a != 0;
  });
  WritePixels(bitmap, p);
  return anyOutside;
}

Gdiplus::Bitmap* SubtractMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  if (!SameSize(mask, layer)) return nullptr;
  PackedPixels m, l;
  if (!ReadPixels(mask, m) || !ReadPixels(layer, l)) return nullptr;
  for (size_t i = 0; i < l.Count(); ++i)
    if (m.bytes[i * 4 + kA] != 0) l.bytes[i * 4 + kA] = 0;
  return NewBitmapFromPixels(l);
}

Gdiplus::Bitmap* UnionMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  if (!SameSize(mask, layer)) return nullptr;
  PackedPixels m, l;
  if (!ReadPixels(mask, m) || !ReadPixels(layer, l)) return nullptr;
  for (size_t i = 0; i < l.Count(); ++i) {
    BYTE& a = l.bytes[i * 4 + kA];
    if (a == 0) a = m.bytes[i * 4 + kA];
  }
  return NewBitmapFromPixels(l);
}

Gdiplus::Bitmap* AlphaOverComposite(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base) {
  if (!SameSize(layer, base)) return nullptr;
  PackedPixels p, q;
  if (!ReadPixels(layer, p) || !ReadPixels(base, q)) return nullptr;
  for (size_t i = 0; i < q.Count(); ++i) blend::AlphaOverPixel(&p.bytes[i * 4], &q.bytes[i * 4]);
  return NewBitmapFromPixels(q);
}

Gdiplus::Bitmap* CopyBitmapBlock(Gdiplus::Bitmap* source, int sourceX, int sourceY, Gdiplus::Bitmap* target,
                                 int targetX, int targetY, int width, int height, BlockCopyMode mode) {
  if (!source || !target) return nullptr;
  if (sourceX < 0 || sourceY < 0 || targetX < 0 || targetY < 0 || width < 0 || height < 0) return nullptr;
  auto fits = [](long long origin, long long span, UINT size) { return origin + span <= static_cast<long long>(size); };
  if (!fits(sourceX, width, source->GetWidth()) || !fits(sourceY, height, source->GetHeight()) ||
      !fits(targetX, width, target->GetWidth()) || !fits(targetY, height, target->GetHeight()))
    return nullptr;
  PackedPixels s, t;
  if (!ReadPixels(target, t)) return nullptr;
  if (width > 0 && height > 0) {
    if (!ReadPixels(source, s)) return nullptr;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        blend::CopyPixel(mode, s.At(sourceX + i, sourceY + j), t.At(targetX + i, targetY + j));
  }
  return NewBitmapFromPixels(t);
}
