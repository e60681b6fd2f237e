#include "kalyra/renderer/LayerBlending.h"

#include <algorithm>
#include <memory>

#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

struct AxisClip {
  long long layerStart, baseStart, layerEnd, baseEnd;
};

// One direction of the clipping. Spans and ends are signed: a layer lying wholly before the
// origin has a negative end and so no block, instead of wrapping round to the bitmap's size.
AxisClip ClipAxis(long long layerSize, long long baseSize, long long l, long long b, long long span) {
  AxisClip c{std::max(l, 0LL), std::max(b, 0LL), 0, 0};
  const long long spanL = l < 0 ? span + l : span;
  const long long spanB = b < 0 ? span + b : span;
  c.layerEnd = std::min(layerSize, c.layerStart + spanL);
  c.baseEnd = std::min(baseSize, c.baseStart + spanB);
  if (l < 0 && b < 0) {
    if (l > b) c.layerStart += l - b;
    if (b > l) c.baseStart += b - l;
  } else if (l < 0) {
    c.baseStart += -l;
  } else if (b < 0) {
    c.layerStart += -b;
  }
  return c;
}

}  // namespace

std::optional<BlendArea> ClipBlendArea(int layerWidth, int layerHeight, int baseWidth, int baseHeight, int layerX,
                                       int layerY, int baseX, int baseY, int width, int height) {
  const AxisClip x = ClipAxis(layerWidth, baseWidth, layerX, baseX, width);
  const AxisClip y = ClipAxis(layerHeight, baseHeight, layerY, baseY, height);
  if (x.layerEnd - x.layerStart <= 0 || y.layerEnd - y.layerStart <= 0 || x.baseEnd - x.baseStart <= 0 ||
      y.baseEnd - y.baseStart <= 0)
    return std::nullopt;
  BlendArea area;
  area.layerX = static_cast<int>(x.layerStart);
  area.layerY = static_cast<int>(y.layerStart);
  area.baseX = static_cast<int>(x.baseStart);
  area.baseY = static_cast<int>(y.baseStart);
  area.width = static_cast<int>(std::min(x.layerEnd - x.layerStart, x.baseEnd - x.baseStart));
  area.height = static_cast<int>(std::min(y.layerEnd - y.layerStart, y.baseEnd - y.baseStart));
  return area;
}

Gdiplus::Bitmap* BlendLayer(Gdiplus::Bitmap* layer, int layerX, int layerY, Gdiplus::Bitmap* base, int baseX, int baseY,
                            int width, int height, BlendMode mode, bool blockOnly, RECT* outRect) {
  if (!layer || !base) return nullptr;
  const std::optional<BlendArea> area =
      ClipBlendArea(static_cast<int>(layer->GetWidth()), static_cast<int>(layer->GetHeight()),
                    static_cast<int>(base->GetWidth()), static_cast<int>(base->GetHeight()), layerX, layerY, baseX,
                    baseY, width, height);
  if (!area) return nullptr;
  const int w = area->width, h = area->height;

  std::unique_ptr<Gdiplus::Bitmap> layerBlock(layer->Clone(area->layerX, area->layerY, w, h, PixelFormat32bppARGB));
  std::unique_ptr<Gdiplus::Bitmap> baseBlock(base->Clone(area->baseX, area->baseY, w, h, PixelFormat32bppARGB));
  PackedPixels p, q;
  if (!ReadPixels(layerBlock.get(), p) || !ReadPixels(baseBlock.get(), q)) return nullptr;
  for (size_t i = 0; i < q.Count(); ++i) blend::BlendPixel(mode, &p.bytes[i * 4], &q.bytes[i * 4]);
  if (!WritePixels(baseBlock.get(), q)) return nullptr;

  if (outRect) *outRect = RECT{area->layerX, area->layerY, area->layerX + w, area->layerY + h};
  if (blockOnly) return baseBlock.release();
  return CopyBitmapBlock(baseBlock.get(), 0, 0, base, area->baseX, area->baseY, w, h,
                         BlockCopyMode::ColorWhereOpaque);
}
