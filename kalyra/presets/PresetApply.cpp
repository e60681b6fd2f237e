/*
 * Copies the layers drawn for one preset out of the store into the view's slots, then completes
 * them with what the preset file says. Each component read from the file goes to
 * Applier::Component, which picks a handler by kind. A handler takes its source from the store,
 * writes colours, strength, names and regions to the slots, and tells the bars through the link
 * what to list, redraw or blend. Slots can be null and a store record can be absent, so the
 * handlers test both. Whether a layer gets a history record depends on the slot having had no
 * image before the copy, so that state is read first.
 */
#include "kalyra/presets/PresetApply.h"

#include <algorithm>
#include <string>

#include "kalyra/presets/PresetFile.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

// Scans the text by hand, so a conversion other than these two is copied and never looks for an
// argument. With number 7, "No.%d 100%%" becomes "No.7 100%", and a "%" at the very end stays
// because there is no next character to test. Every "%d" is replaced, not just the first.
CString FormatPresetNumber(const CString& format, int number) {
  const std::wstring f = format.GetString();
  std::wstring out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == L'%' && i + 1 < f.size() && f[i + 1] == L'd') {
      out += std::to_wstring(number);
      ++i;
    } else if (f[i] == L'%' && i + 1 < f.size() && f[i + 1] == L'%') {
      out += L'%';
      ++i;
    } else {
      out += f[i];
    }
  }
  return CString(out.c_str());
}

// Null slots are skipped. The two eye shadow masks are emptied too, although no handler here fills
// them, and foundationOrigin keeps its last value.
void ResetPresetLayers(PresetApplyLayers& l) {
  auto reset = [](MakeupLayer* layer) {
    if (layer) ResetMakeupLayer(*layer);
  };
  for (MakeupLayer** pair : {l.eyeShadow, l.eyeliner, l.eyelash, l.lens, l.blush}) reset(pair[0]), reset(pair[1]);
  reset(l.lipColor);
  reset(l.lipRing);
  reset(l.lipLiner);
  reset(l.brow[0]);
  reset(l.brow[1]);
  reset(l.liquid);
  for (int a = 0; a < kPowderAreaCount; ++a) reset(l.powder[a]), reset(l.powderMirror[a]);
  reset(l.eyeShadowMask[0]);
  reset(l.eyeShadowMask[1]);
}

namespace {

// A null slot counts as holding no image.
bool HasImage(const MakeupLayer* l) { return l && l->image; }

// Holds references to the caller's objects, so it must not outlive the call that builds it. index
// selects the store's records for every handler.
struct Applier {
  int index;
  PresetLayerStore& store;
  PresetApplyLayers& layers;
  const ControlPointSet& cp;
  PresetApplyLink& link;
  const PresetText& text;
  const std::function<void()>& recompose;

  CString Text(const wchar_t* key) const { return text ? text(key) : CString(); }
  CString NumberText(int number) const { return FormatPresetNumber(Text(L"KYDlgFullMakeupTip31"), number); }

  // Without a store record the slot stays as it was, and the handler still writes its colours or
  // strength to it. The factor 1.0 asks for no resizing.
  void Copy(PresetSlot slot, MakeupLayer* to) {
    const MakeupLayer* from = store.Record(slot, index);
    if (from && to) CopyMakeupLayerScaled(*from, *to, 1.0);
  }
  void CopyPowder(int area, bool mirror, MakeupLayer* to) {
    const MakeupLayer* from = store.Powder(index, area, mirror);
    if (from && to) CopyMakeupLayerScaled(*from, *to, 1.0);
  }
  // The history list only lists layers that hold an image, so a layer that had none is listed
  // once its copy is in.
  void Record(MakeupLayer* layer, bool hadImage) {
    if (!hadImage && layer) {
      link.AddHistoryRecord(layer);
      link.InvalidateHistory();
    }
  }
  // The closed curve through the eye's 8 control points replaces the region the copy brought.
  void EyeRegions(MakeupLayer* const pair[2]) {
    for (int side = 0; side < 2; ++side) {
      if (!pair[side]) continue;
      // Side 0 takes control points 9 to 16, side 1 takes 17 to 24.
      pair[side]->region.reset(ClosedCurveRegion(&cp[side == 0 ? 9 : 17], 8));
    }
  }
  // Left, then right: both are copied, and each listed when it held no image.
  void CopyPair(MakeupLayer* const pair[2], PresetSlot left, PresetSlot right) {
    // Both flags are read before either copy, because the copy brings in the very image that
    // HasImage looks for.
    const bool had[2] = {HasImage(pair[0]), HasImage(pair[1])};
    Copy(left, pair[0]);
    Copy(right, pair[1]);
    Record(pair[0], had[0]);
    Record(pair[1], had[1]);
  }
  // Accepts null, so callers can name both sides without testing them.
  static void Name(MakeupLayer* l, const CString& name) {
    if (!l) return;
    l->link = 0;
    l->name = name;
  }

