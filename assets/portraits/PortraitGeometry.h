// Geometry of the sample portraits: a least-squares similarity between face points, and warping a
// photo by it with bilinear sampling.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace assets {

struct PointD {
  double x = 0;
  double y = 0;
};

// (x, y) -> (a x - b y + tx, b x + a y + ty): rotation and uniform scale, then a shift.
struct Similarity {
  double a = 1, b = 0, tx = 0, ty = 0;
  PointD Apply(PointD p) const { return {a * p.x - b * p.y + tx, b * p.x + a * p.y + ty}; }
  double Scale() const;
  // False when the transform is degenerate (zero scale).
  bool Invert(Similarity& out) const;
};

// The similarity that takes from[i] closest to to[i] in the weighted least-squares sense (no
// weights: all equal). False when the lists differ in length, hold fewer than two points, a weight
// is negative, or the weighted source points coincide.
bool FitSimilarity(std::span<const PointD> from, std::span<const PointD> to, Similarity& out,
                   std::span<const double> weights = {});

// Straight BGRA, rows top to bottom, stride width * 4.
struct BgraImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Left-right mirror image.
BgraImage MirrorHorizontal(const BgraImage& src);

// An image of outWidth x outHeight whose pixel (x, y) samples the source at the inverse of
// sourceToOut; samples beyond the source repeat its edge. Empty when the transform is degenerate.
BgraImage WarpSimilarity(const BgraImage& src, const Similarity& sourceToOut, int outWidth, int outHeight);

}  // namespace assets
