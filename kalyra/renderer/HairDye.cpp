// Hair dye: brush strokes on the work photo become hair mask outside the face, showing a copy of
// the photo re-coloured to the chosen colour.
//
// A stroke covers a small part of the photo: the set's bitmaps are worked in place (each stroke
// replaces them whole, so nothing else holds the old ones), the masks only over the box where
// the stroke changed the photo. The bytes are those of the shared painting steps (StrokeMask,
// AddStroke, Redye, Store) that the other painted features use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/SkinMask.h"
#include "platform/core/VectorUnits.h"
#include "platform/gdiplus/Gdiplus.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
#include <immintrin.h>
#endif

namespace {

using blend::kA;

// The operations need the work photo and a set prepared for it.
bool Prepared(Gdiplus::Bitmap* workPhoto, const PaintedLayerSet& s) {
  return workPhoto && painting::AllOfSize(workPhoto, {s.paintedMask.get(), s.layer.get(), s.sourceImage.get(),
                                                      s.basePhoto.get(), s.strokeCanvas.get()});
}

// The slot's bitmap when it already has the photo's size, else a new one put there; the caller
// writes every pixel. Null when no bitmap can be made.
Gdiplus::Bitmap* Reused(std::unique_ptr<Gdiplus::Bitmap>& slot, Gdiplus::Bitmap* photo) {
  if (!SameSize(slot.get(), photo))
    slot = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()),
                                             PixelFormat32bppARGB);
  return SameSize(slot.get(), photo) ? slot.get() : nullptr;
}

// Every pixel of source copied into target, a bitmap of the same size.
bool CopyPixels(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target) {
  if (source == target) return true;
  LockedPixels s(source), t(target);
  if (!s.ok() || !t.ok() || s.width != t.width || s.height != t.height) return false;
  std::memcpy(t.Bytes(), s.Bytes(), s.Count() * 4);
  return true;
}

// Half-open pixel box.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

using v4u = uint32_t __attribute__((vector_size(16)));

