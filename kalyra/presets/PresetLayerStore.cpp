#include "kalyra/presets/PresetLayerStore.h"

#include <algorithm>
#include <functional>

#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"

PresetLayerStore::PresetLayerStore()
    : powder_(kPresetCapacity * kPowderAreaCount), powderSecond_(kPresetCapacity * kPowderAreaCount) {
  for (auto& slot : single_) slot = std::vector<MakeupLayer>(kPresetCapacity);
}

MakeupLayer* PresetLayerStore::Record(PresetSlot slot, int index) {
  if (index < 0 || index >= kPresetCapacity) return nullptr;
  return &single_[static_cast<int>(slot)][index];
}

MakeupLayer* PresetLayerStore::Powder(int index, int area, bool second) {
  if (index < 0 || index >= kPresetCapacity || area < 0 || area >= kPowderAreaCount) return nullptr;
  return &(second ? powderSecond_ : powder_)[index * kPowderAreaCount + area];
}

void PresetLayerStore::Keep(MakeupLayer& from, std::vector<MakeupLayer>& records, MakeupLayerList& list,
                            size_t position) {
  MakeupLayer& to = records[position];
  // A record stored before (an earlier photo, or the preset saved again) is freed, not leaked.
  ResetMakeupLayer(to);
  InitMakeupLayer(to);
  if (from.image && from.sourceImage) CopyMakeupLayerScaled(from, to, 1.0);
  // The list is read by preset number, so a preset rendered again keeps its entry and one
  // rendered out of turn does not shift the others.
  while (list.size() <= position) list.push_back(&records[list.size()]);
}

namespace {
// A taken image ends as the copy would have: 32 bpp ARGB, and null when empty.
void AsCopied(std::unique_ptr<Gdiplus::Bitmap>& b) {
  if (b && (b->GetPixelFormat() != PixelFormat32bppARGB || b->GetWidth() == 0 || b->GetHeight() == 0))
    ReplaceOwned(b, CloneWholeBitmap(b));
}
}  // namespace

void PresetLayerStore::Take(MakeupLayer& from, std::vector<MakeupLayer>& records, MakeupLayerList& list,
                            size_t position) {
  MakeupLayer& to = records[position];
  ResetMakeupLayer(to);
  InitMakeupLayer(to);
  if (from.image && from.sourceImage) {
    // What Keep's copy leaves alone stays: the points, when `from` has none.
    std::vector<POINT> points = std::move(to.points);
    to = std::move(from);
    if (to.points.empty()) to.points = std::move(points);
    AsCopied(to.image);
    AsCopied(to.sourceImage);
    // Only the parts the copy takes: those below partCount that have an image.
    const int parts = std::min(to.partCount, kMakeupPartCount);
    for (int i = 0; i < kMakeupPartCount; ++i) {
      if (i < parts && to.partImages[i]) {
        AsCopied(to.partImages[i]);
        AsCopied(to.partSourceImages[i]);
      } else {
        ReplaceOwned(to.partImages[i], nullptr);
        ReplaceOwned(to.partSourceImages[i], nullptr);
      }
    }
  }
  while (list.size() <= position) list.push_back(&records[list.size()]);
}

void PresetLayerStore::Store(int index, PresetRecords&& records) {
  if (index < 0 || index >= kPresetCapacity) return;
  for (int slot = 0; slot < kPresetSlotCount; ++slot)
    Take(records.single[slot], single_[slot], lists_[slot], static_cast<size_t>(index));
  for (int a = 0; a < kPowderAreaCount; ++a) {
    const size_t at = static_cast<size_t>(index) * kPowderAreaCount + a;
    Take(records.powder[a], powder_, powderList_, at);
    Take(records.powderSecond[a], powderSecond_, powderSecondList_, at);
  }
}

void PresetLayerStore::CopyPreset(int index, PresetLayerStore& from) {
  if (index < 0 || index >= kPresetCapacity || &from == this) return;
  for (int slot = 0; slot < kPresetSlotCount; ++slot)
    Keep(from.single_[slot][index], single_[slot], lists_[slot], static_cast<size_t>(index));
  for (int a = 0; a < kPowderAreaCount; ++a) {
    const size_t at = static_cast<size_t>(index) * kPowderAreaCount + a;
    Keep(from.powder_[at], powder_, powderList_, at);
    Keep(from.powderSecond_[at], powderSecond_, powderSecondList_, at);
  }
}

namespace {
// Records `per` to a preset; the list holds as many presets as were stored up to the highest.
void Close(std::vector<MakeupLayer>& records, MakeupLayerList& list, size_t at, size_t per,
           const std::function<void(MakeupLayer&, size_t)>& keep) {
  const size_t presets = list.size() / per;
  if (at >= presets) return;
  for (size_t p = at; p + 1 < presets; ++p)
    for (size_t a = 0; a < per; ++a) keep(records[(p + 1) * per + a], p * per + a);
  for (size_t a = 0; a < per; ++a) {
    MakeupLayer& last = records[(presets - 1) * per + a];
    ResetMakeupLayer(last);
    InitMakeupLayer(last);
  }
  list.resize((presets - 1) * per);
}
}  // namespace

void PresetLayerStore::RemovePreset(int index) {
  if (index < 0 || index >= kPresetCapacity) return;
  const size_t at = static_cast<size_t>(index);
  for (int slot = 0; slot < kPresetSlotCount; ++slot)
    Close(single_[slot], lists_[slot], at, 1,
          [&](MakeupLayer& from, size_t to) { Keep(from, single_[slot], lists_[slot], to); });
  Close(powder_, powderList_, at, kPowderAreaCount,
        [&](MakeupLayer& from, size_t to) { Keep(from, powder_, powderList_, to); });
  Close(powderSecond_, powderSecondList_, at, kPowderAreaCount,
        [&](MakeupLayer& from, size_t to) { Keep(from, powderSecond_, powderSecondList_, to); });
}

void PresetLayerStore::Clear() {
  for (int slot = 0; slot < kPresetSlotCount; ++slot) {
    for (MakeupLayer& l : single_[slot]) ResetMakeupLayer(l), InitMakeupLayer(l);
    lists_[slot].clear();
  }
  for (auto* area : {&powder_, &powderSecond_})
    for (MakeupLayer& l : *area) ResetMakeupLayer(l), InitMakeupLayer(l);
  powderList_.clear();
  powderSecondList_.clear();
}
