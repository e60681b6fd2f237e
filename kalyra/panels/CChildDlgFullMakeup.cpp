#include "kalyra/panels/CChildDlgFullMakeup.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "platform/gdiplus/Gdiplus.h"

PresetInputs ReadPresetInputs() {
  PresetInputs in;
  in.text = LanguageFileText;
  if (const CKalyraView* view = GetKalyraView()) {
    in.face.cp = view->controlPoints;
    in.face.lm = view->landmarks;
    in.face.kp = view->keyPoints;
    // The clean photo the presets are rendered on has the loaded photo's size.
    if (Gdiplus::Bitmap* photo = view->originalPhoto ? view->originalPhoto : view->workPhoto) {
      in.settings.photoWidth = static_cast<int>(photo->GetWidth());
      in.settings.photoHeight = static_cast<int>(photo->GetHeight());
    }
  }
  if (const LeftBarLink* bar = GetLeftBar()) {
    in.settings.blushFillMode = bar->BlushMode();
    int angle = 0;
    if (bar->BlushAngle(angle)) in.settings.gradientAngle = angle;
    if (const BrowOptions* brows = bar->BrowState()) {
      in.settings.browTab = brows->currentTab;
      in.settings.browGrowPixels = brows->growPixels;
    }
    if (const LipOptions* lips = bar->LipsState()) {
      in.settings.lipShapeMode = lips->useInnerOutline;
      in.settings.lipTextureChoice = lips->colorStyle;
    }
  }
  return in;
}

Gdiplus::Bitmap* CChildDlgFullMakeup::RenderPreset(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy,
                                                   int full) {
  const PresetInputs inputs = ReadPresetInputs();
  return RenderPresetWith(inputs, image, index, scale, dx, dy, full);
}

Gdiplus::Bitmap* CChildDlgFullMakeup::RenderPresetWith(const PresetInputs& inputs, Gdiplus::Bitmap* image, int index,
                                                       double scale, int dx, int dy, int full) {
  return RenderPresetOnImage(inputs, image, index, scale, dx, dy, full ? &presetLayers : nullptr, liquidType);
}

void CChildDlgFullMakeup::RenderPresetFoundation(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                                 MakeupLayer& liquidLayer, int type, int mode) {
  ::RenderPresetFoundation(run, areaLayers, mirrorAreaLayers, liquidLayer, type, mode);
}

void CChildDlgFullMakeup::BuildPresetPowderRegion(PresetRun& run, MakeupLayer* areaLayers,
                                                  MakeupLayer* mirrorAreaLayers, int area) {
  ::BuildPresetPowderRegion(run, areaLayers, mirrorAreaLayers, area);
}

void CChildDlgFullMakeup::RenderPresetPowderArea(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                                 int area) {
  ::RenderPresetPowderArea(run, areaLayers, mirrorAreaLayers, area);
}

void CChildDlgFullMakeup::BuildPresetLiquidRegion(PresetRun& run, MakeupLayer& liquidLayer) {
  ::BuildPresetLiquidRegion(run, liquidLayer);
}

void CChildDlgFullMakeup::RenderPresetLiquidLayer(PresetRun& run, MakeupLayer& liquidLayer, int type) {
  ::RenderPresetLiquidLayer(run, liquidLayer, type);
}

void CChildDlgFullMakeup::RenderPresetLips(PresetRun& run, MakeupLayer& colorLayer, MakeupLayer& ringLayer,
                                           MakeupLayer& linerLayer, int mode, int texture) {
  ::RenderPresetLips(run, colorLayer, ringLayer, linerLayer, mode, texture);
}