  // The file's colours and strength are written after the copy, which would otherwise replace them
  // with the record's. With a colorCount of 5, three colours are written and partCount becomes 3;
  // a negative count writes none and gives 0.
  void EyeShadow(const PresetComponent& c) {
    CopyPair(layers.eyeShadow, PresetSlot::EyeShadowLeft, PresetSlot::EyeShadowRight);
    EyeRegions(layers.eyeShadow);
    if (MakeupLayer* left = layers.eyeShadow[0]) {
      // Colours beyond the third are ignored; the right layer keeps the store's colours.
      for (int k = 0; k < std::min(c.colorCount, 3); ++k) left->colors[k] = c.colors[k];
      left->strength = c.strength;
      // A project saved from this look writes its colours from these: without them a recoloured
      // eye shadow would reopen in the material's own colours.
      left->partCount = std::clamp(c.colorCount, 0, 3);
    }
    for (MakeupLayer* side : layers.eyeShadow)
      if (side) side->colorChanged = c.recolor != 0 ? 1 : 0;
    link.RedrawHistory();
  }

  // Shared by eyeliner and eyelashes. The colour bar's colour goes to both sides first and the
  // component's colour to the left after it, so the order of these two steps decides what the left
  // side ends with.
  void EyeLayers(MakeupLayer* const pair[2], PresetSlot left, PresetSlot right, const PresetComponent& c) {
    CopyPair(pair, left, right);
    EyeRegions(pair);
    link.RedrawHistory();
    const COLORREF recent = link.RecentColor(0);
    for (int side = 0; side < 2; ++side)
      if (pair[side]) pair[side]->colors[0] = recent;
    if (pair[0]) {
      pair[0]->colors[0] = c.colors[0];
      pair[0]->strength = c.strength;
    }
  }

  // The brows are not copied from the store; the controller draws them. A number text under three
  // characters, such as "12", is dropped and c.number is used with byNumber 1. A longer one, such
  // as "1203", is passed on with number 0 and byNumber 0, and then the template name counts.
  void Brows(const PresetComponent& c) {
    CString numberText = c.numberText;
    int number = 0;
    if (numberText.GetLength() < 3) {
      number = c.number;
      numberText = CString();
    }
    // Written before the call below, which does the drawing.
    if (MakeupLayer* left = layers.brow[0]) {
      left->colors[0] = c.colors[0];
      left->strength = c.strength;
    }
    link.ApplyEyebrowTemplate(number, numberText, c.materialName, numberText.IsEmpty() ? 1 : 0);
  }

  // Serves both lip kinds: the liner flag picks the slot, the store record, the name and the mode
  // reported to the bar. The bar is told that lips are laid, and the layer is named, only if the
  // slot holds an image after the copy.
  void Lips(const PresetComponent& c, bool liner) {
    link.SetLipMode(liner ? 1 : 0);
    MakeupLayer* layer = liner ? layers.lipLiner : layers.lipColor;
    const bool had = HasImage(layer);
    Copy(liner ? PresetSlot::LipLiner : PresetSlot::LipColor, layer);
    Record(layer, had);
    if (!liner && !HasImage(layers.lipLiner)) link.InvalidateHistory();
    if (HasImage(layer)) link.PresetLipsLaid(liner ? 1 : 0);
    if (HasImage(layer))
      Name(layer, Text(liner ? L"KYDlgFullMakeupTip07" : L"KYDlgFullMakeupTip06") + NumberText(c.number));
    link.RedrawHistory();
    // A liner also gives the lip colour its colour and strength.
    for (MakeupLayer* l : {layers.lipColor, liner ? layers.lipLiner : nullptr}) {
      if (!l) continue;
      l->colors[0] = c.colors[0];
      l->strength = c.strength;
    }
  }