// The stroke mask (StrokeMask) written into mask: the canvas's colour, alpha 255 where the work
// photo's colour differs from the canvas, 0 elsewhere. diff receives the box of those pixels.
// Four pixels at a time.
bool WriteStrokeMask(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* canvas, Gdiplus::Bitmap* mask, Box& diff) {
  LockedPixels w(workPhoto), c(canvas), m(mask);
  if (!w.ok() || !c.ok() || !m.ok()) return false;
  diff = {w.width, w.height, 0, 0};
  const v4u colour = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
  const v4u opaque = ~colour;
  const int quads = w.width / 4;
  for (int y = 0; y < w.height; ++y) {
    const BYTE* wr = w.At(0, y);
    const BYTE* cr = c.At(0, y);
    BYTE* mr = m.At(0, y);
    int first = -1, last = -1;
    for (int k = 0; k < quads; ++k) {
      v4u a, b;
      std::memcpy(&a, wr + 16 * k, 16);
      std::memcpy(&b, cr + 16 * k, 16);
      const v4u differs = ((a ^ b) & colour) != 0;
      const v4u v = (b & colour) | (differs & opaque);
      std::memcpy(mr + 16 * k, &v, 16);
      if ((differs[0] | differs[1] | differs[2] | differs[3]) == 0) continue;
      for (int l = 0; l < 4; ++l)
        if (differs[l]) {
          if (first < 0) first = 4 * k + l;
          last = 4 * k + l;
        }
    }
    for (int x = 4 * quads; x < w.width; ++x) {
      uint32_t a, b;
      std::memcpy(&a, wr + 4 * x, 4);
      std::memcpy(&b, cr + 4 * x, 4);
      const bool differs = ((a ^ b) & 0x00FFFFFFu) != 0;
      const uint32_t v = (b & 0x00FFFFFFu) | (differs ? 0xFF000000u : 0u);
      std::memcpy(mr + 4 * x, &v, 4);
      if (differs) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    diff.x0 = std::min(diff.x0, first);
    diff.x1 = std::max(diff.x1, last + 1);
    diff.y0 = std::min(diff.y0, y);
    diff.y1 = y + 1;
  }
  return true;
}

// The box of the pixels whose colour differs between the work photo and the canvas, read only.
bool FindStroke(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* canvas, Box& diff) {
  LockedPixels w(workPhoto), c(canvas);
  if (!w.ok() || !c.ok()) return false;
  diff = {w.width, w.height, 0, 0};
  const size_t rowBytes = static_cast<size_t>(w.width) * 4;
  for (int y = 0; y < w.height; ++y) {
    const BYTE* wr = w.At(0, y);
    const BYTE* cr = c.At(0, y);
    if (std::memcmp(wr, cr, rowBytes) == 0) continue;
    for (int x = 0; x < w.width; ++x) {
      if (wr[4 * x] == cr[4 * x] && wr[4 * x + 1] == cr[4 * x + 1] && wr[4 * x + 2] == cr[4 * x + 2]) continue;
      diff.x0 = std::min(diff.x0, x);
      diff.x1 = std::max(diff.x1, x + 1);
      diff.y0 = std::min(diff.y0, y);
      diff.y1 = y + 1;
    }
  }
  return true;
}

// Erasing: the painted mask's alpha cleared within box wherever the work photo's colour differs
// from the canvas (the stroke mask SubtractMask would take).
bool EraseStroke(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* canvas, Gdiplus::Bitmap* painted, const Box& box) {
  LockedPixels w(workPhoto), c(canvas), p(painted);
  if (!w.ok() || !c.ok() || !p.ok()) return false;
  for (int y = box.y0; y < box.y1; ++y) {
    const BYTE* wr = w.At(0, y);
    const BYTE* cr = c.At(0, y);
    BYTE* pr = p.At(0, y);
    for (int x = box.x0; x < box.x1; ++x)
      if (wr[4 * x] != cr[4 * x] || wr[4 * x + 1] != cr[4 * x + 1] || wr[4 * x + 2] != cr[4 * x + 2])
        pr[4 * x + kA] = 0;
  }
  return true;
}

// A pixel a stroke found to be a flat surface beside the hair keeps alpha 0 in the painted mask
// and takes this colour there, so that no soft edge dyes it later; alpha 0 without it is a pixel
// no stroke judged (the soft edge may reach it).
constexpr BYTE kFlatNotHair = 0xFF;
bool FlatNotHair(const BYTE* painted) {
  return painted[kA] == 0 && painted[0] == kFlatNotHair && painted[1] == kFlatNotHair && painted[2] == kFlatNotHair;
}

// At most this many pixels sampled for a colour model.
constexpr size_t kModelSamples = 20000;

// Colour samples evenly thinned to at most kModelSamples, in their order.
void ThinSamples(std::vector<const unsigned char*>& pixels) {
  if (pixels.size() <= kModelSamples) return;
  const size_t step = (pixels.size() + kModelSamples - 1) / kModelSamples;
  size_t n = 0;
  for (size_t i = 0; i < pixels.size(); i += step) pixels[n++] = pixels[i];
  pixels.resize(n);
}

// A pixel counts as the hair painted when it lies within this many standard distances of the
// colours under the strokes, and not at all beyond the second; between, in part.
constexpr double kHairNear = 2.5, kHairFar = 4.5;
// Inside the face a pixel is kept as hair only this many standard distances from the skin at least.
constexpr double kSkinApart = 3.0;
// A pixel as near to the colours around the strokes as to those under them, less this margin, is
// not dyed; one a margin nearer to those under them, fully.
constexpr double kRimMargin = 1.0;

// Hair runs from shadow to highlight far more than skin or a wall does: its model counts a
// brightness difference at this share.
constexpr double kHairShading = 0.5;
// Skin too, less so (a lit scalp, a shaded temple).
constexpr double kSkinShading = 0.7;
SkinModel WithShading(SkinModel model, double share) {
  for (int k = 0; k < 3; ++k) {
    model.inverse[2][k] *= share;
    model.inverse[k][2] *= share;
  }
  return model;
}
SkinModel WithHairShading(const SkinModel& model) { return WithShading(model, kHairShading); }

// The colours of the source under the pixels of `where` (within box) whose alpha is set and,
// with a filter, that pass it; thinned as ThinSamples does.
template <typename Keep>
std::vector<const unsigned char*> SamplesUnder(LockedPixels& source, LockedPixels& where, const Box& box, Keep keep) {
  std::vector<const unsigned char*> pixels;
  for (int y = box.y0; y < box.y1; ++y) {
    const BYTE* wr = where.At(0, y);
    const BYTE* sr = source.At(0, y);
    for (int x = box.x0; x < box.x1; ++x)
      if (wr[4 * x + kA] != 0 && keep(x, y)) pixels.push_back(sr + 4 * x);
  }
  ThinSamples(pixels);
  return pixels;
}
template <typename Keep>
SkinModel ModelUnder(LockedPixels& source, LockedPixels& where, const Box& box, Keep keep) {
  return SampleColourModel(SamplesUnder(source, where, box, keep));
}

// The main colours of a sample: its model refitted, up to this many times, to the part lying
// within kCoreNear of the last, so that colours in the minority no longer widen it. Brightness
// counts at the hair's share.
constexpr int kCoreRounds = 5;
constexpr double kCoreNear = 1.5;
SkinModel MainColours(const std::vector<const unsigned char*>& pixels) {
  SkinModel model = SampleColourModel(pixels);
  for (int round = 0; round < kCoreRounds && model.valid; ++round) {
    std::vector<const unsigned char*> near;
    for (const unsigned char* p : pixels)
      if (ColourDistance(model, p) <= kCoreNear) near.push_back(p);
    if (near.size() < 20 || near.size() == pixels.size()) break;
    model = SampleColourModel(near);
  }
  return WithHairShading(model);
}
// A fringe lies within this many standard distances of the main colours the stroke covers
// outside the face.
constexpr double kFringeCore = 12.0;

// How far beyond the face (a share of its half width or height) the hair that frames it lies: the
// colours there, with the hair painted before, are the hair's.
constexpr double kHairBand = 0.25;
// The share of the face's height, from its top, that the forehead takes.
constexpr double kForehead = 0.35;
// This many pixels of hair painted before stand for the hair by themselves.
constexpr size_t kEnoughPainted = 100;
// What lies between these reaches (in the face's half sizes) above its middle is taken for what
// surrounds the head.
constexpr double kAroundNear = 1.8, kAroundFar = 2.4;
// The surround is fitted as up to this many groups of colours, each of at least this share of it.
constexpr size_t kAroundGroups = 3;
constexpr double kAroundGroupShare = 0.15;
// A further group is left out when at least this share of the framing hair lies near it.
constexpr double kAroundHairShare = 0.25;
// The area of that half ring, in the face's half sizes squared.
constexpr double kHalfRing = 0.5 * 3.14159265358979 * (kAroundFar * kAroundFar - kAroundNear * kAroundNear);
// A stroke with at least this share of skin colours outside the face lies much on bare scalp.
constexpr double kBareScalpShare = 0.2;
// The scalp runs on from bare skin into its shaded rim through colours at most this many
// standard distances from the skin, changing by at most this many levels a channel from one
// pixel to the next: a hairline is a step, a rounding scalp a slope.
constexpr double kScalpReach = 6.0;
constexpr int kScalpStep = 4;
// Grain is measured over a square this share of the face's width across (at least 5 pixels).
constexpr double kGrainWindow = 0.04;
// The hair's grain, its most grained tenth, must reach this many times the surround's (or the
// floor, for a surround without noise) for the grain to tell them apart.
constexpr double kGrainApart = 2.0, kGrainFloor = 0.5;
// Flat: grain at most the surround's and this share of the way up to the hair's typical grain.
constexpr double kFlatShare = 0.25;
// A pixel whose own window is flatter, for its brightness, than this share of the hair's least
// grained tenth is no hair unless it has the hair's colour.
constexpr double kFlatterThanHair = 0.5;
// Near black (this sum of the three channels at most), grain and colour are mostly noise: the
// flatness there tells no door from the hair's deep shade.
constexpr int kNoiseDark = 36;
// A step counts up to this many levels: grain is how often the photo varies, not how strongly
// (an edge beside a flat wall is no grain).
constexpr int kGrainStep = 16;

// How finely the photo varies round each pixel: the mean luminance step to the next pixel across
// and down over a square window. Hair's strands vary; a wall, a door or a cap's felt is flat.
class Grain {
 public:
  Grain(LockedPixels& src, int radius)
      : src_(src),
        r_(radius),
        sum_(static_cast<size_t>(src.width + 1) * (src.height + 1), 0),
        lum_(sum_.size(), 0) {
    const int w = src.width, h = src.height;
    // Two rows of luminance at a time: this one and the next.
    std::vector<int> row(w), next(w);
    auto luminance = [&](int y, std::vector<int>& out) {
      const BYTE* q = src.At(0, y);
      for (int x = 0; x < w; ++x, q += 4) out[x] = (77 * q[2] + 150 * q[1] + 29 * q[0]) >> 8;
    };
    if (h > 0) luminance(0, row);
    // Sums wrap in unsigned arithmetic; a window's own sum never does.
    for (int y = 0; y < h; ++y) {
      const bool below = y + 1 < h;
      if (below) luminance(y + 1, next);
      uint32_t line = 0, lineLum = 0;  // this row's steps and luminance so far
      const uint32_t* above = &sum_[Index(0, y)];
      uint32_t* here = &sum_[Index(0, y + 1)];
      const uint32_t* aboveLum = &lum_[Index(0, y)];
      uint32_t* hereLum = &lum_[Index(0, y + 1)];
      for (int x = 0; x < w; ++x) {
        const int across = x + 1 < w ? std::abs(row[x + 1] - row[x]) : 0;
        const int down = below ? std::abs(next[x] - row[x]) : 0;
        line += static_cast<uint32_t>(std::min(kGrainStep, across) + std::min(kGrainStep, down));
        here[x + 1] = above[x + 1] + line;
        lineLum += static_cast<uint32_t>(row[x]);
        hereLum[x + 1] = aboveLum[x + 1] + lineLum;
      }
      row.swap(next);
    }
  }
  double At(int x, int y) const { return WindowMean(sum_, x, y); }
  // Grain for the window's brightness: dark hair varies by few levels, a lit flat door by few too.
  // A photo's noise grows with the root of its brightness, not in proportion: divided by the
  // brightness itself, a dark flat door looked as grained as lit grey hair.
  double RelativeAt(int x, int y) const { return At(x, y) / std::sqrt(WindowMean(lum_, x, y) + kGrainLift); }
  // The least grain of the window round the pixel and the four beside it that end at it: a wall
  // pixel beside the hair is flat on its own side.
  double FlattestAt(int x, int y) const {
    return std::min({At(x, y), At(x - r_, y), At(x + r_, y), At(x, y - r_), At(x, y + r_)});
  }
  // The same at a pixel given by its address in the photo.
  double At(const unsigned char* p) const {
    const auto [x, y] = Place(p);
    return At(x, y);
  }
  double RelativeAt(const unsigned char* p) const {
    const auto [x, y] = Place(p);
    return RelativeAt(x, y);
  }

 private:
  // Luminance levels added to a window's mean before it divides the grain (near-black stays finite).
  static constexpr double kGrainLift = 8.0;
  double WindowMean(const std::vector<uint32_t>& sums, int x, int y) const {
    const int x0 = std::max(0, x - r_), y0 = std::max(0, y - r_);
    const int x1 = std::min(src_.width, x + r_ + 1), y1 = std::min(src_.height, y + r_ + 1);
    const uint32_t s = sums[Index(x1, y1)] - sums[Index(x0, y1)] - sums[Index(x1, y0)] + sums[Index(x0, y0)];
    return static_cast<double>(s) / ((x1 - x0) * (y1 - y0));
  }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * (src_.width + 1) + x; }
  std::pair<int, int> Place(const unsigned char* p) const {
    const size_t i = static_cast<size_t>(p - src_.At(0, 0)) / 4;
    return {static_cast<int>(i % src_.width), static_cast<int>(i / src_.width)};
  }
  LockedPixels& src_;
  int r_;
  std::vector<uint32_t> sum_, lum_;
};

