// An interactive warp brush: strokes drag, grow, shrink, swirl or restore image content inside a
// round brush. Every stroke accumulates in a displacement field, so the result is always
// resampled from the untouched source.
#pragma once
#include <cstdint>

enum LiquifyMode {
  kLiquifyGrow = 0,
  kLiquifyShrink = 1,
  kLiquifyMove = 2,
  kLiquifyRestore = 3,
  kLiquifySwirlCcw = 4,
  kLiquifySwirlCw = 5,
};

struct LiquifyBrush {
  int radius = 1;  // 1 .. 250
  double strength = 0;
  int mode = kLiquifyMove;
  std::uint8_t bilinear = 1;  // 0: nearest pixel
  std::uint8_t supersample = 0;
  double supersampleThreshold = 2.0;
  int supersampleDepth = 2;
};

struct LiquifyDisplacement {
  double dx;
  double dy;
};

class LiquifyEngine {
 public:
  static constexpr int kMaxRadius = 250;

  LiquifyEngine() = default;
  ~LiquifyEngine();
  LiquifyEngine(const LiquifyEngine&) = delete;
  LiquifyEngine& operator=(const LiquifyEngine&) = delete;

  // Takes the two buffers (allocated with new[]; width * height * bytesPerPixel bytes each).
  void Init(int width, int height, int bytesPerPixel, std::uint8_t* source, std::uint8_t* destination);
  void SetBrush(const LiquifyBrush& brush);
  void Stroke(int toX, int toY, int fromX, int fromY);
  void Deform(int x, int y, double vx, double vy);
  LiquifyDisplacement SampleDisplacement(double x, double y) const;
  void SamplePixel(double x, double y, std::uint8_t* out) const;
  void Release();

  const std::uint8_t* Destination() const { return destination_; }
  const LiquifyDisplacement* Field() const { return field_; }
  double Falloff(int i) const { return falloff_[i]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  std::uint8_t* source_ = nullptr;
  std::uint8_t* destination_ = nullptr;
  LiquifyBrush brush_;
  LiquifyDisplacement* field_ = nullptr;
  LiquifyDisplacement* scratch_ = nullptr;  // (2 * 250 + 1)^2, indexed from the brush centre
  double falloff_[250] = {};
};
