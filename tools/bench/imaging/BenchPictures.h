// A photo-like test picture: smooth shading, skin-like tones, fine noise and a few sharp edges,
// opaque BGRA; the same bytes on every run.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

inline std::vector<std::uint8_t> MakePhoto(int width, int height, std::uint32_t seed = 7) {
  std::vector<std::uint8_t> p(static_cast<size_t>(width) * height * 4);
  std::uint32_t s = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      s ^= s << 13, s ^= s >> 17, s ^= s << 5;
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      const double face = std::exp(-((u - 0.5) * (u - 0.5) + (v - 0.45) * (v - 0.45)) * 12);
      const int n = static_cast<int>(s % 9) - 4;
      const bool edge = ((x / 97) + (y / 131)) % 5 == 0;
      std::uint8_t* px = &p[(static_cast<size_t>(y) * width + x) * 4];
      px[0] = static_cast<std::uint8_t>(std::fmin(255, 60 + 110 * face + n + (edge ? 40 : 0)));
      px[1] = static_cast<std::uint8_t>(std::fmin(255, 70 + 130 * face + n));
      px[2] = static_cast<std::uint8_t>(std::fmin(255, 90 + 150 * face + n - (edge ? 30 : 0)));
      px[3] = 255;
    }
  return p;
}

}  // namespace bench