  // The template is loaded first and the blend comes last, when both layers have their images,
  // regions and visibility. The component's colours and strength are not used here.
  void Pupils(const PresetComponent& c) {
    link.LoadLensTemplate(CString((platform::ProgramFolder() + L"Shangzhuang\\Tongkong\\").c_str()) + c.materialName);
    CopyPair(layers.lens, PresetSlot::LensLeft, PresetSlot::LensRight);
    EyeRegions(layers.lens);
    Name(layers.lens[0], Text(L"KYDlgFullMakeupTip08") + c.numberText);
    Name(layers.lens[1], Text(L"KYDlgFullMakeupTip09") + c.numberText);
    for (MakeupLayer* l : layers.lens)
      if (l) l->visible = 1;
    link.RedrawHistory();
    link.BlendPupilLayers();
  }

  void Blush(const PresetComponent& c) {
    CopyPair(layers.blush, PresetSlot::BlushLeft, PresetSlot::BlushRight);
    Name(layers.blush[0], Text(L"KYDlgFullMakeupTip10") + NumberText(c.number));
    Name(layers.blush[1], Text(L"KYDlgFullMakeupTip11") + NumberText(c.number));
    link.RedrawHistory();
    for (MakeupLayer* l : layers.blush) {
      if (!l) continue;
      // Any other count leaves the colours that came with the store's records. The strength below
      // is replaced on both sides, also on the second, whose record the preset renderer gives 255.
      if (c.colorCount == 1 || c.colorCount == 2)
        for (int k = 0; k < c.colorCount; ++k) l->colors[k] = c.colors[k];
      l->strength = c.strength;
    }
  }

  // An area's layer and its mirror; only areas 2 to 5 draw a mirror, so only they list it.
  void PowderArea(int a, const bool had[kPowderAreaCount]) {
    CopyPowder(a, false, layers.powder[a]);
    CopyPowder(a, true, layers.powderMirror[a]);
    Record(layers.powder[a], had[a]);
    if (a >= 2 && a <= 5) Record(layers.powderMirror[a], had[a]);
  }

