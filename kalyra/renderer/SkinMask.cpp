#include "kalyra/renderer/SkinMask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/Median.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/core/VectorUnits.h"
#include "platform/gdiplus/Gdiplus.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace {

struct Feature {
  double v[3];
};

// The features' logarithms depend on two bytes (a ratio) or on the sum of three: tables made once
// from the same expressions give the same doubles without a division or logarithm a pixel.
struct FeatureTables {
  std::vector<double> ratio;  // [a * 256 + b]: log((a + 1) / (b + 1))
  double brightness[766];     // [b + g + r]: log((b + 1 + g + 1 + r + 1) / 3)
  FeatureTables() : ratio(256 * 256) {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) ratio[a * 256 + b] = std::log((a + 1.0) / (b + 1.0));
    for (int sum = 0; sum < 766; ++sum) brightness[sum] = std::log((sum + 3.0) / 3.0);
  }
};

Feature FeatureOf(const unsigned char* bgr) {
  static const FeatureTables tables;
  const int b = bgr[0], g = bgr[1], r = bgr[2];
  return {{tables.ratio[r * 256 + g], tables.ratio[b * 256 + g], tables.brightness[b + g + r]}};
}

double Distance2(const SkinModel& m, const Feature& f) {
  double d[3], sum = 0;
  for (int i = 0; i < 3; ++i) d[i] = f.v[i] - m.mean[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum += d[i] * m.inverse[i][j] * d[j];
  return sum;
}

// Mean and inverse covariance of the features (the kept ones), each spread at least its floor:
// a face of one even tone must not make a model so narrow that its own shading falls outside.
// Skin: colour shifts little over a face; brightness much more (shading, side light), so its
// spread is widened.
constexpr double kSkinFloors[3] = {0.05, 0.05, 0.15};
constexpr double kSkinWiden[3] = {1.0, 1.0, 1.5};

bool Fit(SkinModel& m, const std::vector<Feature>& features, const std::vector<bool>& keep,
         const double (&floors)[3] = kSkinFloors, const double (&widen)[3] = kSkinWiden, double correlation = 1.0) {
  double mean[3] = {}, cov[3][3] = {};
  int n = 0;
  for (size_t k = 0; k < features.size(); ++k) {
    if (!keep[k]) continue;
    for (int i = 0; i < 3; ++i) mean[i] += features[k].v[i];
    ++n;
  }
  if (n < 20) return false;
  for (double& v : mean) v /= n;
  for (size_t k = 0; k < features.size(); ++k) {
    if (!keep[k]) continue;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cov[i][j] += (features[k].v[i] - mean[i]) * (features[k].v[j] - mean[j]) / n;
  }
  for (int i = 0; i < 3; ++i) {
    const double sd = std::max(std::sqrt(std::max(cov[i][i], 0.0)) * widen[i], floors[i]);
    const double scale = sd / std::sqrt(std::max(cov[i][i], 1e-12));
    for (int j = 0; j < 3; ++j) {
      cov[i][j] *= scale;
      cov[j][i] *= scale;
    }
    cov[i][i] = sd * sd;
  }
  if (correlation != 1.0)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (i != j) cov[i][j] *= correlation;
  const double det = cov[0][0] * (cov[1][1] * cov[2][2] - cov[1][2] * cov[2][1]) -
                     cov[0][1] * (cov[1][0] * cov[2][2] - cov[1][2] * cov[2][0]) +
                     cov[0][2] * (cov[1][0] * cov[2][1] - cov[1][1] * cov[2][0]);
  if (!(det > 1e-15)) return false;
  const double (&c)[3][3] = cov;
  double inv[3][3] = {{c[1][1] * c[2][2] - c[1][2] * c[2][1], c[0][2] * c[2][1] - c[0][1] * c[2][2],
                       c[0][1] * c[1][2] - c[0][2] * c[1][1]},
                      {c[1][2] * c[2][0] - c[1][0] * c[2][2], c[0][0] * c[2][2] - c[0][2] * c[2][0],
                       c[0][2] * c[1][0] - c[0][0] * c[1][2]},
                      {c[1][0] * c[2][1] - c[1][1] * c[2][0], c[0][1] * c[2][0] - c[0][0] * c[2][1],
                       c[0][0] * c[1][1] - c[0][1] * c[1][0]}};
  for (int i = 0; i < 3; ++i) {
    m.mean[i] = mean[i];
    for (int j = 0; j < 3; ++j) m.inverse[i][j] = inv[i][j] / det;
  }
  m.valid = true;
  return true;
}

POINT Between(POINT a, POINT b, double t) {
  return POINT{static_cast<LONG>(std::lround(a.x + (b.x - a.x) * t)), static_cast<LONG>(std::lround(a.y + (b.y - a.y) * t))};
}

// The model of the features: a robust start from their medians, then mean and covariance of the
// ones near it.
SkinModel FitRobust(const std::vector<Feature>& features, const double (&floors)[3] = kSkinFloors,
                    const double (&widen)[3] = kSkinWiden, double correlation = 1.0);

}  // namespace

