#include "kalyra/bars/LeftBarProjectReplay.h"

#include <algorithm>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/presets/PresetApply.h"
#include "kalyra/presets/PresetRenderer.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// A project component's kind (0 eye shadow, 1 eyeliner, 2 lashes, 3 brows, 4 lip colour, 5 lip
// liner, 6 lenses, 7 blush, 8 foundation): the left bar's tab and its record code.
struct KindPlace {
  int tab, code;
};
constexpr KindPlace kPlaces[9] = {{kTabEyeShadow, 4}, {kTabEyeliner, 5}, {kTabEyelashes, 6},
                                  {kTabEyebrows, 2},  {kTabLips, 7},     {kTabLips, 7},
                                  {kTabPupils, 3},    {kTabBlush, 8},    {kTabFoundation, 1}};

}  // namespace

void LeftBarProjectReplay::SelectStartTabs() {
  left_.SelectFeatureTab(kTabFullMakeup);
  left_.panelSet.eyeShadowPanel.SelectTab(0);
}

void LeftBarProjectReplay::SetBlushDefaultAngle(int angle) { left_.blush.SetDefaultAngle(angle); }

CString LeftBarProjectReplay::DrawnBrowWord() const { return left_.context.Text("KYBarLeftTip00"); }

void LeftBarProjectReplay::ForgetStoredShapes() {
  left_.panelSet.blushPanel.ClearSavedShapes();
  left_.panelSet.lipsPanel.ForgetOutlines();
  if (left_.brows.browPanel) {
    left_.brows.browPanel->leftBrowPoints.clear();
    left_.brows.browPanel->rightBrowPoints.clear();
  }
}

// A click on a template comes after a click on its tab, which gives the colour bar that feature's
// palette (the controllers colour new layers from it) and the foundation its default colours.
void LeftBarProjectReplay::PrepareColours(int tab) {
  colors_.SetPalette(tab, left_.window.paletteVariant);
  if (tab == kTabFoundation) left_.foundation.ResetFoundationColors();
}

void LeftBarProjectReplay::ApplyBlushTemplate(int n) {
  PrepareColours(kTabBlush);
  left_.blush.ApplyBlushTemplate(n);
}

