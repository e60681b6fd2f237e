#include "kalyra/renderer/LayerBlending.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/ParallelRows.h"
#include "kalyra/renderer/BlendModes.h"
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

namespace {

// Soft light depends on two bytes only: its 64 K results are made once from the pixel rule.
const BYTE* SoftLightTable() {
  static const std::vector<BYTE> table = [] {
    std::vector<BYTE> t(256 * 256);
    for (int layer = 0; layer < 256; ++layer)
      for (int base = 0; base < 256; ++base) t[layer * 256 + base] = blend::SoftLight(layer, base);
    return t;
  }();
  return table.data();
}

// alpha / 255 and 1 minus it, the doubles blend::Mix works with, for every alpha byte.
struct AlphaFactors {
  double a[256], rest[256];
  AlphaFactors() {
    for (int v = 0; v < 256; ++v) {
      a[v] = v / 255.0;
      rest[v] = 1.0 - a[v];
    }
  }
};

// Normal mode: blend::Mix's doubles, its divisions looked up, without branches.
void BlendNormalRow(const BYTE* __restrict layer, BYTE* __restrict base, int count) {
  static const AlphaFactors factors;
  for (int i = 0; i < count; ++i) {
    const BYTE* p = layer + 4 * i;
    BYTE* q = base + 4 * i;
    const int pa = p[3], qa = q[3];
    const double a = factors.a[pa], rest = factors.rest[pa];
    const bool clear = pa == 0 || qa == 0;
    const BYTE b = static_cast<BYTE>(q[0] * rest + p[0] * a);
    const BYTE g = static_cast<BYTE>(q[1] * rest + p[1] * a);
    const BYTE r = static_cast<BYTE>(q[2] * rest + p[2] * a);
    q[0] = clear ? q[0] : b;
    q[1] = clear ? q[1] : g;
    q[2] = clear ? q[2] : r;
    q[3] = clear ? 0 : static_cast<BYTE>(qa);
  }
}

// Colour modes: the hue and saturation of the layer with the lightness of the base, through
// the row forms of the HSL conversions, a block of pixels at a time.
void BlendColorRow(BlendMode mode, const BYTE* layer, BYTE* base, int count) {
  constexpr int kBlock = 256;
  BYTE lh[kBlock], ll[kBlock], ls[kBlock], bh[kBlock], bl[kBlock], bs[kBlock], mixed[4 * kBlock];
  for (int start = 0; start < count; start += kBlock) {
    const int n = std::min(kBlock, count - start);
    const BYTE* p = layer + 4 * static_cast<size_t>(start);
    BYTE* q = base + 4 * static_cast<size_t>(start);
    RgbToHslRow(p, n, lh, ll, ls);
    RgbToHslRow(q, n, bh, bl, bs);
    HslToRgbRow(lh, bl, ls, n, mixed);
    for (int i = 0; i < n; ++i, p += 4, q += 4) {
      using namespace blend;
      if (p[kA] == 0 || q[kA] == 0) {
        q[kA] = 0;
        continue;
      }
      const int r = mixed[4 * i + kR], g = mixed[4 * i + kG], b = mixed[4 * i + kB];
      if (mode == BlendMode::Color) {
        const double a = p[kA] / 255.0;
        q[kR] = Mix(q[kR], r, a);
        q[kG] = Mix(q[kG], g, a);
        q[kB] = Mix(q[kB], b, a);
      } else {
        q[kR] = static_cast<BYTE>(r);
        q[kG] = static_cast<BYTE>(g);
        q[kB] = static_cast<BYTE>(b);
        if (p[kA] < q[kA]) q[kA] = p[kA];
      }
    }
  }
}

void BlendSoftLightRow(const BYTE* layer, BYTE* base, int count) {
  const BYTE* table = SoftLightTable();
  for (int i = 0; i < count; ++i, layer += 4, base += 4) {
    using namespace blend;
    if (layer[kA] == 0 || base[kA] == 0) {
      base[kA] = 0;
      continue;
    }
    for (int c = kB; c <= kR; ++c) base[c] = table[layer[c] * 256 + base[c]];
    if (layer[kA] < base[kA]) base[kA] = layer[kA];
  }
}

}  // namespace

