// The layers of every preset rendered at full size on the current photo, kept so that applying a
// preset copies them instead of rendering again; and the renderer's own records of one rendering.
#pragma once
#include <vector>

#include "kalyra/presets/PresetFile.h"
#include "kalyra/renderer/MakeupLayer.h"

// The single layers of a preset, in the order the store is filled.
enum class PresetSlot : int {
  LiquidFoundation,
  LensLeft,
  LensRight,
  EyeShadowLeft,
  EyeShadowRight,
  CustomEyeShadowLeft,
  CustomEyeShadowRight,
  EyelinerLeft,
  EyelinerRight,
  EyelashLeft,
  EyelashRight,
  EyebrowLeft,
  EyebrowRight,
  BlushLeft,
  BlushRight,
  LipColor,
  LipRing,
  LipLiner,
};
constexpr int kPresetSlotCount = 18;
constexpr int kPowderAreaCount = 8;

// One rendering's records: they own their images and free them when the rendering ends.
struct PresetRecords {
  MakeupLayer single[kPresetSlotCount];
  MakeupLayer powder[kPowderAreaCount];
  MakeupLayer powderSecond[kPowderAreaCount];
  MakeupLayer& operator[](PresetSlot slot) { return single[static_cast<int>(slot)]; }
};

class PresetLayerStore {
 public:
  PresetLayerStore();
  PresetLayerStore(const PresetLayerStore&) = delete;
  PresetLayerStore& operator=(const PresetLayerStore&) = delete;

  // Preset `index`'s records (powder: area 0 to 7), null outside the store.
  MakeupLayer* Record(PresetSlot slot, int index);
  MakeupLayer* Powder(int index, int area, bool second);
  // The lists are indexed by preset number (powder lists by 8 × preset + area).
  const MakeupLayerList& List(PresetSlot slot) const { return lists_[static_cast<int>(slot)]; }
  const MakeupLayerList& PowderList(bool second) const { return second ? powderSecondList_ : powderList_; }

  // Takes a rendering's records as preset `index`, replacing (and freeing) what was stored for
  // it; the records are left empty. An index outside 0 to 49 is not stored.
  void Store(int index, PresetRecords&& records);
  // Copies preset `index`'s records of another store, as Store does with a rendering's.
  void CopyPreset(int index, PresetLayerStore& from);
  // Preset `index` was deleted and the later files renumbered: the later presets' records move
  // down one number with them, so each number keeps applying its own file's layers.
  void RemovePreset(int index);
  // Frees every stored image and empties the lists: a new photo makes the old layers useless.
  void Clear();

 private:
  // Record `position` becomes a copy of `from` (Keep) or takes its images (Take); a `from`
  // without both images leaves it empty.
  void Keep(MakeupLayer& from, std::vector<MakeupLayer>& records, MakeupLayerList& list, size_t position);
  void Take(MakeupLayer& from, std::vector<MakeupLayer>& records, MakeupLayerList& list, size_t position);

  std::vector<MakeupLayer> single_[kPresetSlotCount];
  std::vector<MakeupLayer> powder_, powderSecond_;
  MakeupLayerList lists_[kPresetSlotCount];
  MakeupLayerList powderList_, powderSecondList_;
};