// The grain of the given pixels at quantile q (relative to their brightness, or not); 0 for none.
double GrainQuantile(const Grain& grain, const std::vector<const unsigned char*>& pixels, double q,
                     bool relative = false) {
  std::vector<double> v;
  v.reserve(pixels.size());
  for (const unsigned char* p : pixels) v.push_back(relative ? grain.RelativeAt(p) : grain.At(p));
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * v.size()));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

// A stroke keeps only the hair it covers. Outside the face, colours nearer the face's own skin
// than the hair (a bald scalp) are cleared, unless the stroke covers nothing else, and so are
// colours nearer what surrounds the head than the hair (the wall) where the two differ; inside it
// only hair hanging over it (a fringe) stays. Over the box only (the mask is clear outside it);
// true when something is still painted.
bool KeepStrokeHair(Gdiplus::Bitmap* mask, Gdiplus::Region* face, const Box& box, Gdiplus::Bitmap* source,
                    Gdiplus::Bitmap* painted) {
  if (!face) return false;
  LockedPixels m(mask), src(source);
  if (!m.ok() || !src.ok() || src.width != m.width || src.height != m.height) return false;
  std::unique_ptr<LockedPixels> before;
  if (painted) {
    before = std::make_unique<LockedPixels>(painted);
    if (!before->ok() || before->width != m.width || before->height != m.height) before.reset();
  }
  const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  const std::vector<uint8_t> inside = RegionInsideMask(face, -box.x0, -box.y0, bw, bh);
  auto in = [&](int x, int y) { return inside[static_cast<size_t>(y - box.y0) * bw + (x - box.x0)] != 0; };

  // The face's skin: the face area not under the stroke, below the forehead (a fringe over it
  // would pass for skin).
  const std::vector<uint8_t> whole = RegionInsideMask(face, 0, 0, m.width, m.height);
  SkinModel skin;
  int fx0 = m.width, fy0 = m.height, fx1 = -1, fy1 = -1;
  {
    std::vector<const unsigned char*> pixels;
    size_t count = 0;
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x)
        if (whole[static_cast<size_t>(y) * m.width + x]) {
          ++count;
          fx0 = std::min(fx0, x), fx1 = std::max(fx1, x), fy0 = std::min(fy0, y), fy1 = std::max(fy1, y);
        }
    const size_t step = std::max<size_t>(1, count / kModelSamples);
    size_t k = 0;
    for (int y = fy0 + static_cast<int>(kForehead * (fy1 - fy0)); y <= fy1; ++y)
      for (int x = fx0; x <= fx1; ++x) {
        if (!whole[static_cast<size_t>(y) * m.width + x] || k++ % step != 0) continue;
        if (m.At(x, y)[kA] != 0 && x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) continue;
        pixels.push_back(src.At(x, y));
      }
    skin = WithShading(SampleColourModel(pixels), kSkinShading);
  }
  // Reach beyond the face, in its half sizes: 1 on the face's bounding ellipse.
  const double cx = (fx0 + fx1) / 2.0, cy = (fy0 + fy1) / 2.0;
  const double ax = std::max(1.0, (fx1 - fx0) / 2.0), ay = std::max(1.0, (fy1 - fy0) / 2.0);
  auto reach = [&](int x, int y) { return std::hypot((x - cx) / ax, (y - cy) / ay); };
  auto skinLike = [&](const BYTE* p) { return skin.valid && ColourDistance(skin, p) <= kSkinApart; };

  // The hair: what was painted before and what the stroke covers just beyond the face, skin left
  // out; failing that, whatever else it covers that is not skin.
  std::vector<const unsigned char*> framing, beyond;
  if (before)
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x)
        if (before->At(x, y)[kA] != 0) framing.push_back(src.At(x, y));
  // Hair painted before is hair already told apart: it alone decides, once there is enough.
  const bool paintedEnough = framing.size() >= kEnoughPainted;
  if (!paintedEnough)
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x)
        if (m.At(x, y)[kA] != 0 && !in(x, y) && !skinLike(src.At(x, y)))
          (reach(x, y) <= 1.0 + kHairBand ? framing : beyond).push_back(src.At(x, y));
  if (framing.size() < 20) framing.insert(framing.end(), beyond.begin(), beyond.end());
  ThinSamples(framing);
  // A fringe inside the face is told by the colours the stroke covers outside it, or by the hair
  // painted before: a stroke along the fringe alone covers next to nothing outside the face.
  // A stroke across unlike things outside the face (a hat's white top, its dark felt, a gold badge)
  // gives a model so wide that it takes in each of them: a fringe must also lie near the main
  // colours there, as hair hanging from the hair does. Near black, colour is noise and the test is
  // not made.
  const auto outside = SamplesUnder(src, m, box, [&](int x, int y) { return !in(x, y); });
  const SkinModel covered = SampleColourModel(outside), coveredCore = MainColours(outside);
  const SkinModel paintedHair = paintedEnough ? SampleColourModel(framing) : SkinModel{};
  // What lies well beyond the head at its height (the wall, a door, blinds), skin left out.
  SkinModel around;
  bool aroundSeen = false;
  std::vector<SkinModel> aroundMore;
  aroundMore.reserve(kAroundGroups);
  std::vector<const unsigned char*> aroundPixels;
  {
    std::vector<const unsigned char*> pixels;
    const int y0 = std::max(0, static_cast<int>(cy - kAroundFar * ay)), y1 = std::min(m.height, static_cast<int>(cy));
    const int x0 = std::max(0, static_cast<int>(cx - kAroundFar * ax));
    const int x1 = std::min(m.width, static_cast<int>(cx + kAroundFar * ax) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const double r = reach(x, y);
        if (r >= kAroundNear && r <= kAroundFar && !skinLike(src.At(x, y))) pixels.push_back(src.At(x, y));
      }
    // The half ring above the middle lies mostly in the photo (the head is seen with room round it).
    aroundSeen = static_cast<double>(pixels.size()) >= 0.5 * kHalfRing * ax * ay;
    ThinSamples(pixels);
    around = SampleColourModel(pixels);
    // A surround of two or three things (a wall and a shirt behind the head) is fitted group by
    // group: one model would keep only the largest and pass the rest for hair.
    std::vector<const unsigned char*> rest = pixels;
    for (SkinModel* model = &around; model->valid && aroundMore.size() < kAroundGroups - 1;) {
      std::erase_if(rest, [&](const unsigned char* p) { return ColourDistance(*model, p) <= kHairNear; });
      if (static_cast<double>(rest.size()) < kAroundGroupShare * pixels.size()) break;
      aroundMore.push_back(SampleColourModel(rest));
      model = &aroundMore.back();
    }
    aroundPixels = std::move(pixels);
  }
  // A further group that much of the framing hair looks like is the hair's own colour (hair
  // elsewhere round the head, a grey curtain behind grey hair): it tells nothing apart.
  for (SkinModel& more : aroundMore) {
    const auto alike = std::count_if(framing.begin(), framing.end(),
                                     [&](const unsigned char* p) { return ColourDistance(more, p) <= kHairNear; });
    if (static_cast<double>(alike) >= kAroundHairShare * framing.size()) more.valid = false;
  }
  // How far a pixel lies from the nearest group of the surround's colours.
  auto fromAround = [&](const unsigned char* p) {
    double d = ColourDistance(around, p);
    for (const SkinModel& more : aroundMore)
      if (more.valid) d = std::min(d, ColourDistance(more, p));
    return d;
  };
  // Where most of the framing colours are unlike what surrounds the head, the hair is told apart
  // from the surround by those; where they are alike (hair as dark as the wall behind it, or hair
  // all around) they cannot be told apart and the surround is not used.
  std::vector<const unsigned char*> unlike;
  if (around.valid)
    for (const unsigned char* p : framing)
      if (ColourDistance(around, p) > kHairNear) unlike.push_back(p);
  const bool apart = around.valid && unlike.size() >= 20 && 2 * unlike.size() >= framing.size();
  const SkinModel hair = SampleColourModel(apart ? unlike : framing), shaded = WithHairShading(hair);
  // Where the hair's grain stands well above the surround's, a flat pixel of the surround's
  // colours is the wall's whatever else it looks like (a door as dark as the hair, a wall in its
  // shade). The stroke may cover more wall than hair: the hair's grain is its most grained part.
  const Grain grain(src, std::max(2, static_cast<int>(std::lround(kGrainWindow * (fx1 - fx0)))));
  const std::vector<const unsigned char*>& hairPixels = apart ? unlike : framing;
  const double wallGrain = GrainQuantile(grain, aroundPixels, 0.5);
  const bool grainApart = aroundPixels.size() >= 20 &&
                          GrainQuantile(grain, hairPixels, 0.9) >= kGrainApart * std::max(wallGrain, kGrainFloor);
  // Judged on the pixel's own window: hair at its outline beside a flat wall keeps its grain there.
  const double hairFlattest = kFlatterThanHair * GrainQuantile(grain, hairPixels, 0.1, true);
  const double flatLimit = wallGrain + kFlatShare * (GrainQuantile(grain, hairPixels, 0.5) - wallGrain);
  // Neither colour nor grain tells the framing colours from the surround, seen all round the
  // head, and the stroke lies much on bare scalp: what it covers beyond the skin is the surround
  // seen past a bald head (a curtain, a backdrop), not hair.
  bool bareHead = false;
  if (!apart && !grainApart && aroundSeen && around.valid && hair.valid && skin.valid) {
    size_t outside = 0, bare = 0;
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x)
        if (m.At(x, y)[kA] != 0 && !in(x, y)) {
          ++outside;
          bare += skinLike(src.At(x, y));
        }
    bareHead = static_cast<double>(bare) >= kBareScalpShare * outside;
  }

  // Bare skin the stroke covers and leaves undyed, where the scalp's rim may run on from.
  std::vector<int> bareSkin;
  for (int y = box.y0; y < box.y1; ++y) {
    BYTE* row = m.At(0, y);
    const BYTE* sr = src.At(0, y);
    for (int x = box.x0; x < box.x1; ++x) {
      BYTE& a = row[4 * x + kA];
      if (a == 0) continue;
      const BYTE* p = sr + 4 * x;
      const double fromSkin = ColourDistance(skin, p);
      bool keep, flat = false;
      if (in(x, y)) {
        auto hairOf = [&](const SkinModel& model) {
          const double d = ColourDistance(model, p);
          return model.valid && d < kHairNear && d < fromSkin;
        };
        keep = skin.valid && fromSkin > kSkinApart &&
               ((hairOf(covered) && (!coveredCore.valid || p[0] + p[1] + p[2] <= kNoiseDark ||
                                     ColourDistance(coveredCore, p) < kFringeCore)) ||
                hairOf(paintedHair));
      } else {
        // A stroke over nothing but skin colours cannot tell hair from skin: it keeps them.
        keep = !bareHead && (!skin.valid || !hair.valid || ColourDistance(shaded, p) < fromSkin);
        // Told from the wall with brightness counted whole: a wall is often the hair's colour
        // in another light.
        if (keep && apart && hair.valid)
          keep = ColourDistance(hair, p) < fromAround(p) + kRimMargin;
        // A flat thing beside the hair (a door, a painted wall) whatever the surround's grain (a
        // patterned curtain may match the hair's). Told by the pixel's own window, unlike the
        // colour tests: the soft edge (which gives back hair those misjudge) must not dye it.
        if (keep && hair.valid && p[0] + p[1] + p[2] > kNoiseDark && grain.RelativeAt(x, y) <= hairFlattest &&
            ColourDistance(hair, p) >= kHairNear) {
          keep = false;
          flat = true;
        }
        if (keep && grainApart && grain.FlattestAt(x, y) <= flatLimit) keep = fromAround(p) >= kHairFar;
      }
      if (!keep) a = 0;
      if (flat && before && before->At(x, y)[kA] == 0) std::memset(before->At(x, y), kFlatNotHair, 3);
      if (!keep && skin.valid && fromSkin <= kSkinApart) bareSkin.push_back((y - box.y0) * bw + (x - box.x0));
    }
  }
  // Where the hair's colours are not told from the surround's (no hair, or hair like the wall),
  // the shaded rim of a bald scalp, just beyond the skin's colours, passes for hair: what the
  // stroke kept outside the face and reaches from bare skin by a smooth slope is scalp. It is
  // marked flat too, so that the soft edge does not dye it. A stroke over skin colours only has
  // no hair to tell them from and keeps them.
  if (!apart && skin.valid && hair.valid) {
    while (!bareSkin.empty()) {
      const int i = bareSkin.back();
      bareSkin.pop_back();
      const int x = box.x0 + i % bw, y = box.y0 + i / bw;
      const BYTE* from = src.At(x, y);
      for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
        if (nx < box.x0 || nx >= box.x1 || ny < box.y0 || ny >= box.y1 || in(nx, ny)) continue;
        BYTE* q = m.At(nx, ny);
        const BYTE* c = src.At(nx, ny);
        if (q[kA] == 0 || ColourDistance(skin, c) > kScalpReach ||
            std::max({std::abs(c[0] - from[0]), std::abs(c[1] - from[1]), std::abs(c[2] - from[2])}) > kScalpStep)
          continue;
        q[kA] = 0;
        if (before && before->At(nx, ny)[kA] == 0) std::memset(before->At(nx, ny), kFlatNotHair, 3);
        bareSkin.push_back((ny - box.y0) * bw + (nx - box.x0));
      }
    }
  }
  bool any = false;
  for (int y = box.y0; y < box.y1 && !any; ++y)
    for (int x = box.x0; x < box.x1 && !any; ++x) any = m.At(x, y)[kA] != 0;
  return any;
}

