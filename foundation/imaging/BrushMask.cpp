/*
 * Builds the mask for one dab of the brush and caches the steps in BrushState. BrushMaskForDab
 * first scales the current brush's mask, then passes it to the solid, pressure or subsampled
 * variant, which places it at the dab's sub-pixel position. Returned masks belong to the state or,
 * at scale 1, to the brush, so callers must not free them, and a later call may replace them. The
 * caches are keyed by mask address, and the two invalid flags cover a new mask that takes over an
 * old address.
 */
#include "foundation/imaging/BrushMask.h"

#include <cmath>
#include <cstring>

namespace {

// K[index2][index1][row][column]; every kernel sums to 256.
constexpr int kKernels[5][5][3][3] = {
    {{{64, 64, 0}, {64, 64, 0}, {0, 0, 0}},
     {{25, 103, 0}, {25, 103, 0}, {0, 0, 0}},
     {{0, 128, 0}, {0, 128, 0}, {0, 0, 0}},
     {{0, 103, 25}, {0, 103, 25}, {0, 0, 0}},
     {{0, 64, 64}, {0, 64, 64}, {0, 0, 0}}},
    {{{25, 25, 0}, {103, 103, 0}, {0, 0, 0}},
     {{6, 44, 0}, {44, 162, 0}, {0, 0, 0}},
     {{0, 50, 0}, {0, 206, 0}, {0, 0, 0}},
     {{0, 44, 6}, {0, 162, 44}, {0, 0, 0}},
     {{0, 25, 25}, {0, 103, 103}, {0, 0, 0}}},
    {{{0, 0, 0}, {128, 128, 0}, {0, 0, 0}},
     {{0, 0, 0}, {50, 206, 0}, {0, 0, 0}},
     {{0, 0, 0}, {0, 256, 0}, {0, 0, 0}},
     {{0, 0, 0}, {0, 206, 50}, {0, 0, 0}},
     {{0, 0, 0}, {0, 128, 128}, {0, 0, 0}}},
    {{{0, 0, 0}, {103, 103, 0}, {25, 25, 0}},
     {{0, 0, 0}, {44, 162, 0}, {6, 44, 0}},
     {{0, 0, 0}, {0, 206, 0}, {0, 50, 0}},
     {{0, 0, 0}, {0, 162, 44}, {0, 44, 6}},
     {{0, 0, 0}, {0, 103, 103}, {0, 25, 25}}},
    {{{0, 0, 0}, {64, 64, 0}, {64, 64, 0}},
     {{0, 0, 0}, {25, 103, 0}, {25, 103, 0}},
     {{0, 0, 0}, {0, 128, 0}, {0, 128, 0}},
     {{0, 0, 0}, {0, 103, 25}, {0, 103, 25}},
     {{0, 0, 0}, {0, 64, 64}, {0, 64, 64}}},
};

// Uses floor so that negative coordinates work too: -0.25 gives 0.75.
double Fraction(double v) { return v - std::floor(v); }

void FreeSubsampled(BrushState* s) {
  for (auto& row : s->subsampled)
    for (MaskBuffer*& m : row) {
      FreeMaskBuffer(m);
      m = nullptr;
    }
}

void FreeSolid(BrushState* s) {
  for (auto& row : s->solid)
    for (MaskBuffer*& m : row) {
      FreeMaskBuffer(m);
      m = nullptr;
    }
}

}  // namespace

// The freed pointers are set to null, so a second call does no harm and the next dab rebuilds what
// it needs.
void FreeBrushMaskCaches(BrushState* state) {
  FreeSubsampled(state);
  FreeSolid(state);
  FreeMaskBuffer(state->scaledMask);
  state->scaledMask = nullptr;
  FreeMaskBuffer(state->pressureMask);
  state->pressureMask = nullptr;
}

void InvalidateBrushMaskCaches(BrushState* state) {
  FreeBrushMaskCaches(state);
  state->scaleKeyMask = nullptr;
  state->subsampleFor = nullptr;
  state->solidFor = nullptr;
  state->cacheInvalid = true;
  state->solidCacheInvalid = true;
}

const MaskBuffer* ScaledBrushMask(BrushState* state, const GeneratedBrush* brush) {
  const double scale = state->scale;
  if (!brush || !brush->mask || scale <= 0) return nullptr;
  if (scale == 1.0) return brush->mask;
  int w = 0, h = 0;
  BrushScaledSize(brush, scale, &w, &h);
  // The key holds the exact scale as well as the rounded size, so two scales that round to the
  // same size do not share a mask.
  if (!state->cacheInvalid && state->scaledMask && state->scaleKeyMask == brush->mask && state->scaleKeyWidth == w &&
      state->scaleKeyHeight == h && state->scaleKey == scale)
    return state->scaledMask;
  state->scaleKeyMask = brush->mask;
  state->scaleKeyWidth = w;
  state->scaleKeyHeight = h;
  state->scaleKey = scale;
  FreeMaskBuffer(state->scaledMask);
  state->scaledMask = ScaleBrushMask(brush, scale);
  // The new mask may sit at the address of the one just freed, where comparing pointers would find
  // stale entries. The flags force both derived caches to be dropped.
  state->cacheInvalid = true;
  state->solidCacheInvalid = true;
  return state->scaledMask;
}

