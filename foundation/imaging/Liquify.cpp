/*
 * Warps an image under a round brush by keeping, for each pixel, the offset at which its content
 * is read. Init has to supply the buffers first; without a field, strokes return at once. Stroke
 * breaks a drag into dabs, and Deform works each one out in the scratch area from the old field,
 * redraws the covered pixels and then copies the new offsets back.
 */
#include "foundation/imaging/Liquify.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kScratchSide = 2 * LiquifyEngine::kMaxRadius + 1;
}

LiquifyEngine::~LiquifyEngine() { Release(); }

void LiquifyEngine::Init(int width, int height, int bytesPerPixel, std::uint8_t* source,
                         std::uint8_t* destination) {
  // The field and scratch area are the engine's own; pixel buffers handed in again stay.
  delete[] field_;
  delete[] scratch_;
  // Each old buffer is compared with both new pointers, so handing the pair back in swapped roles
  // frees neither.
  if (source_ != source && source_ != destination) delete[] source_;
  if (destination_ != destination && destination_ != source) delete[] destination_;
  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
  source_ = source;
  destination_ = destination;
  const size_t pixels = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
  field_ = new LiquifyDisplacement[pixels > 0 ? pixels : 1]();
  scratch_ = new LiquifyDisplacement[static_cast<size_t>(kScratchSide) * kScratchSide]();
  // Indexed by squared distance, which spares a root per pixel: entry 0 is 1 and the values sink
  // towards 0 at the rim.
  for (int i = 0; i < 250; ++i)
    falloff_[i] = std::pow((std::cos(std::sqrt(i / 250.0) * 3.1415927) + 1) * 0.5, 0.7);
}

void LiquifyEngine::SetBrush(const LiquifyBrush& brush) { brush_ = brush; }

// Also deletes the pixel buffers passed to Init, so pointers got from Destination or Field end
// here. Nulling them lets a second call, such as the destructor's, do nothing.
void LiquifyEngine::Release() {
  delete[] source_;
  delete[] destination_;
  delete[] field_;
  delete[] scratch_;
  source_ = destination_ = nullptr;
  field_ = scratch_ = nullptr;
}

// Places dabs less than half a radius apart, the last one at the target. A drag of 100 with radius
// 50 gives 5 dabs, 20 apart. The push is negated because an offset points back to where content
// comes from. A zero-length stroke still makes one dab.
void LiquifyEngine::Stroke(int toX, int toY, int fromX, int fromY) {
  if (!field_) return;
  const int radius = std::clamp(brush_.radius, 1, kMaxRadius);
  const double dx = toX - fromX, dy = toY - fromY;
  const int n = static_cast<int>(2 * std::sqrt(dx * dx + dy * dy) / radius) + 1;
  const double sx = dx / n, sy = dy / n;
  double x = fromX + sx, y = fromY + sy;
  for (int i = 0; i < n; ++i) {
    Deform(static_cast<int>(x), static_cast<int>(y), -sx, -sy);
    x += sx;
    y += sy;
  }
}

