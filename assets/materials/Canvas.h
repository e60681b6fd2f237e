// Drawing surfaces of the material generator: coverage masks rasterised by the graphics layer,
// a premultiplied float canvas that composes them, seeded noise, and the file writers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

namespace assets::art {

using Gdiplus::PointF;

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..255
};

Rgb FromHex(std::uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, float t);  // t = 0 gives a
inline Rgb Lighter(Rgb c, float t) { return Mix(c, {255, 255, 255}, t); }
inline Rgb Darker(Rgb c, float t) { return Mix(c, {0, 0, 0}, t); }

// Seeded generator (splitmix64): the same seed gives the same artwork on every machine.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  float Uniform(float lo = 0.f, float hi = 1.f);
  int Int(int lo, int hi);  // lo..hi inclusive
  float Normal();

 private:
  std::uint64_t state_;
};

// Smooth value noise in 0..1 with `octaves` octaves of halving size; cell = size of the coarsest.
class Noise {
 public:
  Noise(std::uint64_t seed, float cell, int octaves);
  float At(float x, float y) const;

 private:
  float Lattice(int x, int y, int octave) const;
  std::uint64_t seed_;
  float cell_;
  int octaves_;
};

// Coverage 0..1 per pixel.
struct Mask {
  Mask(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height, 0.f) {}
  int w, h;
  std::vector<float> v;
  float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  float at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }

  void Blur(double sigma);                       // Gaussian, through the imaging toolkit
  void Scale(float factor);                      // every value times factor, clamped to 1
  void Apply(const std::function<float(int, int, float)>& f);  // v = f(x, y, v), clamped
  void Add(const Mask& other, float weight = 1.f);             // clamped sum
};

// Anti-aliased coverage of a filled path (winding or alternate as the path says).
Mask FillMask(int w, int h, const Gdiplus::GraphicsPath& path);
Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry);
Mask ClosedCurveMask(int w, int h, const std::vector<PointF>& points, float tension = 0.5f);

// Cardinal spline through the points (tension 0.5 as the graphics layer's curves), sampled densely.
std::vector<PointF> SampleCurve(const std::vector<PointF>& points, int perSegment = 12);
// A stroke whose half width follows halfWidth(t), t = 0..1 along the sampled centre line.
void AddTaperedStroke(Gdiplus::GraphicsPath& path, const std::vector<PointF>& centre,
                      const std::function<float(float)>& halfWidth);

class Canvas {
 public:
  Canvas(int width, int height);
  int Width() const { return w_; }
  int Height() const { return h_; }

  void Fill(Rgb c, float alpha = 1.f);
  // Source-over of a colour through a mask.
  void Paint(const Mask& mask, Rgb c, float opacity = 1.f);
  void Paint(const Mask& mask, const std::function<Rgb(int, int)>& colour, float opacity = 1.f);
  // Source-over of another canvas drawn scaled into (x, y, w, h), bilinear.
  void Draw(const Canvas& src, float x, float y, float w, float h, float opacity = 1.f);
  void MultiplyAlpha(const Mask& mask);
  // Box average of factor x factor blocks (pictures drawn large for smooth edges, then reduced).
  Canvas Downscaled(int factor) const;
  // Straight colour and alpha of a pixel (0..255).
  Rgb ColorAt(int x, int y) const;
  float AlphaAt(int x, int y) const;

  std::vector<std::uint8_t> ToBgra() const;  // straight alpha, rounded

 private:
  int w_, h_;
  std::vector<float> px_;  // premultiplied r, g, b, a in 0..1
};

// Writers; each writes beside the target and renames, so a failed run leaves no broken file.
bool SavePng(const Canvas& c, const std::filesystem::path& path);
bool SaveJpeg(const Canvas& c, const std::filesystem::path& path, int quality = 92);  // over white
bool SaveBmp24(const Canvas& c, const std::filesystem::path& path);
bool SaveBytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path);

}  // namespace assets::art