void BlendRow(BlendMode mode, const BYTE* layer, BYTE* base, int count) {
  switch (mode) {
    case BlendMode::Normal:
      BlendNormalRow(layer, base, count);
      break;
    case BlendMode::Color:
    case BlendMode::ColorReplace:
      BlendColorRow(mode, layer, base, count);
      break;
    case BlendMode::SoftLight:
      BlendSoftLightRow(layer, base, count);
      break;
  }
}

Gdiplus::Bitmap* BlendLayer(Gdiplus::Bitmap* layer, int layerX, int layerY, Gdiplus::Bitmap* base, int baseX, int baseY,
                            int width, int height, BlendMode mode, bool blockOnly, RECT* outRect) {
  if (!layer || !base) return nullptr;
  const int baseW = static_cast<int>(base->GetWidth()), baseH = static_cast<int>(base->GetHeight());
  const std::optional<BlendArea> area =
      ClipBlendArea(static_cast<int>(layer->GetWidth()), static_cast<int>(layer->GetHeight()), baseW, baseH, layerX,
                    layerY, baseX, baseY, width, height);
  if (!area) return nullptr;
  const int w = area->width, h = area->height;

  // Both bitmaps are read in place (one lock when they are one bitmap); the result is written
  // once: the block alone, or the base with the block's colour where the base is opaque.
  imaging::BitmapLock baseLock(base);
  std::optional<imaging::BitmapLock> layerLock;
  if (layer != base) layerLock.emplace(layer);
  if (!baseLock.ok() || (layerLock && !layerLock->ok())) return nullptr;
  const BYTE* layerBits = layerLock ? layerLock->bits() : baseLock.bits();
  const size_t layerStride = static_cast<size_t>(layerLock ? layerLock->stride() : baseLock.stride());
  const size_t baseStride = static_cast<size_t>(baseLock.stride());
  auto layerRow = [&](int j) { return layerBits + (area->layerY + j) * layerStride + area->layerX * 4; };
  auto baseRow = [&](int j) { return baseLock.bits() + (area->baseY + j) * baseStride + area->baseX * 4; };

  const int outW = blockOnly ? w : baseW, outH = blockOnly ? h : baseH;
  std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(outW, outH, PixelFormat32bppARGB));
  if (static_cast<int>(out->GetWidth()) != outW || static_cast<int>(out->GetHeight()) != outH) return nullptr;
  imaging::BitmapLock outLock(out.get());
  if (!outLock.ok()) return nullptr;
  const size_t outStride = static_cast<size_t>(outLock.stride());
  if (blockOnly) {
    for (int j = 0; j < h; ++j) {
      BYTE* row = outLock.bits() + j * outStride;
      std::memcpy(row, baseRow(j), static_cast<size_t>(w) * 4);
      BlendRow(mode, layerRow(j), row, w);
    }
  } else {
    for (int y = 0; y < baseH; ++y)
      std::memcpy(outLock.bits() + y * outStride, baseLock.bits() + y * baseStride, static_cast<size_t>(baseW) * 4);
    // Blending in the copy and putting the base's alpha back writes the block's colour where
    // the base is opaque: where it is clear, a blend changes nothing but the alpha.
    for (int j = 0; j < h; ++j) {
      BYTE* row = outLock.bits() + (area->baseY + j) * outStride + area->baseX * 4;
      BlendRow(mode, layerRow(j), row, w);
      const BYTE* original = baseRow(j);
      for (int i = 0; i < w; ++i) row[i * 4 + 3] = original[i * 4 + 3];
    }
  }
  if (outRect) *outRect = RECT{area->layerX, area->layerY, area->layerX + w, area->layerY + h};
  return out.release();
}
