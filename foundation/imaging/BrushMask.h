// The per-dab preparations of the brush mask (scaled, sub-pixel subsampled, solid, pressure
// mapped) and the caches in the brush state that keep them cheap along a stroke.
#pragma once
#include "foundation/imaging/GeneratedBrush.h"

enum BrushMode { kBrushHard = 0, kBrushSoft = 1, kBrushPressure = 2 };

struct BrushState {
  GeneratedBrush* mainBrush = nullptr;     // not owned
  GeneratedBrush* currentBrush = nullptr;  // not owned
  double spacing = 1.0;
  double scale = 1.0;

  // Scaled mask and its key.
  const MaskBuffer* scaleKeyMask = nullptr;
  int scaleKeyWidth = 0;
  int scaleKeyHeight = 0;
  double scaleKey = 0;
  MaskBuffer* scaledMask = nullptr;
  // Subsampled masks by sub-pixel index [index2][index1], for one mask.
  const MaskBuffer* subsampleFor = nullptr;
  MaskBuffer* subsampled[5][5] = {};
  // Solid masks by half-pixel offset [shift y][shift x], for one mask.
  const MaskBuffer* solidFor = nullptr;
  MaskBuffer* solid[2][2] = {};
  MaskBuffer* pressureMask = nullptr;
  bool cacheInvalid = false;
  bool solidCacheInvalid = false;

  double jitter = 0;
  double sinTable[360] = {};
  double cosTable[360] = {};
};

// Frees every cached mask (the state itself stays).
void FreeBrushMaskCaches(BrushState* state);
// Forgets every cached mask, for a brush that has been replaced.
void InvalidateBrushMaskCaches(BrushState* state);

// The brush mask at the state's scale: null for scale <= 0, the brush's own mask for scale 1.
const MaskBuffer* ScaledBrushMask(BrushState* state, const GeneratedBrush* brush);
// The mask placed at the sub-pixel position of (x, y) by a 3 x 3 kernel; (w + 2) x (h + 2).
const MaskBuffer* SubsampledMask(BrushState* state, const MaskBuffer* mask, double x, double y);
// The mask's non-zero pixels as 255, shifted by half-pixel offsets; (w + 2) x (h + 2).
const MaskBuffer* SolidMask(BrushState* state, const MaskBuffer* mask, double x, double y);
// The subsampled mask with its values mapped by the pressure p (p = 0.5 leaves it as is).
const MaskBuffer* PressureMask(BrushState* state, const MaskBuffer* mask, double x, double y, double pressure);
// The mask of one dab of the state's current brush at (x, y); null stops the dab.
const MaskBuffer* BrushMaskForDab(BrushState* state, int mode, double hardness, double x, double y);
