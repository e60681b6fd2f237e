// The brush engine: dabs of the generated brush placed along the pointer path and composited
// onto a 32-bit ARGB bitmap. One global engine, used on the user-interface thread only.
#pragma once
#include <cstdint>

#include "foundation/imaging/BrushMask.h"

namespace Gdiplus {
class Bitmap;
}

// One pointer sample; callers zero it and set x and y in image pixels.
struct PointerCoords {
  double x = 0;
  double y = 0;
  double pressure = 0;
  double xTilt = 0;
  double yTilt = 0;
  double wheel = 0;
  double velocity = 0;
};

struct PaintStroke {
  PointerCoords current;
  PointerCoords last;
  double lastPaintX = -1000000;
  double lastPaintY = -1000000;
  double distance = 0;       // along the stroke, in brush-axis units
  double pixelDistance = 0;  // along the stroke, in pixels
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // touched so far
  MaskBuffer* canvas = nullptr;        // 4 bytes per pixel
};

struct DynamicsOptions {
  std::uint8_t opacity = 0;
  std::uint8_t hardness = 0;
  std::uint8_t rate = 0;
  std::uint8_t size = 0;
  std::uint8_t inverseSize = 0;
  std::uint8_t color = 0;
  double prescale = 0;
};

struct JitterOptions {
  int useJitter = 0;
  double amount = 0;
};

struct PaintOptions {
  double brushScale = 1.0;
  int applicationMode = 1;
  int secondMode = 1;
  int hard = 0;
  DynamicsOptions pressure;
  DynamicsOptions velocity;
  DynamicsOptions random;
  JitterOptions jitter;
};

struct PaintContext {
  double opacity = 0;
  int paintMode = 0;
  GeneratedBrush* brush = nullptr;  // owned
};

// Replaces any existing engine with a fresh one.
BrushState* PaintCoreCreate();
// Frees the engine; harmless when there is none.
void PaintCoreDestroy();
// The engine's own records, which callers hand back to PaintStrokeMotion; null without an engine.
PaintStroke* PaintCoreStroke();
PaintOptions* PaintCoreOptions();

// Sets brush scale, paint opacity and colour (red, green, blue); nothing without an engine.
void PaintSetBrush(double brushScale, double opacity, const std::uint8_t* rgb);
void PaintSetPointer(const PointerCoords* coords);
// Starts a stroke at the sample with a fresh brush; false when no brush could be made.
bool PaintStrokeBegin(const PointerCoords* coords, Gdiplus::Bitmap* bitmap);
// Paints from the last to the current coordinates.
void PaintStrokeMotion(PaintStroke* stroke, Gdiplus::Bitmap* bitmap, PaintOptions* options, int time);

// The dynamics; with every flag off they give the brush scale, 1 and 1.
double PaintDynamicsMix(double m1, double s1, double m2, double s2, double m3, double s3);
double PaintDynamicSize(const PaintOptions* options, const PointerCoords* coords, bool on);
double PaintDynamicOpacity(const PaintOptions* options, const PointerCoords* coords);
double PaintDynamicHardness(const PaintOptions* options, const PointerCoords* coords);