SkinModel SampleSkinModel(Gdiplus::Bitmap* photo, const ControlPointSet& cp) {
  SkinModel model;
  // A few discs of the photo are read, in place.
  const LockedPixels p(photo);
  if (!p.ok()) return model;
  using namespace control;
  const POINT leftEye = cp[kLeftEye + kEyeLowerLid], rightEye = cp[kRightEye + kEyeLowerLid];
  const double eyes = std::hypot(static_cast<double>(rightEye.x - leftEye.x), static_cast<double>(rightEye.y - leftEye.y));
  if (eyes < 4) return model;
  // Cheeks a little below the eyes towards the mouth corners, and the nose halfway down.
  const POINT noseTop = Between(cp[kNoseBridgeLeft], cp[kNoseBridgeRight], 0.5);
  const POINT centres[3] = {Between(leftEye, cp[kMouthLeftCorner], 0.4), Between(rightEye, cp[kMouthRightCorner], 0.4),
                            Between(noseTop, cp[kNoseTip], 0.6)};
  const double radii[3] = {0.12 * eyes, 0.12 * eyes, 0.06 * eyes};
  // The model depends only on the colours read, in their order: every layer a rendering confines
  // samples the same discs, and so does the next rendering of the photo. The last few samplings
  // are kept by those bytes (compared whole, so a changed pixel samples anew).
  std::vector<unsigned char> read;
  for (int k = 0; k < 3; ++k) {
    const int r = std::max(1, static_cast<int>(radii[k]));
    for (int y = centres[k].y - r; y <= centres[k].y + r; ++y)
      for (int x = centres[k].x - r; x <= centres[k].x + r; ++x) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
        if ((x - centres[k].x) * (x - centres[k].x) + (y - centres[k].y) * (y - centres[k].y) > r * r) continue;
        const unsigned char* bgr = p.At(x, y);
        read.insert(read.end(), bgr, bgr + 3);
      }
  }
  struct Kept {
    std::vector<unsigned char> read;
    SkinModel model;
  };
  static std::mutex keptLock;
  static std::array<Kept, 4> kept;
  static size_t keptNext = 0;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    for (const Kept& k : kept)
      if (!k.read.empty() && k.read == read) return k.model;
  }
  std::vector<Feature> features;
  features.reserve(read.size() / 3);
  for (size_t i = 0; i < read.size(); i += 3) features.push_back(FeatureOf(&read[i]));
  model = FitRobust(features);
  std::lock_guard<std::mutex> hold(keptLock);
  kept[keptNext] = Kept{std::move(read), model};
  keptNext = (keptNext + 1) % kept.size();
  return model;
}

SkinModel SampleColourModel(const std::vector<const unsigned char*>& pixels) {
  std::vector<Feature> features;
  features.reserve(pixels.size());
  for (const unsigned char* bgr : pixels) features.push_back(FeatureOf(bgr));
  // Hair and the like: shading is their own, not widened; a little colour spread at least.
  static constexpr double kFloors[3] = {0.06, 0.06, 0.12};
  static constexpr double kWiden[3] = {1.0, 1.0, 1.0};
  // Colours that vary along one line only (one dye, shading) would give no inverse: the features'
  // correlations are held below 1.
  return FitRobust(features, kFloors, kWiden, 0.8);
}

double ColourDistance(const SkinModel& model, const unsigned char* bgr) {
  return model.valid ? std::sqrt(Distance2(model, FeatureOf(bgr))) : 0.0;
}

