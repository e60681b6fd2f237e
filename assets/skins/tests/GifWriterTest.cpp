// The GIF writer's output read back by the graphics layer's own decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "assets/skins/GifWriter.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using assets::skins::EncodeGif;
using assets::skins::GifFrame;

// Noise over 200 distinct colours: short runs fill the code table many times over.
GifFrame Make(int w, int h, int seed) {
  // Only the pixel buffer is filled in, so its length, w * h * 4 bytes, is all that tells a
  // frame's size.
  GifFrame f;
  f.bgra.resize(static_cast<size_t>(w) * h * 4);
  // The seed shifts the starting state, so each frame of a case gets its own noise and a frame
  // read back in the wrong place shows up.
  std::uint32_t state = 12345u + static_cast<std::uint32_t>(seed);
  for (size_t p = 0; p < f.bgra.size(); p += 4) {
    state = state * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after very few
    // steps.
    const int k = static_cast<int>((state >> 16) % 200);
    // k is split into 5 x 5 x 8 levels, one distinct colour per value: k = 123 gives blue 3 * 48 =
    // 144, green 0 and red 3 * 32 = 96.
    f.bgra[p] = static_cast<std::uint8_t>((k / 40) * 48);
    f.bgra[p + 1] = static_cast<std::uint8_t>(((k / 8) % 5) * 48);
    f.bgra[p + 2] = static_cast<std::uint8_t>((k % 8) * 32);
    f.bgra[p + 3] = 255;
  }
  return f;
}

std::unique_ptr<Gdiplus::Bitmap> Decode(const std::vector<std::uint8_t>& gif, const char* name) {
  const fs::path path = fs::path(testing::TempDir()) / name;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the decoder opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(path.wstring().c_str());
  return bitmap->GetLastStatus() == Gdiplus::Ok ? std::move(bitmap) : nullptr;
}

// Frames of at most 256 colours come back exactly: a small one, and large noisy ones whose code
// table fills, is cleared and widens its codes to 12 bits many times.
TEST(GifWriter, FramesComeBackThroughTheDecoder) {
  struct Case {
    int width, height, frames;
  };
  for (const Case& k : {Case{20, 10, 3}, Case{300, 220, 2}, Case{1, 1, 1}}) {
    std::vector<GifFrame> frames;
    for (int i = 0; i < k.frames; ++i) frames.push_back(Make(k.width, k.height, i));
    const std::vector<std::uint8_t> gif = EncodeGif(k.width, k.height, frames);
    ASSERT_FALSE(gif.empty());
    // The bitmap lives for one pass only, because GDI+ keeps its file locked and the next case
    // writes to the same name.
    auto bitmap = Decode(gif, "writer.gif");
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(static_cast<int>(bitmap->GetWidth()), k.width);
    ASSERT_EQ(static_cast<int>(bitmap->GetHeight()), k.height);
    ASSERT_EQ(static_cast<int>(bitmap->GetFrameCount(&Gdiplus::FrameDimensionTime)), k.frames);
    for (int i = 0; i < k.frames; ++i) {
      ASSERT_EQ(bitmap->SelectActiveFrame(&Gdiplus::FrameDimensionTime, i), Gdiplus::Ok);
      int wrong = 0;
      for (int y = 0; y < k.height; ++y) {
        for (int x = 0; x < k.width; ++x) {
          Gdiplus::Color c;
          bitmap->GetPixel(x, y, &c);
          const std::uint8_t* want = &frames[i].bgra[(static_cast<size_t>(y) * k.width + x) * 4];
          wrong += (c.GetB() != want[0] || c.GetG() != want[1] || c.GetR() != want[2]) ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0) << k.width << "x" << k.height << " frame " << i;
    }
  }
}

TEST(GifWriter, RefusesFramesOfAnotherSize) {
  std::vector<GifFrame> frames{Make(8, 8, 0), Make(8, 7, 1)};
  // An empty result means refusal. The second frame holds 224 bytes instead of 256.
  EXPECT_TRUE(EncodeGif(8, 8, frames).empty());
  EXPECT_TRUE(EncodeGif(8, 8, {}).empty());
  // The empty buffer fits a width of 0, so only the zero size can be the cause here.
  EXPECT_TRUE(EncodeGif(0, 8, {Make(0, 8, 0)}).empty());
}

}  // namespace
