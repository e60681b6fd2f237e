// The full-makeup preset panel: the preset renderer's runs on the view's face with the bars'
// settings, and the layers of its full renderings.
#pragma once
#include "kalyra/presets/PresetRenderer.h"

class CChildDlgFullMakeup {
 public:
  // 1 while a preset or a project's lip components are applied: renderers take the colours
  // stored in the layers instead of the colour bar's.
  int useStoredColors = 0;

  // --- Preset rendering. Runs on the user-interface thread and on the preset-thumbnail worker.
  // The full renderings' layers, per preset number.
  PresetLayerStore presetLayers;
  // The liquid-foundation type (0 to 3) of the last liquid foundation rendered.
  int liquidType = 0;
  // Draws stored preset `index` onto image (photo points p land at scale × (p − (dx, dy))) and
  // returns a new copy of it; full not 0 also stores the layers. A preset that cannot be read
  // gives a plain copy. The image stays the caller's.
  Gdiplus::Bitmap* RenderPreset(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, int full);
  // The same with the face and settings given.
  Gdiplus::Bitmap* RenderPresetWith(const PresetInputs& inputs, Gdiplus::Bitmap* image, int index, double scale,
                                    int dx, int dy, int full);

  // Foundation and lip components. Mode 0 liquid (type 0 to 3), 1 powder (type = area 0 to 7).
  static void RenderPresetFoundation(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                     MakeupLayer& liquidLayer, int type, int mode);
  static void BuildPresetPowderRegion(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers, int area);
  static void RenderPresetPowderArea(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers, int area);
  static void BuildPresetLiquidRegion(PresetRun& run, MakeupLayer& liquidLayer);
  static void RenderPresetLiquidLayer(PresetRun& run, MakeupLayer& liquidLayer, int type);
  // Mode 0 or 3 lip colour, 1 liner, 2 lipstick; texture 0 to 3.
  static void RenderPresetLips(PresetRun& run, MakeupLayer& colorLayer, MakeupLayer& ringLayer,
                               MakeupLayer& linerLayer, int mode, int texture);
};

// The face, settings and texts of the main window's view, left bar and panels now.
PresetInputs ReadPresetInputs();
