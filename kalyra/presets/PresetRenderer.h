// What one preset rendering reads and works on. A rendering copies the face model and the panel
// settings it needs when it starts, so a rendering on the preset-thumbnail worker never reads the
// view or the panels while the user-interface thread changes them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kalyra/presets/PresetFile.h"
#include "kalyra/presets/PresetGeometry.h"
#include "kalyra/presets/PresetLayerStore.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "kalyra/renderer/SkinMask.h"

namespace Gdiplus { class Bitmap; }

struct PresetSettings {
  int eyeShadowTab = 0;        // 0 template shadows are drawn, 1 custom ones, other none
  int linerGrowPixels = 0;     // eyeliner drawn larger on every side
  int browTab = 0;             // brows drawn for 0 and 1 only
  int browGrowPixels = 0;      // brows drawn taller above and below
  BlushFill blushFillMode = BlushFill::Single;
  int gradientAngle = 0;       // blush gradient-angle slider, 0 to 360
  int lensSizePosition = 100;  // lens-size slider, 10 to 190
  int lipShapeMode = 0;        // 1: the lip colour is drawn in the ring between the lip outlines
  int lipTextureChoice = -1;   // the lips panel's texture choice
  int photoWidth = 0, photoHeight = 0;  // the clean photo's size; 0 takes the image's
};

struct PresetInputs {
  PresetFace face;
  PresetSettings settings;
  // The text of a language key (empty when the file has none).
  std::function<CString(const wchar_t*)> text;
};

// The text of a key in the program's language file, section "Simplified".
CString LanguageFileText(const wchar_t* key);
// The lips panel's texture choice as a blend mode: 0 SoftLight, 1 Normal, 2 ColorReplace, else none.
int LipBlendModeForChoice(int choice);
// Liquid-foundation alphas of a type: face only, the anchors 0 to 11, the other anchors.
struct LiquidAlphas {
  BYTE face, strong, middle;
};
LiquidAlphas LiquidAlphasOf(int type);

// One rendering: the image drawn on, its frame on the photo, the mapped control points, the eye
// boxes, and the records it fills.
struct PresetRun {
  PresetRun(const PresetInputs& inputs, Gdiplus::Bitmap* image, double scale, int dx, int dy);

  const PresetInputs& in;
  Gdiplus::Bitmap* image;
  // The photo under what is drawn, of the image's size (the eye shadow fades over its dark
  // lashes): the image itself, unless the image is a clear sheet laid over the photo later.
  const Gdiplus::Bitmap* under;
  PresetFrame frame;
  int imageWidth = 0, imageHeight = 0;
  int photoWidth = 0, photoHeight = 0;
  POINT sp[kControlPointCount];
  EyeBox leftBox, rightBox;
  PresetRecords records;
  // Top-left corner, in image pixels, of the liquid-foundation bitmap of this rendering.
  POINT liquidOrigin{0, 0};
  // The skin model of the image, sampled at the first request: the components only read the
  // image, which is drawn on at the end.
  mutable std::optional<SkinModel> skin;

  // A rendering names its layers with a dozen texts, some many times over: each is looked up once
  // a rendering (a look-up reads the language file's stamp).
  CString Text(const wchar_t* key) const;
  mutable std::vector<std::pair<std::wstring, CString>> texts;
};

// The skin colours of the run's face on its image, for keeping foundation, powder and blush on
// the skin.
SkinModel RunSkinModel(const PresetRun& run);

// The component steps of the eyes, brows and blush; the renderer dispatches to them.
void RenderPresetEyeShadow(PresetRun& run, const PresetComponent& c);
void RenderPresetEyeLayers(PresetRun& run, const PresetComponent& c);  // eyeliner and eyelashes
void RenderPresetPupil(PresetRun& run, const PresetComponent& c);
void RenderPresetBrows(PresetRun& run, const PresetComponent& c);
void RenderPresetBlush(PresetRun& run, const PresetComponent& c);
// Draws the records onto the run's image in the fixed order.
void DrawPresetLayers(PresetRun& run);

// Foundation and lip components. Mode 0 liquid (type 0 to 3), 1 powder (type = area 0 to 7).
void RenderPresetFoundation(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                            MakeupLayer& liquidLayer, int type, int mode);
// A powder component: mode 1 of the area and then the area coloured, as RenderPresetFoundation
// followed by RenderPresetPowderArea leave the layers.
void RenderPresetPowderComponent(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                 MakeupLayer& liquidLayer, int area);
void BuildPresetPowderRegion(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers, int area);
void RenderPresetPowderArea(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers, int area);
void BuildPresetLiquidRegion(PresetRun& run, MakeupLayer& liquidLayer);
// Mode 0 without the rendering: every foundation layer named, the liquid layer's region and empty
// image placed.
void PlacePresetLiquidLayer(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                            MakeupLayer& liquidLayer, int type);
void RenderPresetLiquidLayer(PresetRun& run, MakeupLayer& liquidLayer, int type);
// The same with the image's alpha times percent / 100 (truncated to a byte), the source image's whole.
void RenderPresetLiquidLayerScaled(PresetRun& run, MakeupLayer& liquidLayer, int type, int percent);
// Mode 0 or 3 lip colour, 1 liner, 2 lipstick; texture 0 to 3.
void RenderPresetLips(PresetRun& run, MakeupLayer& colorLayer, MakeupLayer& ringLayer, MakeupLayer& linerLayer,
                      int mode, int texture);

// One lip component (kind 4 colour, 5 liner) drawn into the run's lip records as a whole preset
// draws it: a project brings back lips a preset laid without the preset file.
void RenderPresetLipComponent(PresetRun& run, const PresetComponent& c);

// Draws stored preset `index` onto image, cut from the photo at the frame (photo points p land at
// frame.s × (p − (frame.dx, frame.dy))), with the face and settings given, and returns a new copy
// of it. With a store the rendering's layers are
// kept there under the index; liquidType is the liquid-foundation type (0 to 3) of the last liquid
// foundation rendered, read and updated. A preset that cannot be read gives a plain copy. The image
// stays the caller's.
Gdiplus::Bitmap* RenderPresetOnImage(const PresetInputs& inputs, Gdiplus::Bitmap* image, int index,
                                     const PresetFrame& frame, PresetLayerStore* store, int& liquidType);
