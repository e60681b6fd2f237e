/*
 * Alpha masks are cut, combined and applied here, pixel by pixel on locked 32-bit bitmaps. Three
 * functions change the alpha of the bitmap they are given and answer whether a visible or inside
 * pixel is left; the others clone one argument, write into the clone and hand it to the caller.
 * Region shapes become one inside flag per pixel first, which the in-place region functions turn
 * into alpha, and the soft face mask is such a cut followed by a blur. A null bitmap, a size
 * mismatch or a failed lock ends a call with false or null.
 */
#include "kalyra/renderer/MaskPrimitives.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MakeupLayer.h"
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
  // The flags lie row after row, w to a row, so pixel (x, y) is at y * w + x; with w = 100, pixel
  // (5, 2) is flag 205.
  const std::vector<uint8_t> inside = RegionInsideMask(&region, 0, 0, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f(x, y, inside[static_cast<size_t>(y) * w + x] != 0);
}

}  // namespace

// Both change the layer's alpha in place: no copy of its pixels in or out.
bool MultiplyAlphaByMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  // SameSize is also the null test for both arguments, so nothing below has to repeat it.
  if (!SameSize(mask, layer)) return false;
  LockedPixels l(layer);
  if (!l.ok()) return false;
  // A layer may be its own mask: its alpha is read before it is written, pixel by pixel.
  std::optional<LockedPixels> ownLock;
  // A bitmap that is already locked cannot be locked again, so when the layer is its own mask the
  // bytes of the first lock serve both roles.
  if (mask != layer) {
    ownLock.emplace(mask);
    if (!ownLock->ok()) return false;
  }
  const BYTE* m = mask != layer ? ownLock->Bytes() : l.Bytes();
  BYTE* bytes = l.Bytes();
  bool any = false;
  for (size_t i = 0; i < l.Count(); ++i) {
    BYTE& a = bytes[i * 4 + kA];
    // The product is computed as int and the division rounds down: 128 under a mask of 128 gives
    // 16384 / 255 = 64, 255 leaves the alpha as it was, and 1 under 254 drops to 0.
    a = static_cast<BYTE>(a * m[i * 4 + kA] / 255);
    // Tested after the write, so a pixel that was just rounded down to 0 does not count as
    // remaining.
    any = any || a != 0;
  }
  return any;
}

bool MaskFromRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region) {
  if (!region) return false;
  LockedPixels p(bitmap);
  if (!p.ok()) return false;
  bool any = false;
  // Each pixel's alpha is overwritten, whatever it was before; the colour bytes stay, which is how
  // a photo's copy can become a mask and keep its picture.
  ForEachContainment(*region, p.width, p.height, [&](int x, int y, bool inside) {
    p.At(x, y)[kA] = inside ? 255 : 0;
    any = any || inside;
  });
  return any;
}

Gdiplus::Bitmap* SoftFaceMask(const Gdiplus::Bitmap* photo, Gdiplus::Region* face) {
  if (!face) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> mask(CloneWholeBitmap(photo));
  if (!mask) return nullptr;
  // The answer is not needed: a region that covers no pixel still yields a mask, transparent all
  // over, and not null. The lock ends inside the call, so the bitmap is unlocked again when the
  // blur receives it.
  MaskFromRegion(mask.get(), face);
  GaussianBlurBitmap(mask.get(), 5.0, 5.0);
  return mask.release();
}

bool ClearAlphaInRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region) {
  if (!region) return false;
  LockedPixels p(bitmap);
  if (!p.ok()) return false;
  bool anyOutside = false;
  ForEachContainment(*region, p.width, p.height, [&](int x, int y, bool inside) {
    BYTE& a = p.At(x, y)[kA];
    if (inside)
      a = 0;
    else
      anyOutside = anyOutside || a != 0;
  });
  return anyOutside;
}

// The mask operations below write into a copy of one argument while reading the other in place;
// the copy is made before anything is locked, so one bitmap passed twice reads safely.