  // The number selects what is applied: below 0 the liquid foundation, 0 the powder areas 1 to 6,
  // 1 to 7 that single area. A larger number copies nothing but still recomposes. Area 0 cannot be
  // reached, since its number stands for the group.
  void Foundation(const PresetComponent& c) {
    static const wchar_t* const kAreaNames[kPowderAreaCount] = {
        L"KYDlgFullMakeupTip19", L"KYDlgFullMakeupTip18", L"KYDlgFullMakeupTip17", L"KYDlgFullMakeupTip16",
        L"KYDlgFullMakeupTip15", L"KYDlgFullMakeupTip14", L"KYDlgFullMakeupTip13", L"KYDlgFullMakeupTip12"};
    static const wchar_t* const kLiquidNames[4] = {L"KYDlgFullMakeupTip22", L"KYDlgFullMakeupTip23",
                                                   L"KYDlgFullMakeupTip24", L"KYDlgFullMakeupTip241"};
    const int code = c.number;
    // The liquid layer takes the colour and strength for every code, also when only powder is
    // applied.
    if (MakeupLayer* liquid = layers.liquid) {
      liquid->colors[0] = c.colors[0];
      liquid->strength = c.strength;
    }
    // All areas are named, whichever of them the code picks. The Tip20 text is added only for
    // areas 2 to 5, the ones PowderArea can list together with a mirror.
    for (int a = 0; a < kPowderAreaCount; ++a) {
      const CString area = Text(kAreaNames[a]);
      Name(layers.powder[a], a >= 2 && a <= 5 ? area + Text(L"KYDlgFullMakeupTip20") : area);
      Name(layers.powderMirror[a], area + Text(L"KYDlgFullMakeupTip21"));
    }
    bool had[kPowderAreaCount];
    for (int a = 0; a < kPowderAreaCount; ++a) had[a] = HasImage(layers.powder[a]);
    if (code < 0) {
      const bool liquidHad = HasImage(layers.liquid);
      Copy(PresetSlot::LiquidFoundation, layers.liquid);
      Record(layers.liquid, liquidHad);
      // Codes below -4 name no type of their own; they take the last one.
      Name(layers.liquid, Text(kLiquidNames[std::min(-code - 1, 3)]));
      link.InvalidateHistory();
      // The stored record's rectangle is where this preset's liquid image lies on the photo.
      if (const MakeupLayer* stored = store.Record(PresetSlot::LiquidFoundation, index);
          stored && stored->image && layers.foundationOrigin)
        *layers.foundationOrigin = POINT{stored->rect.left, stored->rect.top};
    } else if (code == 0) {
      // Code 0 stands for areas 1 to 6: 0 and 7 are never applied by it.
      for (int a = 1; a <= 6; ++a) PowderArea(a, had);
    } else if (code < kPowderAreaCount) {
      PowderArea(code, had);
    }
    // Comes last so that the rebuild sees the copied layers. The test is needed because calling an
    // empty std::function throws.
    if (recompose) recompose();
  }

  void Component(const PresetComponent& c) {
    // The kind is a plain number from the file, so the cast can give a value with no enumerator;
    // the default case ignores it.
    switch (static_cast<PresetComponentKind>(c.kind)) {
      case PresetComponentKind::EyeShadow:
        EyeShadow(c);
        break;
      case PresetComponentKind::Eyeliner:
        EyeLayers(layers.eyeliner, PresetSlot::EyelinerLeft, PresetSlot::EyelinerRight, c);
        break;
      case PresetComponentKind::Eyelashes:
        EyeLayers(layers.eyelash, PresetSlot::EyelashLeft, PresetSlot::EyelashRight, c);
        break;
      case PresetComponentKind::Eyebrows:
        Brows(c);
        break;
      case PresetComponentKind::LipColor:
        Lips(c, false);
        break;
      case PresetComponentKind::LipLiner:
        Lips(c, true);
        break;
      case PresetComponentKind::ColoredPupil:
        Pupils(c);
        break;
      case PresetComponentKind::Blush:
        Blush(c);
        break;
      case PresetComponentKind::Foundation:
        Foundation(c);
        break;
      default:
        break;
    }
  }
};

}  // namespace

// Components run in file order, so where two write the same slot the later one wins: a liner after
// a lip colour also sets the lip layer's colour and strength. A total of 0 or less applies
// nothing.
void ApplyPresetComponents(int index, int total, PresetLayerStore& store, PresetApplyLayers& layers,
                           const ControlPointSet& controlPoints, const PresetApplyHooks& hooks) {
  if (index < 0 || index >= kPresetCapacity) return;
  Applier applier{index, store, layers, controlPoints, hooks.link, hooks.text, hooks.recompose};
  const CString file = PresetFilePath(index);
  for (int j = 0; j < total; ++j) applier.Component(ReadPresetComponent(file, j));
}

// Nothing is emptied here. Applied over a lip layer that already has an image, it replaces that
// image without a second history record, because Record sees that one was there.
void ApplyPresetLipComponent(int index, const PresetComponent& component, PresetLayerStore& store,
                             PresetApplyLayers& layers, const ControlPointSet& controlPoints,
                             const PresetApplyHooks& hooks) {
  const auto kind = static_cast<PresetComponentKind>(component.kind);
  if (kind != PresetComponentKind::LipColor && kind != PresetComponentKind::LipLiner) return;
  if (index < 0 || index >= kPresetCapacity) return;
  Applier applier{index, store, layers, controlPoints, hooks.link, hooks.text, hooks.recompose};
  applier.Component(component);
}
