// The renderer's pixel rules as small pure functions on straight-alpha B, G, R, A pixels: the
// four layer blend modes, the plain over composition and the block-copy channel choices. Every
// caller (layer blending, lenses, brows, lips, the preset renderer) goes through these, so one
// table of exact values pins them all down.
#pragma once
#include <cmath>

#include "foundation/imaging/ColorModels.h"
#include "platform/core/WinTypes.h"

// What CopyBitmapBlock writes for each block pixel; other values write nothing.
enum class BlockCopyMode : int {
  Color = 1,                  // B, G, R copied, target alpha kept
  ColorAlpha = 2,             // B, G, R and A copied
  ColorWhereOpaque = 3,       // as Color where the target alpha is not 0
  ColorAlphaWhereOpaque = 4,  // as ColorAlpha where the target alpha is not 0
};

// Hue in whole degrees (truncated) of a colour, as the tint rule of the tinted layers takes it.
int TintHueDegrees(int red, int green, int blue);

// How a layer is blended into the base beneath it; other values leave the base as it is.
enum class BlendMode : int {
  Normal = 0,
  Color = 1,
  ColorReplace = 2,
  SoftLight = 3,
};

namespace blend {

constexpr int kB = 0, kG = 1, kR = 2, kA = 3;

// base × (1 − a) + layer × a, truncated.
inline BYTE Mix(int base, int layer, double a) { return static_cast<BYTE>(base * (1.0 - a) + layer * a); }

// Soft light of one layer channel over one base channel.
inline BYTE SoftLight(int layer, int base) {
  const double s = layer / 255.0, d = base / 255.0;
  const double v = s <= 0.5 ? d + (2 * s - 1) * (d - d * d) : d + (2 * s - 1) * (std::sqrt(d) - d);
  return static_cast<BYTE>(255.0 * v);
}

// The hue and saturation of the layer colour with the lightness of the base colour, as r, g, b.
inline void HueSaturationOver(const BYTE* p, const BYTE* q, int& r, int& g, int& b) {
  int ph = p[kR], pl = p[kG], ps = p[kB];
  RgbToHslInt(ph, pl, ps);
  int qh = q[kR], ql = q[kG], qs = q[kB];
  RgbToHslInt(qh, ql, qs);
  r = ph;
  g = ql;
  b = ps;
  HslToRgbInt(r, g, b);
}

// Blends layer pixel p into base pixel q in place.
inline void BlendPixel(BlendMode mode, const BYTE* p, BYTE* q) {
  if (mode != BlendMode::Normal && mode != BlendMode::Color && mode != BlendMode::ColorReplace &&
      mode != BlendMode::SoftLight)
    return;
  if (p[kA] == 0 || q[kA] == 0) {
    q[kA] = 0;
    return;
  }
  const double a = p[kA] / 255.0;
  switch (mode) {
    case BlendMode::Normal:
      for (int c = kB; c <= kR; ++c) q[c] = Mix(q[c], p[c], a);
      break;
    case BlendMode::Color:
    case BlendMode::ColorReplace: {
      int r, g, b;
      HueSaturationOver(p, q, r, g, b);
      if (mode == BlendMode::Color) {
        q[kR] = Mix(q[kR], r, a);
        q[kG] = Mix(q[kG], g, a);
        q[kB] = Mix(q[kB], b, a);
      } else {
        q[kR] = static_cast<BYTE>(r);
        q[kG] = static_cast<BYTE>(g);
        q[kB] = static_cast<BYTE>(b);
        if (p[kA] < q[kA]) q[kA] = p[kA];
      }
      break;
    }
    case BlendMode::SoftLight:
      for (int c = kB; c <= kR; ++c) q[c] = SoftLight(p[c], q[c]);
      if (p[kA] < q[kA]) q[kA] = p[kA];
      break;
  }
}

// Layer pixel p composed over base pixel q in place; the alpha byte is mixed like a colour.
inline void AlphaOverPixel(const BYTE* p, BYTE* q) {
  if (p[kA] == 0) return;
  if (q[kA] == 0) {
    for (int c = 0; c < 4; ++c) q[c] = p[c];
    return;
  }
  const double a = p[kA] / 255.0;
  for (int c = 0; c < 4; ++c) q[c] = Mix(q[c], p[c], a);
}

// Writes source pixel s into target pixel t as the mode says.
inline void CopyPixel(BlockCopyMode mode, const BYTE* s, BYTE* t) {
  const bool opaqueOnly = mode == BlockCopyMode::ColorWhereOpaque || mode == BlockCopyMode::ColorAlphaWhereOpaque;
  const bool withAlpha = mode == BlockCopyMode::ColorAlpha || mode == BlockCopyMode::ColorAlphaWhereOpaque;
  if (mode != BlockCopyMode::Color && !opaqueOnly && !withAlpha) return;
  if (opaqueOnly && t[kA] == 0) return;
  t[kB] = s[kB];
  t[kG] = s[kG];
  t[kR] = s[kR];
  if (withAlpha) t[kA] = s[kA];
}

}  // namespace blend
