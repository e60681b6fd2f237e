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

// ClearAlphaInRegion over the box only (the stroke mask is clear outside it): the face keeps no
// hair paint; true when a pixel outside the face keeps alpha. Without a face nothing is kept.
bool ClearFaceInBox(Gdiplus::Bitmap* mask, Gdiplus::Region* face, const Box& box) {
  if (!face) return false;
  LockedPixels m(mask);
  if (!m.ok()) return false;
  const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  const std::vector<uint8_t> inside = RegionInsideMask(face, -box.x0, -box.y0, bw, bh);
  bool anyOutside = false;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      BYTE& a = m.At(x, y)[kA];
      if (inside[static_cast<size_t>(y - box.y0) * bw + (x - box.x0)])
        a = 0;
      else
        anyOutside = anyOutside || a != 0;
    }
  return anyOutside;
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

// Dye in place: each target gets the source tinted to the colour (TintBitmapToColor) with the
// mask's alpha.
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
  for (int l = 0; l < 256; ++l) {
    tables.packed[l] = static_cast<uint32_t>(static_cast<BYTE>(params.finalBlue[l])) |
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
  BlurBlockInPlace(mask, box, radius);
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

int AddHairStroke(PaintedLayerSet& s, Gdiplus::Bitmap* workPhoto, Gdiplus::Region* faceRegion, int radius,
                  const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return 0;
  Gdiplus::Bitmap* mask = Reused(s.blurredMask, workPhoto);
  Box diff;
  if (!mask || !WriteStrokeMask(workPhoto, s.strokeCanvas.get(), mask, diff)) return 0;
  CopyPixels(s.basePhoto.get(), workPhoto);
  if (diff.Empty() || !ClearFaceInBox(mask, faceRegion, diff)) return 0;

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
