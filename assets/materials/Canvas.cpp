/*
 * Turns coverage masks into composed pictures and writes them to disk. Paths and curves are
 * rasterised by GDI+ into float masks, the masks are blurred, scaled or combined, and a canvas
 * then paints colours through them source-over, so later calls cover earlier ones. Canvas pixels
 * stay premultiplied throughout; alpha is divided out when a colour is read back or bytes are
 * exported. The seeded generator and the lattice noise share one bit mixer, so results depend on
 * the seed and on the order of draws. Image writers export bytes, encode into a temporary file
 * beside the target, then rename it.
 */
#include "assets/materials/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "foundation/imaging/GaussianBlur.h"

namespace assets::art {

namespace {

float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Finishing step of splitmix64. Each step is reversible, so two different inputs never give the
// same output; Rng feeds it a counter, Noise a packed grid position. Changing a constant changes
// all seeded artwork.
std::uint64_t Mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Has zero slope at 0 and 1, which hides the seams between neighbouring noise cells.
float Smooth(float t) { return t * t * (3.f - 2.f * t); }

}  // namespace

// Reads 0xRRGGBB; bits above the low 24 are ignored.
Rgb FromHex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
          static_cast<float>(rgb & 0xFF)};
}

// t is not clamped, so values outside 0..1 extrapolate past a or b.
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Each draw advances the state by one step, so adding or removing a draw shifts all later values
// for that seed.
std::uint64_t Rng::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  return Mix64(state_);
}

// Keeps the top 24 bits, as many as a float holds exactly, and scales by 2^-24. With the default
// range the result runs from 0 to just below 1.
float Rng::Uniform(float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>((Next() >> 40) * (1.0 / 16777216.0));
}

// Needs hi >= lo: with hi = lo - 1 the modulus would be zero. For 3..5 the remainder is 0, 1 or 2,
// added to 3.
int Rng::Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

float Rng::Normal() {
  // Sum of uniforms: close enough to a bell for scattering strands and specks.
  float s = 0.f;
  // Four uniforms have mean 2 and variance 4/12, so subtracting 2 and multiplying by the square
  // root of 3 gives mean 0 and deviation 1. The result stays within about -3.46..3.46, and one
  // call uses four draws.
  for (int i = 0; i < 4; ++i) s += Uniform();
  return (s - 2.f) * 1.7320508f;
}

Noise::Noise(std::uint64_t seed, float cell, int octaves) : seed_(seed), cell_(cell), octaves_(octaves) {}

// Packs x into the upper half of the key and y into the lower, with the octave folded into the top
// bits so octaves do not repeat each other. The casts through 32 bits stop a negative y from
// sign-extending over x.
float Noise::Lattice(int x, int y, int octave) const {
  const std::uint64_t key = seed_ ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) ^
                            static_cast<std::uint32_t>(y) ^ (static_cast<std::uint64_t>(octave) << 58);
  return static_cast<float>((Mix64(key) >> 40) * (1.0 / 16777216.0));
}

// Sums octaves weighted 1, 0.5, 0.25 and so on, then divides by the total weight to stay in 0..1;
// three octaves divide by 1.75. Needs at least one octave, otherwise this is 0 / 0.
float Noise::At(float x, float y) const {
  float sum = 0.f, weight = 0.f, amplitude = 1.f, cell = cell_;
  for (int o = 0; o < octaves_; ++o) {
    const float fx = x / cell, fy = y / cell;
    // floor, not a plain cast, keeps cells even across zero: -0.25 lies in cell -1 at fraction
    // 0.75, where a cast would give cell 0.
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    const float a = Lattice(ix, iy, o), b = Lattice(ix + 1, iy, o);
    const float c = Lattice(ix, iy + 1, o), d = Lattice(ix + 1, iy + 1, o);
    sum += amplitude * ((a + (b - a) * tx) * (1.f - ty) + (c + (d - c) * tx) * ty);
    weight += amplitude;
    amplitude *= 0.5f;
    // Cells stop shrinking at one pixel, so further octaves add only per-pixel variation.
    cell = std::max(1.f, cell * 0.5f);
  }
  return sum / weight;
}

// Travels through the alpha byte of a four-byte pixel buffer, so values come back in steps of
// 1/255: even before smoothing, 0.5 is stored as 128 and would read back as about 0.502.
void Mask::Blur(double sigma) {
  std::vector<BYTE> src(v.size() * 4, 0), dst(v.size() * 4, 0);
  for (size_t i = 0; i < v.size(); ++i) src[i * 4 + 3] = static_cast<BYTE>(std::lround(Clamp01(v[i]) * 255.f));
  gaussian::BlurAlphaPixels(dst.data(), src.data(), w, h, sigma);
  for (size_t i = 0; i < v.size(); ++i) v[i] = dst[i * 4 + 3] / 255.f;
}

