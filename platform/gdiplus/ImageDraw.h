// The image-drawing loops behind Graphics::DrawImage (internal): an affine map from target pixel
// centres back into the source, bilinear or nearest sampling, and straight-alpha compositing.
#pragma once
#include <cstdint>
#include "platform/gdiplus/SpanSet.h"

namespace Gdiplus::draw {

struct ImageMapping {
  // Source position of target pixel (x, y): u = ux x + uy y + u0, v = vx x + vy y + v0.
  double ux = 1, uy = 0, u0 = 0, vx = 0, vy = 1, v0 = 0;
  // A target pixel is drawn when su0 <= u < su1 and sv0 <= v < sv1.
  double su0 = 0, sv0 = 0, su1 = 0, sv1 = 0;
  // Samples are taken from source pixels clampX0..clampX1, clampY0..clampY1 (inclusive).
  int clampX0 = 0, clampY0 = 0, clampX1 = 0, clampY1 = 0;
};

struct Surface {
  std::uint8_t* pixels = nullptr;  // straight BGRA, stride width * 4
  int width = 0, height = 0;
  bool opaque = false;             // alpha must stay 255
};

struct Source {
  const std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
};

// Draws through the clip (target pixels). bilinear: else nearest. copy: replace instead of blend.
// Vector loops run as platform::VectorUnitAllowed grants AVX2 and AVX-512; they give the bytes of
// the per-pixel loops.
void DrawMapped(const Surface& dst, const SpanSet& clip, const Source& src, const ImageMapping& map, bool bilinear,
                bool copy);

// The sampled colour of one source position (straight BGRA packed B | G << 8 | R << 16 | A << 24).
std::uint32_t SampleBilinear(const Source& src, const ImageMapping& map, double u, double v);

}  // namespace Gdiplus::draw