// Painted pixels at least this much darker than the hair's mean (in log brightness) are its shade.
constexpr double kHairShade = 0.3;

// Dye follows the hair, not the brush's disc: the mask's alpha within block is kept where a
// pixel's colour is near the colours under the painted strokes and no nearer to those just around
// them (the rim the soft edge spreads onto: the wall, the skin beside the hair), so the wall or skin
// the brush also covered stays undyed and the dye's edge is the hair's own.
void FollowHair(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* painted, Gdiplus::Bitmap* source, const Box& block) {
  LockedPixels m(mask), p(painted), src(source);
  if (!m.ok() || !p.ok() || !src.ok() || src.width != m.width || p.width != m.width || src.height != m.height ||
      p.height != m.height || block.Empty())
    return;
  const SkinModel hair = ModelUnder(src, p, Box{0, 0, p.width, p.height}, [](int, int) { return true; });
  if (!hair.valid) return;
  const SkinModel shaded = WithHairShading(hair);
  const SkinModel rim = ModelUnder(src, m, block, [&](int x, int y) { return p.At(x, y)[kA] == 0; });
  // The model's brightness is log((b + g + r + 3) / 3).
  const double shadeSum = 3.0 * std::exp(hair.mean[2] - kHairShade) - 3.0;
  for (int y = block.y0; y < block.y1; ++y) {
    BYTE* row = m.At(0, y);
    const BYTE* sr = src.At(0, y);
    for (int x = block.x0; x < block.x1; ++x) {
      BYTE& a = row[4 * x + kA];
      if (a == 0) continue;
      // The shade between painted strands stays dyed: so dark a pixel's colour is mostly noise.
      const BYTE* q = sr + 4 * x;
      const bool underStroke = p.At(x, y)[kA] != 0;
      if (underStroke && q[0] + q[1] + q[2] <= shadeSum) continue;
      if (FlatNotHair(p.At(x, y))) {
        a = 0;
        continue;
      }
      const double d = ColourDistance(hair, sr + 4 * x);
      const double near = ColourDistance(shaded, sr + 4 * x);
      // A painted pixel was told apart as hair by its own stroke: lit tips and shade far from the
      // hair's usual colours stay dyed. Only the soft edge beyond the strokes keeps to them.
      double keep = underStroke ? 1.0 : std::clamp((kHairFar - near) / (kHairFar - kHairNear), 0.0, 1.0);
      if (rim.valid) keep *= std::clamp(ColourDistance(rim, sr + 4 * x) + kRimMargin - d, 0.0, 1.0);
      a = static_cast<BYTE>(a * keep + 0.5);
    }
  }
}

