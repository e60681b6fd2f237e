// The pictures the photo-effect benchmarks run on: a 900 x 1200 photo of gradients, noise and
// squares, and the effects' textures at a typical installation size in a program folder of the
// benchmark's own, so the texture effects do their whole work.
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"
#include "platform/gdiplus/Gdiplus.h"

namespace effectbench {

inline constexpr int kWidth = 900, kHeight = 1200;

// B, G, R, A bytes, rows top to bottom without padding.
inline std::vector<BYTE> PhotoPixels() {
  std::vector<BYTE> p(static_cast<size_t>(kWidth) * kHeight * 4);
  unsigned s = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      s = s * 1103515245u + 12345u;
      BYTE* px = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
      px[0] = static_cast<BYTE>(x * 255 / kWidth + (s >> 28));
      px[1] = static_cast<BYTE>(y * 255 / kHeight + (s >> 27 & 15));
      px[2] = static_cast<BYTE>(((x / 40 + y / 30) % 2) ? 200 : 60);
      px[3] = 255;
    }
  return p;
}

inline std::unique_ptr<Gdiplus::Bitmap> PhotoBitmap(const std::vector<BYTE>& pixels) {
  auto b = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
  imaging::BitmapLock lock(b.get());
  for (int y = 0; y < kHeight && lock.ok(); ++y)
    std::memcpy(lock.bits() + static_cast<ptrdiff_t>(y) * lock.stride(), &pixels[static_cast<size_t>(y) * kWidth * 4],
                static_cast<size_t>(kWidth) * 4);
  return b;
}

// Writes the textures below the temporary folder `name` once and makes it the program folder.
inline void UseTextureFolder(const char* name) {
  static bool done = false;
  if (done) return;
  done = true;
  const auto root = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(root / "Imagesource");
  std::vector<BYTE> t(600 * 800 * 4);
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<BYTE>(i * 7 % 251);
  std::vector<std::uint8_t> png;
  Gdiplus::codec::EncodePng(t.data(), 600, 800, true, png);
  for (const char* file : {"ruvo_fzl_8c.jpg", "rupa_RainDrop.jpg", "rupa_cl_a.JPG", "rupa_cl_b.JPG", "rupa_cl_c.JPG",
                           "rupa_bl_a.jpg", "rupa_bl_b.jpg", "rupa_lzp_a.jpg", "rupa_lzp_b.jpg", "ruvo_071_a.jpg",
                           "ruvo_071_b.jpg"})
    std::ofstream(root / "Imagesource" / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  platform::SetProgramFolderForTesting(platform::Utf8ToWide(root.string()));
}

}  // namespace effectbench
