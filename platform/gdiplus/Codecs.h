// Image file decoders and encoders behind Image/Bitmap (internal to the graphics layer).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus::codec {

struct Decoded {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat32bppARGB;
  GUID rawFormat;
  // Straight BGRA of every frame (one frame for still images) and the frame delays in 1/100 s.
  std::vector<std::vector<BYTE>> frames;
  std::vector<ULONG> delays;
};

// One budget for every decoder, frames counted: larger images are refused before any pixel
// buffer is allocated.
constexpr std::uint64_t kMaxDecodedPixels = 64ull << 20;
// Image files are read whole; none that fits the budget needs more than this.
constexpr std::uint64_t kMaxImageFileBytes = kMaxDecodedPixels * 8 + (1u << 20);

// Recognises the format by its signature; false for unknown, corrupt, truncated or oversized data.
// Never throws: running out of memory is a failed decode too.
bool Decode(const std::uint8_t* data, size_t size, Decoded& out);
bool DecodePng(const std::uint8_t* data, size_t size, Decoded& out);
bool DecodeJpeg(const std::uint8_t* data, size_t size, Decoded& out);
bool DecodeBmp(const std::uint8_t* data, size_t size, Decoded& out);
bool DecodeGif(const std::uint8_t* data, size_t size, Decoded& out);

// Encoders take straight BGRA rows of stride width * 4. opaque: the source has no alpha to keep.
bool EncodePng(const BYTE* bgra, int width, int height, bool opaque, std::vector<std::uint8_t>& out);
bool EncodeJpeg(const BYTE* bgra, int width, int height, int quality, std::vector<std::uint8_t>& out);
bool EncodeBmp24(const BYTE* bgra, int width, int height, std::vector<std::uint8_t>& out);

}  // namespace Gdiplus::codec
