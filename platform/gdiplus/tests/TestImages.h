// Small helpers shared by the graphics tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>
#include "platform/gdiplus/Gdiplus.h"

namespace gfxtest {

inline std::uint32_t* Pixels(Gdiplus::Bitmap& b) { return reinterpret_cast<std::uint32_t*>(b.PixelBytes()); }
inline std::uint32_t At(Gdiplus::Bitmap& b, int x, int y) { return Pixels(b)[y * static_cast<int>(b.GetWidth()) + x]; }

// A bitmap of random pixels; alphaMode 0 random, 1 opaque, 2 a mix of 0, 255 and random.
inline Gdiplus::Bitmap* RandomBitmap(int w, int h, unsigned seed, int alphaMode = 0) {
  auto* b = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  std::mt19937 rng(seed);
  std::uint32_t* p = Pixels(*b);
  for (int i = 0; i < w * h; ++i) {
    std::uint32_t v = rng();
    if (alphaMode == 1) v |= 0xFF000000u;
    if (alphaMode == 2) {
      const unsigned k = rng() % 3;
      v = (v & 0x00FFFFFFu) | (k == 0 ? 0u : k == 1 ? 0xFF000000u : (v & 0xFF000000u));
    }
    p[i] = v;
  }
  return b;
}

// A fresh folder for files written by one test.
inline std::filesystem::path TempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kalyra_gfx_" + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::wstring Wide(const std::filesystem::path& p) { return p.wstring(); }

}  // namespace gfxtest
