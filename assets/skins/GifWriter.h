// Writes an animated GIF from opaque BGRA frames of one size. One global palette of at most 256
// colours is taken from the frames (the most frequent colours); every pixel maps to its nearest.
#pragma once
#include <cstdint>
#include <vector>

namespace assets::skins {

struct GifFrame {
  std::vector<std::uint8_t> bgra;  // width * height * 4, rows top to bottom
  int delayCentiseconds = 50;
};

// Empty result when the frames are missing or not all of the given size.
std::vector<std::uint8_t> EncodeGif(int width, int height, const std::vector<GifFrame>& frames);

}  // namespace assets::skins
