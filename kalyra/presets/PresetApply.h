// Applying a stored preset to the face: the layers the preset renderer made for it on the current
// photo are copied into the view's layer slots, completed from the preset file (colours,
// strength, eye regions, record names) and entered in the history list, component by component.
// Only the brows are drawn anew (by the left bar's eyebrow controller) and the lenses re-blended.
#pragma once
#include <functional>

#include "kalyra/presets/PresetLayerStore.h"
#include "kalyra/renderer/LandmarkModel.h"

// The view's layer slots a preset fills ([0] the image's left side, [1] its right). Powder areas
// are 0 to 7; the mirror layers are the same areas around the other eye.
struct PresetApplyLayers {
  MakeupLayer* eyeShadow[2] = {};
  MakeupLayer* eyeliner[2] = {};
  MakeupLayer* eyelash[2] = {};
  MakeupLayer* lens[2] = {};
  MakeupLayer* blush[2] = {};
  MakeupLayer* lipColor = nullptr;
  MakeupLayer* lipRing = nullptr;
  MakeupLayer* lipLiner = nullptr;
  MakeupLayer* brow[2] = {};
  MakeupLayer* liquid = nullptr;
  MakeupLayer* powder[kPowderAreaCount] = {};
  MakeupLayer* powderMirror[kPowderAreaCount] = {};
  MakeupLayer* eyeShadowMask[2] = {};
  POINT* foundationOrigin = nullptr;  // where the liquid-foundation image lies on the photo
};

// What applying a preset asks of the bars above the panels (history list, left bar, colour bar).
// They implement it; the defaults do nothing, as a panel without bars has none of these.
class PresetApplyLink {
 public:
  virtual ~PresetApplyLink() = default;
  // The right bar shows its history pane (before every makeup action).
  virtual void ShowHistoryPane() {}
  // The history list: emptied (visible and undone records, their layers reset), a record added,
  // invalidated, redrawn at once.
  virtual void ClearHistory() {}
  virtual void AddHistoryRecord(MakeupLayer* layer) {}
  virtual void InvalidateHistory() {}
  virtual void RedrawHistory() {}
  // The left bar's eyebrow controller: byNumber 1 covers the natural brows and draws them by
  // number, 0 draws the template named; it adds the brow records and names the layers.
  virtual void ApplyEyebrowTemplate(int number, const CString& text, const CString& templateName, int byNumber) {}
  // The left bar's lens template, loaded anew from the file (an unreadable file leaves it empty),
  // and both lens layers re-blended against the photo with the bar's lens blend mode.
  virtual void LoadLensTemplate(const CString& path) {}
  virtual void BlendPupilLayers() {}
  // The left bar's lip mode: 0 colour, 1 liner.
  virtual void SetLipMode(int mode) {}
  // The lips of that mode (0 colour, 1 liner) now hold what the preset renderer drew.
  virtual void PresetLipsLaid(int mode) {}
  // The colour bar's recent colour k (0x00BBGGRR).
  virtual COLORREF RecentColor(int k) const { return 0; }
  virtual void HideColorBar() {}
};

// The text of a language key (empty when absent).
using PresetText = std::function<CString(const wchar_t*)>;

// The number text of a component: the format text with its "%d" replaced by the number ("%%"
// gives "%"); any other conversion is left as written, so a language file cannot break it.
CString FormatPresetNumber(const CString& format, int number);

// Empties every slot a preset can fill (the extra lip layer excepted), whatever held them.
void ResetPresetLayers(PresetApplyLayers& layers);

// Reads components 0 to total - 1 of preset `index` and applies each to the layers from the
// store's records of that preset, adding the history records in file order (left before right, an
// area before its mirror). Kinds outside 0 to 8 change nothing. recompose (may be empty) rebuilds
// the view's overlay, which a foundation component asks for. The history list and the layers are
// expected empty (ClearHistory, ResetPresetLayers) before the first component.
struct PresetApplyHooks {
  PresetApplyLink& link;
  PresetText text;
  std::function<void()> recompose;
};
void ApplyPresetComponents(int index, int total, PresetLayerStore& store, PresetApplyLayers& layers,
                           const ControlPointSet& controlPoints, const PresetApplyHooks& hooks);
// One lip component (kind 4 or 5) applied from the store's records of preset `index` as applying
// the whole preset applies it, onto whatever the layers hold; other kinds change nothing.
void ApplyPresetLipComponent(int index, const PresetComponent& component, PresetLayerStore& store,
                             PresetApplyLayers& layers, const ControlPointSet& controlPoints,
                             const PresetApplyHooks& hooks);