namespace {
SkinModel FitRobust(const std::vector<Feature>& features, const double (&floors)[3], const double (&widen)[3],
                    double correlation) {
  SkinModel model;
  if (features.size() < 20) return model;
  // A robust start: the median of each feature and its median distance from it, so that a wall,
  // hair or a shadow in a sampling disc (wrong points, a turned face) does not pull the model.
  SkinModel start;
  start.valid = true;
  for (int i = 0; i < 3; ++i) {
    std::vector<double> v(features.size());
    for (size_t k = 0; k < features.size(); ++k) v[k] = features[k].v[i];
    const double median = UpperMedian(v);
    for (double& x : v) x = std::abs(x - median);
    const double sd = std::max(1.4826 * UpperMedian(std::move(v)), 0.02);
    start.mean[i] = median;
    start.inverse[i][i] = 1.0 / (sd * sd);
  }
  std::vector<bool> keep(features.size());
  for (size_t k = 0; k < features.size(); ++k) keep[k] = Distance2(start, features[k]) <= 9.0;
  if (!Fit(model, features, keep, floors, widen, correlation)) return SkinModel{};
  return model;
}
}  // namespace

double SkinLikeness(const SkinModel& model, const unsigned char* bgr) {
  if (!model.valid) return 1.0;
  const double d = std::sqrt(Distance2(model, FeatureOf(bgr)));
  return std::clamp((7.0 - d) / 4.0, 0.0, 1.0);
}

namespace {

// Where a layer's alpha is not 0; empty for none.
struct AlphaBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
};

// True when none of the 16 pixels from p has alpha: a layer is mostly clear, and its rows are
// skipped a block at a time.
bool ClearBlock(const BYTE* p) {
  using v4u = std::uint32_t __attribute__((vector_size(16)));
  v4u v[4];
  std::memcpy(v, p, sizeof v);
  const v4u any = (v[0] | v[1]) | (v[2] | v[3]);
  return ((any[0] | any[1] | any[2] | any[3]) >> 24) == 0;
}

bool ClearBytes(const BYTE* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v == 0;
}

AlphaBox AlphaBoxOf(const imaging::BitmapLock& lock, int width, int height) {
  AlphaBox box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    const BYTE* row = lock.bits() + static_cast<ptrdiff_t>(y) * lock.stride();
    int x0 = 0;
    while (x0 + 16 <= width && ClearBlock(row + 4 * x0)) x0 += 16;
    while (x0 < width && row[4 * x0 + 3] == 0) ++x0;
    if (x0 == width) continue;
    int x1 = width;
    while (x1 - 16 > x0 && ClearBlock(row + 4 * (x1 - 16))) x1 -= 16;
    while (row[4 * (x1 - 1) + 3] == 0) --x1;
    box = {std::min(box.left, x0), std::min(box.top, y), std::max(box.right, x1), y + 1};
  }
  return box.empty() ? AlphaBox{} : box;
}

// The same for a plane of alpha bytes.
AlphaBox AlphaBoxOfPlane(const BYTE* alpha, int width, int height) {
  AlphaBox box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    const BYTE* row = alpha + static_cast<size_t>(y) * width;
    int x0 = 0;
    while (x0 + 8 <= width && ClearBytes(row + x0)) x0 += 8;
    while (x0 < width && row[x0] == 0) ++x0;
    if (x0 == width) continue;
    int x1 = width;
    while (x1 - 8 > x0 && ClearBytes(row + x1 - 8)) x1 -= 8;
    while (row[x1 - 1] == 0) --x1;
    box = {std::min(box.left, x0), std::min(box.top, y), std::max(box.right, x1), y + 1};
  }
  return box.empty() ? AlphaBox{} : box;
}

AlphaBox Union(const AlphaBox& a, const AlphaBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Likeness bytes by colour for one model.
struct LikenessTable {
  SkinModel model;
  std::vector<std::uint32_t> keys;
  std::vector<BYTE> values;
  bool For(const SkinModel& m) const {
    return !keys.empty() && model.valid == m.valid && std::memcmp(model.mean, m.mean, sizeof m.mean) == 0 &&
           std::memcmp(model.inverse, m.inverse, sizeof m.inverse) == 0;
  }
};

constexpr int kCacheBits = 16;

#if PLATFORM_X86_VECTORS
// Sixteen pixels' kept likeness bytes, looked up at once; the returned lanes were not kept (their
// bytes are left 0). The values table has three bytes beyond its end, as each lane reads four.
__attribute__((target("avx512f"))) __mmask16 KeptLikenessSixteen(const BYTE* bgra, const std::uint32_t* keys,
                                                                 const BYTE* values, BYTE* to) {
  const __m512i px = _mm512_loadu_si512(bgra);
  const __m512i key = _mm512_add_epi32(_mm512_and_si512(px, _mm512_set1_epi32(0xFFFFFF)), _mm512_set1_epi32(1));
  const __m512i slot =
      _mm512_srli_epi32(_mm512_mullo_epi32(key, _mm512_set1_epi32(static_cast<int>(2654435761u))), 32 - kCacheBits);
  const __mmask16 kept = _mm512_cmpeq_epi32_mask(_mm512_i32gather_epi32(slot, keys, 4), key);
  const __m512i bytes = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kept, slot, values, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm512_cvtepi32_epi8(bytes));
  return static_cast<__mmask16>(~kept);
}
#endif

