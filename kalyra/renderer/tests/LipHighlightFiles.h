// The four lip highlight pictures a program folder holds, written for the lip tests.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Codecs.h"

// Writes "Shangzhuang/Chuncai/Zhuguang/Zhuguang<n>.png" (n = 1..4) under `programFolder`, each
// w x h pixels of the one colour colour(n); false when one could not be made or written.
inline bool WriteLipHighlights(const std::filesystem::path& programFolder, int w, int h, Px (*colour)(int n)) {
  const std::filesystem::path dir = programFolder / "Shangzhuang" / "Chuncai" / "Zhuguang";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  for (int n = 1; n <= 4; ++n) {
    const Px c = colour(n);
    std::vector<BYTE> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
      for (int k = 0; k < 4; ++k) px[i + k] = static_cast<BYTE>(c[k]);
    std::vector<std::uint8_t> png;
    if (!Gdiplus::codec::EncodePng(px.data(), w, h, false, png)) return false;
    std::ofstream out(dir / ("Zhuguang" + std::to_string(n) + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) return false;
  }
  return true;
}