// Factors above 1 harden a blurred edge: with 1.8, coverage 0.5 becomes 0.9 and anything above
// about 0.56 becomes 1.
void Mask::Scale(float factor) {
  for (float& x : v) x = Clamp01(x * factor);
}

// Works in place, row by row. A callback that reads this same mask at other positions would see
// new values above and to the left, old ones elsewhere.
void Mask::Apply(const std::function<float(int, int, float)>& f) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) at(x, y) = Clamp01(f(x, y, at(x, y)));
}

// Pairs values by index, not by coordinates, so both masks need the same width to line up. A
// negative weight subtracts, stopping at 0.
void Mask::Add(const Mask& other, float weight) {
  for (size_t i = 0; i < v.size() && i < other.v.size(); ++i) v[i] = Clamp01(v[i] + other.v[i] * weight);
}

Mask FillMask(int w, int h, const Gdiplus::GraphicsPath& path) {
  Mask mask(w, h);
  // Only the alpha byte is read back as coverage, so the brush colour does not matter as long as
  // it is opaque.
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  {
    // The inner scope ends the Graphics object before LockBits, since the bitmap must not be in
    // use by a drawing surface while its pixels are locked.
    Gdiplus::Graphics g(&bitmap);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    g.FillPath(&white, &path);
  }
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData data{};
  // A failed lock yields the all-zero mask, so the shape simply does not appear and no error is
  // reported.
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return mask;
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < w; ++x) mask.at(x, y) = row[x * 4 + 3] / 255.f;
  }
  bitmap.UnlockBits(&data);
  return mask;
}

Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry) {
  Gdiplus::GraphicsPath path;
  path.AddEllipse(cx - rx, cy - ry, 2 * rx, 2 * ry);
  return FillMask(w, h, path);
}

Mask ClosedCurveMask(int w, int h, const std::vector<PointF>& points, float tension) {
  Gdiplus::GraphicsPath path;
  path.AddClosedCurve(points.data(), static_cast<INT>(points.size()), tension);
  return FillMask(w, h, path);
}

// Evaluates a cubic Hermite piece between each pair of points, so the curve passes through all of
// them. Fewer than two points come back unchanged. Otherwise the result has (points - 1) *
// perSegment + 1 samples: 4 points at 24 give 73.
std::vector<PointF> SampleCurve(const std::vector<PointF>& p, int perSegment) {
  std::vector<PointF> out;
  if (p.size() < 2) return p;
  const float s = 0.5f;  // cardinal tension 0.5: tangents (p[i+1] - p[i-1]) * 0.5
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    // At either end the missing neighbour is replaced by the end point itself, which halves the
    // tangent there.
    const PointF p0 = i == 0 ? p[0] : p[i - 1], p1 = p[i], p2 = p[i + 1];
    const PointF p3 = i + 2 < p.size() ? p[i + 2] : p[i + 1];
    const PointF m1((p2.X - p0.X) * s, (p2.Y - p0.Y) * s), m2((p3.X - p1.X) * s, (p3.Y - p1.Y) * s);
    // k stops short of t = 1 because the next segment starts at that point; the final point is
    // appended after the loop. This avoids duplicate samples at joints.
    for (int k = 0; k < perSegment; ++k) {
      const float t = static_cast<float>(k) / perSegment, t2 = t * t, t3 = t2 * t;
      const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
      out.emplace_back(h00 * p1.X + h10 * m1.X + h01 * p2.X + h11 * m2.X,
                       h00 * p1.Y + h10 * m1.Y + h01 * p2.Y + h11 * m2.Y);
    }
  }
  out.push_back(p.back());
  return out;
}

// Offsets every centre point to both sides and joins the sides into one closed polygon. Calls add
// to the path, so many strokes can share one path and be filled together; where they overlap, the
// path's fill mode decides the coverage.
void AddTaperedStroke(Gdiplus::GraphicsPath& path, const std::vector<PointF>& c,
                      const std::function<float(float)>& halfWidth) {
  const size_t n = c.size();
  if (n < 2) return;
  std::vector<PointF> left, right;
  for (size_t i = 0; i < n; ++i) {
    // The direction comes from the two neighbours, or from one at the ends. If they coincide it
    // stays zero and both sides fall on the centre point, avoiding a division by zero.
    const PointF a = c[i == 0 ? 0 : i - 1], b = c[i + 1 < n ? i + 1 : n - 1];
    float dx = b.X - a.X, dy = b.Y - a.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) dx /= len, dy /= len;
    const float hw = halfWidth(static_cast<float>(i) / static_cast<float>(n - 1));
    left.emplace_back(c[i].X - dy * hw, c[i].Y + dx * hw);
    right.emplace_back(c[i].X + dy * hw, c[i].Y - dx * hw);
  }
  std::vector<PointF> outline(left);
  // The right side is appended backwards so the outline runs up one side and down the other; in
  // forward order the polygon would cross itself.
  outline.insert(outline.end(), right.rbegin(), right.rend());
  path.StartFigure();
  path.AddPolygon(outline.data(), static_cast<INT>(outline.size()));
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4, 0.f) {}