// The softened skin likeness of the photo under the part `part` of a layer at (left, top), one
// byte a pixel; 0 off the photo. The softening reaches `reach` pixels: `part` holds the box where
// the mask is wanted grown by that much (within the layer), so the mask there is the one of the
// whole layer. Empty when the photo cannot be read.
std::vector<BYTE> SkinMaskUnder(const AlphaBox& part, int left, int top, Gdiplus::Bitmap* photo,
                                const SkinModel& model, double soften) {
  const int width = part.right - part.left, height = part.bottom - part.top;
  std::vector<BYTE> mask(static_cast<size_t>(width) * height, 0);
  {
    // The photo is read in place.
    imaging::BitmapLock p(photo);
    if (!p.ok()) return {};
    const int photoWidth = static_cast<int>(photo->GetWidth()), photoHeight = static_cast<int>(photo->GetHeight());
    // A photo repeats its colours (skin most of all): each colour's byte is kept in a small table
    // by the colour, its key 1 above the colour so that 0 is empty. The table serves every layer
    // confined with the same model (a preset confines several), so it is kept by the thread.
    thread_local LikenessTable table;
    if (!table.For(model)) {
      table.keys.assign(1u << kCacheBits, 0);
      table.values.resize((1u << kCacheBits) + 3);
      table.model = model;
    }
    std::uint32_t* const keys = table.keys.data();
    BYTE* const values = table.values.data();
    auto likeness = [&](const BYTE* bgr) {
      const std::uint32_t key = (bgr[0] | bgr[1] << 8 | bgr[2] << 16) + 1u;
      const std::uint32_t slot = (key * 2654435761u) >> (32 - kCacheBits);
      if (keys[slot] != key) {
        keys[slot] = key;
        values[slot] = static_cast<BYTE>(std::lround(255 * SkinLikeness(model, bgr)));
      }
      return values[slot];
    };
#if PLATFORM_X86_VECTORS
    const bool sixteen = platform::VectorUnitAllowed(platform::VectorUnit::kAvx512);
#endif
    const int x0 = std::max(0, -(left + part.left)), x1 = std::min(width, photoWidth - (left + part.left));
    for (int y = 0; y < height; ++y) {
      const int py = y + part.top + top;
      if (py < 0 || py >= photoHeight) continue;
      const BYTE* row = p.bits() + static_cast<ptrdiff_t>(py) * p.stride();
      // Pixel x of the part, which lies on the photo.
      auto from = [&](int x) { return row + 4 * static_cast<ptrdiff_t>(x + part.left + left); };
      BYTE* to = &mask[static_cast<size_t>(y) * width];
      int x = x0;
#if PLATFORM_X86_VECTORS
      // Most colours are kept already: sixteen are looked up at once and the others one by one.
      if (sixteen)
        for (; x + 16 <= x1; x += 16)
          for (unsigned missed = KeptLikenessSixteen(from(x), keys, values, to + x); missed; missed &= missed - 1) {
            const int lane = __builtin_ctz(missed);
            to[x + lane] = likeness(from(x + lane));
          }
#endif
      for (; x < x1; ++x) to[x] = likeness(from(x));
    }
  }
  if (soften > 0) runlength::BlurAlphaPlane(mask.data(), width, height, soften, soften);
  return mask;
}

// count pixels' alpha multiplied by the mask bytes, whole pixels as 32-bit words so that the
// compiler makes a vector loop of it.
IMAGING_CLONES
void MaskAlphaRow(BYTE* __restrict pixels, const BYTE* __restrict mask, int count) {
  for (int x = 0; x < count; ++x) {
    std::uint32_t p;
    std::memcpy(&p, pixels + 4 * x, 4);
    const std::uint32_t alpha = ((p >> 24) * mask[x] + 127) / 255;
    p = (p & 0x00FFFFFFu) | alpha << 24;
    std::memcpy(pixels + 4 * x, &p, 4);
  }
}

// The same for bytes of an alpha plane.
IMAGING_CLONES
void MaskAlphaBytes(BYTE* __restrict alpha, const BYTE* __restrict mask, int count) {
  for (int x = 0; x < count; ++x) alpha[x] = static_cast<BYTE>((alpha[x] * mask[x] + 127) / 255);
}

