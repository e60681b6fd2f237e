// The parametric brush of the hand-painting tools: a soft shape rendered into an 8-bit mask,
// and that mask scaled to the brush size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A small pixel buffer: 1 byte per pixel for masks, 4 for the paint canvas.
struct MaskBuffer {
  int bytes = 0;
  int width = 0;
  int height = 0;
  int x = 0;  // canvas: place in the target bitmap; brush mask: its centre
  int y = 0;
  std::vector<std::uint8_t> data;

  std::uint8_t* Row(int row) { return data.data() + static_cast<size_t>(row) * width * bytes; }
  const std::uint8_t* Row(int row) const { return data.data() + static_cast<size_t>(row) * width * bytes; }
};

// Null when a size or bytes is below 1; `fill` holds one value per byte of a pixel, or null.
MaskBuffer* CreateMaskBuffer(int width, int height, int bytes, int x, int y, const std::uint8_t* fill);
// Null when a size is below 1; a null buffer is created; the content is not cleared.
MaskBuffer* ResizeMaskBuffer(MaskBuffer* buffer, int bytes, int x, int y, int width, int height);
void FreeMaskBuffer(MaskBuffer* buffer);

enum GeneratedBrushShape { kBrushCircle = 0, kBrushSquare = 1, kBrushDiamond = 2 };

struct GeneratedBrush {
  int shape = kBrushCircle;
  float radius = 0;
  int spikes = 0;
  float hardness = 0;
  float aspectRatio = 1;
  float angle = 0;
  MaskBuffer* mask = nullptr;    // owned
  MaskBuffer* pixmap = nullptr;  // always null: the brush has no colour image
  int spacing = 0;               // percent of the brush size
  double xAxis[2] = {0, 0};
  double yAxis[2] = {0, 0};
  std::string name;
};

// The program's one brush.
inline constexpr const char* kCircleFuzzyName = "Circle Fuzzy (19)";

// Null for a null or empty name; the mask is rendered separately.
GeneratedBrush* CreateGeneratedBrush(const char* name, int shape, double spacing, float radius, int spikes,
                                     float hardness, float aspectRatio, float angle);
void FreeGeneratedBrush(GeneratedBrush* brush);
// Renders the brush's mask (replacing an earlier one) and sets its axes; returns the mask.
MaskBuffer* RenderBrushMask(GeneratedBrush* brush, int shape, float radius, int spikes, float hardness,
                            float aspectRatio, float angle);
// "Circle Fuzzy (19)" with its mask.
GeneratedBrush* CreateCircleFuzzyBrush();

// The radial fall-off of the mask, four-fold oversampled.
std::vector<std::uint8_t> BrushFalloffTable(double radius, double hardness);

// False for scale <= 0.
bool BrushScaledSize(const GeneratedBrush* brush, double scale, int* width, int* height);
// A new mask of the brush's mask at `scale` (not 1), or null when a side would be below 1.
MaskBuffer* ScaleBrushMask(const GeneratedBrush* brush, double scale);
