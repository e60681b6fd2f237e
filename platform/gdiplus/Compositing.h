// Straight-alpha compositing of one BGRA pixel: the arithmetic every drawing call ends in.
//
// Source over destination, with s = source alpha, d = destination alpha, k = d * (255 - s) and
// A = s * 255 + k (the result alpha times 255):
//   result alpha  = (A + 127) / 255
//   result colour = (source * s * 255 + destination * k + A / 2) / A
// so s = 255 or d = 0 gives the source exactly, s = 0 leaves the destination untouched, and over
// an opaque destination the colour is (source * s + destination * (255 - s) + 127) / 255.
#pragma once
#include <cstdint>

namespace Gdiplus::compositing {

inline void BlendOver(std::uint8_t* dst, std::uint32_t sb, std::uint32_t sg, std::uint32_t sr, std::uint32_t sa) {
  if (sa == 0) return;
  const std::uint32_t da = dst[3];
  if (sa == 255 || da == 0) {
    dst[0] = static_cast<std::uint8_t>(sb);
    dst[1] = static_cast<std::uint8_t>(sg);
    dst[2] = static_cast<std::uint8_t>(sr);
    dst[3] = static_cast<std::uint8_t>(sa);
    return;
  }
  const std::uint32_t k = da * (255 - sa);
  const std::uint32_t s = sa * 255;
  const std::uint32_t A = s + k;
  const std::uint32_t half = A / 2;
  if (da == 255) {
    // Common case over an opaque photo or overlay: one division by a constant.
    const std::uint32_t is = 255 - sa;
    dst[0] = static_cast<std::uint8_t>((sb * sa + dst[0] * is + 127) / 255);
    dst[1] = static_cast<std::uint8_t>((sg * sa + dst[1] * is + 127) / 255);
    dst[2] = static_cast<std::uint8_t>((sr * sa + dst[2] * is + 127) / 255);
    return;
  }
  // One reciprocal instead of three divisions; the 1e-9 nudge makes the floor exact (numerators stay
  // below 2^25, so a true quotient is either whole or at least 1/A below the next whole number).
  const double inv = 1.0 / A;
  dst[0] = static_cast<std::uint8_t>(static_cast<double>(sb * s + dst[0] * k + half) * inv + 1e-9);
  dst[1] = static_cast<std::uint8_t>(static_cast<double>(sg * s + dst[1] * k + half) * inv + 1e-9);
  dst[2] = static_cast<std::uint8_t>(static_cast<double>(sr * s + dst[2] * k + half) * inv + 1e-9);
  dst[3] = static_cast<std::uint8_t>((A + 127) / 255);
}

// A packed pixel (B | G << 8 | R << 16 | A << 24, the memory order read as little-endian).
inline void BlendOver(std::uint8_t* dst, std::uint32_t px) {
  BlendOver(dst, px & 0xFF, (px >> 8) & 0xFF, (px >> 16) & 0xFF, px >> 24);
}

}  // namespace Gdiplus::compositing