// The layer's alpha within `box` multiplied by the mask of `part` (which holds the box), in place.
void ApplySkinMask(const imaging::BitmapLock& layer, const AlphaBox& box, const std::vector<BYTE>& mask,
                   const AlphaBox& part) {
  const int width = part.right - part.left;
  for (int y = box.top; y < box.bottom; ++y) {
    BYTE* q = layer.bits() + static_cast<ptrdiff_t>(y) * layer.stride();
    const BYTE* a = mask.data() + static_cast<size_t>(y - part.top) * width;
    MaskAlphaRow(q + 4 * box.left, a + (box.left - part.left), box.right - box.left);
  }
}

// Confines the layers (of one size, at (left, top)) to the skin with one mask: outside where
// some alpha is not 0 nothing changes, so the mask is made only there and as far around it as the
// softening reaches. Each bitmap is locked only while it is read or written (the photo may be one).
void ConfineAll(std::initializer_list<Gdiplus::Bitmap*> layers, int left, int top, Gdiplus::Bitmap* photo,
                const SkinModel& model, double soften) {
  std::vector<AlphaBox> boxes;
  AlphaBox all;
  int width = 0, height = 0;
  for (Gdiplus::Bitmap* layer : layers) {
    width = static_cast<int>(layer->GetWidth());
    height = static_cast<int>(layer->GetHeight());
    const imaging::BitmapLock lock(layer);
    if (!lock.ok()) return;
    boxes.push_back(AlphaBoxOf(lock, width, height));
    all = Union(all, boxes.back());
  }
  if (all.empty()) return;
  const int reach = soften > 0 ? runlength::MakeCurve(soften).L : 0;
  const AlphaBox part{std::max(0, all.left - reach), std::max(0, all.top - reach), std::min(width, all.right + reach),
                      std::min(height, all.bottom + reach)};
  const std::vector<BYTE> mask = SkinMaskUnder(part, left, top, photo, model, soften);
  if (mask.empty()) return;
  size_t k = 0;
  for (Gdiplus::Bitmap* layer : layers) {
    const imaging::BitmapLock lock(layer);
    if (lock.ok() && !boxes[k].empty()) ApplySkinMask(lock, boxes[k], mask, part);
    ++k;
  }
}

}  // namespace

void ConfineToSkin(Gdiplus::Bitmap* layer, int left, int top, Gdiplus::Bitmap* photo, const SkinModel& model,
                   double soften) {
  if (!layer || !photo || !model.valid) return;
  ConfineAll({layer}, left, top, photo, model, soften);
}

void ConfineAlphaPlaneToSkin(const AlphaPlane& plane, Gdiplus::Bitmap* photo, const SkinModel& model, double soften) {
  BYTE* const alpha = plane.alpha;
  const int width = plane.width, height = plane.height, left = plane.left, top = plane.top;
  if (!alpha || width <= 0 || height <= 0 || !photo || !model.valid) return;
  const AlphaBox box = AlphaBoxOfPlane(alpha, width, height);
  if (box.empty()) return;
  const int reach = soften > 0 ? runlength::MakeCurve(soften).L : 0;
  const AlphaBox part{std::max(0, box.left - reach), std::max(0, box.top - reach), std::min(width, box.right + reach),
                      std::min(height, box.bottom + reach)};
  const std::vector<BYTE> mask = SkinMaskUnder(part, left, top, photo, model, soften);
  if (mask.empty()) return;
  const int partWidth = part.right - part.left;
  for (int y = box.top; y < box.bottom; ++y)
    MaskAlphaBytes(alpha + static_cast<size_t>(y) * width + box.left,
                   mask.data() + static_cast<size_t>(y - part.top) * partWidth + (box.left - part.left),
                   box.right - box.left);
}

void ConfineLayerToSkin(MakeupLayer& layer, int left, int top, Gdiplus::Bitmap* photo, const SkinModel& model,
                        double soften) {
  // The source image usually has the image's size, and so the same mask: it is made once.
  if (!layer.image || !layer.sourceImage || layer.sourceImage->GetWidth() != layer.image->GetWidth() ||
      layer.sourceImage->GetHeight() != layer.image->GetHeight() || layer.sourceImage == layer.image) {
    ConfineToSkin(layer.image.get(), left, top, photo, model, soften);
    ConfineToSkin(layer.sourceImage.get(), left, top, photo, model, soften);
    return;
  }
  if (!photo || !model.valid) return;
  ConfineAll({layer.image.get(), layer.sourceImage.get()}, left, top, photo, model, soften);
}