Gdiplus::Bitmap* SubtractMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  if (!SameSize(mask, layer)) return nullptr;
  // A failed clone needs no test of its own, because locking a null bitmap reports not ok and the
  // function returns null.
  std::unique_ptr<Gdiplus::Bitmap> out(CloneWholeBitmap(layer));
  LockedPixels m(mask), l(out.get());
  if (!m.ok() || !l.ok()) return nullptr;
  BYTE* lb = l.Bytes();
  const BYTE* mb = m.Bytes();
  // The cut is hard: a mask alpha of 1 removes the pixel just as 255 does. Only alpha is cleared;
  // the colour bytes remain.
  for (size_t i = 0; i < l.Count(); ++i)
    if (mb[i * 4 + kA] != 0) lb[i * 4 + kA] = 0;
  return out.release();
}

Gdiplus::Bitmap* UnionMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer) {
  if (!SameSize(mask, layer)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> out(CloneWholeBitmap(layer));
  // The locks are declared after out, so they end before out could free its bitmap, and on success
  // they end before the caller gets to use the pointer.
  LockedPixels m(mask), l(out.get());
  if (!m.ok() || !l.ok()) return nullptr;
  BYTE* lb = l.Bytes();
  const BYTE* mb = m.Bytes();
  for (size_t i = 0; i < l.Count(); ++i) {
    BYTE& a = lb[i * 4 + kA];
    // This is not a maximum: a layer alpha of 40 stays 40 even where the mask has 255. The filled
    // pixels show the layer's own colour, since only alpha is taken.
    if (a == 0) a = mb[i * 4 + kA];
  }
  return out.release();
}

Gdiplus::Bitmap* AlphaOverComposite(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base) {
  if (!SameSize(layer, base)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> out(CloneWholeBitmap(base));
  LockedPixels p(layer), q(out.get());
  if (!p.ok() || !q.ok()) return nullptr;
  const BYTE* pb = p.Bytes();
  BYTE* qb = q.Bytes();
  // The copy of the base is both the backdrop and the destination, so the layer has to be the
  // first argument.
  for (size_t i = 0; i < q.Count(); ++i) blend::AlphaOverPixel(pb + i * 4, qb + i * 4);
  return out.release();
}

Gdiplus::Bitmap* CopyBitmapBlock(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target, const BlockPlacement& block,
                                 BlockCopyMode mode) {
  const int sourceX = block.sourceX, sourceY = block.sourceY, targetX = block.targetX, targetY = block.targetY;
  const int width = block.width, height = block.height;
  if (!source || !target) return nullptr;
  if (sourceX < 0 || sourceY < 0 || targetX < 0 || targetY < 0 || width < 0 || height < 0) return nullptr;
  // The sum is made in 64 bits, since an origin near the int limit plus a span would overflow an
  // int and could pass as fitting.
  auto fits = [](long long origin, long long span, UINT size) { return origin + span <= static_cast<long long>(size); };
  if (!fits(sourceX, width, source->GetWidth()) || !fits(sourceY, height, source->GetHeight()) ||
      !fits(targetX, width, target->GetWidth()) || !fits(targetY, height, target->GetHeight()))
    return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> out(CloneWholeBitmap(target));
  if (!out) return nullptr;
  LockedPixels t(out.get());
  if (!t.ok()) return nullptr;
  // An empty block is valid: the source is not locked and the result is a plain copy of the
  // target.
  if (width > 0 && height > 0) {
    LockedPixels s(source);
    if (!s.ok()) return nullptr;
    // The mode chosen once per call rather than per pixel.
    auto copy = [&](auto modeConstant) {
      for (int j = 0; j < height; ++j) {
        const BYTE* from = s.At(sourceX, sourceY + j);
        BYTE* to = t.At(targetX, targetY + j);
        for (int i = 0; i < width; ++i) blend::CopyPixel(modeConstant(), from + 4 * i, to + 4 * i);
      }
    };
    // Each case passes a lambda of its own type, so the copy loop is instantiated once per mode
    // with the mode as a constant.
    switch (mode) {
      case BlockCopyMode::Color:
        copy([] { return BlockCopyMode::Color; });
        break;
      case BlockCopyMode::ColorAlpha:
        copy([] { return BlockCopyMode::ColorAlpha; });
        break;
      case BlockCopyMode::ColorWhereOpaque:
        copy([] { return BlockCopyMode::ColorWhereOpaque; });
        break;
      case BlockCopyMode::ColorAlphaWhereOpaque:
        copy([] { return BlockCopyMode::ColorAlphaWhereOpaque; });
        break;
      default:
        break;  // writes nothing
    }
  }
  return out.release();
}