// BinariseAndBound's box, for a mask painted only inside box (alpha already 0 or 255).
painting::MaskBox BoundInBox(Gdiplus::Bitmap* mask, const Box& box) {
  LockedPixels m(mask);
  const int start = std::max(m.width, m.height);
  painting::MaskBox out{start, start, 0, 0};
  if (!m.ok()) return out;
  for (int y = box.y0; y < box.y1; ++y) {
    const BYTE* row = m.At(0, y);
    for (int x = box.x0; x < box.x1; ++x) {
      if (row[4 * x + kA] == 0) continue;
      out.minX = std::min(out.minX, x);
      out.minY = std::min(out.minY, y);
      out.maxX = std::max(out.maxX, x);
      out.maxY = std::max(out.maxY, y);
    }
  }
  return out;
}

// The painted mask's alpha within box takes the stroke's where it has none (UnionMask).
bool MergeStroke(Gdiplus::Bitmap* stroke, Gdiplus::Bitmap* painted, const Box& box) {
  LockedPixels s(stroke), p(painted);
  if (!s.ok() || !p.ok()) return false;
  for (int y = box.y0; y < box.y1; ++y) {
    const BYTE* sr = s.At(0, y);
    BYTE* pr = p.At(0, y);
    for (int x = box.x0; x < box.x1; ++x) {
      const BYTE a = sr[4 * x + kA];
      BYTE& b = pr[4 * x + kA];
      if (b == 0) b = a;
    }
  }
  return true;
}

