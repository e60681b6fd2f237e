// Grey images the detectors cut their search boxes from: the caller's image as it is, or the
// same image enlarged by bilinear resampling, whose pixels are computed only where a crop needs
// them (a small face would otherwise call for a huge enlarged copy).
#pragma once
#include <cstdint>
#include <vector>

namespace lankor {

// Copies columns x0..x1 and rows y0..y1 (ends included) into a packed crop; refuses (false)
// when the rectangle is empty or not wholly inside the image.
bool CropImage(const std::uint8_t* image, int width, int height, std::vector<std::uint8_t>& crop, int x0, int y0,
               int x1, int y1);

// Reverses the bytes of every row in place.
void FlipRowsHorizontally(std::uint8_t* crop, int width, int height);

// Bilinear resampling of a whole grey image; sizes above 65535 are refused (false).
bool ResizeBilinear(const std::uint8_t* source, std::uint8_t* destination, int sourceWidth, int sourceHeight,
                    int destinationWidth, int destinationHeight);

class GreyImage {
 public:
  virtual ~GreyImage() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // As CropImage; also refused when the crop would be too large to scan.
  virtual bool Crop(int x0, int y0, int x1, int y1, std::vector<std::uint8_t>& out) const = 0;
};

class PlainImage : public GreyImage {
 public:
  PlainImage(const std::uint8_t* pixels, int width, int height) : pixels_(pixels), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Crop(int x0, int y0, int x1, int y1, std::vector<std::uint8_t>& out) const override;

 private:
  const std::uint8_t* pixels_;
  int width_, height_;
};

// The image of `ResizeBilinear` from source to width x height, pixel for pixel.
class EnlargedImage : public GreyImage {
 public:
  EnlargedImage(const std::uint8_t* source, int sourceWidth, int sourceHeight, int width, int height);
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Crop(int x0, int y0, int x1, int y1, std::vector<std::uint8_t>& out) const override;

 private:
  const std::uint8_t* source_;
  int sourceWidth_, sourceHeight_, width_, height_;
};

}  // namespace lankor