const MaskBuffer* SubsampledMask(BrushState* state, const MaskBuffer* mask, double x, double y) {
  // Adding whole widths to a negative coordinate keeps its fraction.
  int index1 = static_cast<int>(Fraction(x) * 5);
  int index2 = static_cast<int>(Fraction(y) * 5);
  int shiftX = 0, shiftY = 0;
  if (mask->width % 2 == 0) {
    index1 += 2;
    if (index1 > 4) {
      index1 -= 5;
      shiftX = 1;
    }
  }
  if (mask->height % 2 == 0) {
    index2 += 2;
    if (index2 > 4) {
      index2 -= 5;
      shiftY = 1;
    }
  }
  // The shifts need no place in the key: for a given mask, cells 0 and 1 of an even side go with
  // shift 1 and the others with shift 0.
  if (mask == state->subsampleFor && !state->cacheInvalid) {
    if (state->subsampled[index2][index1]) return state->subsampled[index2][index1];
  } else {
    FreeSubsampled(state);
    state->subsampleFor = mask;
    state->cacheInvalid = false;
  }
  const std::uint8_t zero = 0;
  const int dw = mask->width + 2, dh = mask->height + 2;
  MaskBuffer* dest = CreateMaskBuffer(dw, dh, 1, mask->x, mask->y, &zero);
  state->subsampled[index2][index1] = dest;

  const int(&k)[3][3] = kKernels[index2][index1];
  // Three running rows hold the sums for the current destination row and the two after it. The
  // extra slot takes the write at j + shiftX + 2 in the last column when shiftX is 1; the kernels
  // used then have a zero third column, so it stays 0.
  std::vector<unsigned> acc[3];
  for (auto& a : acc) a.assign(static_cast<size_t>(dw) + 1, 0u);
  auto emit = [&](int row, unsigned round) {
    std::uint8_t* d = dest->Row(row);
    // Divides by the kernel sum of 256: a lone value of 200 with weight 64 gives (12800 + 127) >>
    // 8 = 50. The sums stay below 65536, so the result fits a byte.
    for (int c = 0; c < dw; ++c) d[c] = static_cast<std::uint8_t>((acc[0][c] + round) >> 8);
    std::swap(acc[0], acc[1]);
    std::swap(acc[1], acc[2]);
    std::fill(acc[2].begin(), acc[2].begin() + dw, 0u);
  };
  int i = 0;
  for (; i < mask->height; ++i) {
    const std::uint8_t* s = mask->Row(i);
    for (int j = 0; j < mask->width; ++j) {
      const unsigned v = s[j];
      if (!v) continue;
      for (int r = 0; r < 3; ++r)
        for (int t = 0; t < 3; ++t) acc[r][j + shiftX + t] += v * static_cast<unsigned>(k[r][t]);
    }
    emit(i + shiftY, 127);
  }
  // Flushes the rows that the last source rows still reach: two without a vertical shift, one with
  // it.
  for (; i + shiftY < dh; ++i) emit(i + shiftY, 128);
  return dest;
}

const MaskBuffer* SolidMask(BrushState* state, const MaskBuffer* mask, double x, double y) {
  int shiftX = 0, shiftY = 0;
  if (mask->width % 2 == 0 && Fraction(x) >= 0.5) shiftX = 1;
  if (mask->height % 2 == 0 && Fraction(y) >= 0.5) shiftY = 1;
  if (mask == state->solidFor && !state->solidCacheInvalid) {
    if (state->solid[shiftY][shiftX]) return state->solid[shiftY][shiftX];
  } else {
    FreeSolid(state);
    state->solidFor = mask;
    state->solidCacheInvalid = false;
  }
  const std::uint8_t zero = 0;
  MaskBuffer* dest = CreateMaskBuffer(mask->width + 2, mask->height + 2, 1, mask->x, mask->y, &zero);
  state->solid[shiftY][shiftX] = dest;
  for (int i = 0; i < mask->height; ++i) {
    const std::uint8_t* s = mask->Row(i);
    // The offset of 1 centres the mask in its one-pixel margin, and the half-pixel shift uses up
    // the margin on the far side.
    std::uint8_t* d = dest->Row(i + 1 + shiftY) + 1 + shiftX;
    for (int j = 0; j < mask->width; ++j) d[j] = s[j] ? 255 : 0;
  }
  return dest;
}

const MaskBuffer* PressureMask(BrushState* state, const MaskBuffer* mask, double x, double y, double pressure) {
  const MaskBuffer* sub = SubsampledMask(state, mask, x, y);
  // A pressure that rounds to 0.50 would map each value to itself, so the cached subsampled mask
  // is returned without a copy.
  if (static_cast<int>(pressure * 100 + 0.5) == 50) return sub;
  FreeMaskBuffer(state->pressureMask);
  std::uint8_t map[256];
  double k = 0;
  // Multiplies by twice the pressure and clamps: at pressure 1 a value of 100 becomes 200 and 200
  // becomes 255, at 0.25 a value of 100 becomes 50.
  for (int i = 0; i < 256; ++i) {
    map[i] = k > 255 ? 255 : k < 0 ? 0 : static_cast<std::uint8_t>(k);
    k += 2 * pressure;
  }
  MaskBuffer* out = CreateMaskBuffer(sub->width, sub->height, 1, sub->x, sub->y, nullptr);
  for (size_t i = 0; i < sub->data.size(); ++i) out->data[i] = map[sub->data[i]];
  state->pressureMask = out;
  return out;
}

const MaskBuffer* BrushMaskForDab(BrushState* state, int mode, double hardness, double x, double y) {
  const MaskBuffer* scaled = ScaledBrushMask(state, state->currentBrush);
  if (!scaled) return nullptr;
  // Only the pressure mode uses hardness; the other modes ignore it.
  switch (mode) {
    case kBrushHard: return SolidMask(state, scaled, x, y);
    case kBrushPressure: return PressureMask(state, scaled, x, y, hardness);
    default: return SubsampledMask(state, scaled, x, y);
  }
}