// The painted mask copied into mask with every alpha made 255 (Redye's working copy); the box
// of its painted pixels as BinariseAndBound gives it.
painting::MaskBox CopyBinarised(Gdiplus::Bitmap* painted, Gdiplus::Bitmap* mask) {
  LockedPixels p(painted), m(mask);
  const int start = std::max(p.width, p.height);
  painting::MaskBox box{start, start, 0, 0};
  if (!p.ok() || !m.ok()) return {};
  const v4u colour = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
  const int quads = p.width / 4;
  for (int y = 0; y < p.height; ++y) {
    const BYTE* pr = p.At(0, y);
    BYTE* mr = m.At(0, y);
    int first = -1, last = -1;
    for (int k = 0; k < quads; ++k) {
      v4u v;
      std::memcpy(&v, pr + 16 * k, 16);
      const v4u painted = (v & ~colour) != 0;
      const v4u out = (v & colour) | (painted & ~colour);
      std::memcpy(mr + 16 * k, &out, 16);
      if ((painted[0] | painted[1] | painted[2] | painted[3]) == 0) continue;
      for (int l = 0; l < 4; ++l)
        if (painted[l]) {
          if (first < 0) first = 4 * k + l;
          last = 4 * k + l;
        }
    }
    for (int x = 4 * quads; x < p.width; ++x) {
      std::memcpy(mr + 4 * x, pr + 4 * x, 4);
      if (mr[4 * x + kA] == 0) continue;
      mr[4 * x + kA] = 255;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    box.minX = std::min(box.minX, first);
    box.maxX = std::max(box.maxX, last);
    box.minY = std::min(box.minY, y);
    box.maxY = y;
  }
  return box;
}

// BlurredBlock in place: the box grown by radius, clipped to the mask, blurred with that radius.
// Returns the blurred block.
Box BlurBlockInPlace(Gdiplus::Bitmap* mask, const painting::MaskBox& box, int radius) {
  const int w = static_cast<int>(mask->GetWidth()), h = static_cast<int>(mask->GetHeight());
  const int left = std::max(0, box.minX - radius), top = std::max(0, box.minY - radius);
  const int blockW = std::min(w - left, box.maxX + radius - left);
  const int blockH = std::min(h - top, box.maxY + radius - top);
  if (blockW <= 0 || blockH <= 0) return {};
  // GaussianBlurBitmap on a copy of the block.
  LockedPixels m(mask);
  if (!m.ok()) return {};
  const size_t rowBytes = static_cast<size_t>(blockW) * 4;
  std::vector<BYTE> block(rowBytes * blockH);
  for (int j = 0; j < blockH; ++j) std::memcpy(&block[j * rowBytes], m.At(left, top + j), rowBytes);
  if (radius != 0) runlength::BlurAlphaPixels(block.data(), blockW, blockH, radius, radius);
  for (int j = 0; j < blockH; ++j) std::memcpy(m.At(left, top + j), &block[j * rowBytes], rowBytes);
  return {left, top, left + blockW, top + blockH};
}

// One dyed pixel: the packed colour of the source's luminance with the mask's alpha.
struct DyeTables {
  const int* lumRed;
  const int* lumGreen;
  const int* lumBlue;
  uint32_t packed[256];
};

inline uint32_t DyePixel(const DyeTables& t, const BYTE* s, const BYTE* m) {
  const int lum = std::clamp(t.lumRed[s[2]] + t.lumGreen[s[1]] + t.lumBlue[s[0]], 0, 255);
  return t.packed[lum] | static_cast<uint32_t>(m[kA]) << 24;
}

#if PLATFORM_X86_VECTORS
// Sixteen pixels per step, the same table reads.
__attribute__((target("avx512f"))) void DyeAvx512(const DyeTables& t, const BYTE* s, const BYTE* m, size_t count,
                                                  BYTE* const* out, int outs) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i sp = _mm512_loadu_si512(s + 4 * i), mp = _mm512_loadu_si512(m + 4 * i);
    const __m512i r = _mm512_and_si512(_mm512_srli_epi32(sp, 16), byte);
    const __m512i g = _mm512_and_si512(_mm512_srli_epi32(sp, 8), byte);
    const __m512i b = _mm512_and_si512(sp, byte);
    __m512i lum = _mm512_add_epi32(_mm512_add_epi32(_mm512_i32gather_epi32(r, t.lumRed, 4),
                                                    _mm512_i32gather_epi32(g, t.lumGreen, 4)),
                                   _mm512_i32gather_epi32(b, t.lumBlue, 4));
    lum = _mm512_min_epi32(_mm512_max_epi32(lum, _mm512_setzero_si512()), byte);
    const __m512i v = _mm512_or_si512(_mm512_i32gather_epi32(lum, t.packed, 4),
                                      _mm512_and_si512(mp, _mm512_set1_epi32(static_cast<int>(0xFF000000u))));
    for (int k = 0; k < outs; ++k) _mm512_storeu_si512(out[k] + 4 * i, v);
  }
  for (; i < count; ++i) {
    const uint32_t v = DyePixel(t, s + 4 * i, m + 4 * i);
    for (int k = 0; k < outs; ++k) std::memcpy(out[k] + 4 * i, &v, 4);
  }
}
#endif