void LeftBarProjectReplay::ApplyEyeShadowTemplateByName(const CString& path, const CString& number) {
  PrepareColours(kTabEyeShadow);
  left_.eyeShadow.ApplyEyeShadowTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyEyelinerTemplateByName(const CString& path, const CString& number) {
  PrepareColours(kTabEyeliner);
  left_.linerLash.ApplyEyelinerTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyEyelashTemplateByName(const CString& path, const CString& number) {
  PrepareColours(kTabEyelashes);
  left_.linerLash.ApplyEyelashTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyPupilTemplateByName(const CString& path, const CString& number) {
  PrepareColours(kTabPupils);
  left_.lenses.ApplyPupilTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName,
                                                      int mode) {
  PrepareColours(kTabEyebrows);
  // The brows are shaped as a click on their thumbnail shapes them: by the drawn shape, or by
  // the picture's place in the brow list.
  CKalyraView* view = left_.kalyraView;
  const int shape = mode == 1 ? number : left_.brows.browPanel ? left_.brows.browPanel->PictureIndex(label) : -1;
  if (view && shape >= 0) view->SetBrowShape(shape);
  left_.brows.ApplyEyebrowTemplateByName(number, label, fileName, mode);
}
void LeftBarProjectReplay::SelectLipTemplate(int lipMode, int n) { left_.lips.SelectTemplate(lipMode, n); }
void LeftBarProjectReplay::ApplyLipTemplate(int n) {
  PrepareColours(kTabLips);
  left_.lips.ApplyLipTemplate(n);
}
void LeftBarProjectReplay::ApplyFoundationTemplate(int n) {
  PrepareColours(kTabFoundation);
  left_.foundation.ApplyFoundationTemplate(n);
}
void LeftBarProjectReplay::SetLipMode(int mode) { left_.lips.SetMode(mode); }
void LeftBarProjectReplay::SetFoundationMode(int mode) { left_.foundation.SetFoundationMode(mode); }

void LeftBarProjectReplay::SetUseLayerColours(int on) {
  if (left_.presetPanel) left_.presetPanel->useStoredColors = on;
}

// The layer pair whose colours a component of that kind keeps (null: none, or not a pair).
MakeupLayer* LeftBarProjectReplay::ColouredPair(int kind) const {
  CKalyraView* view = left_.kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return nullptr;
  switch (kind) {
    case 0: return doc->eyeShadowLayer;
    case 1: return doc->eyelinerLayer;
    case 2: return doc->eyelashLayer;
    case 3: return doc->browLayer;
    case 6: return doc->lensLayer;
    case 7: return doc->blushLayer;
    default: return nullptr;
  }
}

void LeftBarProjectReplay::RestoreStoredLook(int kind, const StoredLook& look) {
  if (kind < 0 || kind > 8) return;
  CKalyraView* view = left_.kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  const KindPlace place = kPlaces[kind];
  // The colour bar and the strength rules act on the current feature: the component's, for now.
  const int shown = left_.currentFeature;
  left_.currentFeature = place.tab;
  if (kind == 8) left_.foundation.foundationRecordArea = look.powderArea;
  MakeupLayer* pair = ColouredPair(kind);
  const int count = std::clamp(look.colorCount, 0, 3);
  // Blush, foundation and lips store no colour-changed flag: a stored colour other than the one
  // the component was just drawn in is a palette colour the user applied.
  bool recolor = look.recolor == 1;
  if (view && kind == 7 && pair)
    for (int k = 0; k < count; ++k) recolor |= pair[0].colors[k] != look.colors[k];
  // A blush keeps its number of colours, one or the two of a gradient: in the other mode it is
  // made again in its own.
  if (kind == 7 && count > 0 && static_cast<int>(left_.panelSet.blushPanel.colorMode) != count) {
    left_.blush.SetBlushColorMode(static_cast<BlushFill>(count));
    recolor = true;
  }
  if (view && kind == 8 && count > 0) {
    const MakeupLayer& drawn = look.powderArea > 0 ? doc->powderLayer[look.powderArea] : doc->foundationLayer;
    recolor = drawn.colors[0] != look.colors[0];
  }
  if (view && kind == 4 && count > 0) recolor = doc->lipLayer.colors[0] != look.colors[0];
  if (view && kind == 5 && count > 0) recolor = doc->lipLinerLayer.colors[0] != look.colors[0];
  // Drawn brows were drawn in their stored colour already; picture brows are recoloured.
  const bool drawnBrows = kind == 3 && view && doc->browLayer[0].materialName.IsEmpty();
  if (recolor && count > 0 && !drawnBrows) {
    const int active = colors_.activeColor;
    const COLORREF picked = colors_.pickedColor;
    for (int k = 0; k < count; ++k) {
      colors_.activeColor = k;
      colors_.pickedColor = look.colors[k];
      colors_.ApplyPaletteColor(-1, 1);
    }
    colors_.activeColor = active;
    colors_.pickedColor = picked;
  } else if (pair && kind != 7) {
    // The material keeps its own colours; the layers still carry the stored ones.
    for (int side = 0; side < 2; ++side)
      for (int k = 0; k < count; ++k) pair[side].colors[k] = look.colors[k];
  }
  if (look.strength >= 0) left_.controllerHost.SelectFeatureRecord(place.code, look.strength / 100.0);
  left_.currentFeature = shown;
}

// The lips are drawn on the clean photo as the preset renderer drew them for the whole preset, and
// laid as applying the preset lays its lip component: the history, the names and the colours come
// out the same.
bool LeftBarProjectReplay::ApplyPresetLips(int lipMode, int n, const StoredLook& look) {
  CKalyraView* view = left_.kalyraView;
  CChildDlgFullMakeup* presets = left_.presetPanel;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !presets || !presets->barLink || lipMode < 0 || lipMode > 1 || look.colorCount < 1) return false;
  Gdiplus::Bitmap* clean = doc->presetPhoto ? doc->presetPhoto.get() : doc->basePhoto.get();
  if (!clean || !doc->workPhoto) return false;
  std::unique_ptr<Gdiplus::Bitmap> photo(CloneWholeBitmap(clean));
  if (!photo) return false;
  PresetComponent c;
  c.kind = lipMode == 0 ? 4 : 5;
  c.number = n;
  c.colorCount = 1;
  c.colors[0] = look.colors[0];
  c.strength = look.strength >= 0 ? look.strength : 100;
  const PresetInputs inputs = ReadPresetInputs(left_.mainFrame);
  PresetLayerStore store;
  {
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    RenderPresetLipComponent(run, c);
    store.Store(0, std::move(run.records));
  }
  const MakeupLayer* drawn = store.Record(lipMode == 0 ? PresetSlot::LipColor : PresetSlot::LipLiner, 0);
  if (!drawn || !drawn->image) return false;
  PresetApplyLayers layers = ViewPresetLayers(*view);
  const ProgramContext& context = left_.context;
  ApplyPresetLipComponent(0, c, store, layers, doc->controlPoints,
                          {*presets->barLink, [&context](const wchar_t* key) { return context.Text(CString(key)); },
                           nullptr});
  view->ComposeMakeupLayers();
  return true;
}
