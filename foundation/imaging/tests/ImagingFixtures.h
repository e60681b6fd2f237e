// Small deterministic pictures for the imaging tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"

namespace imaging_test {

using Pixels = std::vector<std::uint8_t>;

// xorshift: the same pictures on every machine.
class Noise {
 public:
  // Zero is a fixed point of xorshift: the state would stay 0 for good, so seed 0 becomes 1.
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // Gives 0 to n - 1; n must be positive, since 0 would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t s_;
};

enum class AlphaKind { Opaque, Random, Patchy };

// Smooth colour gradients with noise, so that blurs and resampling meet both flat and busy
// areas; alpha opaque, random, or patchy (blocks of 0, 255 and in-between values).
inline Pixels MakePicture(int width, int height, std::uint32_t seed, AlphaKind alpha) {
  // One generator serves the whole picture, so the number of draws per pixel matters. Random alpha
  // takes an extra draw, so the same seed gives different colours for Opaque and Random.
  Noise noise(seed);
  Pixels p(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p[(static_cast<size_t>(y) * width + x) * 4];
      // The guard avoids dividing by zero for a single column. Sums past 255 wrap: 255 + 39 = 294
      // becomes 38, which adds hard edges near the right side.
      px[0] = static_cast<std::uint8_t>((x * 255 / (width > 1 ? width - 1 : 1) + noise.Below(40)) % 256);
      px[1] = static_cast<std::uint8_t>((y * 255 / (height > 1 ? height - 1 : 1) + noise.Below(40)) % 256);
      px[2] = static_cast<std::uint8_t>(((x / 7 + y / 5) % 2) ? 200 + noise.Below(56) : noise.Below(60));
      switch (alpha) {
        case AlphaKind::Opaque: px[3] = 255; break;
        case AlphaKind::Random: px[3] = static_cast<std::uint8_t>(noise.Below(256)); break;
        case AlphaKind::Patchy: {
          // Blocks are 6 x 6 pixels. Along the top row, columns 0 to 5 are transparent, 6 to 11
          // opaque, 12 to 17 random and 18 to 23 opaque, then the pattern repeats.
          const int block = (x / 6 + 3 * (y / 6)) % 4;
          px[3] = block == 0 ? 0 : block == 1 ? 255 : block == 2 ? noise.Below(256) : 255;
          break;
        }
      }
    }
  }
  return p;
}

inline Pixels Flat(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                   std::uint8_t a) {
  Pixels p(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < p.size(); i += 4) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
    p[i + 3] = a;
  }
  return p;
}

// The width is the row length of the buffer in pixels, which may exceed that of the picture stored
// in it. The caller keeps x and y in range.
inline std::uint8_t* At(Pixels& p, int width, int x, int y) {
  return &p[(static_cast<size_t>(y) * width + x) * 4];
}
inline const std::uint8_t* At(const Pixels& p, int width, int x, int y) {
  return &p[(static_cast<size_t>(y) * width + x) * 4];
}

inline std::unique_ptr<Gdiplus::Bitmap> ToBitmap(const Pixels& p, int width, int height) {
  auto b = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  imaging::BitmapLock lock(b.get());
  // One block copy for the whole picture, which relies on locked rows being width x 4 bytes with
  // no padding.
  if (lock.ok()) std::memcpy(lock.bits(), p.data(), p.size());
  return b;
}

inline Pixels PixelsOf(Gdiplus::Bitmap* b) {
  imaging::BitmapLock lock(b);
  // The empty result differs from any picture with pixels, so a failed lock shows up as a failed
  // comparison.
  if (!lock.ok()) return {};
  return Pixels(lock.bits(), lock.bits() + static_cast<size_t>(b->GetWidth()) * b->GetHeight() * 4);
}

}  // namespace imaging_test