// Replaces what was there instead of blending over it.
void Canvas::Fill(Rgb c, float alpha) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = c.r / 255.f * alpha, px_[i + 1] = c.g / 255.f * alpha, px_[i + 2] = c.b / 255.f * alpha;
    px_[i + 3] = alpha;
  }
}

void Canvas::Paint(const Mask& mask, Rgb c, float opacity) {
  Paint(mask, [c](int, int) { return c; }, opacity);
}

void Canvas::Paint(const Mask& mask, const std::function<Rgb(int, int)>& colour, float opacity) {
  for (int y = 0; y < h_ && y < mask.h; ++y) {
    for (int x = 0; x < w_ && x < mask.w; ++x) {
      const float a = Clamp01(mask.at(x, y) * opacity);
      if (a <= 0.f) continue;
      const Rgb c = colour(x, y);
      float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      p[0] = c.r / 255.f * a + p[0] * (1.f - a);
      p[1] = c.g / 255.f * a + p[1] * (1.f - a);
      p[2] = c.b / 255.f * a + p[2] * (1.f - a);
      p[3] = a + p[3] * (1.f - a);
    }
  }
}

void Canvas::Draw(const Canvas& src, float dx, float dy, float dw, float dh, float opacity) {
  if (dw == src.w_ && dh == src.h_ && dx == std::floor(dx) && dy == std::floor(dy)) {
    // Unscaled: a plain source-over, pixel for pixel.
    const int ox = static_cast<int>(dx), oy = static_cast<int>(dy);
    for (int y = std::max(0, oy); y < std::min(h_, oy + src.h_); ++y)
      for (int x = std::max(0, ox); x < std::min(w_, ox + src.w_); ++x) {
        const float* q = &src.px_[(static_cast<size_t>(y - oy) * src.w_ + (x - ox)) * 4];
        if (q[3] <= 0.f) continue;
        float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        const float a = q[3] * opacity;
        for (int c = 0; c < 3; ++c) p[c] = q[c] * opacity + p[c] * (1.f - a);
        p[3] = a + p[3] * (1.f - a);
      }
    return;
  }
  // Scaled or fractional placement: visit the target pixels the rectangle touches, clipped to the
  // canvas, and look up each one in the source.
  const int x0 = std::max(0, static_cast<int>(std::floor(dx))), y0 = std::max(0, static_cast<int>(std::floor(dy)));
  const int x1 = std::min(w_, static_cast<int>(std::ceil(dx + dw))), y1 = std::min(h_, static_cast<int>(std::ceil(dy + dh)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Maps pixel centres to pixel centres. A source 4 wide drawn 8 wide puts target pixel 0 at
      // 0.5 / 8 * 4 - 0.5 = -0.25, which is still inside the source's first pixel.
      const float sx = (x + 0.5f - dx) / dw * src.w_ - 0.5f, sy = (y + 0.5f - dy) / dh * src.h_ - 0.5f;
      if (sx < -0.5f || sy < -0.5f || sx > src.w_ - 0.5f || sy > src.h_ - 0.5f) continue;
      const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
      const float fx = sx - ix, fy = sy - iy;
      float s[4] = {0, 0, 0, 0};
      // Bit 0 of k picks the right column and bit 1 the lower row; the four weights sum to 1.
      // Clamping repeats edge pixels. Blending premultiplied values keeps transparent neighbours
      // from tinting the result.
      for (int k = 0; k < 4; ++k) {
        const int qx = std::clamp(ix + (k & 1), 0, src.w_ - 1), qy = std::clamp(iy + (k >> 1), 0, src.h_ - 1);
        const float wgt = ((k & 1) ? fx : 1.f - fx) * ((k >> 1) ? fy : 1.f - fy);
        const float* q = &src.px_[(static_cast<size_t>(qy) * src.w_ + qx) * 4];
        for (int c = 0; c < 4; ++c) s[c] += q[c] * wgt;
      }
      float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      const float a = s[3] * opacity;
      for (int c = 0; c < 3; ++c) p[c] = s[c] * opacity + p[c] * (1.f - a);
      p[3] = a + p[3] * (1.f - a);
    }
  }
}

// Scales colour along with alpha, as premultiplied storage requires. Pixels beyond a smaller mask
// keep their values.
void Canvas::MultiplyAlpha(const Mask& mask) {
  for (int y = 0; y < h_ && y < mask.h; ++y)
    for (int x = 0; x < w_ && x < mask.w; ++x) {
      float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      const float m = Clamp01(mask.at(x, y));
      for (int c = 0; c < 4; ++c) p[c] *= m;
    }
}