void LiquifyEngine::Deform(int x, int y, double vx, double vy) {
  const int W = width_, H = height_;
  // Centres off the image would index outside the field.
  if (!field_ || x < 0 || y < 0 || x >= W || y >= H) return;
  const int r = std::clamp(brush_.radius, 1, kMaxRadius);
  const double strength = brush_.strength;
  const int x0 = x < r ? -x : -r;
  const int x1 = x + r < W ? r : W - x - 1;
  const int y0 = y < r ? -y : -r;
  const int y1 = y + r < H ? r : H - y - 1;
  const int side = 2 * r + 1;
  const double e = 0.2 * r;
  for (int yi = y0; yi <= y1; ++yi) {
    for (int xi = x0; xi <= x1; ++xi) {
      // Squared distance scaled so that the rim is 250: with radius 10, an offset of 6 along one
      // axis gives 90. Corners outside the circle are skipped.
      const int index = (xi * xi + yi * yi) * 250 / (r * r);
      if (index >= 250) continue;
      const size_t p = static_cast<size_t>(y + yi) * W + x + xi;
      LiquifyDisplacement& s = scratch_[(yi + r) * side + xi + r];
      const double f = falloff_[index];
      if (brush_.mode == kLiquifyRestore) {
        // Restoring shrinks the offset towards zero; at strength 1 the centre loses half of it per
        // dab.
        const double k = 1 - 0.5 * strength * f;
        s = {k * field_[p].dx, k * field_[p].dy};
      } else {
        double nx = 0, ny = 0;
        switch (brush_.mode) {
          case kLiquifyGrow: nx = -0.1 * f * strength * xi; ny = -0.1 * f * strength * yi; break;
          case kLiquifyShrink: nx = 0.1 * f * strength * xi; ny = 0.1 * f * strength * yi; break;
          case kLiquifyMove: nx = f * strength * vx; ny = f * strength * vy; break;
          case kLiquifySwirlCcw: nx = -0.5 * f * strength * yi; ny = 0.5 * f * strength * xi; break;
          case kLiquifySwirlCw: nx = 0.5 * f * strength * yi; ny = -0.5 * f * strength * xi; break;
          default: break;
        }
        // Damp the push near the image border so content is not dragged in from outside.
        double a = 1, b = 1;
        if (x + xi < e) a = (x + xi) / e;
        if (y + yi < e) b = (y + yi) / e;
        a = std::min(a, b);
        // A b left over from an earlier side is already counted in a, so taking the minimum again
        // changes nothing.
        if (W - x - xi - 1 < e) b = (W - x - xi - 1) / e;
        a = std::min(a, b);
        if (H - y - yi - 1 < e) b = (H - y - yi - 1) / e;
        a = std::min(a, b);
        nx *= a;
        ny *= a;
        // Chains the warps: the old offset is read where the push lands, then both are added. The
        // field must stay unchanged until the whole dab is worked out, hence the scratch area.
        const LiquifyDisplacement o = SampleDisplacement(x + nx + xi, y + ny + yi);
        double tx = nx + o.dx, ty = ny + o.dy;
        if (x + tx + xi < 0) tx = -x - xi;
        if (x + tx + xi > W - 1) tx = W - x - xi - 1;
        if (y + ty + yi < 0) ty = -y - yi;
        if (y + ty + yi > H - 1) ty = H - y - yi - 1;
        s = {tx, ty};
      }
      SamplePixel(x + s.dx + xi, y + s.dy + yi, destination_ + p * bytesPerPixel_);
    }
  }
  // The rim test must match the one above, or stale scratch entries would reach the field.
  for (int yi = y0; yi <= y1; ++yi) {
    for (int xi = x0; xi <= x1; ++xi) {
      if ((xi * xi + yi * yi) * 250 / (r * r) >= 250) continue;
      field_[static_cast<size_t>(y + yi) * W + x + xi] = scratch_[(yi + r) * side + xi + r];
    }
  }
}

LiquifyDisplacement LiquifyEngine::SampleDisplacement(double x, double y) const {
  // The blend needs a right and a lower neighbour, so the last column and row count as outside.
  // The negated test also turns away NaN.
  if (!(x >= 0 && x < width_ - 1 && y >= 0 && y < height_ - 1)) return {0, 0};
  const int i = static_cast<int>(x), j = static_cast<int>(y);
  const double fx = x - i, fy = y - j;
  const LiquifyDisplacement* r0 = field_ + static_cast<size_t>(j) * width_ + i;
  const LiquifyDisplacement* r1 = r0 + width_;
  const double top = r0[0].dx + fx * (r0[1].dx - r0[0].dx);
  const double bottom = r1[0].dx + fx * (r1[1].dx - r1[0].dx);
  const double topY = r0[0].dy + fx * (r0[1].dy - r0[0].dy);
  const double bottomY = r1[0].dy + fx * (r1[1].dy - r1[0].dy);
  return {top + fy * (bottom - top), topY + fy * (bottomY - topY)};
}

void LiquifyEngine::SamplePixel(double x, double y, std::uint8_t* out) const {
  const int bpp = bytesPerPixel_;
  const int i = static_cast<int>(x), j = static_cast<int>(y);
  auto pixel = [&](int px, int py) -> const std::uint8_t* {
    if (px < 0 || py < 0 || px >= width_ || py >= height_) return nullptr;
    return source_ + (static_cast<size_t>(py) * width_ + px) * bpp;
  };
  if (!brush_.bilinear) {
    const std::uint8_t* p = pixel(i, j);
    for (int k = 0; k < bpp; ++k) out[k] = p ? p[k] : 0;
    return;
  }
  // Absent neighbours count as 0. At exactly the last column fx is 0, so the missing right-hand
  // pixels carry no weight.
  const std::uint8_t* p00 = pixel(i, j);
  const std::uint8_t* p10 = pixel(i + 1, j);
  const std::uint8_t* p01 = pixel(i, j + 1);
  const std::uint8_t* p11 = pixel(i + 1, j + 1);
  const double fx = x - i, fy = y - j;
  for (int k = 0; k < bpp; ++k) {
    const double v00 = p00 ? p00[k] : 0, v10 = p10 ? p10[k] : 0;
    const double v01 = p01 ? p01[k] : 0, v11 = p11 ? p11[k] : 0;
    const double m0 = v00 + (v10 - v00) * fx;
    const double m1 = v01 + fx * (v11 - v01);
    out[k] = static_cast<std::uint8_t>(std::clamp(m0 + fy * (m1 - m0), 0.0, 255.0));
  }
}