// Tones below this luminance are lifted before they are dyed, black by this many levels.
constexpr double kDarkHairTones = 128.0, kDarkHairLift = 32.0;

// Dye in place: each target gets the source tinted to the colour (TintBitmapToColor, dark tones
// lifted so that dark hair shows the colour) with the mask's alpha.
bool DyeInto(Gdiplus::Bitmap* source, Gdiplus::Bitmap* mask, std::initializer_list<Gdiplus::Bitmap*> targets,
             const int rgb[3]) {
  std::unique_ptr<Gdiplus::Bitmap> greyTinted;
  if (std::max({rgb[0], rgb[1], rgb[2]}) == std::min({rgb[0], rgb[1], rgb[2]})) {
    // A grey target shifts by the whole photo's average colour: the bitmap form does it.
    greyTinted.reset(TintBitmapToColor(source, rgb[0], rgb[1], rgb[2]));
    if (!greyTinted) return false;
  }
  // ColorizeFilter::Process at lightness 0 (its lightness map is then the identity), the three
  // final channels packed into one word per luminance.
  ColorizeFilter filter;
  ColorizeParams params;
  filter.InitParams(&params);
  params.hue = TintHueDegrees(rgb[0], rgb[1], rgb[2]);
  params.lightness = 0;
  params.saturation = 50;
  filter.CalculateTables(&params);
  DyeTables tables{params.lumRed, params.lumGreen, params.lumBlue, {}};
  for (int lum = 0; lum < 256; ++lum) {
    // Dye shows on dark hair only as a sheen: dark tones take the colour of slightly lighter ones.
    const double shade = std::max(0.0, 1.0 - lum / kDarkHairTones);
    const int l = std::min(255, lum + static_cast<int>(std::lround(kDarkHairLift * shade * shade)));
    tables.packed[lum] = static_cast<uint32_t>(static_cast<BYTE>(params.finalBlue[l])) |
                         static_cast<uint32_t>(static_cast<BYTE>(params.finalGreen[l])) << 8 |
                         static_cast<uint32_t>(static_cast<BYTE>(params.finalRed[l])) << 16;
  }

  LockedPixels s(greyTinted ? greyTinted.get() : source), m(mask);
  if (!s.ok() || !m.ok()) return false;
  std::vector<std::unique_ptr<LockedPixels>> locks;
  std::vector<BYTE*> out;
  for (Gdiplus::Bitmap* t : targets) {
    locks.push_back(std::make_unique<LockedPixels>(t));
    if (!locks.back()->ok() || locks.back()->Count() != s.Count()) return false;
    out.push_back(locks.back()->Bytes());
  }
  const size_t n = s.Count();
  const int outs = static_cast<int>(out.size());
  if (greyTinted) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t v;
      std::memcpy(&v, s.Bytes() + 4 * i, 4);
      v = (v & 0x00FFFFFFu) | static_cast<uint32_t>(m.Bytes()[4 * i + kA]) << 24;
      for (BYTE* o : out) std::memcpy(o + 4 * i, &v, 4);
    }
    return true;
  }
#if PLATFORM_X86_VECTORS
  if (platform::VectorUnitAllowed(platform::VectorUnit::kAvx512)) {
    DyeAvx512(tables, s.Bytes(), m.Bytes(), n, out.data(), outs);
    return true;
  }
#endif
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = DyePixel(tables, s.Bytes() + 4 * i, m.Bytes() + 4 * i);
    for (BYTE* o : out) std::memcpy(o + 4 * i, &v, 4);
  }
  return true;
}