// f must be at least 1. Sizes round down, so leftover columns and rows are dropped: 161 wide at f
// = 2 gives 80.
Canvas Canvas::Downscaled(int f) const {
  Canvas out(w_ / f, h_ / f);
  const float n = 1.f / static_cast<float>(f * f);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      float* q = &out.px_[(static_cast<size_t>(y) * out.w_ + x) * 4];
      for (int dy = 0; dy < f; ++dy)
        for (int dx = 0; dx < f; ++dx) {
          const float* p = &px_[(static_cast<size_t>(y * f + dy) * w_ + x * f + dx) * 4];
          for (int c = 0; c < 4; ++c) q[c] += p[c] * n;
        }
    }
  return out;
}

// Coordinates are not checked. A fully transparent pixel has no colour to recover and returns
// black.
Rgb Canvas::ColorAt(int x, int y) const {
  const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  if (p[3] <= 0.f) return {};
  return {p[0] / p[3] * 255.f, p[1] / p[3] * 255.f, p[2] / p[3] * 255.f};
}

float Canvas::AlphaAt(int x, int y) const { return px_[(static_cast<size_t>(y) * w_ + x) * 4 + 3] * 255.f; }

// Swaps red and blue into B, G, R, A order. Alpha that rounds to 0 leaves all four bytes zero,
// which also avoids dividing by zero. Premultiplied red 0.25 at alpha 0.5 becomes red 128, alpha
// 128.
std::vector<std::uint8_t> Canvas::ToBgra() const {
  std::vector<std::uint8_t> out(static_cast<size_t>(w_) * h_ * 4, 0);
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))); };
  for (size_t i = 0; i < out.size(); i += 4) {
    const float a = Clamp01(px_[i + 3]);
    const std::uint8_t a8 = byte(a * 255.f);
    if (a8 == 0) continue;
    out[i] = byte(px_[i + 2] / a * 255.f);
    out[i + 1] = byte(px_[i + 1] / a * 255.f);
    out[i + 2] = byte(px_[i] / a * 255.f);
    out[i + 3] = a8;
  }
  return out;
}

namespace {

bool Save(std::vector<std::uint8_t> bgra, int w, int h, const std::filesystem::path& path, const wchar_t* mime,
          int quality) {
  Gdiplus::CLSID clsid;
  if (!Gdiplus::FindEncoderByMime(mime, &clsid)) return false;
  // The bitmap uses the vector's memory directly, so bgra must stay alive and unresized until
  // saving is done.
  Gdiplus::Bitmap bitmap(w, h, w * 4, PixelFormat32bppARGB, bgra.data());
  ULONG q = static_cast<ULONG>(quality);
  Gdiplus::EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = Gdiplus::EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  // Holds a pointer to q, not its value, so q has to outlive the Save call.
  params.Parameter[0].Value = &q;
  std::error_code ec;
  // An error here is not checked on its own; if the folder is missing, the save below fails. The
  // rename then sets ec afresh.
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temp = path.string() + ".part";
  if (bitmap.Save(temp.wstring().c_str(), &clsid, quality > 0 ? &params : nullptr) != Gdiplus::Ok) return false;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

std::vector<std::uint8_t> OverWhite(const Canvas& c) {
  std::vector<std::uint8_t> bgra = c.ToBgra();
  for (size_t i = 0; i < bgra.size(); i += 4) {
    const int a = bgra[i + 3];
    // Adding 127 rounds the division to nearest. Black at alpha 128 gives (255 * 127 + 127) / 255
    // = 127; alpha 0 gives pure white.
    for (int k = 0; k < 3; ++k) bgra[i + k] = static_cast<std::uint8_t>((bgra[i + k] * a + 255 * (255 - a) + 127) / 255);
    bgra[i + 3] = 255;
  }
  return bgra;
}

}  // namespace

// Quality 0 makes Save pass no encoder parameters.
bool SavePng(const Canvas& c, const std::filesystem::path& path) {
  return Save(c.ToBgra(), c.Width(), c.Height(), path, L"image/png", 0);
}

bool SaveJpeg(const Canvas& c, const std::filesystem::path& path, int quality) {
  return Save(OverWhite(c), c.Width(), c.Height(), path, L"image/jpeg", quality);
}

bool SaveBmp24(const Canvas& c, const std::filesystem::path& path) {
  return Save(OverWhite(c), c.Width(), c.Height(), path, L"image/bmp", 0);
}

// Empty input counts as failure and touches nothing on disk.
bool SaveBytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
  if (bytes.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temp = path.string() + ".part";
  {
    // The scope closes the file before the rename, because Windows refuses to rename a file that
    // this stream still holds open.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace assets::art