// AlphaOverComposite in place, over the block where the layer on top can have alpha.
bool ComposeOver(Gdiplus::Bitmap* top, Gdiplus::Bitmap* layer, const Box& block) {
  LockedPixels p(top), q(layer);
  if (!p.ok() || !q.ok()) return false;
  for (int y = block.y0; y < block.y1; ++y)
    for (int x = block.x0; x < block.x1; ++x) blend::AlphaOverPixel(p.At(x, y), q.At(x, y));
  return true;
}

// The whole painted mask dyed again into the set's bitmaps (Redye, then Store); the work photo
// was set back already. False, with the set reset, when nothing is painted.
bool RedyeInPlace(PaintedLayerSet& s, Gdiplus::Bitmap* workPhoto, int radius, const int rgb[3]) {
  Gdiplus::Bitmap* mask = Reused(s.blurredMask, workPhoto);
  Gdiplus::Bitmap* tinted = mask ? Reused(s.tintedLayer, workPhoto) : nullptr;
  Gdiplus::Bitmap* layer = tinted ? Reused(s.layer, workPhoto) : nullptr;
  Gdiplus::Bitmap* layerCopy = layer ? Reused(s.layerCopy, workPhoto) : nullptr;
  painting::MaskBox box;
  if (layerCopy) box = CopyBinarised(s.paintedMask.get(), mask);
  if (!layerCopy || box.Empty()) {
    ResetPaintedLayerSet(s, workPhoto);
    return false;
  }
  const Box block = BlurBlockInPlace(mask, box, radius);
  FollowHair(mask, s.paintedMask.get(), s.sourceImage.get(),
             block.Empty() ? Box{box.minX, box.minY, box.maxX + 1, box.maxY + 1} : block);
  // The layer and its copy are the dyed photo too: written in the same pass.
  if (!DyeInto(s.sourceImage.get(), mask, {tinted, layer, layerCopy}, rgb)) {
    ResetPaintedLayerSet(s, workPhoto);
    return false;
  }
  s.present = 1;
  return true;
}

}  // namespace

namespace painting {

bool KeepHairOfStroke(Gdiplus::Bitmap* strokeMask, Gdiplus::Region* faceRegion, Gdiplus::Bitmap* source,
                      Gdiplus::Bitmap* paintedMask) {
  if (!strokeMask) return false;
  const Box whole{0, 0, static_cast<int>(strokeMask->GetWidth()), static_cast<int>(strokeMask->GetHeight())};
  return KeepStrokeHair(strokeMask, faceRegion, whole, source, paintedMask);
}

Gdiplus::Bitmap* DyeHair(Gdiplus::Bitmap* source, Gdiplus::Bitmap* blurredMask, const int rgb[3]) {
  if (!source || !SameSize(source, blurredMask)) return nullptr;
  auto out = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(source->GetWidth()),
                                               static_cast<INT>(source->GetHeight()), PixelFormat32bppARGB);
  if (!SameSize(out.get(), source) || !DyeInto(source, blurredMask, {out.get()}, rgb)) return nullptr;
  return out.release();
}

void FollowPaintedHair(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* source) {
  if (!blurredMask) return;
  FollowHair(blurredMask, paintedMask, source,
             Box{0, 0, static_cast<int>(blurredMask->GetWidth()), static_cast<int>(blurredMask->GetHeight())});
}

int AddHairStroke(PaintedLayerSet& s, Gdiplus::Bitmap* workPhoto, Gdiplus::Region* faceRegion, int radius,
                  const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return 0;
  Gdiplus::Bitmap* mask = Reused(s.blurredMask, workPhoto);
  Box diff;
  if (!mask || !WriteStrokeMask(workPhoto, s.strokeCanvas.get(), mask, diff)) return 0;
  CopyPixels(s.basePhoto.get(), workPhoto);
  if (diff.Empty() || !KeepStrokeHair(mask, faceRegion, diff, s.sourceImage.get(), s.paintedMask.get())) return 0;

  Gdiplus::Bitmap* tinted = Reused(s.tintedLayer, workPhoto);
  Gdiplus::Bitmap* layerCopy = tinted ? Reused(s.layerCopy, workPhoto) : nullptr;
  if (!layerCopy) return 0;
  const MaskBox box = BoundInBox(mask, diff);
  MergeStroke(mask, s.paintedMask.get(), diff);
  const Box block = BlurBlockInPlace(mask, box, radius);
  // The dyed stroke has alpha only in the blurred block and (for a radius of 0) the box itself.
  Box painted{box.minX, box.minY, box.maxX + 1, box.maxY + 1};
  if (!block.Empty())
    painted = {std::min(painted.x0, block.x0), std::min(painted.y0, block.y0), std::max(painted.x1, block.x1),
               std::max(painted.y1, block.y1)};
  FollowHair(mask, s.paintedMask.get(), s.sourceImage.get(), painted);
  if (!DyeInto(s.sourceImage.get(), mask, {tinted}, rgb)) return 0;
  ComposeOver(tinted, s.layer.get(), painted);
  CopyPixels(s.layer.get(), layerCopy);
  s.present = 1;
  return 1;
}

int EraseHairStroke(PaintedLayerSet& s, Gdiplus::Bitmap* workPhoto, int radius, const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return 0;
  Box diff;
  if (!FindStroke(workPhoto, s.strokeCanvas.get(), diff)) return 0;
  if (diff.Empty()) {
    // Nothing erased: the set keeps the stroke mask, the canvas without alpha.
    if (Gdiplus::Bitmap* mask = Reused(s.blurredMask, workPhoto))
      WriteStrokeMask(workPhoto, s.strokeCanvas.get(), mask, diff);
    return 0;
  }
  // The stroke mask itself is not kept: re-dyeing writes the blurred mask over it.
  EraseStroke(workPhoto, s.strokeCanvas.get(), s.paintedMask.get(), diff);
  // Re-dyeing sets the work photo back to the base photo.
  RecolorHair(s, workPhoto, radius, rgb);
  s.present = 1;
  return 1;
}

bool RecolorHair(PaintedLayerSet& s, Gdiplus::Bitmap* workPhoto, int radius, const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return false;
  CopyPixels(s.basePhoto.get(), workPhoto);
  return RedyeInPlace(s, workPhoto, radius, rgb);
}

}  // namespace painting
